/*
 * Plays the window manager's part through raw xcb requests on the connection Qt itself holds. Each
 * action looks that connection up anew and ends with a flush, since xcb otherwise keeps requests
 * in its own buffer. Only the lookup of an atom waits for the server's reply.
 */
#include "support/walk/StandInWindowManager.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace corvane::test::StandInWindowManager {

namespace {

xcb_connection_t *connection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *x, const char *name)
{
    // The 0 has the server create the atom if it does not exist yet; the reply is ours to free.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name),
                                                           nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The ICCCM state a window manager keeps on each window it manages.
void setState(xcb_connection_t *x, xcb_window_t window, uint32_t state)
{
    const xcb_atom_t wmState = atom(x, "WM_STATE");
    // Two 32-bit values: the state, then the icon's window, of which there is none.
    const uint32_t value[2] = {state, XCB_NONE};
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
}

constexpr uint32_t normalState = 1;
constexpr uint32_t iconicState = 3;

} // namespace

bool available()
{
    return connection() != nullptr;
}

void minimise(const QWidget *window)
{
    xcb_connection_t *x = connection();
    if (!x)
        return;
    const auto id = xcb_window_t(window->winId());
    setState(x, id, iconicState);
    xcb_unmap_window(x, id);
    xcb_flush(x);
}

void restore(const QWidget *window)
{
    xcb_connection_t *x = connection();
    if (!x)
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_map_window(x, id);
    setState(x, id, normalState);
    xcb_flush(x);
}

void focus(const QWidget *window)
{
    xcb_connection_t *x = connection();
    if (!x)
        return;
    // Should the window stop being viewable later, the server passes the keyboard to its parent.
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(x);
}

} // namespace corvane::test::StandInWindowManager
