# close_window.py CAPTION: closes the X window of that name as a window manager does, with the
# WM_DELETE_WINDOW message of its WM_PROTOCOLS; exit 1 when no window has the name. Needs Debian's
# python3-xlib.
import sys

from Xlib import X, display, protocol


def find(window, name):
    try:
        if window.get_wm_name() == name:
            return window
    except Exception:  # a window gone while the tree is read
        return None
    for child in window.query_tree().children:
        found = find(child, name)
        if found:
            return found
    return None


screen = display.Display()
target = find(screen.screen().root, sys.argv[1])
if not target:
    sys.exit(1)
protocols, delete = screen.intern_atom("WM_PROTOCOLS"), screen.intern_atom("WM_DELETE_WINDOW")
target.send_event(protocol.event.ClientMessage(window=target, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0])))
screen.flush()
