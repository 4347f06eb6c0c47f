/*
 * Watches many descriptors through one epoll set per thread, with a single socket notifier on the
 * set itself. look() runs the handlers of the ready descriptors, then silences the notifier and
 * lets a timer call it again, so that output gathers between rounds. A round that finds nothing
 * turns the notifier back on.
 */
#include "runner/DescriptorSet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <unistd.h>

namespace corvane::runner {

namespace {

std::chrono::milliseconds descriptorSetWindow = DescriptorSet::gatherWindow;
thread_local QPointer<DescriptorSet> threadSet;

} // namespace

void DescriptorSet::setGatherWindowForTesting(std::chrono::milliseconds window)
{
    descriptorSetWindow = window;
    // A window shortened again also ends a long one already waited for, or the tests that
    // follow in the same process would wait for it.
    if (threadSet && threadSet->m_next.isActive() && threadSet->m_next.remainingTimeAsDuration() > window)
        threadSet->m_next.start(window);
}

DescriptorSet *DescriptorSet::forThisThread()
{
    QPointer<DescriptorSet> &set = threadSet;
    // The QPointer turns null when the set is deleted, so a later call makes a new one. The
    // application owns the main thread's set; another thread's goes when that thread finishes.
    if (!set) {
        set = new DescriptorSet;
        QCoreApplication *application = QCoreApplication::instance();
        if (application && application->thread() == QThread::currentThread())
            set->setParent(application);
        else
            connect(QThread::currentThread(), &QThread::finished, set, &QObject::deleteLater);
    }
    return set;
}

DescriptorSet::DescriptorSet() : m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DescriptorSet::look);
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &DescriptorSet::look);
}

DescriptorSet::~DescriptorSet()
{
    // The notifier must go before the descriptor it watches is closed.
    delete m_notifier;
    ::close(m_epoll);
}

quint64 DescriptorSet::add(int descriptor, Ready ready)
{
    const quint64 key = m_nextKey++;
    epoll_event event{};
    event.events = EPOLLIN;
    // Events carry the key, not the descriptor, whose number the system may give out again after a
    // close.
    event.data.u64 = key;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, descriptor, &event) != 0)
        qWarning("corvane-runner: no puedo vigilar el descriptor %d: %s", descriptor, strerror(errno));
    m_entries.insert(key, Entry{descriptor, std::move(ready)});
    return key;
}

void DescriptorSet::setEnabled(quint64 key, bool enabled)
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return;
    epoll_event event{};
    // An empty mask keeps the descriptor in the set, though epoll still reports errors and
    // hang-ups.
    event.events = enabled ? unsigned(EPOLLIN) : 0U;
    event.data.u64 = key;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, found->descriptor, &event);
}

// Call this before closing the descriptor: epoll needs it open to take it out.
void DescriptorSet::remove(quint64 key)
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return;
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, found->descriptor, nullptr);
    m_entries.erase(found);
}

void DescriptorSet::look()
{
    epoll_event events[64];
    const int count = ::epoll_wait(m_epoll, events, 64, 0);
    // A full batch may have left others waiting, so the next round follows without the gathering
    // delay.
    bool more = count == 64;
    for (int i = 0; i < count; ++i) {
        // An earlier handler may have removed this one (a program's end closes both of its
        // terminal's descriptors); keys are never reused.
        const auto found = m_entries.constFind(events[i].data.u64);
        if (found == m_entries.constEnd())
            continue;
        // A copy, because the handler may remove its own entry while it runs.
        const Ready ready = found->ready;
        // ready() stands first so that it runs even when `more` is already true.
        more = ready() || more;
    }
    if (count <= 0) {
        // Quiet: the next output wakes the event loop at once.
        m_notifier->setEnabled(true);
        return;
    }
    m_notifier->setEnabled(false);
    m_next.start(more ? std::chrono::milliseconds(0) : descriptorSetWindow);
}

} // namespace corvane::runner
