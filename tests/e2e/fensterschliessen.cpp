// fensterschliessen WINDOW-ID: asks a top-level window to close, the way a
// window manager's close button does (a WM_DELETE_WINDOW client message).
// Without a window manager nothing else sends it, and destroying or killing
// the window would test something else.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fensterschliessen WINDOW-ID\n");
        return 2;
    }
    char *ende = nullptr;
    const unsigned long fenster = std::strtoul(argv[1], &ende, 0);
    if (!ende || *ende || fenster == 0) {
        std::fprintf(stderr, "fensterschliessen: '%s' is no window id\n", argv[1]);
        return 2;
    }
    Display *anzeige = XOpenDisplay(nullptr);
    if (!anzeige) {
        std::fprintf(stderr, "fensterschliessen: cannot open the display\n");
        return 1;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = fenster;
    e.xclient.message_type = XInternAtom(anzeige, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(anzeige, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status gesendet = XSendEvent(anzeige, fenster, False, NoEventMask, &e);
    XSync(anzeige, False);
    XCloseDisplay(anzeige);
    if (!gesendet) {
        std::fprintf(stderr, "fensterschliessen: sending failed\n");
        return 1;
    }
    return 0;
}
