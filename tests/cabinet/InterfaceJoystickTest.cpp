// The joystick from a pipe (a FIFO, written as the device would) and from a file of events in the
// joystick interface's format: port 2's raw word, port 0's merged layout, axes, events out of
// range, events delivered in pieces, and the feeding flag.
#include "cabinet/InterfaceJoystick.h"
#include "cabinet/sInterface.h"
#include "engine/system/sSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using In = _sInterface;
using Event = InterfaceJoystick::Event;

// Copies the event structs byte for byte, with no header or separator, so the result is what a
// device read would deliver. Because it is a flat byte list, a test can cut it at any offset, even
// inside an event.
std::vector<uint8_t> joystickBytes(const std::vector<Event>& events)
{
    std::vector<uint8_t> bytes(events.size() * sizeof(Event));
    std::memcpy(bytes.data(), events.data(), bytes.size());
    return bytes;
}

Event buttonEvent(uint8_t number, bool down, bool init = false)
{
    // The time stamp is a constant 100, so no test here depends on event times. With init set, the
    // init bit is ORed into the type, which is how the Linux joystick interface marks the state
    // reports sent on opening.
    return Event{
        100, int16_t(down ? 1 : 0),
        uint8_t(InterfaceJoystick::kEVENT_BUTTON | (init ? InterfaceJoystick::kEVENT_INIT : 0)),
        number};
}

Event axisEvent(uint8_t number, int16_t value)
{
    return Event{100, value, InterfaceJoystick::kEVENT_AXIS, number};
}

class JoystickPipe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name go into the folder name, so tests running in parallel processes
        // do not meet at the same pipe. mkfifo below fails if the path already exists.
        dir = std::filesystem::temp_directory_path()
              / ("rc_joystick_" + std::to_string(getpid()) + "_"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        fifo = (dir / "js0").string();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Keyboard and mouse are off, so whatever shows up in the merged port came from the
        // joystick.
        _sSystem::g_isUse_Joystick = true;
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Mouse = false;
        In::reset();
        ASSERT_TRUE(In::openJoystick(fifo.c_str())) << "non-blocking open needs no writer";
        // The reading end has to be open by now: a non-blocking open for writing on a FIFO with no
        // reader fails with ENXIO.
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0);
    }
    // Runs even when an assertion in SetUp failed, hence the check on writer before closing it.
    void TearDown() override
    {
        if (writer >= 0)
            close(writer);
        In::closeJoystick();
        _sSystem::g_isUse_Joystick = false;
        In::reset();
        std::filesystem::remove_all(dir);
    }
    // A fatal assertion here leaves just this helper, not the calling test. The test goes on and
    // fails at its own checks.
    void send(const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    std::filesystem::path dir;
    std::string fifo;
    // -1 means that no descriptor is open; a test that closes the writer itself sets this back.
    int writer = -1;
};

TEST_F(JoystickPipe, ButtonsReachPortTwoRawAndPortZeroInTheKeyboardLayout)
{
    // Init events with value 0 report released buttons, so the port word stays 0 after they are
    // read.
    send(
        joystickBytes({buttonEvent(0, false, true), buttonEvent(3, false, true), axisEvent(0, 0)}));
    In::execute(0);
    EXPECT_EQ(In::getPortWord(In::PORT_JOYSTICK), 0u);

    send(joystickBytes({buttonEvent(0, true), buttonEvent(3, true), buttonEvent(20, true)}));
    In::execute(16);
    EXPECT_EQ(In::getPortWord(In::PORT_JOYSTICK), (1u << 0) | (1u << 3) | (1u << 20));
    // Button 0 is Return, button 3 Shift; button 20 has no place in the keyboard layout.
    EXPECT_EQ(In::getPortWord(In::PORT_MERGED), 0x20u | 0x100u);
    EXPECT_EQ(In::getPortWord(In::PORT_KEYBOARD_MOUSE), 0u) << "port 1 is the keyboard's alone";
    EXPECT_TRUE(In::checkTrgOn(In::PORT_JOYSTICK, 1u << 3));

    // Button 0 is not mentioned and stays held: buttons keep their state until an event changes
    // them. That is why 0x20 is still on in port 0 below while 0x100 is released.
    send(joystickBytes({buttonEvent(3, false)}));
    In::execute(32);
    EXPECT_TRUE(In::checkRelOn(In::PORT_JOYSTICK, 1u << 3));
    EXPECT_TRUE(In::checkRelOn(In::PORT_MERGED, 0x100));
    EXPECT_TRUE(In::checkStsOn(In::PORT_MERGED, 0x20));
}

TEST_F(JoystickPipe, EventsInPiecesAxesAndNumbersOutOfRange)
{
    // Five events, two of them out of range: axis 9 and button 40. The valid button 5 comes last,
    // which shows that a dropped event does not stop the ones behind it.
    const std::vector<uint8_t> bytes =
        joystickBytes({axisEvent(0, -32768), axisEvent(2, 12345), axisEvent(9, 5),
                       buttonEvent(40, true), buttonEvent(5, true)});
    // The first event split across two writes and two polls.
    send(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5));
    In::execute(0);
    // The reference is taken once and read after later polls, so it has to show the live joystick
    // and not a snapshot.
    const InterfaceJoystick& pad = In::getJoystick();
    EXPECT_FALSE(pad.hasAxis(0)) << "half an event is kept, not applied";
    send(std::vector<uint8_t>(bytes.begin() + 5, bytes.end()));
    In::execute(16);
    EXPECT_TRUE(pad.hasAxis(0));
    EXPECT_EQ(pad.axis(0), -32767) << "clamped to the interface's symmetric range";
    EXPECT_EQ(pad.axis(2), 12345);
    EXPECT_FALSE(pad.hasAxis(1));
    // The event for axis 9 carried the value 5, so 0 here means it was not stored.
    EXPECT_EQ(pad.axis(9), 0);
    // Dropped events count as read too: 5 read, 2 of them dropped, 3 applied.
    EXPECT_EQ(pad.eventsRead(), 5u);
    EXPECT_EQ(pad.eventsDropped(), 2u) << "axis 9 and button 40";
    EXPECT_EQ(In::getPortWord(In::PORT_JOYSTICK), 1u << 5);

    close(writer); // the writer goes away: the end of the pipe keeps the state
    writer = -1;
    In::execute(32);
    EXPECT_TRUE(pad.isOpen());
    EXPECT_EQ(In::getPortWord(In::PORT_JOYSTICK), 1u << 5);
}

TEST_F(JoystickPipe, NothingIsReadWhileTheJoystickFlagIsOff)
{
    // With the flag off, execute leaves the pipe unread, so the bytes wait in the kernel's buffer
    // until the flag is on again.
    _sSystem::g_isUse_Joystick = false;
    send(joystickBytes({buttonEvent(1, true)}));
    In::execute(0);
    EXPECT_EQ(In::getPortWord(In::PORT_JOYSTICK), 0u);
    EXPECT_EQ(In::getPortWord(In::PORT_MERGED), 0u);
    _sSystem::g_isUse_Joystick = true;
    In::execute(16);
    EXPECT_EQ(In::getPortWord(In::PORT_JOYSTICK), 1u << 1) << "the pending event is read now";
}

TEST(Joystick, FileOfEventsAndMissingDevice)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("rc_joystick_events_" + std::to_string(getpid()));
    // Button 2 goes down and up within one poll, so just the final state is left: button 7 alone,
    // 1 << 7.
    const std::vector<uint8_t> bytes =
        joystickBytes({buttonEvent(2, true, true), axisEvent(1, -100), buttonEvent(2, false),
                       buttonEvent(7, true)});
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);

    InterfaceJoystick pad;
    ASSERT_TRUE(pad.open(file.c_str()));
    // A single poll reads all four events, not one event per call.
    pad.poll();
    EXPECT_EQ(pad.buttons(), 1u << 7);
    EXPECT_EQ(pad.axis(1), -100);
    pad.poll(); // at the end of the file: nothing more, nothing lost
    EXPECT_EQ(pad.buttons(), 1u << 7);
    EXPECT_TRUE(pad.isOpen());
    pad.close();
    EXPECT_EQ(pad.buttons(), 0u) << "a closed joystick holds nothing";
    std::filesystem::remove(file);

    // A read error (as from an unplugged device; here a folder) closes it.
    ASSERT_TRUE(pad.open(std::filesystem::temp_directory_path().c_str()));
    // On Linux a folder can be opened for reading, but read on it fails with EISDIR, so the error
    // appears in poll and not in open.
    pad.poll();
    EXPECT_FALSE(pad.isOpen());

    EXPECT_FALSE(pad.open("/nonexistent/js0"));
    EXPECT_FALSE(pad.open(nullptr));
    // Polling after a failed open is allowed and leaves the button word at 0.
    pad.poll();
    EXPECT_EQ(pad.buttons(), 0u);
}

} // namespace
