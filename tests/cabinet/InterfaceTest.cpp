// The engine's input ports from a synthetic key table, button list and pointer: the port-1 word,
// the feeding flags, edges, release, auto-repeat, the mouse values and the key checks.
#include "cabinet/sInterface.h"
#include "engine/system/sSystem.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <cstring>

namespace {

using In = _sInterface;

// The pointer query has no context argument, so the position it reports lives in these globals;
// SetUp puts them back to the origin and to known.
int32_t g_pointerX = 0;
int32_t g_pointerY = 0;
bool g_pointerKnown = true;

bool syntheticPointer(int32_t* x, int32_t* y)
{
    *x = g_pointerX;
    *y = g_pointerY;
    // False stands for a pointer whose position cannot be told; the caller has to go by this
    // result and not by the coordinates.
    return g_pointerKnown;
}

// The key table, button list and flags are static members of _sSystem, shared by the whole test
// program. The fixture therefore sets them before each test and puts them back afterwards.
class Interface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);
        _sSystem::g_isUse_Keyboard = true;
        _sSystem::g_isUse_Mouse = true;
        _sSystem::g_isUse_Joystick = false;
        // The whole flag word is kept, not just the window bit, because the tests switch that bit
        // on and off and other tests use the same word.
        savedFlags = _sSystem::ulFlags;
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        g_pointerX = g_pointerY = 0;
        g_pointerKnown = true;
        In::setPointerQuery(syntheticPointer);
        // Forgets the previous test's port words, edges and pointer position. The query set just
        // above survives the reset.
        In::reset();
    }
    void TearDown() override
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Mouse = false;
        _sSystem::ulFlags = savedFlags;
        In::setPointerQuery(nullptr);
        In::reset();
    }
    // Writes straight into the table, which has 0x10000 entries, so keysym must not exceed 0xFFFF.
    // Port words see the change at the next execute, while checkKeyboardSts sees it at once.
    static void key(unsigned keysym, bool down) { _sSystem::g_ucX11KeyTrgList[keysym] = down; }

    uint32_t savedFlags = 0;
};

TEST_F(Interface, EveryKeyOfPortOneSetsItsBit)
{
    struct Case
    {
        const char* name;
        unsigned keysym;
        uint32_t bit;
    };
    // Several keys share one bit: cursor and keypad keys, left and right modifiers, upper and
    // lower case letters. The last two rows are keys without a place in the word and must leave it
    // 0.
    const Case cases[] = {
        {"up", XK_Up, 0x1},
        {"keypad_up", XK_KP_Up, 0x1},
        {"down", XK_Down, 0x2},
        {"keypad_down", XK_KP_Down, 0x2},
        {"left", XK_Left, 0x4},
        {"keypad_4", XK_KP_4, 0x4},
        {"right", XK_Right, 0x8},
        {"escape", XK_Escape, 0x10},
        {"return", XK_Return, 0x20},
        {"space", XK_space, 0x40},
        {"control_l", XK_Control_L, 0x80},
        {"control_r", XK_Control_R, 0x80},
        {"shift_l", XK_Shift_L, 0x100},
        {"shift_r", XK_Shift_R, 0x100},
        {"tab", XK_Tab, 0x200},
        {"backspace", XK_BackSpace, 0x400},
        {"alt", XK_Alt_L, 0x800},
        {"insert", XK_Insert, 0x1000},
        {"delete", XK_Delete, 0x2000},
        {"page_up", XK_Page_Up, 0x4000},
        {"page_down", XK_Page_Down, 0x8000},
        {"home", XK_Home, 0x10000},
        {"end", XK_End, 0x20000},
        {"z_upper", XK_Z, 0x40000},
        {"z_lower", XK_z, 0x40000},
        {"x", XK_x, 0x80000},
        {"c", XK_C, 0x100000},
        {"v", XK_v, 0x200000},
        {"b", XK_B, 0x400000},
        {"q", XK_q, 0x800000},
        {"f1", XK_F1, 0x1000000},
        {"f2", XK_F2, 0x2000000},
        {"f3", XK_F3, 0x4000000},
        {"f4", XK_F4, 0x8000000},
        {"f5", XK_F5, 0x10000000},
        {"unmapped_a", XK_a, 0},
        {"unmapped_f6", XK_F6, 0},
    };
    // The clock runs on across all cases, 16 ms a poll, and does not start again for each key.
    uint32_t t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.keysym, true);
        In::execute(t += 16);
        // The whole word is compared, not just the bit, so a key that set a second bit would fail
        // too.
        EXPECT_EQ(In::getPortWord(In::PORT_KEYBOARD_MOUSE), c.bit);
        EXPECT_EQ(In::getPortWord(In::PORT_MERGED), c.bit) << "port 0 carries the keyboard too";
        EXPECT_EQ(In::getPortWord(In::PORT_JOYSTICK), 0u);
        key(c.keysym, false);
        // The release gets its own poll, so the next key starts from an empty word even where it
        // shares the bit, as up and keypad_up do.
        In::execute(t += 16);
    }
}

TEST_F(Interface, MouseButtonsSetTheirBitsInTheirOwnOrder)
{
    // The bits do not follow the button numbers: button 2 has the top bit, 0x80000000, and button
    // 3 the one below it, 0x40000000.
    const struct
    {
        int button; // index into the button list: button 1 = 0
        uint32_t bit;
    } cases[] = {{0, 0x20000000}, {1, 0x80000000}, {2, 0x40000000}};
    uint32_t t = 0;
    for (const auto& c : cases) {
        _sSystem::g_ucX11ButtonTrgList[c.button] = 1;
        In::execute(t += 16);
        EXPECT_EQ(In::getPortWord(In::PORT_KEYBOARD_MOUSE), c.bit) << "button " << c.button + 1;
        EXPECT_TRUE(In::checkStsOn(In::PORT_KEYBOARD_MOUSE, c.bit));
        _sSystem::g_ucX11ButtonTrgList[c.button] = 0;
        In::execute(t += 16);
    }
}

TEST_F(Interface, NothingArrivesWithoutTheFlagsOrAnActiveWindow)
{
    // Key, button and pointer stay as set here for the whole test; just the flags change from case
    // to case, so each difference in the word comes from them.
    key(XK_space, true);
    _sSystem::g_ucX11ButtonTrgList[0] = 1;
    g_pointerX = 50;
    struct Case
    {
        const char* name;
        bool keyboard;
        bool mouse;
        bool active;
        uint32_t word;
    };
    // 0x40 is the space key and 0x20000000 is mouse button 1. window_inactive has to stay last,
    // because the check after the loop relies on the state it leaves.
    const Case cases[] = {
        {"both_on", true, true, true, 0x40 | 0x20000000},
        {"keyboard_only", true, false, true, 0x40},
        {"mouse_only", false, true, true, 0x20000000},
        {"shipped_defaults", false, false, true, 0},
        {"window_inactive", true, true, false, 0},
    };
    uint32_t t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _sSystem::g_isUse_Keyboard = c.keyboard;
        _sSystem::g_isUse_Mouse = c.mouse;
        if (c.active)
            _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        else
            _sSystem::ulFlags &= ~_sSystem::kFLAG_WINDOW_ACTIVE;
        In::execute(t += 16);
        EXPECT_EQ(In::getPortWord(In::PORT_KEYBOARD_MOUSE), c.word);
        // Without the mouse flag or an active window the position reads 0, even though an earlier
        // case had already read 50.
        EXPECT_EQ(In::getMousePosX(), c.mouse && c.active ? 50 : 0);
    }
    // The table entry for space is still set and the keyboard flag is on, so the inactive window
    // alone makes this false.
    EXPECT_FALSE(In::checkKeyboardSts(XK_space)) << "no key of an inactive window";
}

TEST_F(Interface, EdgesAndReleaseFollowThePolls)
{
    const unsigned long shift = 0x100;
    In::execute(0);
    EXPECT_TRUE(In::checkStsOff(In::PORT_KEYBOARD_MOUSE, shift));
    key(XK_Shift_L, true);
    In::execute(16);
    EXPECT_TRUE(In::checkTrgOn(In::PORT_KEYBOARD_MOUSE, shift));
    // The mask holds a bit that is not down, 0x1, beside one that is; a single match is enough for
    // checkStsOn.
    EXPECT_TRUE(In::checkStsOn(In::PORT_KEYBOARD_MOUSE, shift | 0x1)) << "any masked button";
    EXPECT_FALSE(In::checkStsOff(In::PORT_KEYBOARD_MOUSE, shift));
    EXPECT_FALSE(In::checkRelOn(In::PORT_KEYBOARD_MOUSE, shift));
    In::execute(32);
    EXPECT_FALSE(In::checkTrgOn(In::PORT_KEYBOARD_MOUSE, shift)) << "only in the poll it went down";
    EXPECT_TRUE(In::checkStsOn(In::PORT_KEYBOARD_MOUSE, shift));
    key(XK_Shift_L, false);
    In::execute(48);
    EXPECT_TRUE(In::checkRelOn(In::PORT_KEYBOARD_MOUSE, shift));
    EXPECT_TRUE(In::checkStsOff(In::PORT_KEYBOARD_MOUSE, shift));
    EXPECT_FALSE(In::checkStsOn(In::PORT_KEYBOARD_MOUSE, shift));
    // One more poll without a change ends the release edge, just as the press edge ended after one
    // poll.
    In::execute(64);
    EXPECT_FALSE(In::checkRelOn(In::PORT_KEYBOARD_MOUSE, shift));

    // Valid ports are 0 to 2. For any of these three numbers checkStsOff is false as well, so it
    // is not simply the opposite of checkStsOn.
    for (int32_t port : {-1, 3, 100}) {
        const In::PORT_NUMBER bad = In::PORT_NUMBER(port);
        EXPECT_FALSE(In::checkStsOn(bad, ~0ul));
        EXPECT_FALSE(In::checkStsOff(bad, ~0ul));
        EXPECT_FALSE(In::checkTrgOn(bad, ~0ul));
        EXPECT_FALSE(In::checkRelOn(bad, ~0ul));
        EXPECT_FALSE(In::checkRepOn(bad, ~0ul));
        EXPECT_EQ(In::getPortWord(bad), 0u);
    }
}

TEST_F(Interface, RepeatPulsesOnPressThenAfter400MsEvery120Ms)
{
    // Frames of 20 ms from just before the clock wraps.
    const uint32_t start = 0xFFFFFF00u;
    // The clock starts 256 ms before the 32-bit wrap: at t = 240 it reads 0xFFFFFFF0, at t = 260
    // it reads 4. The first delay of 400 ms thus spans the wrap, which works if times are compared
    // by unsigned difference and not by size.
    key(XK_Down, true);
    std::vector<uint32_t> pulses;
    // 400 and 120 are both multiples of the 20 ms step, so the pulses fall exactly on polls. With
    // another step they would come at the first poll after they are due.
    for (uint32_t t = 0; t <= 1000; t += 20) {
        In::execute(start + t);
        if (In::checkRepOn(In::PORT_KEYBOARD_MOUSE, 0x2))
            pulses.push_back(t);
    }
    EXPECT_EQ(pulses, (std::vector<uint32_t>{0, 400, 520, 640, 760, 880, 1000}));

    // After a stall one pulse, then the interval from the late poll: no burst.
    In::execute(start + 3000);
    // The last pulse was at 1000, so by 3000 sixteen intervals had gone by. They give one pulse,
    // and the next is due at 3000 + 120 = 3120, not at 3020.
    EXPECT_TRUE(In::checkRepOn(In::PORT_KEYBOARD_MOUSE, 0x2));
    In::execute(start + 3020);
    EXPECT_FALSE(In::checkRepOn(In::PORT_KEYBOARD_MOUSE, 0x2));
    In::execute(start + 3120);
    EXPECT_TRUE(In::checkRepOn(In::PORT_KEYBOARD_MOUSE, 0x2));

    key(XK_Down, false);
    In::execute(start + 3140);
    EXPECT_FALSE(In::checkRepOn(In::PORT_KEYBOARD_MOUSE, 0x2));
    key(XK_Down, true);
    // Just 40 ms after the pulse at 3120: the release in between dropped the running interval, so
    // the new press does not wait for it.
    In::execute(start + 3160);
    EXPECT_TRUE(In::checkRepOn(In::PORT_KEYBOARD_MOUSE, 0x2)) << "a new press pulses at once";
}

TEST_F(Interface, MousePositionMovementAndWheel)
{
    // This first poll sets the origin as the position that the next movement is measured from.
    In::execute(0);
    EXPECT_EQ(In::getMouseVecX(), 0) << "no earlier position: no movement";
    g_pointerX = 100;
    g_pointerY = 40;
    In::execute(16);
    EXPECT_EQ(In::getMousePosX(), 100);
    EXPECT_EQ(In::getMousePosY(), 40);
    EXPECT_EQ(In::getMouseVecX(), 100);
    EXPECT_EQ(In::getMouseVecY(), 40);
    g_pointerX = 90;
    g_pointerY = 45;
    // Movement is new minus old position: 90 - 100 = -10 and 45 - 40 = 5.
    In::execute(32);
    EXPECT_EQ(In::getMouseVecX(), -10);
    EXPECT_EQ(In::getMouseVecY(), 5);
    In::execute(48);
    EXPECT_EQ(In::getMouseVecX(), 0) << "movement between the last two polls";

    g_pointerKnown = false; // pointer left the screen
    In::execute(64);
    EXPECT_EQ(In::getMousePosX(), 90) << "the last known position stays";
    EXPECT_EQ(In::getMouseVecX(), 0);
    g_pointerKnown = true;

    // Index 3 is X button 4, wheel up, and index 4 is button 5, wheel down; X11 reports the wheel
    // as button presses.
    _sSystem::g_ucX11ButtonTrgList[3] = 1;
    In::execute(80);
    EXPECT_EQ(In::getMouseWheelVec(), 1);
    _sSystem::g_ucX11ButtonTrgList[3] = 0;
    _sSystem::g_ucX11ButtonTrgList[4] = 1;
    In::execute(96);
    EXPECT_EQ(In::getMouseWheelVec(), -1);
    EXPECT_EQ(In::getPortWord(In::PORT_KEYBOARD_MOUSE), 0u) << "wheel buttons set no bit";

    // Switching the mouse off clears the position to 0, unlike a pointer that is merely unknown,
    // which keeps the last one.
    _sSystem::g_isUse_Mouse = false;
    In::execute(112);
    EXPECT_EQ(In::getMousePosX(), 0);
    EXPECT_EQ(In::getMousePosY(), 0);
    EXPECT_EQ(In::getMouseVecX(), 0);
    EXPECT_EQ(In::getMouseWheelVec(), 0);
}

TEST_F(Interface, KeyboardChecksStayInsideTheKeyTableAndMatchEitherCase)
{
    // No execute is called in this test: checkKeyboardSts reads the key table directly.
    key(XK_a, true); // a press reported in lower case
    EXPECT_TRUE(In::checkKeyboardSts(0x41));
    EXPECT_TRUE(In::checkKeyboardSts(0x61));
    EXPECT_FALSE(In::checkKeyboardSts(0x42));
    // Key symbols from 0x10000 on are outside the table: never an alias of a key inside it.
    EXPECT_FALSE(In::checkKeyboardSts(0x10000));
    // Cut to 16 bits, 0x10041 would become 0x41 and match the held key, so this catches an index
    // that is truncated instead of checked.
    EXPECT_FALSE(In::checkKeyboardSts(0x10041));
    EXPECT_FALSE(In::checkKeyboardSts(~0ul));
    key(0xFFFF, true);
    EXPECT_TRUE(In::checkKeyboardSts(0xFFFF)) << "the last entry of the table";
    key(XK_a, false);
    EXPECT_FALSE(In::checkKeyboardSts(0x41));
    key(XK_1, true);
    EXPECT_TRUE(In::checkKeyboardSts('1'));
    // '1' is 0x31, and flipping the case bit gives 0x11. Folding the case of every symbol would
    // wrongly report that one as held.
    EXPECT_FALSE(In::checkKeyboardSts('1' ^ 0x20)) << "only letters have two cases";
}

TEST_F(Interface, KeyboardTriggerHoldsOnlyInTheFrameTheKeyWentDown)
{
    // Unlike checkKeyboardSts, the trigger needs a poll: it compares what the last execute saw
    // with what the one before it saw.
    key(XK_a, true);
    EXPECT_FALSE(In::checkKeyboardTrg(0x41)) << "not before a poll saw it";
    In::execute(16);
    EXPECT_TRUE(In::checkKeyboardTrg(0x41)) << "the poll that first saw it held";
    EXPECT_TRUE(In::checkKeyboardTrg(0x61)) << "either case";
    EXPECT_FALSE(In::checkKeyboardTrg(0x42));
    In::execute(32);
    EXPECT_TRUE(In::checkKeyboardSts(0x41));
    EXPECT_FALSE(In::checkKeyboardTrg(0x41)) << "held on: no second edge";
    key(XK_a, false);
    In::execute(48);
    EXPECT_FALSE(In::checkKeyboardTrg(0x41));
    key(XK_a, true);
    In::execute(64);
    EXPECT_TRUE(In::checkKeyboardTrg(0x41)) << "a new press";
    EXPECT_FALSE(In::checkKeyboardTrg(0x10041)) << "outside the table";
    // The flag is tested when the question is asked, so the edge found by the poll at 64 is hidden
    // at once, without another poll.
    _sSystem::ulFlags &= ~_sSystem::kFLAG_WINDOW_ACTIVE;
    EXPECT_FALSE(In::checkKeyboardTrg(0x41)) << "no key of an inactive window";
    // While the window is inactive, this poll records the key as up. The poll at 96 then sees it
    // go down again, though the table entry did not change in between.
    In::execute(80);
    _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
    In::execute(96);
    EXPECT_TRUE(In::checkKeyboardTrg(0x41)) << "the window came back with the key held";
    In::reset();
    // The key is still down in the table, but the reset has dropped the edge.
    EXPECT_FALSE(In::checkKeyboardTrg(0x41));
}

} // namespace
