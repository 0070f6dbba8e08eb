#!/usr/bin/python3
# Reads the whole accessibility tree of one program over AT-SPI, again and
# again, as a screen reader that reviews the screen does: every object's
# role, name, states, actions and extents, nothing kept from one pass to the
# next. Prints one line per pass: "pass <n> <objects read> <windows>".
# Ends when the program has left the bus after having been on it, or on
# SIGTERM.
import signal
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

name = sys.argv[1]
interval = float(sys.argv[2]) if len(sys.argv) > 2 else 0.5
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))


def read(node, depth=0):
    count = 1
    node.get_role_name()
    node.get_name()
    node.get_state_set().get_states()
    try:
        action = node.get_action()
        if action:
            for i in range(action.get_n_actions()):
                action.get_name(i)
        component = node.get_component()
        if component:
            component.get_extents(Atspi.CoordType.SCREEN)
    except Exception:
        pass
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None and depth < 60:
            try:
                count += read(child, depth + 1)
            except Exception:
                # An object gone between two calls: the program moved on.
                pass
    return count


seen = False
passes = 0
while True:
    desktop = Atspi.get_desktop(0)
    app = None
    for i in range(desktop.get_child_count()):
        candidate = desktop.get_child_at_index(i)
        try:
            if candidate is not None and candidate.get_name() == name:
                app = candidate
                break
        except Exception:
            pass
    if app is None:
        if seen:
            break
    else:
        seen = True
        app.set_cache_mask(Atspi.Cache.NONE)
        try:
            windows = app.get_child_count()
            count = read(app)
            passes += 1
            print("pass %d %d %d" % (passes, count, windows), flush=True)
        except Exception as e:
            print("lost %s" % e, flush=True)
    time.sleep(interval)
