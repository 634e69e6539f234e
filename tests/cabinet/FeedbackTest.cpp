// The force-feedback device against the board simulator on a pseudo-terminal: the start-up with
// fake elapsed times (22 s; 41 s after a fault or without answers), the commands as the board
// decodes them, faults latched during a race, and the device without a port.
#include "cabinet/FeedbackBoardSim.h"
#include "cabinet/SerialFrame.h"
#include "cabinet/cFeedbackSCI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace feedback_test {

using arcade::FeedbackBoardSim;
using arcade::SerialFrame;

constexpr uint32_t kWAIT_MS = 2000;

std::vector<uint8_t> opcodes(const std::vector<SerialFrame>& frames)
{
    std::vector<uint8_t> out;
    for (const SerialFrame& f : frames)
        out.push_back(f.opcode);
    return out;
}

std::vector<uint8_t> scriptOpcodes(const cFeedbackSCI::ScriptStep* steps, size_t count)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(steps[i].opcode);
    return out;
}

class Feedback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_board.open());
        cFeedbackSCI::configure(_board.slaveName(), true, false);
    }
    void TearDown() override
    {
        cFeedbackSCI::configure("", true, false);
        cFeedback::pInstance = nullptr;
    }

    // The board has taken `commands` commands and put `replies` replies on the line.
    void waitForBoard(size_t commands, uint64_t replies)
    {
        ASSERT_TRUE(_board.waitForCommands(commands, kWAIT_MS));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWAIT_MS);
        while (_board.repliesSent() < replies && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(_board.repliesSent(), replies);
    }

    // The device has read `replies` status replies (a pseudo-terminal delivers bytes a moment
    // after the board wrote them).
    void waitForDevice(cFeedbackSCI& device, uint32_t replies)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWAIT_MS);
        while (device.getStatusReplies() < replies && std::chrono::steady_clock::now() < until) {
            (void)device.GetRecv_(); // reads what has arrived, asks for nothing
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(device.getStatusReplies(), replies);
    }

    // Runs the start-up of a fine board to its end, the board's replies on the line first.
    void startUp(cFeedback& device)
    {
        _board.clearRecord();
        ASSERT_EQ(device.initPolling(21000), 0);
        waitForBoard(cFeedbackSCI::kStartupScriptSize, 3);
        ASSERT_EQ(device.initPolling(22000), 1);
        ASSERT_EQ(device.GetRecv_(), 0);
    }

    FeedbackBoardSim _board;
};

TEST_F(Feedback, StartupFinishesAt22SecondsWithAFineBoard)
{
    cFeedbackSCI device;
    ASSERT_TRUE(device.hasPort());
    device.initialize();
    // Elapsed times as a caller's timer gives them, one poll per frame or after a stall.
    const long early[] = {0, 16, 1000, 5999, 6100, 12000, 18000, 21000, 21999};
    for (const long elapsed : early) {
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(device.initPolling(elapsed), 0);
    }
    waitForBoard(cFeedbackSCI::kStartupScriptSize, 3);
    EXPECT_EQ(device.initPolling(22000), 1);
    EXPECT_EQ(device.initPolling(22016), 1);
    EXPECT_EQ(device.GetRecv_(), 0);
    EXPECT_EQ(device.getStatusReplies(), 3u);
    // The whole script, once and in order.
    EXPECT_EQ(opcodes(_board.commands()),
              scriptOpcodes(cFeedbackSCI::kStartupScript, cFeedbackSCI::kStartupScriptSize));
    EXPECT_EQ(_board.state().centerings, 2u);
}

TEST_F(Feedback, AStallStraightTo22SecondsRunsTheWholeScriptAndFinishes)
{
    cFeedbackSCI device;
    // The decision waits briefly for the status reply still on its way.
    EXPECT_EQ(device.initPolling(22000), 1);
    EXPECT_EQ(device.GetRecv_(), 0);
    ASSERT_TRUE(_board.waitForCommands(cFeedbackSCI::kStartupScriptSize, kWAIT_MS));
    EXPECT_EQ(_board.commandCount(), cFeedbackSCI::kStartupScriptSize);
}

TEST_F(Feedback, AFaultGoesOnTo41Seconds)
{
    struct Case
    {
        const char* name;
        uint8_t status; // 0 with silent: no answer at all
        bool silent;
        uint64_t replies; // by 21 s
        int32_t recv;
    };
    const Case cases[] = {
        {"board_fault", 5, false, 3, 5},
        {"silent_board", 0, true, 0, cFeedbackSCI::RECV_NO_ANSWER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _board.clearRecord();
        _board.setStatus(c.status);
        _board.setSilent(c.silent);
        std::optional<cFeedbackSCI> device;
        device.emplace();
        EXPECT_EQ(device->initPolling(0), 0);
        EXPECT_EQ(device->initPolling(21000), 0);
        waitForBoard(cFeedbackSCI::kStartupScriptSize, c.replies);
        const long beforeEnd[] = {22000, 25000, 32000, 38000, 40000, 40999};
        for (const long elapsed : beforeEnd) {
            SCOPED_TRACE(elapsed);
            EXPECT_EQ(device->initPolling(elapsed), 0);
        }
        EXPECT_EQ(device->initPolling(41000), 1);
        EXPECT_EQ(device->GetRecv_(), c.recv);
        ASSERT_TRUE(_board.waitForCommands(
            cFeedbackSCI::kStartupScriptSize + cFeedbackSCI::kRecoveryScriptSize, kWAIT_MS));
        EXPECT_EQ(_board.commandCount(),
                  cFeedbackSCI::kStartupScriptSize + cFeedbackSCI::kRecoveryScriptSize);
        const size_t sent = _board.commandCount();
        device->addTorque(cFeedback::TQ_LEFT, 50); // latched off
        device->addVibration(60, 8);
        device->servoOff(); // other commands still go out
        ASSERT_TRUE(_board.waitForCommands(sent + 1, kWAIT_MS));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(_board.commandCount(), sent + 1);
        EXPECT_EQ(_board.state().torque, 0);
        _board.setStatus(0);
        _board.setSilent(false);
        // The next case starts on a quiet line: the destructor's servo-off has arrived.
        device.reset();
        ASSERT_TRUE(_board.waitForCommands(sent + 2, kWAIT_MS));
    }
}

TEST_F(Feedback, AFaultThatClearsBefore41SecondsStillEndsThere)
{
    _board.setSilent(true);
    cFeedbackSCI device;
    EXPECT_EQ(device.initPolling(22000), 0);
    ASSERT_TRUE(_board.waitForCommands(cFeedbackSCI::kStartupScriptSize, kWAIT_MS));
    _board.setSilent(false); // the board comes back and answers the recovery's status request
    EXPECT_EQ(device.initPolling(40000), 0);
    waitForBoard(cFeedbackSCI::kStartupScriptSize + cFeedbackSCI::kRecoveryScriptSize, 1);
    EXPECT_EQ(device.initPolling(41000), 1);
    EXPECT_EQ(device.GetRecv_(), 0);
}

TEST_F(Feedback, QuickStartDividesTheScriptTimes)
{
    cFeedbackSCI::configure(_board.slaveName(), true, true);
    cFeedbackSCI device;
    EXPECT_EQ(device.initPolling(2199), 0);
    waitForBoard(cFeedbackSCI::kStartupScriptSize, 3);
    EXPECT_EQ(device.initPolling(2200), 1);
}

TEST_F(Feedback, CommandsReachTheBoard)
{
    cFeedbackSCI device;
    startUp(device);
    _board.clearRecord();

    struct Case
    {
        const char* name;
        void (*run)(cFeedbackSCI&);
        SerialFrame frame;
    };
    const Case cases[] = {
        {"servo_on", [](cFeedbackSCI& d) { d.servoOn(); }, {arcade::SERIAL_SERVO_ON, 0, 0}},
        {"centering", [](cFeedbackSCI& d) { d.centering(); }, {arcade::SERIAL_CENTERING, 0, 0}},
        {"viscosity",
         [](cFeedbackSCI& d) { d.setViscosity(6, 9); },
         {arcade::SERIAL_VISCOSITY, 6, 9}},
        {"request", [](cFeedbackSCI& d) { d.SetRequest_(31); }, {arcade::SERIAL_REQUEST, 31, 0}},
        {"torque_right",
         [](cFeedbackSCI& d) { d.addTorque(cFeedback::TQ_RIGHT, 36); },
         {arcade::SERIAL_TORQUE, 0, 36}},
        {"torque_left",
         [](cFeedbackSCI& d) { d.addTorque(cFeedback::TQ_LEFT, 100); },
         {arcade::SERIAL_TORQUE, 1, 100}},
        {"torque_clamped_high",
         [](cFeedbackSCI& d) { d.addTorque(cFeedback::TQ_LEFT, 500); },
         {arcade::SERIAL_TORQUE, 1, 127}},
        {"torque_clamped_low",
         [](cFeedbackSCI& d) { d.addTorque(cFeedback::TQ_RIGHT, -3); },
         {arcade::SERIAL_TORQUE, 0, 0}},
        {"vibration",
         [](cFeedbackSCI& d) { d.addVibration(120, 10); },
         {arcade::SERIAL_VIBRATION, 120, 10}},
        {"request_clamped",
         [](cFeedbackSCI& d) { d.SetRequest_(100000); },
         {arcade::SERIAL_REQUEST, 127, 0}},
        {"servo_off", [](cFeedbackSCI& d) { d.servoOff(); }, {arcade::SERIAL_SERVO_OFF, 0, 0}},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run(device);
        ASSERT_TRUE(_board.waitForCommands(++count, kWAIT_MS));
        const SerialFrame got = _board.commands().back();
        EXPECT_EQ(got.opcode, c.frame.opcode);
        EXPECT_EQ(got.arg1, c.frame.arg1);
        EXPECT_EQ(got.arg2, c.frame.arg2);
    }
    const FeedbackBoardSim::State state = _board.state();
    EXPECT_FALSE(state.servoOn);
    EXPECT_EQ(state.torque, 0); // the last torque: 0 to the right
    EXPECT_EQ(state.viscosity[0], 6);
    EXPECT_EQ(state.viscosity[1], 9);
    EXPECT_EQ(state.vibrationLevel, 120);
    EXPECT_EQ(state.vibrationPeriod, 10);

    // A direction that is neither -1 nor +1 sends nothing.
    device.addTorque(cFeedback::TQ_DIR(0), 20);
    device.servoOn();
    ASSERT_TRUE(_board.waitForCommands(count + 1, kWAIT_MS));
    EXPECT_EQ(_board.commands().back().opcode, arcade::SERIAL_SERVO_ON);
    EXPECT_EQ(_board.commandCount(), count + 1);
}

TEST_F(Feedback, AFaultDuringTheRaceIsLatchedAndStopsTorque)
{
    cFeedbackSCI device;
    startUp(device);
    _board.clearRecord();
    _board.setStatus(3);
    for (uint32_t i = 0; i < cFeedbackSCI::kSTATUS_INTERVAL_FRAMES; ++i)
        device.execute();
    waitForDevice(device, 4);
    EXPECT_EQ(device.GetRecv_(), 3);
    _board.setStatus(0); // a later fine status does not unlatch it
    for (uint32_t i = 0; i < cFeedbackSCI::kSTATUS_INTERVAL_FRAMES; ++i)
        device.execute();
    waitForDevice(device, 5);
    EXPECT_EQ(device.GetRecv_(), 3);
    const size_t sent = _board.commandCount();
    device.addTorque(cFeedback::TQ_RIGHT, 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(_board.commandCount(), sent);
}

TEST_F(Feedback, WithoutAPortStartupIsDoneAtOnceAndTorqueStaysOff)
{
    const std::string regularFile =
        (std::filesystem::temp_directory_path() / "feedback_test_not_a_tty").string();
    std::ofstream(regularFile) << "x";
    struct Case
    {
        const char* name;
        const char* device;
        bool enable;
    };
    const Case cases[] = {
        {"no_device_named", "", true},
        {"disabled", _board.slaveName(), false},
        {"missing_device", "/dev/feedback_test_missing", true},
        {"regular_file", regularFile.c_str(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _board.clearRecord();
        cFeedbackSCI::configure(c.device, c.enable, false);
        cFeedbackSCI device;
        EXPECT_FALSE(device.hasPort());
        EXPECT_EQ(device.initPolling(0), 1);
        EXPECT_NE(device.GetRecv_(), 0);
        device.servoOn();
        device.addTorque(cFeedback::TQ_LEFT, 40);
        device.addVibration(10, 5);
        device.execute();
        device.terminate();
        EXPECT_EQ(device.getCommandsSent(), 0u);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(_board.commandCount(), 0u);
    std::filesystem::remove(regularFile);
}

TEST_F(Feedback, AReplacedInstanceLetsGoOfThePortAndTheSlot)
{
    // The force-feedback page deletes the instance and installs a new one on every entry.
    for (int entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE(entry);
        delete cFeedback::pInstance;
        cFeedback::pInstance = new cFeedbackSCI;
        cFeedback::pInstance->initialize();
        startUp(*cFeedback::pInstance);
    }
    cFeedback* last = cFeedback::pInstance;
    _board.clearRecord();
    delete last; // the motor is switched off on the way out, and the slot emptied
    EXPECT_EQ(cFeedback::pInstance, nullptr);
    ASSERT_TRUE(_board.waitForCommands(1, kWAIT_MS));
    EXPECT_EQ(_board.commands().back().opcode, arcade::SERIAL_SERVO_OFF);
}

} // namespace feedback_test
