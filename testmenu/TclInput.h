#pragma once
// The word every OnTick of the test menu receives: six key levels, their rising edges and
// auto-repeats (added by TCL_TEST), and the page events and cursor mark added on the way down.
#include <cstdint>

enum : uint32_t {
    // Levels: held now.
    TCL_KEY_RIGHT = 0x00000001,
    TCL_KEY_LEFT = 0x00000002,
    TCL_KEY_DOWN = 0x00000004,
    TCL_KEY_UP = 0x00000008,
    TCL_KEY_SERVICE = 0x00000010, // select
    TCL_KEY_TEST = 0x00000020,    // decide
    TCL_KEY_MASK = 0x0000003F,

    // The level rose this tick.
    TCL_PUSH_RIGHT = TCL_KEY_RIGHT << 8,
    TCL_PUSH_LEFT = TCL_KEY_LEFT << 8,
    TCL_PUSH_DOWN = TCL_KEY_DOWN << 8,
    TCL_PUSH_UP = TCL_KEY_UP << 8,
    TCL_PUSH_SERVICE = TCL_KEY_SERVICE << 8,
    TCL_PUSH_TEST = TCL_KEY_TEST << 8,

    // Pushed this tick, or an auto-repeat tick while held.
    TCL_REPEAT_RIGHT = TCL_KEY_RIGHT << 16,
    TCL_REPEAT_LEFT = TCL_KEY_LEFT << 16,
    TCL_REPEAT_DOWN = TCL_KEY_DOWN << 16,
    TCL_REPEAT_UP = TCL_KEY_UP << 16,
    TCL_REPEAT_SERVICE = TCL_KEY_SERVICE << 16,
    TCL_REPEAT_TEST = TCL_KEY_TEST << 16,

    TCL_EVENT_COEXIT = 0x04000000,    // a page above this one was closed (the tick after)
    TCL_EVENT_EXIT = 0x08000000,      // this page is being closed
    TCL_EVENT_ENTER = 0x10000000,     // this page was opened (the tick after)
    TCL_EVENT_PREVIOUS = 0x20000000,  // cursor up
    TCL_EVENT_NEXT = 0x40000000,      // cursor down
    TCL_EVENT_ON_CURSOR = 0x80000000, // added by the page for the item at its cursor only
};
