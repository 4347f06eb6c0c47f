#include "support/WindowManager.h"

#include "support/Wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::test {

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The test's display, asked over a connection of its own so that Qt's view of it stays out.
xcb_connection_t *display()
{
    static xcb_connection_t *const connection = [] {
        xcb_connection_t *opened = xcb_connect(nullptr, nullptr);
        return xcb_connection_has_error(opened) ? nullptr : opened;
    }();
    return connection;
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(display())).data->root;
}

xcb_atom_t atom(const char *name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(display(), xcb_intern_atom(display(), 0, uint16_t(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first 32-bit value of a property of `window`, when it has one.
std::optional<uint32_t> firstValue(xcb_window_t window, const char *property)
{
    if (!display())
        return std::nullopt;
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(display(),
                               xcb_get_property(display(), 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
}

// The window among the root's children that holds `window`: the frame a manager put it in.
xcb_window_t topLevelOf(xcb_window_t window)
{
    for (;;) {
        const Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(display(), xcb_query_tree(display(), window), nullptr), &std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
}

// How long a loaded machine may take to bring the manager up.
constexpr std::chrono::seconds startTimeout(20);

// How long a request to minimise may go unanswered before it is asked again.
constexpr qint64 askAgainMs = 1000;

// ICCCM's WM_STATE of a window the manager keeps as an icon.
constexpr uint32_t iconicState = 3;

} // namespace

WindowManager::WindowManager()
{
    if (!qEnvironmentVariableIsSet("DISPLAY") || !display()) {
        m_failure = QStringLiteral("a window manager needs an X display, and this test has none: run it through "
                                   "scripts/test, which gives every window test a display of its own");
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty()) {
        m_failure = QStringLiteral("openbox is not installed: scripts/setup installs it (the Debian package openbox)");
        return;
    }
    const QByteArray path = program.toLocal8Bit();
    const pid_t parent = getpid();
    m_process = fork();
    if (m_process == 0) {
        // The manager ends with the test, even one killed at its time-out.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(path.constData(), "openbox", "--sm-disable", static_cast<char *>(nullptr));
        _exit(127);
    }
    // Managing once it names its check window on the root; Qt reads what it supports from the
    // root's properties as they change, which the wait lets it do.
    const auto managing = [] {
        return firstValue(rootWindow(), "_NET_SUPPORTING_WM_CHECK").value_or(XCB_NONE) != XCB_NONE;
    };
    const auto ended = [this] {
        if (m_process > 0 && waitpid(m_process, nullptr, WNOHANG) != 0)
            m_process = -1; // gone, and reaped
        return m_process <= 0;
    };
    if (ended() || !waitUntil([&] { return managing() || ended(); }, startTimeout) || ended()) {
        m_failure = QStringLiteral("openbox did not come up on the test's display");
        stop();
        return;
    }
    runQueued();
}

WindowManager::~WindowManager()
{
    stop();
}

::testing::AssertionResult WindowManager::started() const
{
    if (m_failure.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no window manager: " << m_failure.toStdString();
}

bool WindowManager::minimise(const QWidget *window)
{
    if (!display())
        return false;
    // ICCCM's request to the manager: a WM_CHANGE_STATE message to the root, for the iconic state.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom("WM_CHANGE_STATE");
    message.data.data32[0] = iconicState;
    QElapsedTimer asked;
    return waitUntil([&] {
        if (minimised(window))
            return true;
        if (!asked.isValid() || asked.hasExpired(askAgainMs)) {
            xcb_send_event(display(), 0, rootWindow(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&message));
            xcb_flush(display());
            asked.start();
        }
        return false;
    });
}

bool WindowManager::minimised(const QWidget *window)
{
    return firstValue(xcb_window_t(window->winId()), "WM_STATE") == iconicState;
}

bool WindowManager::active(const QWidget *window)
{
    return firstValue(rootWindow(), "_NET_ACTIVE_WINDOW") == xcb_window_t(window->winId());
}

bool WindowManager::above(const QWidget *upper, const QWidget *lower)
{
    if (!display())
        return false;
    const Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(display(), xcb_query_tree(display(), rootWindow()), nullptr), &std::free);
    if (!tree)
        return false;
    // The root's children, from the bottom of the stack to its top.
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const std::span stack(children, std::size_t(xcb_query_tree_children_length(tree.get())));
    const auto top = std::ranges::find(stack, topLevelOf(xcb_window_t(upper->winId())));
    const auto bottom = std::ranges::find(stack, topLevelOf(xcb_window_t(lower->winId())));
    return top != stack.end() && bottom != stack.end() && top > bottom;
}

QRect WindowManager::frame(const QWidget *window)
{
    if (!display())
        return {};
    const Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(display(), xcb_get_geometry(display(), topLevelOf(xcb_window_t(window->winId()))),
                               nullptr),
        &std::free);
    if (!geometry)
        return {};
    const int border = geometry->border_width;
    return {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border};
}

void WindowManager::stop()
{
    if (m_process <= 0)
        return;
    kill(m_process, SIGTERM);
    waitpid(m_process, nullptr, 0);
    m_process = -1;
}

} // namespace corvane::test
