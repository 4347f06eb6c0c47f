/*
 * Finds out whether an X11 compositor runs by asking the X server who owns the compositor
 * selection of the current screen. Without an X11 connection the answer is yes, with no request
 * made.
 */
#include "platform/SeeThrough.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace corvane::platform {

namespace {

// xcb hands over replies allocated with malloc, so they are released with free rather than delete.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The screen DISPLAY names (":0.1" is screen 1), whose compositor is asked.
int screenNumber()
{
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    // Zero means that DISPLAY could not be parsed; `host` is then still null, which free()
    // accepts.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    return screen;
}

} // namespace

bool seeThroughWindows()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // A compositing manager owns the selection "_NET_WM_CM_S<screen>" while it runs.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
    // The length goes with the name, 13 for "_NET_WM_CM_S0". Waiting for the reply blocks for a
    // round trip to the server.
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom)
        return true;
    const Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace corvane::platform
