// The input device on the simulated I/O board, frame by frame as the application runs it: key
// edges and held bits from the board's switches, the left/right steps with repeat, the pedal
// bits at 100 of 255, the gear lever's bits, TEST and SERVICE, the calibration statics, values
// a replay writes after the poll, the lamp pattern on the board's output bytes, and errors 11/12.
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/system/sSystem.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "platform/baseboard/bcCmd.h"

#include <gtest/gtest.h>

#include <vector>

namespace uijvs_test {

using Jvs = _sInterfaceJvsManager;
using Bytes = std::vector<uint8_t>;

// Where a scripted switch sits.
enum Where : uint8_t { P1, P2, SYSTEM, PUSH };

class UiJvs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _savedRecord = g_pBackup_eeprom;
        start(Jvs::Setup::Internal);
    }
    void TearDown() override
    {
        Jvs::terminate();
        _sInterface::reset();
        cUiJVS::setErrorPolicy(cUiJVS::ErrorPolicy());
        cUiJVS::resetErrorLatch();
        cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
        g_pBackup_eeprom = _savedRecord;
    }

    void start(Jvs::Setup setup)
    {
        Jvs::terminate();
        Jvs::initialize(setup);
        _board = Jvs::getSimBoard();
        _sInterface::reset();
        cUiJVS::resetErrorLatch();
        cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
        g_pBackup_eeprom = nullptr;
        _ui = cUiJVS(); // a fresh device, the calibration statics at their no-record values
        if (_board) {
            _board->setAnalog(0, 0x8000); // wheel centred, pedals released
            _board->setAnalog(1, 0);
            _board->setAnalog(2, 0);
        }
    }

    // One frame of the application: the pre-update poll and the end-of-frame outputs.
    void frame(uint32_t timeMs)
    {
        _sSystem::ulUserExecuteStartTime = timeMs;
        _ui.execute();
        _ui.postExecute();
    }

    void press(Where where, uint8_t mask)
    {
        switch (where) {
        case P1:
            _board->setSwitchByte(0, 0, mask);
            break;
        case P2:
            _board->setSwitchByte(1, 0, mask);
            break;
        case SYSTEM:
            _board->setSystem(mask);
            break;
        case PUSH:
            Jvs::getBaseboard()->setPushSwitches(mask);
            break;
        }
    }

    // The output bytes the board received, after the bus carried the queued write.
    Bytes boardOutput()
    {
        Jvs::executeReq();
        Jvs::executeAck();
        return _board->lastOutput();
    }

    amJvsSimBoard* _board = nullptr;
    trv::cBackup_eeprom* _savedRecord = nullptr; // another test's record, put back at the end
    cUiJVS _ui;
};

TEST_F(UiJvs, SwitchesGiveEdgesAndHeldBits)
{
    struct Case
    {
        const char* name;
        Where where;
        uint8_t mask;
        uint32_t bits;
        uint8_t system;
    };
    const Case cases[] = {
        {"start", P1, 0x80, cUi::KEY_START, 0},
        {"view_change_push1", P1, 0x02, cUi::KEY_VIEW_CHANGE, 0},
        {"up_button", P1, 0x20, cUi::KEY_UP, 0},
        {"down_button", P1, 0x10, cUi::KEY_DOWN, 0},
        {"left_button", P1, 0x08, cUi::KEY_LEFT_HELD | cUi::KEY_LEFT_SELECT | cUi::KEY_LEFT_BUTTON,
         0},
        {"right_button", P1, 0x04, cUi::KEY_RIGHT_SELECT | cUi::KEY_RIGHT_BUTTON, 0},
        {"service_p1", P1, 0x40, cUi::KEY_SERVICE, 0},
        {"gear_down", P2, 0x10, cUi::KEY_UP | cUi::KEY_SHIFT_DOWN, 0},
        {"gear_up", P2, 0x20, cUi::KEY_DOWN | cUi::KEY_SHIFT_UP, 0},
        {"gear_both_down_wins", P2, 0x30, cUi::KEY_UP | cUi::KEY_SHIFT_DOWN, 0},
        {"test_system_byte", SYSTEM, 0x80, cUi::KEY_TEST, cUi::SYSTEM_TEST},
        {"test_push_switch", PUSH, 0x01, cUi::KEY_TEST, cUi::SYSTEM_TEST},
        {"service_push_switch", PUSH, 0x02, cUi::KEY_SERVICE, 0},
    };
    uint32_t t = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame(t += 16);
        ASSERT_EQ(_ui._ulStatus, 0u);

        press(c.where, c.mask);
        frame(t += 16);
        EXPECT_EQ(_ui._ulTrigger, c.bits);
        EXPECT_EQ(_ui._ulStatus, c.bits);
        EXPECT_EQ(_ui._ulStatusOff, ~c.bits);
        EXPECT_EQ(_ui._ulRelease, 0u);
        EXPECT_EQ(_ui._ucSystem, c.system);

        frame(t += 16); // held, within the repeat delay
        EXPECT_EQ(_ui._ulTrigger, 0u);
        EXPECT_EQ(_ui._ulStatus, c.bits);

        press(c.where, 0);
        frame(t += 16);
        EXPECT_EQ(_ui._ulTrigger, 0u);
        EXPECT_EQ(_ui._ulRelease, c.bits);
        EXPECT_EQ(_ui._ulStatus, 0u);
        EXPECT_EQ(_ui._ucSystem, 0);
        frame(t += 16);
        EXPECT_EQ(_ui._ulRelease, 0u);
    }
}

TEST_F(UiJvs, GearLeverPulsesReachTheNamedAccessors)
{
    frame(100);
    press(P2, 0x10);
    frame(116);
    EXPECT_TRUE(_ui.isShiftDownTrg());
    EXPECT_FALSE(_ui.isShiftUpTrg());
    press(P2, 0x20);
    frame(132);
    EXPECT_FALSE(_ui.isShiftDownTrg());
    EXPECT_TRUE(_ui.isShiftUpTrg());
    EXPECT_TRUE(_ui.checkRel(cUi::KEY_SHIFT_DOWN));
}

TEST_F(UiJvs, EscapeOfTheDevelopmentKeyboardIsTheExitBitOnly)
{
    const uint8_t switches[1 + kAM_JVS_MAX_PLAYERS * kAM_JVS_SWITCH_BYTES] = {};
    const uint16_t analog[kAM_JVS_MAX_ANALOG] = {0x8000};
    _ui.decode(switches, analog, 0, 0x10, 0);
    EXPECT_EQ(_ui._ulStatus, uint32_t(cUi::KEY_EXIT));
    EXPECT_EQ(_ui._ulTrigger, uint32_t(cUi::KEY_EXIT));
    _ui.decode(switches, analog, 0, 0x20, 16); // Return is not a cabinet input here
    EXPECT_EQ(_ui._ulStatus, 0u);
    EXPECT_EQ(_ui._ulRelease, uint32_t(cUi::KEY_EXIT));
}

TEST_F(UiJvs, PedalBitsAreSetBeyondOneHundred)
{
    // An identity range: the calibrated value is the raw byte.
    cUiJVS::nAccAdjMin = cUiJVS::nBrkAdjMin = 0;
    cUiJVS::nAccAdjMax = cUiJVS::nBrkAdjMax = 255;
    struct Case
    {
        const char* name;
        uint8_t gas, brake;
        uint32_t bits;
    };
    const Case cases[] = {
        {"released", 0, 0, 0},
        {"gas_at_100", 100, 0, 0},
        {"gas_at_101", 101, 0, cUi::KEY_GAS},
        {"brake_at_100", 0, 100, 0},
        {"brake_at_101", 0, 101, cUi::KEY_BRAKE},
        {"both_floored", 255, 255, cUi::KEY_GAS | cUi::KEY_BRAKE},
    };
    uint32_t t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _board->setAnalog(1, uint16_t(c.gas << 8));
        _board->setAnalog(2, uint16_t(c.brake << 8));
        frame(t += 16);
        EXPECT_EQ(_ui._ucAccel, c.gas);
        EXPECT_EQ(_ui._ucBrake, c.brake);
        EXPECT_EQ(_ui._ulStatus, c.bits);
    }
}

TEST_F(UiJvs, WheelThresholdsOfTheSelections)
{
    struct Case
    {
        const char* name;
        uint8_t raw;
        int8_t steer;
        uint32_t bits;
    };
    const Case cases[] = {
        {"centre", 128, 0, 0},
        {"left_at_64", 64, -64, 0},
        {"left_beyond_64", 63, -65, cUi::KEY_LEFT_HELD | cUi::KEY_LEFT_SELECT},
        {"full_left", 0, -128, cUi::KEY_LEFT_HELD | cUi::KEY_LEFT_SELECT},
        {"right_at_64", 192, 64, 0},
        {"right_beyond_64", 193, 65, cUi::KEY_RIGHT_SELECT},
        {"full_right", 255, 127, cUi::KEY_RIGHT_SELECT},
    };
    uint32_t t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _board->setAnalog(0, uint16_t(c.raw << 8));
        frame(t += 16);
        EXPECT_EQ(_ui._cSteer, c.steer);
        EXPECT_EQ(_ui._ulStatus, c.bits);
    }
}

TEST_F(UiJvs, SelectionsStepWithRepeatWhileHeld)
{
    struct Source
    {
        const char* name;
        bool wheel; // else the button
        bool left;
    };
    const Source sources[] = {
        {"wheel_left", true, true},
        {"wheel_right", true, false},
        {"left_button", false, true},
        {"right_button", false, false},
    };
    // Frame times after the press at 10,000 and whether the selection pulses.
    struct Step
    {
        uint32_t time;
        bool pulse;
    };
    const Step steps[] = {
        {10000, true},  {10016, false}, {10399, false}, {10400, true}, {10500, false},
        {10520, true},  {10639, false}, {10640, true},  {13000, true}, // a stall: one pulse
        {13016, false}, {13119, false}, {13120, true},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        start(Jvs::Setup::Internal);
        frame(9984);
        const uint32_t bit = s.left ? cUi::KEY_LEFT_SELECT : cUi::KEY_RIGHT_SELECT;
        if (s.wheel)
            _board->setAnalog(0, s.left ? 0x0000 : 0xFF00);
        else
            press(P1, s.left ? 0x08 : 0x04);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.time);
            frame(step.time);
            EXPECT_EQ(_ui.checkTrg(bit), step.pulse);
            EXPECT_TRUE(_ui.checkSts(bit));
            // The held left bit has an edge only, never a repeat.
            if (s.left) {
                EXPECT_EQ(_ui.checkTrg(cUi::KEY_LEFT_HELD), step.time == 10000);
            }
        }
        _board->setAnalog(0, 0x8000);
        press(P1, 0);
        frame(13200);
        EXPECT_TRUE(_ui.checkRel(bit));
        EXPECT_FALSE(_ui.checkTrg(bit));
    }
}

TEST_F(UiJvs, PedalAndSteeringScaling)
{
    struct Case
    {
        const char* name;
        uint8_t raw, min, max, value;
    };
    const Case pedals[] = {
        {"below_min_clamped", 10, 32, 208, 0},
        {"at_min", 32, 32, 208, 0},
        {"middle", 120, 32, 208, 127},
        {"at_max", 208, 32, 208, 255},
        {"above_max_clamped", 250, 32, 208, 255},
        {"empty_range", 100, 200, 200, 127},
        {"inverted_range", 0, 255, 0, 127},
    };
    for (const Case& c : pedals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cUiJVS::scalePedal(c.raw, c.min, c.max), c.value);
    }
    struct Steer
    {
        const char* name;
        uint8_t raw;
        int8_t offset, value;
    };
    const Steer steers[] = {
        {"centre", 128, 0, 0},
        {"offset_moves_centre", 118, 10, 0},
        {"saturates_high", 250, 40, 127},
        {"saturates_low", 5, -40, -128},
    };
    for (const Steer& c : steers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cUiJVS::scaleSteer(c.raw, c.offset), c.value);
    }
}

TEST_F(UiJvs, NarrowingSaturatesAndIsTheSameAtConstructionAndOnTheTestPages)
{
    struct Case
    {
        const char* name;
        uint8_t accMin, accMax, brkMin, brkMax;
        int8_t steer;
        uint8_t wantAccMin, wantAccMax, wantBrkMin, wantBrkMax;
    };
    const Case cases[] = {
        {"record_defaults", 0x1D, 0xCB, 0x0C, 0xE5, 0, 0x25, 0xC3, 0x14, 0xDD},
        {"min_near_top_saturates", 250, 255, 0, 255, -20, 255, 247, 8, 247},
        {"max_near_bottom_saturates", 0, 5, 3, 7, 40, 8, 0, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trv::cBackup_eeprom record;
        record.setDefaultData();
        record.setByte(trv::cBackup_eeprom::OFS_ACC_MIN, c.accMin);
        record.setByte(trv::cBackup_eeprom::OFS_ACC_MAX, c.accMax);
        record.setByte(trv::cBackup_eeprom::OFS_BRK_MIN, c.brkMin);
        record.setByte(trv::cBackup_eeprom::OFS_BRK_MAX, c.brkMax);
        record.setByte(trv::cBackup_eeprom::OFS_STEER_ADJ, uint8_t(c.steer));
        g_pBackup_eeprom = &record;
        cUiJVS constructed;
        g_pBackup_eeprom = nullptr;
        EXPECT_EQ(cUiJVS::nAccAdjMin, c.wantAccMin);
        EXPECT_EQ(cUiJVS::nAccAdjMax, c.wantAccMax);
        EXPECT_EQ(cUiJVS::nBrkAdjMin, c.wantBrkMin);
        EXPECT_EQ(cUiJVS::nBrkAdjMax, c.wantBrkMax);
        EXPECT_EQ(cUiJVS::nSteerAdj, c.steer);

        // What the pedal page sets on exit from the same stored bytes.
        cUiJVS::nAccAdjMin = cUiJVS::nAccAdjMax = cUiJVS::nBrkAdjMin = cUiJVS::nBrkAdjMax = 77;
        cUiJVS::setPedalRange(c.accMin, c.accMax, c.brkMin, c.brkMax);
        EXPECT_EQ(cUiJVS::nAccAdjMin, c.wantAccMin);
        EXPECT_EQ(cUiJVS::nAccAdjMax, c.wantAccMax);
        EXPECT_EQ(cUiJVS::nBrkAdjMin, c.wantBrkMin);
        EXPECT_EQ(cUiJVS::nBrkAdjMax, c.wantBrkMax);
    }
}

TEST_F(UiJvs, WithoutARecordTheRangeIs32To208AndAnEmptyRangeReads127)
{
    cUiJVS::nSteerAdj = 33;
    cUiJVS device;
    EXPECT_EQ(cUiJVS::nAccAdjMin, 32);
    EXPECT_EQ(cUiJVS::nAccAdjMax, 208);
    EXPECT_EQ(cUiJVS::nBrkAdjMin, 32);
    EXPECT_EQ(cUiJVS::nBrkAdjMax, 208);
    EXPECT_EQ(cUiJVS::nSteerAdj, 0);

    cUiJVS::setPedalRange(250, 5, 100, 100); // narrowed to (255, 0) and (108, 92): both empty
    for (const uint8_t raw : {uint8_t(0), uint8_t(100), uint8_t(255)}) {
        _board->setAnalog(1, uint16_t(raw << 8));
        _board->setAnalog(2, uint16_t(raw << 8));
        frame(raw + 1000u);
        EXPECT_EQ(_ui._ucAccel, 127);
        EXPECT_EQ(_ui._ucBrake, 127);
        EXPECT_TRUE(_ui.checkSts(cUi::KEY_GAS)); // 127 is beyond 100
    }
}

TEST_F(UiJvs, ValuesWrittenAfterThePollHoldUntilTheNextPoll)
{
    cUiJVS::nAccAdjMin = cUiJVS::nBrkAdjMin = 0;
    cUiJVS::nAccAdjMax = cUiJVS::nBrkAdjMax = 255;
    _board->setAnalog(1, 200 << 8);
    frame(100);
    press(P2, 0x10); // gear down held
    frame(116);
    ASSERT_TRUE(_ui.isShiftDownTrg());

    // The replay editor's frame: recorded values and gear pulses over the device's.
    _ui.setAnalog(10, 20, -30);
    _ui.setShiftTrg(false, true);
    EXPECT_EQ(_ui.getAccel(), 10);
    EXPECT_EQ(_ui.getBrake(), 20);
    EXPECT_EQ(_ui.getSteer(), -30);
    EXPECT_FALSE(_ui.isShiftDownTrg());
    EXPECT_TRUE(_ui.isShiftUpTrg());
    _ui._ulStatus = 0; // a caller may also clear the held word

    // The next poll gives the device's values again; the lever, still held, has no new edge.
    frame(132);
    EXPECT_EQ(_ui.getAccel(), 200);
    EXPECT_EQ(_ui.getSteer(), 0);
    EXPECT_FALSE(_ui.isShiftDownTrg());
    EXPECT_FALSE(_ui.isShiftUpTrg());
    EXPECT_TRUE(_ui.checkSts(cUi::KEY_SHIFT_DOWN));
    EXPECT_EQ(_ui._ulRelease, 0u);
}

TEST_F(UiJvs, LampMasksBlinkOnTheBoardsOutputBytes)
{
    cUi::lightPatternMask[0] = cUi::LAMP_START;                 // 0x80
    cUi::lightPatternMask[1] = cUi::LAMP_LEFT | cUi::LAMP_DOWN; // 0x8001
    const uint32_t start = 50000;
    _sSystem::ulUserExecuteStartTime = start;
    cUi::restartLightPattern();
    struct Case
    {
        const char* name;
        uint32_t offset;
        Bytes bytes;
    };
    const Case cases[] = {
        {"phase_0_dark", 0, {0x00, 0x00}},      {"phase_1_both", 0x200, {0x81, 0x80}},
        {"phase_2_mask1", 0x400, {0x01, 0x80}}, {"phase_3_both", 0x600, {0x81, 0x80}},
        {"phase_0_again", 0x800, {0x00, 0x00}}, {"phase_2_late", 0xDFF, {0x01, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame(start + c.offset);
        EXPECT_EQ(boardOutput(), c.bytes);
    }

    // The six lamps (49347) map onto both bytes; both masks 0 switch the lamps off.
    cUi::lightPatternMask[0] = 49347;
    cUi::lightPatternMask[1] = 0;
    frame(start + 0x1200);
    EXPECT_EQ(boardOutput(), (Bytes{0xC3, 0xC0}));
    cUi::lightPatternMask[0] = 0;
    frame(start + 0x1200 + 16);
    EXPECT_EQ(boardOutput(), (Bytes{0x00, 0x00}));

    // Unchanged lamps are not written again, so a test page's own bytes stay.
    const uint32_t writes = _board->outputWrites();
    frame(start + 0x1300);
    frame(start + 0x1400);
    boardOutput();
    EXPECT_EQ(_board->outputWrites(), writes);
}

TEST_F(UiJvs, PatternTimeWrapsWithTheFrameClock)
{
    cUi::lightPatternMask[0] = cUi::LAMP_UP;
    _sSystem::ulUserExecuteStartTime = 0xFFFFFF00u;
    cUi::restartLightPattern();
    EXPECT_EQ(cUi::getPatternLamps(0xFFFFFF00u), 0u);
    EXPECT_EQ(cUi::getPatternLamps(0x00000100u), uint32_t(cUi::LAMP_UP)); // 0x200 after restart
}

TEST_F(UiJvs, BoardErrorsByBoardAndMode)
{
    struct Case
    {
        const char* name;
        Jvs::Setup setup;
        bool testMode, suppressed;
        int32_t error;
    };
    const Case cases[] = {
        {"cabinet_board", Jvs::Setup::Internal, false, false, 0},
        {"no_board", Jvs::Setup::NoBoard, false, false, 11},
        {"no_board_test_mode", Jvs::Setup::NoBoard, true, false, 0},
        {"no_board_suppressed", Jvs::Setup::NoBoard, false, true, 0},
        {"deficient_board", Jvs::Setup::Deficient, false, false, 12},
        {"deficient_board_test_mode", Jvs::Setup::Deficient, true, false, 0},
        {"deficient_board_suppressed", Jvs::Setup::Deficient, false, true, 0},
    };
    static std::vector<int32_t> raised;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.setup);
        EXPECT_EQ(cUiJVS::getBoardError(c.testMode, c.suppressed), c.error);

        raised.clear();
        cUiJVS::ErrorPolicy policy;
        policy.setError = [](int32_t code) { raised.push_back(code); };
        policy.testMode = c.testMode;
        policy.suppressed = c.suppressed;
        cUiJVS::setErrorPolicy(policy);
        for (uint32_t t = 0; t < 5; ++t)
            frame(t * 16);
        // Only 12 comes from the device, once; 11 is the application's own check.
        if (c.error == 12)
            EXPECT_EQ(raised, (std::vector<int32_t>{12}));
        else
            EXPECT_TRUE(raised.empty());
    }
}

TEST_F(UiJvs, WithoutABoardTheWordsStayEmpty)
{
    start(Jvs::Setup::NoBoard);
    frame(16);
    frame(32);
    EXPECT_EQ(_ui._ulStatus, 0u);
    EXPECT_EQ(_ui._ulTrigger, 0u);
    // Controls at rest, not the empty record's channels (the wheel would read full left).
    EXPECT_EQ(_ui._cSteer, 0);
    EXPECT_EQ(_ui._ucAccel, 0);
    cUi::lightPatternMask[0] = cUi::LAMP_ALL;
    frame(0x200); // no board: the write is refused, and nothing breaks
    EXPECT_EQ(Jvs::setGeneralOutput(1, 2, Bytes{1, 2}.data()), -1);
}

} // namespace uijvs_test
