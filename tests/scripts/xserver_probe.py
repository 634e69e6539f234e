#!/usr/bin/env python3
"""Checks that the X server in DISPLAY keeps its state when its last client leaves.

    bash scripts/xserver.sh python3 tests/scripts/xserver_probe.py

A server that resets then drops the clients that connect during the reset, which a test run with
many short drawing processes meets at random. A reset clears the atoms clients interned: this
client interns one, leaves (the server's only client), waits longer than a reset takes and asks
for the atom again. Exits 0 when the atom is still there, 1 when the server reset, 2 when no
display can be opened.
"""

import ctypes
import ctypes.util
import os
import sys
import time

# Longer than the reset of a 1280x1024 screen takes on a loaded machine; a slower reset can only
# let a resetting server pass, never fail a server that keeps its state.
RESET_WAIT_SECONDS = 0.5


def main():
    name = ctypes.util.find_library("X11")
    if not name:
        print("libX11 is not installed")
        return 2
    x11 = ctypes.CDLL(name)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    atom = ("RC_XSERVER_PROBE_%d" % os.getpid()).encode()
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display can be opened (DISPLAY=%s)" % os.environ.get("DISPLAY"))
        return 2
    made = x11.XInternAtom(display, atom, 0)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)

    time.sleep(RESET_WAIT_SECONDS)
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display can be opened after the last client left")
        return 1
    kept = x11.XInternAtom(display, atom, 1)
    x11.XCloseDisplay(display)
    if kept != made:
        print("the X server reset when its last client left (atom %d, now %d)" % (made, kept))
        return 1
    print("the X server kept its state when its last client left")
    return 0


if __name__ == "__main__":
    sys.exit(main())
