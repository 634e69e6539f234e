// The development feeder: keyboard and joystick turned into the simulated cabinet's controls, as
// the node manager then decodes them.
#include "cabinet/InterfaceJoystick.h"
#include "cabinet/JvsDevPanel.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/system/sSystem.h"
#include "platform/baseboard/JvsSimBoard.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Jvs = _sInterfaceJvsManager;

// Joins the whole chain in one process: key table or joystick, input ports, development feeder,
// simulated board, node manager. The tests set the first link and read the last one, the node
// record.
class DevPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        savedFlags = _sSystem::ulFlags;
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        _sSystem::g_isUse_Keyboard = true;
        _sSystem::g_isUse_Mouse = false;
        _sSystem::g_isUse_Joystick = false;
        _sInterface::reset();
        // The feeder carries state from frame to frame, such as the wheel position, so it starts
        // afresh for each test.
        JvsDevPanel::reset();
        ASSERT_EQ(Jvs::initialize(), 1);
    }
    void TearDown() override
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Joystick = false;
        _sSystem::ulFlags = savedFlags;
        // Called after every test, also those that opened no joystick.
        _sInterface::closeJoystick();
        _sInterface::reset();
        Jvs::terminate();
    }
    // One frame as the input device runs it.
    void frame()
    {
        // The order matters: the ports are read first, the feeder turns them into board controls,
        // and then the manager asks the board and decodes the answer. A key set before frame() is
        // therefore in the node record when it returns.
        _sInterface::execute(time += 16);
        JvsDevPanel::execute();
        Jvs::executeReq();
        Jvs::executeAck();
    }
    static void key(unsigned keysym, bool down) { _sSystem::g_ucX11KeyTrgList[keysym] = down; }
    static const Jvs::NodeInfo& node() { return Jvs::getNodeInfo(Jvs::NODE_1ST); }

    uint32_t savedFlags = 0;
    uint32_t time = 0;
};

TEST_F(DevPanel, KeysBecomeTheCabinetsSwitchesPedalsAndCoins)
{
    struct Case
    {
        const char* name;
        unsigned keysym;
        size_t byte; // index into the node's switch data
        uint8_t mask;
    };
    // Byte 0 holds the system switches, byte 1 is the first byte of player 1 and byte 5 the first
    // byte of player 2, so the gears are wired as player 2's UP and DOWN.
    const Case cases[] = {
        {"space_start", XK_space, 1, 0x80},
        {"return_start", XK_Return, 1, 0x80},
        {"shift_view_change", XK_Shift_L, 1, 0x02},
        {"up", XK_Up, 1, 0x20},
        {"down", XK_Down, 1, 0x10},
        {"left", XK_Left, 1, 0x08},
        {"right", XK_Right, 1, 0x04},
        {"f10_service", XK_F10, 1, 0x40},
        {"f9_test", XK_F9, 0, 0x80},
        {"x_gear_up", XK_X, 5, 0x20},
        {"z_gear_down", XK_z, 5, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.keysym, true);
        frame();
        EXPECT_EQ(node().aucSwitch[c.byte] & c.mask, c.mask);
        key(c.keysym, false);
        frame();
        EXPECT_EQ(node().aucSwitch[c.byte] & c.mask, 0);
    }

    // From the keyboard a pedal is either fully down or up. The high byte of the 16-bit analog
    // value is compared, channel 1 for gas and channel 2 for brake.
    key(XK_a, true);
    key(XK_S, true);
    frame();
    EXPECT_EQ(node().ausAnalog[1] >> 8, 0xFF) << "gas";
    EXPECT_EQ(node().ausAnalog[2] >> 8, 0xFF) << "brake";
    key(XK_a, false);
    key(XK_S, false);
    frame();
    EXPECT_EQ(node().ausAnalog[1] >> 8, 0);

    // Takes whatever was credited before, so the counts below belong to F11 and F12 alone.
    Jvs::takeCoins(0);
    key(XK_F11, true);
    frame();
    frame(); // held: one coin
    key(XK_F11, false);
    key(XK_F12, true);
    frame();
    // F11 feeds chute 0 and F12 chute 1. F11 was held for two frames but counts by its edge, so it
    // gives one coin.
    EXPECT_EQ(Jvs::takeCoins(0), 1);
    EXPECT_EQ(Jvs::takeCoins(1), 1);
}

TEST_F(DevPanel, ArrowsTurnTheWheelStepByStepAndItComesBack)
{
    frame();
    EXPECT_EQ(node().ausAnalog[0] >> 8, 0x80);
    key(XK_Left, true);
    // Each frame moves the wheel by one step from the centre: after frame i the high byte is 0x80
    // - i * kSTEER_STEP.
    for (int i = 1; i <= 4; ++i) {
        frame();
        EXPECT_EQ(node().ausAnalog[0] >> 8, 0x80 - i * JvsDevPanel::kSTEER_STEP);
    }
    // Far more frames than the lock needs; stepping on below 0 would wrap an unsigned value round
    // to the right-hand side.
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(node().ausAnalog[0] >> 8, 0) << "full lock, no wrap";
    key(XK_Left, false);
    frame();
    // The way back starts with the first frame after the release, so from 0 the wheel is exactly
    // one return step up.
    EXPECT_EQ(node().ausAnalog[0] >> 8, JvsDevPanel::kSTEER_RETURN);
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(node().ausAnalog[0] >> 8, 0x80) << "back at the centre, not past it";
    key(XK_Right, true);
    for (int i = 0; i < 40; ++i)
        frame();
    // The right lock is 0xFF, 127 above the centre, while the left lock is 128 below it.
    EXPECT_EQ(node().ausAnalog[0] >> 8, 0xFF);
}

TEST_F(DevPanel, ScriptedPanelIsLeftAloneWithoutDevelopmentInput)
{
    _sSystem::g_isUse_Keyboard = false;
    // Bit 0x01 matters here: no key in the case table above sets it, so it would be lost if the
    // feeder wrote its own switch byte. Space is held to show that the key is ignored too.
    Jvs::getSimBoard()->setSwitchByte(0, 0, 0x81);
    key(XK_space, true);
    frame();
    EXPECT_EQ(node().aucSwitch[1], 0x81);
}

TEST_F(DevPanel, JoystickAxesAndButtonsDriveTheBoard)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("rc_devpanel_js_" + std::to_string(getpid()));
    // The structs are written to the file as they lie in memory. Axis value 0 is the middle of the
    // travel, so the brake reads 0x80 and not 0.
    const InterfaceJoystick::Event events[] = {
        {0, -32767, InterfaceJoystick::kEVENT_AXIS, 0}, // wheel full left
        {0, 32767, InterfaceJoystick::kEVENT_AXIS, 1},  // gas floored
        {0, 0, InterfaceJoystick::kEVENT_AXIS, 2},      // brake half
        {0, 1, InterfaceJoystick::kEVENT_BUTTON, 0},    // START
        {0, 1, InterfaceJoystick::kEVENT_BUTTON, 2},    // gear up
        {0, 1, InterfaceJoystick::kEVENT_BUTTON, 8},    // TEST
        {0, 1, InterfaceJoystick::kEVENT_BUTTON, 10},   // a coin
    };
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, events, sizeof events), ssize_t(sizeof events));
    close(fd);
    _sSystem::g_isUse_Keyboard = false;
    // The manager takes a chute's first counter value as its base and credits no coins for it.
    // Without this frame the joystick's coin could be swallowed by that base.
    frame(); // the chutes' first reading
    _sSystem::g_isUse_Joystick = true;
    ASSERT_TRUE(_sInterface::openJoystick(file.c_str()));
    Jvs::takeCoins(0);
    // The second frame finds the file at its end, so the buttons stay held and the coin button
    // must not count again.
    frame();
    frame();
    EXPECT_EQ(node().ausAnalog[0] >> 8, 0x00);
    EXPECT_EQ(node().ausAnalog[1] >> 8, 0xFF);
    EXPECT_EQ(node().ausAnalog[2] >> 8, 0x80);
    EXPECT_EQ(node().aucSwitch[1] & 0x80, 0x80);
    EXPECT_EQ(node().aucSwitch[5] & 0x20, 0x20);
    EXPECT_EQ(node().aucSwitch[0] & 0x80, 0x80);
    EXPECT_EQ(Jvs::takeCoins(0), 1) << "one coin for a held button";
    // The joystick still has the file open; POSIX allows removing the name first, and TearDown
    // closes the descriptor.
    std::filesystem::remove(file);
}

} // namespace
