#include "testmenu/TclSystem.h"

#include "cabinet/amTimer.h"
#include "cabinet/cUi.h"
#include "engine/system/sSystem.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclMenuCustomMain.h"
#include "testmenu/TclStandardDraw.h"
#include "testmenu/TclTest.h"

bool TclSystem::m_isInputTest = false;
TclStandardDraw* TclSystem::g_pTclDrawEngine = nullptr;
TCL_TEST* TclSystem::g_pTclTest = nullptr;
TCL_MENU_CustomMAIN* TclSystem::g_pTclMenu_CustomMain = nullptr;
TCL_LOCATOR TclSystem::g_TclLocator;

namespace {

// One row of the input word: a framework bit set when any of the device bits is in the word.
struct InputRow
{
    uint32_t frameworkBits;
    uint32_t pressedBits; // newly pressed this frame
    uint32_t heldBits;    // held now
};

// Normal mode: pulses of newly pressed buttons only, so a held switch acts once.
constexpr InputRow kNORMAL_ROWS[] = {
    {TCL_KEY_TEST, cUi::KEY_TEST | cUi::KEY_VIEW_CHANGE, 0},
    {TCL_KEY_SERVICE, cUi::KEY_SERVICE | cUi::KEY_START, 0},
    {TCL_KEY_UP, cUi::KEY_UP | cUi::KEY_SHIFT_DOWN, 0},
    {TCL_KEY_DOWN, cUi::KEY_DOWN | cUi::KEY_SHIFT_UP, 0},
    {TCL_KEY_LEFT, cUi::KEY_LEFT_BUTTON, 0},
    {TCL_KEY_RIGHT, cUi::KEY_RIGHT_BUTTON, 0},
};

// Input-test mode: only TEST and SERVICE reach the menu; held, they are steady levels there.
constexpr InputRow kINPUT_TEST_ROWS[] = {
    {TCL_KEY_TEST, cUi::KEY_TEST, 0},
    {TCL_KEY_SERVICE, cUi::KEY_SERVICE, 0},
    {TCL_KEY_TEST | TCL_PUSH_TEST, 0, cUi::KEY_TEST},
    {TCL_KEY_SERVICE | TCL_PUSH_SERVICE, 0, cUi::KEY_SERVICE},
};

template <size_t N>
uint32_t applyRows(const InputRow (&rows)[N], uint32_t pressed, uint32_t held)
{
    uint32_t word = 0;
    for (const InputRow& row : rows) {
        if ((pressed & row.pressedBits) || (held & row.heldBits))
            word |= row.frameworkBits;
    }
    return word;
}

} // namespace

int TclSystem::initialize(const TclPageEntry* pages)
{
    return userInitialize(pages);
}

void TclSystem::terminate()
{
    userTerminate();
}

int TclSystem::userInitialize(const TclPageEntry* pages)
{
    // Constructing the engine makes it the one items draw through.
    g_pTclDrawEngine = new TclStandardDraw;
    g_pTclDrawEngine->Init(0);
    g_pTclTest = new TCL_TEST;
    g_pTclMenu_CustomMain = new TCL_MENU_CustomMAIN(pages);
    return g_pTclTest->AddMenu(g_pTclMenu_CustomMain);
}

void TclSystem::userTerminate()
{
    // The root first: it deletes every page and item, which the test root only points to.
    delete g_pTclMenu_CustomMain;
    g_pTclMenu_CustomMain = nullptr;
    delete g_pTclTest;
    g_pTclTest = nullptr;
    delete g_pTclDrawEngine;
    g_pTclDrawEngine = nullptr;
    m_isInputTest = false;
}

void TclSystem::OnDisplay()
{
    userDisplay();
}

void TclSystem::userDisplay()
{
    if (!g_pTclTest)
        return;
    g_TclLocator = GetLocatorFor(_sSystem::ulWindowSizeX);
    g_TclLocator = g_pTclTest->OnRender(g_TclLocator);
}

bool TclSystem::onTickInTestMode()
{
    const cUi* ui = cUi::pInstance;
    const uint32_t word = ui ? MakeInputWord(ui->_ulTrigger, ui->_ulStatus, m_isInputTest) : 0;
    return userTickIn(word);
}

bool TclSystem::userTickIn(uint32_t word)
{
    if (!g_pTclTest)
        return false;
    amTimer now{};
    amTimerGet(&now);
    if (g_pTclDrawEngine)
        g_pTclDrawEngine->SetBlink(BlinkFor(now.usec));
    return g_pTclTest->OnTick(word) == 0;
}

uint32_t TclSystem::MakeInputWord(uint32_t pressed, uint32_t held, bool inputTest)
{
    return inputTest ? applyRows(kINPUT_TEST_ROWS, pressed, held)
                     : applyRows(kNORMAL_ROWS, pressed, 0);
}

TCL_LOCATOR TclSystem::GetLocatorFor(uint32_t windowWidth)
{
    // The widest line must stay on screen with a column to spare, also in a window narrower than 1048 pixels.
    int32_t column = (int32_t(windowWidth) - 8) / 8 - kWIDEST_LINE;
    if (column > kLOCATOR_X)
        column = kLOCATOR_X;
    if (column < 0)
        column = 0;
    return TCL_LOCATOR(column, kLOCATOR_Y);
}
