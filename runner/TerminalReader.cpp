#include "runner/TerminalReader.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace corvane::runner {

namespace {

std::atomic<std::chrono::milliseconds::rep> restLength{TerminalReader::restWindow.count()};
std::atomic<std::chrono::milliseconds::rep> gatherLength{TerminalReader::gatherWindow.count()};

std::chrono::milliseconds currentRest()
{
    return std::chrono::milliseconds(restLength.load());
}

std::chrono::milliseconds currentGathering()
{
    return std::chrono::milliseconds(gatherLength.load());
}

// What an event of the set stands for: the wake-up, or a source's output or program's end.
constexpr quint64 wakeEvent = 0;
quint64 outputEvent(quint64 key)
{
    return key << 1;
}
quint64 exitEvent(quint64 key)
{
    return key << 1 | 1;
}

// A terminal's output is watched edge-triggered: with level-triggering the set would look
// again at a terminal it reported, and a look at a terminal with nothing left waits for the
// kernel to refill it, which holds up every other terminal.
constexpr uint32_t outputInterest = EPOLLIN | EPOLLET;

void keepChunksInOneHeap()
{
    // Chunks are made on the readers' threads and freed on the event loop's. glibc would give
    // each reader an arena of its own, and the top of such an arena (a few MiB after large
    // buffers) is never given back, not even by malloc_trim. One arena costs nothing worth
    // measuring: a few allocations per hand-over.
    ::mallopt(M_ARENA_MAX, 1);
    // By default glibc maps a chunk's size afresh and unmaps it when freed, or gives the top of
    // its heap back as soon as a little is free there: a flood then faults in every page of
    // every chunk again, on the reader's thread, and each unmapping makes every core drop its
    // mappings. With twenty terminals flooding that took nearly half of a reader's time. Chunks,
    // the recent output and a watcher's queue stay in the heap, and what flooding terminals free
    // stays there for the next chunks; the runner gives it back every half minute while output
    // flows and soon after a terminal is gone (see Terminal).
    ::mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

} // namespace

class TerminalReader::Source {
public:
    Source(quint64 key, int output, int exit, Ready ready)
        : key(key), output(output), exit(exit), ready(std::move(ready))
    {
    }

    const quint64 key;
    const int output;
    const int exit;
    const Ready ready;

    // Held while the reader reads the output or keeps what it gathers, which may take a while
    // (a read can wait for the kernel to refill the terminal's buffer); removing takes it too,
    // so once that is done the reader no longer touches the descriptors.
    std::mutex use;
    QByteArray gathered; // read, not yet handed over

    std::mutex mutex; // guards what follows; taken after `use`
    bool removed = false; // set with both held
    bool reading = true; // the output is watched by the set
    bool closed = false;
    bool exitNews = false; // the program ended, not yet taken
    bool told = false; // `ready` was called since the last take
    bool echoing = false; // its output ends a rest
    Clock::time_point echoUntil;
    QList<QByteArray> handed;
    qsizetype handedBytes = 0;

    // The reader thread's own.
    bool gathering = false;
    Clock::time_point gatheringEnds;
    bool hungUp = false; // every program side may be closed: read to the end
    quint64 lastLook = 0; // the look that last read it
};

void TerminalReader::setWindowsForTesting(std::chrono::milliseconds rest, std::chrono::milliseconds gather)
{
    restLength = rest.count();
    gatherLength = gather.count();
    for (TerminalReader &reader : pool())
        reader.wake();
}

std::span<TerminalReader, TerminalReader::poolSize> TerminalReader::pool()
{
    [[maybe_unused]] static const bool tuned = (keepChunksInOneHeap(), true);
    static TerminalReader readers[poolSize];
    return readers;
}

TerminalReader &TerminalReader::forNewTerminal()
{
    return pool().front();
}

TerminalReader &TerminalReader::forFlood()
{
    return *std::ranges::min_element(pool().subspan<1>(), {}, &TerminalReader::sourceCount);
}

bool TerminalReader::readsFloods() const
{
    return this != &pool().front();
}

qsizetype TerminalReader::sourceCount()
{
    std::lock_guard lock(m_mutex);
    return m_sources.size();
}

TerminalReader::TerminalReader()
    : m_epoll(::epoll_create1(EPOLL_CLOEXEC))
    , m_rests(::epoll_create1(EPOLL_CLOEXEC))
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_piece(new char[readPiece])
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = wakeEvent;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
    ::epoll_ctl(m_rests, EPOLL_CTL_ADD, m_wake, &event);
    m_thread = std::thread(&TerminalReader::run, this);
}

TerminalReader::~TerminalReader()
{
    m_stopping = true;
    wake();
    m_thread.join();
    ::close(m_wake);
    ::close(m_rests);
    ::close(m_epoll);
}

std::shared_ptr<TerminalReader::Source> TerminalReader::add(int output, int exit, Ready ready, QByteArray gathered)
{
    std::shared_ptr<Source> source;
    {
        std::lock_guard lock(m_mutex);
        const quint64 key = m_nextKey++;
        source = std::make_shared<Source>(key, output, exit, std::move(ready));
        m_sources.insert(key, source);
    }
    // The reader sees the source once its output is in the set.
    if (!gathered.isEmpty()) {
        // Gathered on for a full chunk while the program goes on writing; a program that has
        // paused meanwhile gives no edge that would end the gathering, so it goes now.
        int waiting = 0;
        if (::ioctl(output, FIONREAD, &waiting) == 0 && waiting > 0) {
            source->gathered = std::move(gathered);
        } else {
            source->handedBytes = gathered.size();
            source->handed.append(std::move(gathered));
            source->told = true;
            source->ready();
        }
    }
    epoll_event event{};
    event.events = outputInterest;
    event.data.u64 = outputEvent(source->key);
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, output, &event) != 0)
        qWarning("corvane-runner: no puedo vigilar la terminal %d: %s", output, strerror(errno));
    if (exit >= 0) {
        event.events = EPOLLIN;
        event.data.u64 = exitEvent(source->key);
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, exit, &event) != 0)
            qWarning("corvane-runner: no puedo vigilar el fin del programa %d: %s", exit, strerror(errno));
    }
    return source;
}

TerminalReader::Taken TerminalReader::take(Source &source)
{
    std::lock_guard lock(source.mutex);
    Taken taken{std::exchange(source.handed, {}), source.closed, std::exchange(source.exitNews, false), {}};
    source.handedBytes = 0;
    source.told = false;
    if (!source.reading && !source.closed && !source.removed) {
        // Modifying reports output already waiting as a new edge.
        epoll_event event{};
        event.events = outputInterest;
        event.data.u64 = outputEvent(source.key);
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, source.output, &event);
        source.reading = true;
        // The reader may be resting between looks: a terminal stopped in a flood is read on
        // at once, as it would have been had it not been stopped.
        wake();
    }
    return taken;
}

void TerminalReader::typed(const std::shared_ptr<Source> &source)
{
    {
        std::lock_guard lock(source->mutex);
        if (source->removed || source->closed)
            return;
        source->echoUntil = Clock::now() + echoWindow;
        if (source->echoing)
            return;
        // Edge-triggered: what the last look left unread does not end every rest, only what
        // comes after it. Added while the reader rests, it ends that rest too.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLET;
        event.data.u64 = outputEvent(source->key);
        if (::epoll_ctl(m_rests, EPOLL_CTL_ADD, source->output, &event) != 0)
            return;
        source->echoing = true;
    }
    std::lock_guard lock(m_mutex);
    m_echoing.push_back(source);
}

void TerminalReader::stopEchoing(Source &source)
{
    ::epoll_ctl(m_rests, EPOLL_CTL_DEL, source.output, nullptr);
    source.echoing = false;
}

void TerminalReader::forgetOldKeys(Clock::time_point now)
{
    std::lock_guard echoes(m_mutex);
    std::erase_if(m_echoing, [&](const std::shared_ptr<Source> &source) {
        std::lock_guard lock(source->mutex);
        if (source->echoing && source->echoUntil > now)
            return false;
        if (source->echoing)
            stopEchoing(*source);
        return true;
    });
}

bool TerminalReader::floods(Source &source)
{
    std::lock_guard lock(source.mutex);
    return !source.closed && !source.exitNews
        && std::ranges::any_of(source.handed, [](const QByteArray &chunk) { return chunk.size() >= readBatch; });
}

TerminalReader::Taken TerminalReader::remove(Source &source)
{
    Taken left;
    {
        std::scoped_lock lock(source.use, source.mutex);
        source.removed = true;
        // Both descriptors are still open, so neither number can name another file yet.
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, source.output, nullptr);
        if (source.exit >= 0)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, source.exit, nullptr);
        if (source.echoing)
            stopEchoing(source);
        left.chunks = std::exchange(source.handed, {});
        left.gathered = std::exchange(source.gathered, {});
        left.closed = source.closed;
        left.exited = source.exitNews;
    }
    std::lock_guard lock(m_mutex);
    m_sources.remove(source.key);
    return left;
}

void TerminalReader::wake()
{
    const quint64 one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
}

bool TerminalReader::takeWakes()
{
    quint64 count = 0;
    [[maybe_unused]] const auto taken = ::read(m_wake, &count, sizeof count);
    return !m_stopping;
}

std::shared_ptr<TerminalReader::Source> TerminalReader::find(quint64 key)
{
    std::lock_guard lock(m_mutex);
    return m_sources.value(key);
}

void TerminalReader::run()
{
    constexpr int most = 256;
    epoll_event events[most];
    bool printing = false; // the last look found output
    Clock::time_point nextLook;
    for (quint64 look = 1;; ++look) {
        if (printing && !rest(nextLook))
            return;
        const int count = ::epoll_wait(m_epoll, events, most, printing ? 0 : untilGatheringEnds(Clock::now()));
        const Clock::time_point now = Clock::now();
        bool found = false;
        bool more = count == most;
        // Terminals the last look left output in: no new edge tells of it.
        const std::vector<std::shared_ptr<Source>> unfinished = std::exchange(m_unfinished, {});
        for (int i = 0; i < count; ++i) {
            const quint64 event = events[i].data.u64;
            if (event == wakeEvent) {
                if (!takeWakes())
                    return;
                shortenWaits(now);
                continue;
            }
            found = true;
            // A source removed meanwhile is gone from the map; keys are never reused.
            const std::shared_ptr<Source> source = find(event >> 1);
            if (!source)
                continue;
            if (event & 1) {
                exited(*source);
            } else {
                if (events[i].events & (EPOLLHUP | EPOLLERR))
                    source->hungUp = true;
                more = read(source, now, look) || more;
            }
        }
        for (const std::shared_ptr<Source> &source : unfinished) {
            found = true;
            if (source->lastLook != look)
                more = read(source, now, look) || more;
        }
        endGatherings(now);
        printing = found;
        // While a terminal prints fast there is no rest: it is read again at once, and so is
        // any other (a key's echo waits for no window while another terminal floods).
        nextLook = more || !m_gathering.empty() ? now : now + currentRest();
    }
}

bool TerminalReader::rest(Clock::time_point until)
{
    forgetOldKeys(Clock::now());
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return true;
        constexpr int most = 16;
        epoll_event events[most];
        const int count = ::epoll_wait(m_rests, events, most,
                                       int(std::min<decltype(left)>(left, std::numeric_limits<int>::max())));
        if (count < 0 && errno == EINTR)
            continue;
        for (int i = 0; i < count; ++i) {
            // A terminal to read again (it was stopped in the middle of a flood), or shorter
            // windows: look now.
            if (events[i].data.u64 == wakeEvent) {
                if (!takeWakes())
                    return false;
                shortenWaits(Clock::now());
            }
        }
        // Woken, or a key's echo: look now.
        if (count != 0)
            return true;
    }
}

void TerminalReader::shortenWaits(Clock::time_point now)
{
    for (const std::shared_ptr<Source> &source : m_gathering)
        source->gatheringEnds = std::min(source->gatheringEnds, now + currentGathering());
}

bool TerminalReader::read(const std::shared_ptr<Source> &source, Clock::time_point now, quint64 look)
{
    Source &s = *source;
    s.lastLook = look;
    std::lock_guard use(s.use);
    {
        std::lock_guard lock(s.mutex);
        if (s.removed || s.closed || !s.reading)
            return false;
    }
    // The terminal's thread takes what was handed over meanwhile, without waiting for this.
    const Drained drained = drain(s);
    std::lock_guard lock(s.mutex);
    if (drained == Drained::Closed) {
        s.closed = true;
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, s.output, nullptr);
        if (s.echoing)
            stopEchoing(s);
        handOver(s);
        return false;
    }
    bool more = true;
    if (drained == Drained::Full) {
        // The program writes fast and goes on: a whole chunk goes now and the gathering goes
        // on, read again at the next look.
        handOver(s);
        gather(source, now);
    } else if (!s.gathering) {
        if (drained == Drained::Short || s.gathered.isEmpty()) {
            // Output after a quiet spell (a line, a key's echo) goes at once.
            handOver(s);
            more = false;
        } else {
            // Long reads: the program writes faster than the kernel hands it over.
            gather(source, now);
        }
    }
    if (!s.reading) // its hand-overs reached the limit
        more = false;
    else if (drained == Drained::Full)
        m_unfinished.push_back(source);
    return more;
}

TerminalReader::Drained TerminalReader::drain(Source &source)
{
    // Agents write a line at a time: those lines pass through one buffer, and only what a
    // read filled is kept. Once a program writes fast, its reads land straight in the chunk
    // being gathered. After a long read more may follow at once; a short one (a line or a
    // few) took all there was: a line costs one read, not a second one that finds nothing.
    //
    // A read that finds the terminal empty waits, even without blocking, for the kernel to
    // move what the program wrote into it, and every other terminal waits with it: what is
    // there is asked first, and the set tells when more comes. A terminal that may have hung
    // up is read to its end, since no later edge would tell of it.
    QByteArray &gathered = source.gathered;
    while (gathered.size() < readBatch) {
        int waiting = 0;
        if (!source.hungUp && ::ioctl(source.output, FIONREAD, &waiting) == 0 && waiting == 0)
            return Drained::Dry;
        const qsizetype held = gathered.size();
        const bool direct = gathered.capacity() - held >= readPiece;
        if (direct)
            gathered.resize(held + readPiece);
        const ssize_t n = ::read(source.output, direct ? gathered.data() + held : m_piece.get(), readPiece);
        const int error = errno;
        if (direct)
            gathered.resize(held + std::max<qsizetype>(n, 0));
        else if (n > 0)
            gathered.append(m_piece.get(), n);
        if (n >= longRead) {
            if (gathered.capacity() < chunkLimit)
                gathered.reserve(chunkLimit);
            continue;
        }
        if (n > 0)
            return Drained::Short;
        if (n < 0 && error == EINTR)
            continue;
        // EIO or 0: every program side is closed, the program is gone.
        return n == 0 || (error != EAGAIN && error != EWOULDBLOCK) ? Drained::Closed : Drained::Dry;
    }
    return Drained::Full;
}

void TerminalReader::gather(const std::shared_ptr<Source> &source, Clock::time_point now)
{
    source->gatheringEnds = now + currentGathering();
    if (!std::exchange(source->gathering, true))
        m_gathering.push_back(source);
}

void TerminalReader::exited(Source &source)
{
    std::scoped_lock lock(source.use, source.mutex);
    if (source.removed)
        return;
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, source.exit, nullptr);
    source.exitNews = true;
    handOver(source);
}

void TerminalReader::handOver(Source &source)
{
    if (!source.gathered.isEmpty()) {
        // A chunk the window ended early would keep a whole chunk's block alive in the recent
        // output and the watchers' queues.
        if (source.gathered.capacity() >= chunkLimit && 2 * source.gathered.size() < source.gathered.capacity())
            source.gathered.squeeze();
        source.handedBytes += source.gathered.size();
        source.handed.append(std::exchange(source.gathered, {}));
        // However the chunk ended, full or with its window.
        if (source.handedBytes >= handOverLimit && source.reading && !source.closed)
            stopReading(source);
    }
    const bool news = !source.handed.isEmpty() || source.closed || source.exitNews;
    if (news && !source.told && !source.removed) {
        source.told = true;
        source.ready();
    }
}

void TerminalReader::stopReading(Source &source)
{
    // Its thread is behind: the program waits on its full terminal until that catches up.
    // One-shot, or a hang-up (which the set reports whatever it is asked) would wake the
    // reader at every look.
    epoll_event event{};
    event.events = EPOLLONESHOT;
    event.data.u64 = outputEvent(source.key);
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, source.output, &event);
    source.reading = false;
}

void TerminalReader::endGatherings(Clock::time_point now)
{
    const auto ended = [&](const std::shared_ptr<Source> &source) {
        if (source->gatheringEnds > now)
            return false;
        source->gathering = false;
        std::scoped_lock lock(source->use, source->mutex);
        if (!source->removed)
            handOver(*source);
        return true;
    };
    m_gathering.erase(std::remove_if(m_gathering.begin(), m_gathering.end(), ended), m_gathering.end());
}

int TerminalReader::untilGatheringEnds(Clock::time_point now) const
{
    if (m_gathering.empty())
        return -1;
    Clock::time_point earliest = Clock::time_point::max();
    for (const std::shared_ptr<Source> &source : m_gathering)
        earliest = std::min(earliest, source->gatheringEnds);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - now).count();
    return int(std::clamp<decltype(left)>(left, 0, std::numeric_limits<int>::max()));
}

} // namespace corvane::runner
