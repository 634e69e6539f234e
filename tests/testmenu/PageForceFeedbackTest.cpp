// The FORCE FEEDBACK page against the force-feedback board simulator on a pseudo-terminal, the
// game clock advanced by the test: the wait for the board's start-up with every control
// disabled, the strength, the three tests reaching the board (servo, torque -1 / +1 at
// 2 x strength + 16, the centring force that follows the wheel), a cursor move stopping the
// test, one EEPROM write when the strength changed, and a new board object per visit.
#include "app/base/cTimer.h"
#include "cabinet/FeedbackBoardSim.h"
#include "cabinet/SerialFrame.h"
#include "cabinet/cFeedbackSCI.h"
#include "testmenu/TclMenuForceFeedback.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace page_force_feedback_test {

using namespace page_test;
using arcade::FeedbackBoardSim;
using arcade::SerialFrame;
using Record = trv::cBackup_eeprom;

constexpr int kCENTER = 10;
constexpr int kRIGHT = 11;
constexpr int kLEFT = 12;
constexpr int kEXIT = 14;
constexpr int kGUIDE = 15;
constexpr uint32_t kWAIT_MS = 2000;
constexpr int32_t kSTEP_MS = 100; // game time per frame while waiting for the board

class PageForceFeedback : public ::testing::Test
{
protected:
    Cabinet cabinet;
    Board board;
    Runner run{&board};
    FeedbackBoardSim sim;
    TCL_MENU_FORCE_FEEDBACK_TRV page;
    uint32_t clock = 1000;

    void SetUp() override
    {
        ASSERT_TRUE(cabinet.start());
        ASSERT_NE(g_pBackup_eeprom, nullptr);
        ASSERT_TRUE(sim.open());
        cFeedbackSCI::configure(sim.slaveName(), true, false);
        cTimer::advanceFrame(clock);
    }
    void TearDown() override
    {
        delete tInterfaceSupport<cFeedback>::pInstance;
        tInterfaceSupport<cFeedback>::pInstance = nullptr;
        cFeedbackSCI::configure("", false, false);
    }
    // One frame with the game clock moved on.
    void frame(uint32_t levels = 0, int32_t stepMs = 16)
    {
        clock += static_cast<uint32_t>(stepMs);
        cTimer::advanceFrame(clock);
        run.frame(levels);
    }
    void press(uint32_t key)
    {
        frame(key);
        frame(0);
    }
    // Frames until the board's start-up is done; the game time it took.
    int32_t waitReady()
    {
        const uint32_t start = clock;
        for (int i = 0; i < 1000 && !page.IsInitialized(); ++i)
            frame(0, kSTEP_MS);
        return static_cast<int32_t>(clock - start);
    }
    void moveCursorTo(int index)
    {
        for (int i = 0; i < TCL_MENU::kMAX_ITEMS && page.GetCursor() != index; ++i)
            press(TCL_KEY_SERVICE);
        ASSERT_EQ(page.GetCursor(), index);
    }
    // The last command the board took.
    SerialFrame lastCommand()
    {
        const auto commands = sim.commands();
        return commands.empty() ? SerialFrame{} : commands.back();
    }
    // Waits until the board's state shows what the page sent (the commands travel through the
    // line and the simulator's thread).
    template <class Predicate>
    bool reaches(Predicate wanted)
    {
        for (uint32_t waited = 0; waited < kWAIT_MS; ++waited) {
            if (wanted(sim.state()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return wanted(sim.state());
    }
};

TEST_F(PageForceFeedback, TheControlsWaitForTheBoardThenTheTestsReachIt)
{
    run.open(page);
    ASSERT_NE(tInterfaceSupport<cFeedback>::pInstance, nullptr) << "entry makes the board object";
    EXPECT_FALSE(page.IsInitialized());
    EXPECT_EQ(captionOf(page, 1).rfind("CHECKING", 0), 0u);
    EXPECT_TRUE(page.GetItem(kEXIT)->GetDisabled());
    EXPECT_FALSE(page.GetItem(kGUIDE)->GetVisible());
    for (int i = 0; i < 40; ++i)
        frame(i % 2 ? TCL_KEY_TEST : TCL_KEY_SERVICE, kSTEP_MS);
    EXPECT_EQ(run.menus(), 1) << "no way out while the board starts";
    EXPECT_FALSE(page.IsInitialized());

    const int32_t took = waitReady() + 40 * kSTEP_MS;
    ASSERT_TRUE(page.IsInitialized());
    EXPECT_GE(took, static_cast<int32_t>(cFeedbackSCI::kSTARTUP_END_MS));
    EXPECT_LE(took, static_cast<int32_t>(cFeedbackSCI::kSTARTUP_END_MS) + 2 * kSTEP_MS);
    frame();
    EXPECT_EQ(captionOf(page, 1), "");
    EXPECT_EQ(captionOf(page, 3), "FORCE =  4") << "the record's default strength";
    EXPECT_EQ(captionOf(page, 8), "FORCE TEST (FORCE =  4)");
    EXPECT_FALSE(page.GetItem(kEXIT)->GetDisabled());
    EXPECT_TRUE(page.GetItem(kGUIDE)->GetVisible());
    EXPECT_EQ(page.GetCursor(), kEXIT);

    // RIGHT: servo on and one torque command, direction -1, 2 x 4 + 16.
    moveCursorTo(kRIGHT);
    ASSERT_TRUE(reaches([](const FeedbackBoardSim::State& s) { return !s.servoOn; }));
    press(TCL_KEY_TEST);
    EXPECT_TRUE(reaches([](const FeedbackBoardSim::State& s) {
        return s.servoOn && s.torque == -24;
    })) << "servo on, torque "
        << sim.state().torque;
    EXPECT_EQ(page.GetTestRight(), 1);

    // A cursor move stops the test.
    press(TCL_KEY_SERVICE);
    EXPECT_TRUE(reaches([](const FeedbackBoardSim::State& s) { return !s.servoOn; }));
    EXPECT_EQ(page.GetTestRight(), 0);
    ASSERT_EQ(page.GetCursor(), kLEFT);

    // LEFT: direction +1; again: off.
    press(TCL_KEY_TEST);
    EXPECT_TRUE(reaches([](const FeedbackBoardSim::State& s) {
        return s.servoOn && s.torque == 24;
    })) << "torque "
        << sim.state().torque;
    press(TCL_KEY_TEST);
    EXPECT_TRUE(reaches([](const FeedbackBoardSim::State& s) { return !s.servoOn; }));
    EXPECT_EQ(page.GetTestLeft(), 0);
}

TEST_F(PageForceFeedback, CentringFollowsTheWheelUpToTheTestStrength)
{
    run.open(page);
    waitReady();
    ASSERT_TRUE(page.IsInitialized());
    moveCursorTo(kCENTER);
    struct Case
    {
        uint8_t raw;    // steering byte: the device's value is raw - 128
        int32_t torque; // signed as the board keeps it: + pushes left
    };
    press(TCL_KEY_TEST);
    ASSERT_EQ(page.GetTestCenter(), 1);
    for (const Case& c : {Case{228, 24}, Case{128, 0}, Case{148, 5}, Case{48, -20}, Case{0, -24}}) {
        Board::sim()->setAnalog(0, static_cast<uint16_t>(c.raw << 8));
        frame();
        const int32_t wanted = c.torque;
        EXPECT_TRUE(reaches([wanted](const FeedbackBoardSim::State& s) {
            return s.servoOn && s.torque == wanted;
        })) << "raw "
            << int(c.raw) << ": torque " << sim.state().torque;
        const SerialFrame last = lastCommand();
        EXPECT_EQ(last.opcode, arcade::SERIAL_TORQUE) << int(c.raw);
        if (c.raw == 128) {
            EXPECT_EQ(last.arg1, 0) << "at the centre: direction -1";
            EXPECT_EQ(last.arg2, 0) << "at the centre: amount 0";
        }
    }
    EXPECT_TRUE(sim.state().servoOn);

    int32_t direction = 0;
    int32_t torque = 0;
    TCL_MENU_FORCE_FEEDBACK_TRV::CenterTorque(100, TCL_MENU_FORCE_FEEDBACK_TRV::TestStrength(4),
                                              direction, torque);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(torque, 24) << "min(100 / 4, 2 x 4 + 16)";
    EXPECT_EQ(TCL_MENU_FORCE_FEEDBACK_TRV::TestStrength(0), 16);
    EXPECT_EQ(TCL_MENU_FORCE_FEEDBACK_TRV::TestStrength(10), 36);
}

TEST_F(PageForceFeedback, TheStrengthIsWrittenOnceWhenChangedAndEachVisitStartsAgain)
{
    run.open(page);
    waitReady();
    const int up = 5;
    moveCursorTo(up);
    press(TCL_KEY_TEST);
    frame();
    EXPECT_EQ(captionOf(page, 3), "FORCE =  5");
    moveCursorTo(kEXIT);
    const uint32_t writes = Cabinet::eepromWrites();
    press(TCL_KEY_TEST);
    frame();
    ASSERT_EQ(run.menus(), 0);
    EXPECT_EQ(Cabinet::eepromWrites(), writes + 1);
    EXPECT_EQ(g_pBackup_eeprom->getByte(Record::OFS_FORCE_FEEDBACK), 5);
    EXPECT_TRUE(reaches([](const FeedbackBoardSim::State& s) { return !s.servoOn; }))
        << "leaving switches the servo off";
    EXPECT_NE(tInterfaceSupport<cFeedback>::pInstance, nullptr) << "the new object stays";

    // The next visit waits for the board again, with the controls disabled.
    const size_t before = sim.commandCount();
    run.open(page);
    EXPECT_FALSE(page.IsInitialized());
    EXPECT_TRUE(page.GetItem(kEXIT)->GetDisabled());
    EXPECT_TRUE(page.GetItem(up)->GetDisabled());
    EXPECT_FALSE(page.GetItem(1)->GetDisabled()) << "the CHECKING line is shown as at first";
    waitReady();
    ASSERT_TRUE(page.IsInitialized());
    EXPECT_TRUE(sim.waitForCommands(before + cFeedbackSCI::kStartupScriptSize, kWAIT_MS))
        << "the new object ran the board's start-up";
    frame();
    EXPECT_EQ(captionOf(page, 3), "FORCE =  5");
    const uint32_t again = Cabinet::eepromWrites();
    moveCursorTo(kEXIT);
    press(TCL_KEY_TEST);
    frame();
    EXPECT_EQ(Cabinet::eepromWrites(), again) << "unchanged: nothing written";
}

TEST(PageForceFeedbackWithoutRecord, TheStrengthIsKeptButNeverWritten)
{
    Cabinet cabinet(false);
    ASSERT_TRUE(cabinet.start());
    ASSERT_EQ(g_pBackup_eeprom, nullptr);
    cFeedbackSCI::configure("", false, false); // no port: the start-up is done at once
    TCL_MENU_FORCE_FEEDBACK_TRV page;
    Runner run;
    const uint32_t writes = Cabinet::eepromWrites();
    run.open(page);
    run.frame(0);
    ASSERT_TRUE(page.IsInitialized());
    EXPECT_EQ(page.GetStrength(), 0) << "nothing loaded: the value of the last visit (none)";
    ASSERT_TRUE(moveTo(run, page, 5));
    run.decide();
    ASSERT_TRUE(moveTo(run, page, kEXIT));
    run.decide();
    run.frame(0);
    EXPECT_EQ(run.menus(), 0);
    EXPECT_EQ(Cabinet::eepromWrites(), writes);
    run.open(page);
    EXPECT_EQ(page.GetStrength(), 1) << "kept from the last visit";
    delete tInterfaceSupport<cFeedback>::pInstance;
    tInterfaceSupport<cFeedback>::pInstance = nullptr;
}

} // namespace page_force_feedback_test
