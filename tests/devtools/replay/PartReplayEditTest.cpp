// The partial replay editor headless on a generated course (tools/gamedbgen and tools/coursegen
// written into a temporary data folder, which is the working folder while a test runs): the
// curve edits on the recording, the recording of 960 frames of scripted input and its playback
// through the input device after the poll, the slots, the export of a playback pass and the red
// wire car on it, and the tick's pacing on a clock of the test's own.
#include "devtools/seqPartReplayEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "carmodel/spec/cCarSpec.h"
#include "course/cCourse.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/view/cMultiViewCamera.h"
#include "tests/devtools/DevToolWorld.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/gamedbgen/GameDbGen.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace pr = partreplay;
using Node = pr::InputFrame;

// ---- The curve edits on a bare recording ----

struct Recording
{
    Node frames[pr::kFRAMES] = {};
    // Curves are numbered 0 for accel, 1 for brake and 2 for steer. The checks below use these
    // numbers where the edits use the names.
    long at(long curve, long frame) const { return pr::get(frames, curve, frame); }
};

TEST(PartReplayCurves, LinearSetAndAddKeepEachCurvesBounds)
{
    Recording r;
    pr::set(r.frames, pr::CURVE_ACCEL, 13, 255);
    // Both ends keep their values and the frames between are filled in: 255 over 3 frames is 85 a
    // frame.
    pr::linearize(r.frames, pr::CURVE_ACCEL, 10, 13);
    EXPECT_EQ(r.at(0, 10), 0);
    EXPECT_EQ(r.at(0, 11), 85);
    EXPECT_EQ(r.at(0, 12), 170);
    EXPECT_EQ(r.at(0, 13), 255);
    // Truncation toward zero on a falling steer line: -100 + k * 101 / 3.
    pr::set(r.frames, pr::CURVE_STEER, 20, -100);
    pr::set(r.frames, pr::CURVE_STEER, 23, 1);
    pr::linearize(r.frames, pr::CURVE_STEER, 20, 23);
    // The quotient is truncated before the start value is added: 101 / 3 is 33, so -100 + 33 =
    // -67, and 202 / 3 is 67, which gives -33. Truncating the finished sum would give -66 and -32.
    EXPECT_EQ(r.at(2, 21), -67);
    EXPECT_EQ(r.at(2, 22), -33);

    struct Case
    {
        long curve, start, end, value;
        bool add;
        long before, expected;
    };
    // Accel and brake run from 0 to 255, steer from -127 to 127, and a result outside is cut to
    // the nearer bound. -125 - 8 is -133 and becomes -127, while 250 + 8 is 258 and becomes 255.
    const Case cases[] = {
        {pr::CURVE_BRAKE, 30, 32, -127, false, 9, 0},   // "Set -127" on the brake
        {pr::CURVE_STEER, 30, 32, 255, false, 9, 127},  // "Set 255" on steer
        {pr::CURVE_STEER, 30, 32, -127, false, 9, -127},
        {pr::CURVE_ACCEL, 30, 32, 8, true, 250, 255},   // "+8" saturates
        {pr::CURVE_STEER, 30, 32, -8, true, -125, -127}, // "-8" saturates
        {pr::CURVE_ACCEL, 30, 32, -1, true, 0, 0},
        {pr::CURVE_BRAKE, 30, 32, 1, true, 7, 8},
    };
    for (const Case& c : cases) {
        // A new recording for each case, so that no earlier edit shows. Frames 29 to 33 get the
        // old value and the edit covers 30 to 32, which leaves one marked frame on either side to
        // reveal a range that is off by one.
        Recording t;
        for (long f = 29; f <= 33; ++f)
            pr::set(t.frames, c.curve, f, c.before);
        if (c.add)
            pr::addRange(t.frames, c.curve, int32_t(c.start), int32_t(c.end), c.value);
        else
            pr::setRange(t.frames, c.curve, int32_t(c.start), int32_t(c.end), c.value);
        for (long f = c.start; f <= c.end; ++f)
            EXPECT_EQ(t.at(c.curve, f), c.expected) << c.curve << " " << c.value;
        EXPECT_EQ(t.at(c.curve, 29), c.before) << "outside the range";
        EXPECT_EQ(t.at(c.curve, 33), c.before) << "outside the range";
        for (long other = 0; other < 3; ++other)
            if (other != c.curve) {
                EXPECT_EQ(t.at(other, 30), 0) << "another curve";
            }
    }
    // An empty range (start after end) and an unknown curve change nothing.
    Recording e;
    pr::setRange(e.frames, pr::CURVE_ACCEL, 12, 10, 200);
    // Curve 7 does not exist. The call must return without writing, since a write through an
    // unknown curve could land in another field.
    pr::setRange(e.frames, 7, 0, 959, 200);
    for (long f = 0; f < pr::kFRAMES; ++f)
        ASSERT_EQ(e.at(0, f), 0);
    // Ranges reaching outside the recording are clipped to it.
    pr::setRange(e.frames, pr::CURVE_BRAKE, -50, 2, 40);
    pr::setRange(e.frames, pr::CURVE_BRAKE, 957, 5000, 41);
    // Of -50 to 2 the frames 0 to 2 remain, and of 957 to 5000 the frames 957 to 959. Frames 3 and
    // 956 are the first outside on either side.
    EXPECT_EQ(e.at(1, 0), 40);
    EXPECT_EQ(e.at(1, 2), 40);
    EXPECT_EQ(e.at(1, 3), 0);
    EXPECT_EQ(e.at(1, 956), 0);
    EXPECT_EQ(e.at(1, 959), 41);
}

TEST(PartReplayCurves, ShiftsMoveValuesAndTheRange)
{
    Recording r;
    for (long f = 0; f < 20; ++f)
        pr::set(r.frames, pr::CURVE_ACCEL, f, 100 + f);
    int32_t s = 10, e = 12;
    // The values 110, 111 and 112 move to frames 11 to 13. The move has to work from the old
    // values: copying upwards in place would carry 110 into all three. Frame 13 loses its 113, and
    // the carets follow the values.
    pr::shift(r.frames, pr::CURVE_ACCEL, s, e, 1);
    EXPECT_EQ(s, 11);
    EXPECT_EQ(e, 13);
    EXPECT_EQ(r.at(0, 10), 110) << "frame 10 keeps its old value";
    EXPECT_EQ(r.at(0, 11), 110);
    EXPECT_EQ(r.at(0, 12), 111);
    EXPECT_EQ(r.at(0, 13), 112);
    EXPECT_EQ(r.at(0, 14), 114);

    Recording l;
    for (long f = 0; f < 5; ++f)
        pr::set(l.frames, pr::CURVE_STEER, f, -10 * f);
    s = 0;
    e = 2;
    // Frame 0 has nowhere to go and its value is dropped, but the start caret still moves to -1.
    // Frames 0 and 1 take the old values of 1 and 2, and frame 2 keeps its own -20.
    pr::shift(l.frames, pr::CURVE_STEER, s, e, -1);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(l.at(2, 0), -10);
    EXPECT_EQ(l.at(2, 1), -20);
    EXPECT_EQ(l.at(2, 2), -20);
    EXPECT_EQ(l.at(2, 3), -30);

    // At the recording's end the values pile up on frame 959, never beyond it.
    Recording t;
    pr::set(t.frames, pr::CURVE_BRAKE, 958, 1);
    pr::set(t.frames, pr::CURVE_BRAKE, 959, 2);
    s = 958;
    e = 959;
    // The 1 from frame 958 lands on 959, and the old 2 would belong to frame 960, so it is lost.
    // The carets are not clipped with the values and end at 959 and 960.
    pr::shift(t.frames, pr::CURVE_BRAKE, s, e, 1);
    EXPECT_EQ(t.at(1, 959), 1);
    EXPECT_EQ(t.at(1, 958), 1);
    EXPECT_EQ(s, 959);
    EXPECT_EQ(e, 960);
    // A range wholly outside the recording moves its carets only.
    Recording o;
    // Neighbouring frames differ, so a single moved value would show in the comparison with the
    // copy.
    for (long f = 0; f < pr::kFRAMES; ++f)
        pr::set(o.frames, pr::CURVE_ACCEL, f, f % 200);
    const Recording kept = o;
    s = -50;
    e = -10;
    // The target frames 50 to 90 lie inside the recording, but the source frames -50 to -10 do
    // not, so there is nothing to write there.
    pr::shift(o.frames, pr::CURVE_ACCEL, s, e, 100);
    EXPECT_EQ(s, 50);
    EXPECT_EQ(e, 90);
    s = 1000;
    e = 1200;
    pr::shift(o.frames, pr::CURVE_ACCEL, s, e, -5);
    EXPECT_EQ(std::memcmp(o.frames, kept.frames, sizeof o.frames), 0);
    // Huge shifts saturate the caret ends instead of wrapping.
    s = 2147483000;
    e = 2147483600;
    // Adding 100000 to either end passes the largest 32 bit value. Both ends stop at 2147483647,
    // so the range shrinks to one frame, where wrapping would have made them negative.
    pr::shift(t.frames, pr::CURVE_BRAKE, s, e, 100000);
    EXPECT_EQ(e, 2147483647);
    EXPECT_EQ(s, 2147483647);
}

TEST(PartReplayCurves, WaveletWindowsAndTheLimit)
{
    int32_t n, w;
    // The window length is the smallest power of two that holds the range, and it starts half that
    // length before the range's middle. 100 to 355 is 256 frames with the middle at 227, so the
    // window begins at 99. 10 to 14 is 5 frames, which gives 8 samples from 12 - 4 = 8.
    pr::waveletWindow(100, 355, n, w);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(w, 227 - 128);
    pr::waveletWindow(100, 356, n, w);
    // A length of 0 marks the range as refused. wavelet() then returns WAVELET_BAD_RANGE and
    // leaves the curve untouched, as the last check of this test shows.
    EXPECT_EQ(n, 0) << "257 frames is too many";
    pr::waveletWindow(0, 1, n, w);
    EXPECT_EQ(n, 2);
    // The middle of 0 and 1 is rounded down to 0, so a window of two starts at -1. A window may
    // thus begin before the recording, and its reads have to allow for that.
    EXPECT_EQ(w, -1);
    pr::waveletWindow(5, 5, n, w);
    EXPECT_EQ(n, 1);
    pr::waveletWindow(10, 14, n, w);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(w, 8);

    // A flat curve stays flat; a step is smoothed, keeping the range's ends near their values.
    Recording r;
    pr::setRange(r.frames, pr::CURVE_ACCEL, 0, 959, 120);
    // A tolerance of one covers the rounding back to whole pedal values.
    EXPECT_EQ(pr::wavelet(r.frames, pr::CURVE_ACCEL, 100, 163, 4, false, 0.0f), pr::WAVELET_DONE);
    for (long f = 100; f <= 163; ++f)
        ASSERT_NEAR(r.at(0, f), 120, 1) << f;
    // Raised by 8 on every coefficient: the B-spline basis sums to one, so the curve rises by 8.
    EXPECT_EQ(pr::wavelet(r.frames, pr::CURVE_ACCEL, 100, 163, 4, true, 8.0f), pr::WAVELET_DONE);
    // Four frames at either end of the range are left out of this check, as the exact rise is
    // asked for only in the inner part.
    for (long f = 104; f <= 159; ++f)
        ASSERT_NEAR(r.at(0, f), 128, 1) << f;
    EXPECT_EQ(r.at(0, 99), 120) << "outside the range";
    EXPECT_EQ(r.at(0, 164), 120);
    // 0..1: both frames are written from the window's second sample (frame 0's value).
    Recording z;
    pr::set(z.frames, pr::CURVE_BRAKE, 0, 200);
    pr::set(z.frames, pr::CURVE_BRAKE, 1, 10);
    pr::wavelet(z.frames, pr::CURVE_BRAKE, 0, 1, 2, false, 0.0f);
    // The window covers frames -1 and 0, so the 10 at frame 1 does not enter the result and both
    // frames come out near 200.
    EXPECT_EQ(z.at(1, 0), z.at(1, 1));
    EXPECT_NEAR(z.at(1, 0), 200, 1);
    Recording b;
    pr::set(b.frames, pr::CURVE_ACCEL, 200, 77);
    EXPECT_EQ(pr::wavelet(b.frames, pr::CURVE_ACCEL, 100, 356, 4, false, 0.0f), pr::WAVELET_BAD_RANGE);
    EXPECT_EQ(b.at(0, 200), 77);
}

TEST(PartReplayCurves, PacingSleepsOnTheClockUntilThePeriodPassed)
{
    // A clock that moves only when it is told to sleep or when the test pushes it. It counts its
    // calls, so a wait that polls the time shows in reads.
    struct StepClock : pr::PaceClock
    {
        uint64_t t = 5000;
        int sleeps = 0, reads = 0;
        uint64_t nowUs() override { return ++reads, t; }
        void sleepUntilUs(uint64_t deadline) override
        {
            ++sleeps;
            // A deadline already passed leaves the time alone, so this clock does not run
            // backwards.
            if (deadline > t)
                t = deadline;
        }
    } clock;
    // The period is cut to whole milliseconds: 1000 / 60 is 16.67 and becomes 16000 us, and 1000 /
    // 30 becomes 33000. A rate of 0 gives 0 and must not divide.
    EXPECT_EQ(pr::Pacer::periodUs(60), 16000);
    EXPECT_EQ(pr::Pacer::periodUs(30), 33000);
    EXPECT_EQ(pr::Pacer::periodUs(0), 0);
    pr::Pacer pacer;
    pacer.start(clock);
    for (int i = 0; i < 10; ++i)
        pacer.wait(clock, 60);
    // Ten periods add up without drift: 5000 + 160000 = 165000.
    EXPECT_EQ(clock.t, 5000u + 10u * 16000u);
    EXPECT_EQ(clock.sleeps, 10);
    EXPECT_LE(clock.reads, 1 + 2 * 10) << "no spinning on the clock";
    // A tick that came late does not sleep, and the next period counts from it.
    clock.t += 40000;
    pacer.wait(clock, 60);
    // The clock stands at 205000 while the deadline was 181000, so there is no sleep. The next
    // wait ends at 221000, one full period on, with no run of short ticks to catch up.
    EXPECT_EQ(clock.sleeps, 10);
    const uint64_t late = clock.t;
    pacer.wait(clock, 60);
    EXPECT_EQ(clock.t, late + 16000u);
}

// ---- The tool on a generated course ----

constexpr const char* kCOURSE = "SORAGATA";
// A small car's geometry for the cars driven (the generated measurements are arbitrary).
constexpr float kCAR_GEOMETRY[14] = {0.75f, 0.75f, 1.3f,  1.3f,  0.85f, 0.85f, 2.1f,
                                     2.1f,  0.31f, 0.31f, 0.2f,  0.02f, 0.04f, 0.02f};

// The generated data and the three databases are built once and shared by the tests that need
// them. A test that changes a record therefore has to put it back.
struct DataFolder
{
    std::string folder;
    cCourseDB_Dynamic* courseDb = nullptr;
    cCarDB_CSV* carDb = nullptr;
    cRivalDB_Dynamic* rivalDb = nullptr;
    std::string error;

    static DataFolder& get()
    {
        // Held through a pointer that is not deleted, so the object still exists when the exit
        // handler asks it for the folder name.
        static DataFolder* data = new DataFolder; // written once; removed at the program's end
        return *data;
    }
    bool ready()
    {
        // A folder name means that generation has been tried. If it failed, courseDb is still
        // null, so later tests fail at once with the stored error and don't generate again.
        if (!folder.empty())
            return courseDb != nullptr;
        char stem[] = "/tmp/part_replay_XXXXXX";
        if (::mkdtemp(stem) == nullptr) {
            error = "no temporary folder";
            return false;
        }
        folder = stem;
        // Registered as soon as the folder exists, so a generation that fails halfway is removed
        // too. The error code form of remove_all keeps an exception out of the exit handler.
        std::atexit([] { std::error_code ignored; fs::remove_all(DataFolder::get().folder, ignored); });
        const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
        if (!gamedbgen::writeDataFolder(model, folder + "/data", &error)
            || !coursegen::writeCourseFiles(model, folder + "/data", &error))
            return false;
        const fs::path before = fs::current_path();
        // The databases find their files relative to the working folder, so it is changed around
        // the prepare calls and set back afterwards.
        fs::current_path(folder);
        courseDb = new cCourseDB_Dynamic;
        cCourseDB* oldCourses = cCourseDB::_pInstance;
        // Each database is made the global instance before its own prepare runs. The former
        // pointers are restored after the last one, so building the data leaves the globals as
        // they were.
        cCourseDB::_pInstance = courseDb;
        courseDb->prepare();
        carDb = new cCarDB_CSV;
        carDb->setTableFolder(cCarDB_CSV::kFOLDER_JAPANESE);
        cCarDB* oldCars = cCarDB::_pInstance;
        cCarDB::_pInstance = carDb;
        carDb->prepare();
        rivalDb = new cRivalDB_Dynamic;
        cRivalDB* oldRivals = cRivalDB::_pInstance;
        cRivalDB::_pInstance = rivalDb;
        rivalDb->prepare();
        cCourseDB::_pInstance = oldCourses;
        cCarDB::_pInstance = oldCars;
        cRivalDB::_pInstance = oldRivals;
        fs::current_path(before);
        // Cars that the rivals refer to get the fixed geometry, and a rival without a car record
        // is passed over. Two rivals with the same car just write the same values twice. The cast
        // is needed because getCar hands out const records.
        for (const cRivalData& r : rivalDb->records)
            if (const cCarData* car = carDb->getCar(r.carSpec.carId))
                std::memcpy(const_cast<cCarData*>(car)->parameters, kCAR_GEOMETRY, sizeof kCAR_GEOMETRY);
        return true;
    }
};

// Steps the tool's wait: every sleep moves the clock to its deadline.
struct TestClock : pr::PaceClock
{
    uint64_t t = 1000000;
    int sleeps = 0;
    uint64_t nowUs() override { return t; }
    void sleepUntilUs(uint64_t deadline) override
    {
        ++sleeps;
        t = std::max(t, deadline);
    }
};

// A copy of the parts of a car state that the tests compare. Poses are stored for 960 frames while
// the car itself moves on.
struct Pose
{
    float position[3];
    float angles[3];
    _sSerial::_sMatrix34 body;
    float speed;
};

Pose poseOf(const cCarState& s)
{
    Pose p;
    p.position[0] = s.position.x;
    p.position[1] = s.position.y;
    p.position[2] = s.position.z;
    p.angles[0] = s.pitch;
    p.angles[1] = s.yaw;
    p.angles[2] = s.roll;
    p.body = s.bodyMatrix;
    p.speed = s.speed;
    return p;
}

bool samePose(const Pose& a, const Pose& b)
{
    // Recording and playback must agree bit for bit, so there is no tolerance: 0.0 and -0.0 in a
    // position would count as different. The fields are compared one by one, which keeps any
    // padding of the struct out of it.
    return std::memcmp(a.position, b.position, sizeof a.position) == 0
           && std::memcmp(a.angles, b.angles, sizeof a.angles) == 0
           && std::memcmp(&a.body, &b.body, sizeof a.body) == 0 && a.speed == b.speed;
}

// The scripted driver: throttle, a weave of the wheel, a brake and a shift now and then.
void script(cUi& ui, int f)
{
    // The input depends on f alone, so a test can call the function again with the same f to get
    // the values it expects in the recording.
    ui._ucAccel = uint8_t(f < 600 ? 230 : 90);
    ui._ucBrake = uint8_t(f >= 700 && f < 760 ? 180 : 0);
    ui._cSteer = int8_t(int(20.0 * std::sin(f * 0.02)));
    // Triggers last for one frame. Without this reset, the shift at frame 100 would be pressed
    // again on each frame after it.
    ui._ulTrigger = 0;
    if (f == 100 || f == 300)
        ui._ulTrigger |= cUi::KEY_SHIFT_UP;
    if (f == 650)
        ui._ulTrigger |= cUi::KEY_SHIFT_DOWN;
    if (f == 400)
        ui._ulTrigger |= cUi::KEY_START;
}

class PartReplayEdit : public devtest::ToolWorld
{
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        DataFolder& data = DataFolder::get();
        ASSERT_TRUE(data.ready()) << data.error;
        previousFolder = fs::current_path();
        work = data.folder + "/work";
        fs::create_directories(work);
        // The work folder is shared between tests, so a clip left by an earlier one is removed.
        // Otherwise a missing export could pass for a present one.
        fs::remove(work + "/partreplay.clp");
        fs::current_path(data.folder);
        saved[0] = cCourseDB::_pInstance;
        saved[1] = cCarDB::_pInstance;
        saved[2] = cRivalDB::_pInstance;
        cCourseDB::_pInstance = data.courseDb;
        cCarDB::_pInstance = data.carDb;
        cRivalDB::_pInstance = data.rivalDb;
        tool = new seqPartReplayEdit(60, true);
        // The clock has to be in place before the first step, or the tool would pace that tick on
        // some other clock.
        tool->realClock = &clock;
        step(); // onCreate
    }
    void TearDown() override
    {
        if (tool) {
            // The tool gets one more step after kill() so that its exit runs while the databases,
            // the working folder and the world are still there. Only then is it deleted and the
            // globals are put back.
            tool->kill();
            step();
            delete tool;
        }
        cCourseDB::_pInstance = static_cast<cCourseDB*>(saved[0]);
        cCarDB::_pInstance = static_cast<cCarDB*>(saved[1]);
        cRivalDB::_pInstance = static_cast<cRivalDB*>(saved[2]);
        fs::current_path(previousFolder);
        ToolWorld::TearDown();
    }
    void step()
    {
        // The tool is driven directly and not through the manager: the tick takes the input and
        // moves the cars, then the update follows.
        tool->stubTick(nullptr);
        tool->stubUpdate(nullptr);
    }
    // The course by name, then car 1 from rival 0.
    void loadCourseAndCar()
    {
        const cCourseData* record = cCourseDB::_pInstance->find(kCOURSE);
        ASSERT_NE(record, nullptr);
        // The list item is the record's position in the database, found here by pointer
        // difference.
        tool->panel.selCourse->setSelectedItem(int32_t(record - cCourseDB::_pInstance->records.data()));
        // The course must come first, because loadCar() refuses to build a car without one.
        tool->loadCourse();
        ASSERT_NE(tool->course, nullptr);
        ASSERT_TRUE(tool->course->isCreated());
        ASSERT_NE(tool->course->getCenterPath(), nullptr);
        tool->panel.carList[0]->setSelectedItem(0);
        tool->loadCar(0);
        ASSERT_NE(tool->cars[0], nullptr);
    }
    std::vector<std::string> texts() const
    {
        const char* out[64];
        const int32_t n = tool->messageTexts(out, 64);
        return std::vector<std::string>(out, out + n);
    }
    bool posted(const char* text) const
    {
        // Messages expire, so this finds only those still shown. Ask soon after the action that
        // posts them.
        for (const std::string& t : texts())
            if (t == text)
                return true;
        return false;
    }
    // Records 960 scripted frames from the start point; car 1's pose after each tick.
    std::vector<Pose> record()
    {
        tool->panel.initialVelocity->setValue(40.0f);
        // The request is taken up in the first step below, which also records frame 0. poses[f] is
        // thus the car after the input of frame f, and 960 steps fill the recording exactly.
        tool->startRequested = true;
        std::vector<Pose> poses;
        for (int f = 0; f < pr::kFRAMES; ++f) {
            script(ui, f);
            step();
            poses.push_back(poseOf(tool->cars[0]->carStateOwn));
        }
        return poses;
    }

    TestClock clock;
    seqPartReplayEdit* tool = nullptr;
    fs::path previousFolder;
    std::string work;
    void* saved[3] = {};
};

TEST_F(PartReplayEdit, RegisteredOnTwentyTwoWithoutARow)
{
    const sDevTool* entry = DevToolRegistry::find(22);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "seqPartReplayEdit");
    EXPECT_NE(tool->camera, nullptr);
    EXPECT_EQ(tool->camera->mode, cMultiViewCamera::MODE_STILL);
    EXPECT_GE(tool->cameraSlot, 0);
    EXPECT_EQ(tool->replayStartPoint, 100);
}

TEST_F(PartReplayEdit, RecordsNineHundredSixtyFramesAndPlaysThemBackFrameByFrame)
{
    // A fatal assertion in a helper only leaves the helper. This wrapper ends the test as well, so
    // nothing below runs on a null car.
    ASSERT_NO_FATAL_FAILURE(loadCourseAndCar());
    const std::vector<Pose> recorded = record();
    // The state is 0 with no recording, 1 while recording and 2 when one is held and played. The
    // last recorded frame moves the tool from 1 to 2 and sets the frame back to 0.
    ASSERT_EQ(tool->replayState, 2);
    EXPECT_EQ(tool->replayFrame, 0);
    EXPECT_EQ(tool->replayStart.seed, 0x036B82E6u);
    EXPECT_FLOAT_EQ(tool->replayStart.speed, 40.0f);
    // What was recorded, frame by frame.
    for (int f = 0; f < pr::kFRAMES; ++f) {
        cUi expected;
        script(expected, f);
        const Node& n = tool->replay[f];
        ASSERT_EQ(n.accel, expected._ucAccel) << f;
        ASSERT_EQ(n.brake, expected._ucBrake) << f;
        ASSERT_EQ(n.steer, expected._cSteer) << f;
    }
    // A shift is stored as a step on its own frame: +1 for up, -1 for down and 0 on the next
    // frame.
    EXPECT_EQ(tool->replay[100].shift, 1);
    EXPECT_EQ(tool->replay[650].shift, -1);
    EXPECT_EQ(tool->replay[101].shift, 0);
    EXPECT_EQ(tool->replay[399].flags, 0);
    EXPECT_EQ(tool->replay[400].flags, pr::kNODE_LIGHTS) << "Start toggles car 1's lights";
    // Unlike the shift, the lights bit is a level. One press at frame 400 changes it, and it holds
    // through to the last frame.
    EXPECT_EQ(tool->replay[959].flags, pr::kNODE_LIGHTS);
    // The car drove: it moved well away from its start.
    const float dx = recorded.back().position[0] - tool->replayStart.position[0];
    const float dz = recorded.back().position[2] - tool->replayStart.position[2];
    EXPECT_GT(std::sqrt(dx * dx + dz * dz), 50.0f);

    // Playback: the device is polled with other inputs each frame; the tool overwrites them.
    for (int f = 0; f < pr::kFRAMES; ++f) {
        // These values contradict the recording, so if the tool failed to write its own over them,
        // the car would stand on the brake and the comparison would fail.
        ui._ucAccel = 0;
        ui._ucBrake = 255;
        ui._cSteer = -128;
        ui._ulTrigger = 0;
        step();
        ASSERT_EQ(ui._ucAccel, tool->replay[f].accel) << f;
        // Equal poses on each frame need the same start, speed and seed as well as the same input.
        // One small difference would grow over the frames that follow.
        ASSERT_TRUE(samePose(poseOf(tool->cars[0]->carStateOwn), recorded[size_t(f)]))
            << "frame " << f << " x " << tool->cars[0]->carStateOwn.position.x << " vs "
            << recorded[size_t(f)].position[0];
    }
    EXPECT_EQ(tool->replayFrame, 0);
    // The 961st tick plays frame 0 again from the start.
    step();
    EXPECT_EQ(tool->replayFrame, 1);
    EXPECT_TRUE(samePose(poseOf(tool->cars[0]->carStateOwn), recorded[0]));

    // A short golden trace of the run: the start and car 1 at four frames.
    // The start lies on a straight stretch running toward -z: yaw 0.
    const float goldenYaw = 0.0f;
    // The columns are x, z and speed, so the second one is compared with position[2]. The
    // tolerance is 0.01, where the playback above has to match exactly.
    const float golden[4][3] = {{139.8396f, -73.1288f, 39.8753f},
                                {142.2289f, -99.0974f, 43.7010f},
                                {142.4068f, -104.2661f, 49.2588f},
                                {142.4915f, -138.4888f, 19.7354f}};
    EXPECT_NEAR(tool->replayStart.yaw, goldenYaw, 1e-4f);
    const int at[4] = {0, 240, 600, 959};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(recorded[size_t(at[k])].position[0], golden[k][0], 1e-2f) << at[k];
        EXPECT_NEAR(recorded[size_t(at[k])].position[2], golden[k][1], 1e-2f) << at[k];
        EXPECT_NEAR(recorded[size_t(at[k])].speed, golden[k][2], 1e-2f) << at[k];
    }
}

TEST_F(PartReplayEdit, SlotsSaveOnlyARecordingAndLoadWhatTheyHold)
{
    ASSERT_NO_FATAL_FAILURE(loadCourseAndCar());
    tool->quickSaveReplayToSlot(1);
    // Frame 0 of the script holds an accel of 230, so a 0 in the slot proves that nothing was
    // copied into it.
    EXPECT_EQ(tool->slots[1].frames[0].accel, 0) << "nothing recorded: no save";
    tool->panel.initialVelocity->setValue(10.0f);
    tool->startRequested = true;
    for (int f = 0; f < 10; ++f) {
        script(ui, 0);
        // Set after script(), which clears the triggers first.
        if (f == 5)
            ui._ulTrigger = cUi::KEY_SHIFT_UP | cUi::KEY_SHIFT_DOWN;
        step();
    }
    ASSERT_EQ(tool->replayState, 1);
    EXPECT_EQ(tool->replay[5].shift, 1) << "up and down together store +1";
    tool->quickSaveReplayToSlot(1);
    EXPECT_EQ(tool->slots[1].frames[0].accel, 0) << "while recording: no save";
    for (int f = 10; f < pr::kFRAMES; ++f) {
        script(ui, f);
        step();
    }
    ASSERT_EQ(tool->replayState, 2);
    tool->quickSaveReplayToSlot(1);
    // A copy is needed because the recording itself is overwritten below to test the loading.
    Node kept[pr::kFRAMES];
    std::memcpy(kept, tool->replay, sizeof kept);
    const pr::Start start = tool->replayStart;
    EXPECT_EQ(std::memcmp(tool->slots[1].frames, kept, sizeof kept), 0);
    EXPECT_EQ(std::memcmp(&tool->slots[1].start, &start, sizeof start), 0);

    tool->forgetReplay();
    EXPECT_EQ(tool->replayState, 0);
    // Filled with a pattern, so that a load which skips bytes would not match the copy.
    std::memset(tool->replay, 0x11, sizeof tool->replay);
    tool->quickLoadReplayFromSlot(1);
    EXPECT_EQ(tool->replayState, 2);
    EXPECT_EQ(tool->replayFrame, 0);
    EXPECT_EQ(std::memcmp(tool->replay, kept, sizeof kept), 0);
    EXPECT_EQ(std::memcmp(&tool->replayStart, &start, sizeof start), 0);
    // An empty slot plays zeros from (0, 0, 0).
    tool->quickLoadReplayFromSlot(2);
    EXPECT_EQ(tool->replay[500].accel, 0);
    EXPECT_EQ(tool->replayStart.position[0], 0.0f);
    EXPECT_EQ(tool->replayStart.seed, 0u);
    // Slots past the four are refused.
    tool->quickLoadReplayFromSlot(4);
    tool->quickSaveReplayToSlot(-1);
    // Slot files are not in this system.
    tool->fileSaveReplaySlots();
    tool->fileLoadReplaySlots();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Win32限定機能です", "Win32限定機能です"}));
}

TEST_F(PartReplayEdit, CaretEditsAndTheirMessagesOnTheRecording)
{
    // The state is set by hand: the caret edits work on the buffer alone and need neither a course
    // nor a car.
    tool->replayState = 2;
    tool->panel.curveSelect->setSelectedItem(0);
    tool->setReplay(0, 13, 255);
    tool->caretStart = 10;
    tool->caretEnd = 13;
    tool->linearizeCaretRange();
    EXPECT_EQ(tool->getReplay(0, 11), 85);
    EXPECT_EQ(tool->getReplay(0, 12), 170);
    tool->panel.curveSelect->setSelectedItem(2);
    tool->setCaretRange(255);
    // 255 is cut to steer's upper bound of 127, and the -8 that follows counts from there: 119.
    EXPECT_EQ(tool->getReplay(2, 10), 127);
    tool->addCaretRange(-8);
    EXPECT_EQ(tool->getReplay(2, 12), 119);
    tool->shiftCaretRange(1);
    EXPECT_EQ(tool->caretStart, 11);
    EXPECT_EQ(tool->caretEnd, 14);
    tool->caretStart = 100;
    tool->caretEnd = 356;
    tool->setReplay(2, 200, -5);
    // 100 to 356 is 257 frames, one more than the wavelet takes, so the curve keeps its -5 and a
    // message appears. With the end at 355 the same call goes through.
    tool->doWaveletCaretRange(4);
    EXPECT_EQ(tool->getReplay(2, 200), -5);
    EXPECT_TRUE(posted("範囲が不正"));
    tool->caretEnd = 355;
    tool->doWaveletCaretRange(4);
    EXPECT_NE(tool->getReplay(2, 200), -5) << "smoothed";
    tool->smoothCaretRange();
    EXPECT_TRUE(posted("スムージング未実装"));
    // The calc buffer is a separate recording.
    tool->setCalc(1, 5, 77);
    EXPECT_EQ(tool->getCalc(1, 5), 77);
    EXPECT_EQ(tool->getReplay(1, 5), 0);
    // Messages live 180 updates.
    const size_t live = texts().size();
    // No update has run since the messages were posted, so they have the same age and go together:
    // still shown after 180 updates, gone after the 181st.
    for (int i = 0; i < 180; ++i)
        step();
    EXPECT_EQ(texts().size(), live);
    step();
    EXPECT_TRUE(texts().empty());

    // The caret from the graph: 4 pixels a frame from x 128, from the graph start on.
    tool->graphStart = 833;
    EXPECT_EQ(tool->graphFrameAt(128.0f), 833);
    // 512 pixels at 4 a frame are 128 frames, and 833 + 128 = 961 is cut to the last frame, 959.
    EXPECT_EQ(tool->graphFrameAt(640.0f), 959);
    EXPECT_EQ(tool->graphFrameAt(20.0f), 833);
    tool->graphStart = 100;
    EXPECT_EQ(tool->graphFrameAt(128.0f + 4.0f * 37.0f), 137);
    // A point far to the right counts as the graph's right edge, 100 + 128 = 228. One to the left,
    // as x = 20 above, counts as its start.
    EXPECT_EQ(tool->graphFrameAt(9999.0f), 228);
}

TEST_F(PartReplayEdit, PanelStepsOfTheStartAndCameraPoints)
{
    // The start point first wraps on the path, 1050 to 50, and is then kept 8 points away from
    // either end: 995 becomes 992 and 2 becomes 8.
    EXPECT_EQ(seqPartReplayEdit::stepStartPoint(950, 100, 1000, true), 50);
    EXPECT_EQ(seqPartReplayEdit::stepStartPoint(895, 100, 1000, true), 992);
    EXPECT_EQ(seqPartReplayEdit::stepStartPoint(12, 10, 1000, false), 8);
    EXPECT_EQ(seqPartReplayEdit::stepStartPoint(50, 10, 1000, false), 40);
    // A camera point wraps in the same way but has no margin at the ends: -100 becomes 900.
    EXPECT_EQ(seqPartReplayEdit::stepCameraPoint(0, 100, 1000, false), 900);
    EXPECT_EQ(seqPartReplayEdit::stepCameraPoint(950, 100, 1000, true), 50);
}

TEST_F(PartReplayEdit, CarsNeedACourseARecordAndGoWithTheirCourse)
{
    tool->loadCar(0);
    EXPECT_EQ(tool->cars[0], nullptr);
    EXPECT_TRUE(posted("クルマより先にコースをロードしてください"));
    ASSERT_NO_FATAL_FAILURE(loadCourseAndCar());
    tool->panel.carList[1]->setSelectedItem(0);
    tool->loadCar(1);
    ASSERT_NE(tool->cars[1], nullptr);
    EXPECT_EQ(tool->cars[0]->courseRef, tool->course);
    // The camera points into car 1's own state, so the pointer must be cleared when the car goes.
    // The null check after the reload covers that.
    EXPECT_EQ(tool->camera->carState, &tool->cars[0]->carStateOwn);
    // Loading a course ends both cars first: they would hold the deleted one.
    tool->loadCourse();
    EXPECT_EQ(tool->cars[0], nullptr);
    EXPECT_EQ(tool->cars[1], nullptr);
    EXPECT_EQ(tool->camera->carState, nullptr);
    // A rival whose car the database lacks builds no car.
    cRivalData& rival = cRivalDB::_pInstance->records[0];
    const uint16_t carId = rival.carSpec.carId;
    rival.carSpec.carId = 0x7E7E;
    tool->loadCar(0);
    // Put back before the first expectation, as the rival records are shared with the other tests.
    rival.carSpec.carId = carId;
    EXPECT_EQ(tool->cars[0], nullptr);
    EXPECT_TRUE(posted("車種データがありません"));
    // Recording needs car 1.
    tool->startReplay();
    EXPECT_EQ(tool->replayState, 0);
}

TEST_F(PartReplayEdit, ExportsAPlaybackPassThatTheRedWireCarReplays)
{
    ASSERT_NO_FATAL_FAILURE(loadCourseAndCar());
    record();
    // The clip is written under a relative name, so the working folder decides where it lands.
    // TearDown changes it back.
    fs::current_path(work);
    tool->requestExport();
    // A request only arms the export, as state 1. Capture starts with frame 0 of the next pass,
    // state 2, and after 960 frames the file is written and the state is 0 again.
    EXPECT_EQ(tool->exportState, 1);
    std::vector<Pose> played;
    for (int f = 0; f < pr::kFRAMES; ++f) {
        step();
        if (f == 0) {
            EXPECT_EQ(tool->exportState, 2) << "armed: the pass is captured";
        }
        played.push_back(poseOf(tool->cars[0]->carStateOwn));
    }
    EXPECT_EQ(tool->exportState, 0);
    EXPECT_EQ(tool->exportBuffer, nullptr);
    EXPECT_TRUE(posted("エクスポート完了"));
    EXPECT_TRUE(posted("エクスポートOK"));
    // A 76 byte header and 960 records of 244 bytes: 76 + 234240 = 234316.
    ASSERT_EQ(fs::file_size(work + "/partreplay.clp"), 234316u);
    std::ifstream in(work + "/partreplay.clp", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 960);
    for (int f : {0, 1, 480, 959}) {
        _sSerial::_sMatrix34 body;
        // A record begins with the 48 bytes of the body matrix. Frame 480 starts at 76 + 244 * 480
        // = 117196.
        std::memcpy(&body, bytes.data() + 76 + 244 * f, 48);
        EXPECT_EQ(std::memcmp(&body, &played[size_t(f)].body, 48), 0) << f;
    }
    uint32_t flags;
    // The flags are the last four bytes of a record, at offset 240 of 244.
    std::memcpy(&flags, bytes.data() + 76 + 244 * 959 + 240, 4);
    EXPECT_EQ(flags & 1u, 1u) << "lights on since frame 400";

    // Load/Red: the red wire car runs the clip from its start frame at its step.
    tool->loadWireCar(0);
    ASSERT_TRUE(tool->wireCars[0].isLoaded());
    EXPECT_FALSE(tool->wireCars[1].isLoaded());
    EXPECT_EQ(tool->wireCars[0].clip.frameCount(), 960);
    // Frames 0..9 of the clip, one an update; then a start frame beyond the end is pulled back.
    tool->replayState = 0;
    for (int f = 0; f < 10; ++f) {
        // The update is called without the tick, so the wire car moves on while the driven car
        // stands still.
        tool->onUpdate(nullptr);
        EXPECT_EQ(std::memcmp(&tool->wireCars[0].state.bodyMatrix, &played[size_t(f)].body, 48), 0) << f;
    }
    // 2000 lies past the last frame, 959. With a step of 0 the car then stays where it was pulled
    // back to, and the pose is checked after the second update.
    tool->wireCars[0].frame = 2000.0f;
    tool->wireCars[0].step = 0.0f;
    tool->onUpdate(nullptr);
    tool->onUpdate(nullptr);
    EXPECT_EQ(std::memcmp(&tool->wireCars[0].state.bodyMatrix, &played[959].body, 48), 0);
    // Export drawing takes the file too.
    tool->loadExportData();
    EXPECT_TRUE(tool->exportDrawing);
    ASSERT_NE(tool->exportedClip, nullptr);
    // Without the file: a message, nothing loaded.
    fs::remove(work + "/partreplay.clp");
    tool->loadWireCar(1);
    EXPECT_FALSE(tool->wireCars[1].isLoaded());
    EXPECT_TRUE(posted("エクスポートファイルがありません"));
}

TEST_F(PartReplayEdit, AFailedWriteKeepsTheCaptureForTheNextPass)
{
    ASSERT_NO_FATAL_FAILURE(loadCourseAndCar());
    record();
    tool->requestExport();
    // The name is changed after the request and before the pass ends, so the capture runs normally
    // and only the opening of the file fails.
    std::snprintf(tool->exportFileName, sizeof tool->exportFileName, "%s", "/nonexistent-folder/x.clp");
    for (int f = 0; f < pr::kFRAMES; ++f)
        step();
    // State and buffer stay as they are, so the captured frames are not thrown away and the export
    // is still pending.
    EXPECT_EQ(tool->exportState, 2);
    EXPECT_NE(tool->exportBuffer, nullptr);
    EXPECT_TRUE(posted("エクスポートファイルのオープンに失敗"));
    EXPECT_FALSE(posted("エクスポートOK"));
}

TEST_F(PartReplayEdit, TicksArePacedAndEscapeEnds)
{
    const uint64_t before = clock.t;
    const uint32_t simulated = tool->clock;
    const int sleeps = clock.sleeps;
    for (int i = 0; i < 30; ++i)
        step();
    // 30 ticks at 60 a second take 30 * 16000 = 480000 us on the test clock, and the tool's own
    // clock moves by 480 ms. One sleep per tick shows that the wait does not poll.
    EXPECT_EQ(clock.t - before, 30u * 16000u);
    EXPECT_EQ(clock.sleeps - sleeps, 30);
    EXPECT_EQ(tool->clock - simulated, 30u * 16u);
    ui._ulTrigger = cUi::KEY_EXIT;
    // Only the tick runs with the key down. The trigger is cleared before the full step that lets
    // the exit run, so the key is seen once.
    tool->stubTick(nullptr);
    ui._ulTrigger = 0;
    step();
    EXPECT_EQ(tool->panel.root, nullptr) << "exit ran";
    EXPECT_EQ(tool->cameraSlot, -1);
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), 2) << "the channel's own two cameras";
}

} // namespace
