#pragma once
// The INPUT TEST page: the cabinet's controls live, as the I/O board reports them (raw analogue
// bytes, the shifter, the six player buttons, TEST and SERVICE). While it is shown the test
// root is in input-test mode, so only TEST and SERVICE reach the menu, and TEST decides only
// together with SERVICE: the operator leaves by pressing both.
#include <cstddef>
#include <cstdint>

#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

// The multi-line state text. Its caption is composed anew from the board on every request.
class TCL_ITEM_INPUT_TEST_TRV : public TCL_ITEM
{
public:
    static constexpr size_t kTEXT_SIZE = 1024;
    static constexpr int32_t kKEYS = 8;

    // Where each switch is found in node 0's switch data: the player (0 first) and the bit of
    // that player's first switch byte.
    struct KeyConfig
    {
        uint32_t player;
        uint32_t mask;
    };
    static const KeyConfig nKeyConfig[kKEYS];
    enum : int32_t {
        KEY_GEAR_UP = 0,
        KEY_GEAR_DOWN,
        KEY_UP,
        KEY_DOWN,
        KEY_LEFT,
        KEY_RIGHT,
        KEY_START,
        KEY_VIEW_CHANGE,
    };

    TCL_ITEM_INPUT_TEST_TRV();
    ~TCL_ITEM_INPUT_TEST_TRV() override;

    // Takes a new snapshot of the controls and returns the composed text.
    const char* GetCaption() override;
    // Draws the text and advances by the number of lines the previous text had, so the first
    // draw after construction advances by none.
    TCL_LOCATOR OnRender(const TCL_LOCATOR& loc) override;

    // The snapshot of the last GetCaption.
    const uint8_t* GetAnalog() const { return m_aucAnalog; }
    bool IsKeyOn(int32_t key) const { return key >= 0 && key < kKEYS && m_aucKeyOn[key] != 0; }
    bool IsTestOn() const { return m_aucSysKeyOn[0] != 0; }
    bool IsServiceOn() const { return m_aucSysKeyOn[1] != 0; }
    int32_t GetLineCount() const { return m_nLineCount; }

private:
    void TakeSnapshot();

    char m_acText[kTEXT_SIZE] = {};
    int32_t m_nLineCount = 0;
    uint8_t m_aucAnalog[3] = {};    // steering, gas, brake (raw upper bytes)
    uint8_t m_aucKeyOn[kKEYS] = {}; // in the order of nKeyConfig
    uint8_t m_aucSysKeyOn[2] = {};  // TEST, SERVICE
    // The snapshot m_acText was composed from (analog, keys, system keys), to compose it again
    // only when the controls change.
    uint8_t m_aucTextSnapshot[3 + kKEYS + 2] = {};
    bool m_bTextComposed = false;
};

class TCL_MENU_INPUT_TEST_TRV : public TCL_MENU
{
public:
    TCL_MENU_INPUT_TEST_TRV();
    ~TCL_MENU_INPUT_TEST_TRV() override;

    // TCL_PUSH_TEST reaches the items only while SERVICE is down too.
    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    // The word as the items get it.
    static uint32_t FilterWord(uint32_t word);

    TCL_ITEM_INPUT_TEST_TRV& GetStateItem() { return m_state; }

private:
    TCL_TITLE_ITEM m_title;
    TCL_ITEM_INPUT_TEST_TRV m_state;
    TCL_GUIDE_ITEM m_guide;
};
