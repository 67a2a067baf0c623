// Asks an X11 window to close, as a window manager's close button does, where no window manager
// runs (Xvfb): sends it WM_DELETE_WINDOW.
//   close_window <window id>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Asks the X server for the number of a named atom and waits for the reply. The 0 has the server
// create an atom that nobody has named yet; a failed request leaves no reply and gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: close_window <window id>\n", stderr);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("close_window: cannot connect to the X display\n", stderr);
        return 1;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // Base 0 takes the id in hexadecimal or decimal: 0x10 and 16 are the same window.
    event.window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
            connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char *>(&event));
    // Flushes the request and waits for the server's answer, so the event has reached the server
    // before the connection closes. An error, as for an id that is no window, is freed here by
    // hand.
    xcb_generic_error_t *error = xcb_request_check(connection, sent);
    xcb_disconnect(connection);
    if (error) {
        std::fprintf(stderr, "close_window: no window %s\n", argv[1]);
        std::free(error);
        return 1;
    }
    return 0;
}
