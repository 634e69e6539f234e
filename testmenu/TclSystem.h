#pragma once
// The hooks between the game and the test-menu framework: the three framework objects (draw
// engine, test root, root page), the input word built from the input device, the text blink from
// the wall clock, and where the menu is placed on the screen. All static; main thread only.
#include <cstdint>

#include "testmenu/TclLocator.h"

class TclStandardDraw;
class TCL_TEST;
class TCL_MENU_CustomMAIN;
struct TclPageEntry;

class TclSystem
{
public:
    // The menu's column when the window has room for its widest line (56 characters) there.
    static constexpr int32_t kLOCATOR_X = 74;
    static constexpr int32_t kLOCATOR_Y = 3;
    static constexpr int32_t kWIDEST_LINE = 56;
    // Blink on for the last quarter of each wall-clock second.
    static constexpr long kBLINK_FROM_MICROSECONDS = 749999;

    static bool m_isInputTest; // set by the input test page while it is shown
    static TclStandardDraw* g_pTclDrawEngine;
    static TCL_TEST* g_pTclTest;
    static TCL_MENU_CustomMAIN* g_pTclMenu_CustomMain;
    static TCL_LOCATOR g_TclLocator;

    // Builds the draw engine, the test root and the root page (with every page) and pushes the
    // root. `pages` replaces the game's page table (tests); null takes the game's.
    static int initialize(const TclPageEntry* pages = nullptr);
    static void terminate();
    static int userInitialize(const TclPageEntry* pages = nullptr);
    static void userTerminate();

    // Draws the top page from the locator (see GetLocatorFor).
    static void OnDisplay();
    static void userDisplay();

    // One frame from the input device; true once the last page has been closed.
    static bool onTickInTestMode();
    static bool userTickIn(uint32_t word);

    // The framework's word for the device's newly pressed (P) and held (H) key words.
    static uint32_t MakeInputWord(uint32_t pressed, uint32_t held, bool inputTest);
    // The blink state for a wall-clock microsecond part.
    static long BlinkFor(long microseconds) { return microseconds > kBLINK_FROM_MICROSECONDS; }
    // (74, 3), or for a window too narrow for the widest line at column 74 the column
    // (width - 8) / 8 - 56, at least 0.
    static TCL_LOCATOR GetLocatorFor(uint32_t windowWidth);

    static void setInputTest(bool on) { m_isInputTest = on; }
    static bool isInputTest() { return m_isInputTest; }
};
