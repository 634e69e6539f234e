// The name keyboard of a new card in the real application frame, driven from the I/O board: the
// panel's switches are closed on the application's simulated board as a script closes them, the
// application's own input device reads them over the bus on its frame, and the keyboard takes
// its keys from that device's newly-pressed word on its tick. The typed name's slots draw their characters in white, as the same texts put
// with the slots' own fonts draw them, with the game's outline fonts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cabinet/cSystem.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "tests/app/main/TextInk.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloCardInput.h"
#include "ui/screens/cVeloNameEntry.h"

namespace {

using textink::countInk;
using textink::differing;
using textink::inkOf;
using textink::readFrame;

// The first player's panel switches (switch byte 0 of the board).
enum : uint8_t { SW_START = 0x80, SW_UP = 0x20, SW_LEFT = 0x08, SW_RIGHT = 0x04 };

class NameKeyboardFrame : public textink::TextFrameTest
{
protected:
    void SetUp() override
    {
        TextFrameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        machine = cSystem::_pInstance;
        ASSERT_NE(machine, nullptr);
        savedLanguage = machine->_config._nLanguage;
        machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
        board = _sInterfaceJvsManager::getSimBoard();
        ASSERT_NE(board, nullptr) << "the application runs on the simulated I/O board";
    }
    void TearDown() override
    {
        if (board)
            setSwitches(0);
        input.destroy();
        if (machine)
            machine->_config._nLanguage = savedLanguage;
        TextFrameTest::TearDown();
    }

    // The new-card screens made as the sequence makes them, the keyboard started.
    void startKeyboard()
    {
        ASSERT_EQ(input.requestLoad(), 1);
        afterRun = [this] {
            if (!input.isCompletedLoad())
                input.updateLoadResource();
            else
                input.update();
        };
        for (int i = 0; i < 1500 && !input.isCompletedLoad(); ++i) {
            frames(16);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_TRUE(input.isCompletedLoad());
        input.createEffect();
        frames(32);
        input.startNameEntry();
        frames(32);
        ASSERT_NE(input.nameEntry, nullptr);
    }
    // The panel's switch byte as a script closes it: on the board's overlay, which the
    // development feeder (the desk keyboard, on in this frame) never writes over.
    void setSwitches(uint8_t switches)
    {
        amJvsSimBoard::Overlay overlay;
        overlay.panel.switches[0][0] = switches;
        board->setOverlay(overlay);
    }
    // A switch closed for three frames and open for three: one press on the device.
    void press(uint8_t switches)
    {
        setSwitches(switches);
        frames(48);
        setSwitches(0);
        frames(48);
    }
    const cVlmOlfLaidText* slot(int32_t i) const
    {
        return static_cast<const cVlmOlfLaidText*>(input.nameEntry->getMomOfKind(
            cVeloNameEntry::CODE_SLOT0 + i, cVeloEffect::kID_OLF_DRAW_EX));
    }

    cSystem* machine = nullptr;
    int32_t savedLanguage = 0;
    amJvsSimBoard* board = nullptr;
    cVeloCardInput input;
};

// Start types the cell under the cursor, right and up move it (up wrapping to the last row,
// left from the first column to the last), each press once; the typed characters show in
// white in their slots as the fonts put them; start on the end key takes the name after its
// hold.
TEST_F(NameKeyboardFrame, KeysFromTheIoBoardTypeTheNameItsSlotsShowAndEndTakesIt)
{
    startKeyboard();
    cVeloNameEntry* keyboard = input.nameEntry;
    ASSERT_EQ(keyboard->columns, cVeloNameEntry::kCOLUMNS_EN);
    press(SW_START);
    EXPECT_EQ(keyboard->length, 1) << "one character a press";
    press(SW_RIGHT);
    EXPECT_EQ(keyboard->cursorColumn, 1);
    press(SW_START);
    ASSERT_EQ(keyboard->length, 2);
    const std::string typed = select_screen::sjis("ＡＢ");
    EXPECT_EQ(std::string(keyboard->entered), typed);

    // Held steady (the candidate's slot blinks), the slots' ink against the same texts put.
    keyboard->blink[2] = -1;
    frames(32);
    std::vector<std::pair<const _sOlfFont*, std::string>> texts;
    for (int32_t i = 0; i < cVeloNameEntry::kSLOTS; ++i) {
        ASSERT_NE(slot(i), nullptr) << i;
        texts.emplace_back(slot(i)->font, std::string(slot(i)->text));
    }
    keyboard->blink[2] = -1;
    frame();
    const std::vector<bool> shown = inkOf(readFrame());
    const std::vector<bool> put = inkPutInstead(keyboard, texts);
    EXPECT_GE(countInk(shown), 40) << "the two characters' white ink";
    EXPECT_LE(differing(shown, put), countInk(shown) / 20) << "against the fonts' own put";
    std::vector<std::pair<const _sOlfFont*, std::string>> other = texts;
    other[1].second = std::string(texts[1].second).replace(texts[1].second.find(typed.substr(2)),
                                                            2, select_screen::sjis("Ｘ"));
    EXPECT_GE(differing(shown, inkPutInstead(keyboard, other)), 10) << "another letter differs";

    press(SW_UP);
    EXPECT_EQ(keyboard->cursorRow, cVeloNameEntry::kROWS - 1) << "up wraps to the last row";
    press(SW_LEFT);
    press(SW_LEFT);
    EXPECT_EQ(keyboard->cursorColumn, keyboard->columns - 1) << "left wraps to the end key";
    EXPECT_EQ(keyboard->length, 2);
    press(SW_START);
    for (int i = 0; i < 300 && keyboard->execNameEntry() != cVeloNameEntry::kFINISHED; ++i)
        frames(16);
    ASSERT_EQ(keyboard->execNameEntry(), cVeloNameEntry::kFINISHED);
    EXPECT_EQ(std::string(input.getEnteredName()), typed) << "the name typed is the one taken";
}

} // namespace
