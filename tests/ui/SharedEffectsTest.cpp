// The fade's modes on its direction words, and the time limit on the stepped clock: shown
// seconds, expiry, pause and resume, beeps and the digit colours.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "tests/ui/LayoutTestSupport.h"
#include "ui/layout/cVeloFade.h"
#include "ui/layout/cVeloTimeLeft.h"

namespace {

using layoutgen::ParamBlock;

// The shared layouts are found under ./data: the tests run in their folder.
class SharedEffectsTest : public uitest::ManagerRig
{
protected:
    // The base rig runs first because its folder is the one entered here. The old working folder
    // is saved before chdir so that TearDown can return to it.
    void SetUp() override
    {
        ManagerRig::SetUp();
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // Parents stand before children, since mkdir makes one level at a time. Its result is
        // ignored, so a folder that already exists does not fail the set-up.
        for (const char* dir : {"data", "data/VELOTRA", "data/VELOTRA/JP", "data/VELOTRA/INI"})
            mkdir(dir, 0755);
    }
    // Files go before folders and inner folders before outer ones, because rmdir removes only
    // empty folders. The paths are relative, so the removal must run before the chdir back.
    void TearDown() override
    {
        for (const char* f : {"data/VELOTRA/JP/Common_basic_m.vld", "data/VELOTRA/JP/Common_basic_m.vlr",
                              "data/VELOTRA/INI/Common_global_fade_m.vld",
                              "data/VELOTRA/INI/Common_global_fade_m.vlr"})
            std::remove(f);
        for (const char* dir : {"data/VELOTRA/INI", "data/VELOTRA/JP", "data/VELOTRA", "data"})
            rmdir(dir);
        EXPECT_EQ(chdir(previous), 0);
        ManagerRig::TearDown();
    }
    // A failed ASSERT here ends only this helper, not its caller, so the callers check afterwards
    // that the layout was loaded.
    void writeShared(const char* stem, const layoutgen::VldDesc& desc)
    {
        ASSERT_TRUE(uitest::writeFile(std::string(stem) + ".vld", layoutgen::writeVld(desc)));
        ASSERT_TRUE(uitest::writeFile(std::string(stem) + ".vlr", uitest::emptyVlr()));
    }
    // Steps the clock by ms without running the layouts.
    static void advance(uint32_t ms) { cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + ms); }

    char previous[4096] = {};
};

// Two fade modules (code 1) with a direction word each, and one of another code.
layoutgen::VldDesc fadeLayout()
{
    // The direction words start at 7, which is neither value the tested modes write (0 and 1), so
    // an untouched word cannot pass for a written one. The third module differs only in its code
    // and must stay out of the fade's list.
    layoutgen::MomDesc a = uitest::mom(cVeloEffect::kID_FADE_SOFT, 1, {7});
    layoutgen::MomDesc b = uitest::mom(cVeloEffect::kID_FADE_SOFT, 1, {7});
    layoutgen::MomDesc other = uitest::mom(cVeloEffect::kID_FADE_SOFT, 2, {7});
    layoutgen::VldDesc desc = uitest::oneListLayout({a, b, other});
    desc.trunks[0].branches[0].flags = 0;
    return desc;
}

uint32_t direction(const cVeloFade& fade, const _vldMom* mom)
{
    const uint32_t* w = fade.getVeloData()->getDataInst()->NativeRecord<uint32_t>(mom->param, 1);
    // A parameter that does not resolve gives a value no tested mode writes, so the comparison
    // fails instead of dereferencing null.
    return w ? *w : 0xDEADBEEFu;
}

TEST_F(SharedEffectsTest, FadeModesWriteTheDirection)
{
    writeShared(cVeloFade::kSTEM, fadeLayout());
    cVeloFade fade;
    fade.initialize();
    ASSERT_TRUE(fade.loaded);
    EXPECT_EQ(fade.mode, cVeloFade::MODE_IDLE);
    EXPECT_EQ(fade.previousMode, cVeloFade::MODE_IDLE);
    ASSERT_EQ(fade.fadeModules().size(), 2u);

    // The mode is set as a field, and the following tick carries it into both modules' words: 0
    // for this mode, 1 for the black-out below.
    fade.mode = cVeloFade::MODE_OUT;
    fade.frames = 30.0f;
    fade.tick(1.0f);
    EXPECT_TRUE(fade.visible);
    for (const _vldMom* m : fade.fadeModules())
        EXPECT_EQ(direction(fade, m), 0u);

    fade.mode = cVeloFade::MODE_BLACK_OUT;
    fade.tick(1.0f);
    for (const _vldMom* m : fade.fadeModules())
        EXPECT_EQ(direction(fade, m), 1u);
    EXPECT_FALSE(fade.isRemake());

    // A fade-in of 30 frames ends on its 30th frame: hidden, remake asked.
    fade.mode = cVeloFade::MODE_IN;
    // Set again so that the count starts at 30 whatever the two ticks above took from it.
    fade.frames = 30.0f;
    for (int i = 0; i < 29; ++i)
        fade.tick(1.0f);
    EXPECT_EQ(fade.mode, cVeloFade::MODE_IN);
    EXPECT_TRUE(fade.visible);
    EXPECT_FALSE(fade.isRemake());
    fade.tick(1.0f);
    EXPECT_EQ(fade.mode, cVeloFade::MODE_NONE);
    EXPECT_FALSE(fade.visible);
    EXPECT_TRUE(fade.isRemake());
    fade.destroy();
    // The list holds pointers to the layout's module records, so it must be empty once the layout
    // is destroyed.
    EXPECT_TRUE(fade.fadeModules().empty());
}

// Trunk 1 of the basic layout holds the counter (code 1) with two digit entries.
layoutgen::VldDesc basicLayout()
{
    // Words 0 to 18 are zero and word 19 is the offset of the digit table. Tick puts the shown
    // number in word 18, and green() starts from word 19.
    ParamBlock counter = uitest::zeros(19);
    counter.ptr(uitest::table({uitest::zeros(8), uitest::zeros(8)}));
    layoutgen::MomDesc m = layoutgen::paramMom(cVeloEffect::kID_COUNTER_DRAW, counter);
    m.controlId = cVeloTimeLeft::kCOUNTER_CODE;
    layoutgen::VldDesc desc = uitest::oneListLayout({});
    layoutgen::VldDesc second = uitest::oneListLayout({m});
    second.trunks[0].branches[0].flags = 0;
    // Pushed behind the empty trunk, this one gets index 1, which TimeLeftTest::SetUp selects.
    desc.trunks.push_back(second.trunks[0]);
    return desc;
}

class TimeLeftTest : public SharedEffectsTest
{
protected:
    void SetUp() override
    {
        // The base must change the folder first: the layout's path is relative, and the file has
        // to exist before createTimeLeft loads it.
        SharedEffectsTest::SetUp();
        writeShared("./data/VELOTRA/JP/Common_basic_m", basicLayout());
        limit.reset(createTimeLeft(false));
        ASSERT_TRUE(limit->loaded);
        VlkDataInst* inst = limit->getVeloData()->getDataInst();
        // Each selection lies inside the one before it, hence the order. It must stand on the
        // counter when the helper module is made, so that param() views the counter's own block.
        ASSERT_TRUE(inst->SetCurrentTrunkData(1) && inst->SetCurrentBranchData(0) &&
                    inst->SetCurrentLeafData(0) &&
                    inst->SetCurrentMomData(VlkDataInst::kFIRST_MOMLIST, 0));
        counter = std::make_unique<uitest::RegisteringMom>(limit->getStatus(), nullptr, nullptr);
    }
    void TearDown() override
    {
        // The helper module was built on the limit's status, so it goes first. release() gives up
        // ownership, so the unique_ptr does not delete what disposeTimeLeft was handed.
        counter.reset();
        disposeTimeLeft(limit.release());
        SharedEffectsTest::TearDown();
    }
    // Word 19 leads to a count and an offset, that offset to the list of entries, and entry k to
    // its eight-word record, where word 5 holds the green value as float bits.
    float green(uint32_t k)
    {
        const VlkMomParamView& v = counter->param();
        const uint32_t* head = v.follow<uint32_t>(19, 2);
        const uint32_t* entries = v.recordAt<uint32_t>(head[1], head[0]);
        const uint32_t* entry = v.recordAt<uint32_t>(entries[k], 2);
        const uint32_t* rec = v.recordAt<uint32_t>(entry[1], 8);
        float f;
        std::memcpy(&f, &rec[5], sizeof f);
        return f;
    }

    std::unique_ptr<cVeloTimeLeft> limit;
    std::unique_ptr<uitest::RegisteringMom> counter;
};

TEST_F(TimeLeftTest, TwentySecondsOnTheSteppedClock)
{
    EXPECT_EQ(limit->shownSeconds, 60);
    // The deadline lies 20999 ms ahead, and the shown value is the time left divided by 1000, cut
    // toward zero. At 1000 ms, 19999 are left and 19 shows; at 20999 nothing is left but the limit
    // has not expired; at 21000 it is -1 and has.
    limit->startTimer(20, 10);
    // Shown / expired / beeping at each ms offset from the start.
    struct Step
    {
        int32_t at;
        int32_t shown;
        bool expired;
    };
    const Step steps[] = {{0, 20, false},     {999, 20, false},    {1000, 19, false},
                          {19999, 1, false},  {20000, 0, false},   {20999, 0, false},
                          {21000, 0, true},   {30000, -9, true}}; // the display clamps at its tick
    int32_t now = 0;
    for (const Step& s : steps) {
        advance(uint32_t(s.at - now));
        now = s.at;
        limit->updateTimer();
        EXPECT_EQ(limit->shownSeconds, s.shown) << s.at;
        EXPECT_EQ(limit->isExpired(), s.expired) << s.at;
    }
}

TEST_F(TimeLeftTest, ElevenBeepsOnceAFrame)
{
    limit->startTimer(20, 10);
    int beeps = 0;
    std::vector<int32_t> at;
    // The loop runs past the deadline so that a twelfth beep would be counted.
    for (int32_t t = 0; t <= 21500; t += 10) {
        if (limit->isSoundRinging()) {
            ++beeps;
            at.push_back(t);
        }
        advance(10);
    }
    // One beep for each whole second from 10 down to 0, both ends included.
    EXPECT_EQ(beeps, 11);
    ASSERT_EQ(at.size(), 11u);
    EXPECT_EQ(at.front(), 11000); // 9999 ms left: the first at or under 10000
    EXPECT_EQ(at.back(), 21000);  // 0 ms left is reached at 20999: the frame after
}

TEST_F(TimeLeftTest, PauseResumeDecAndColours)
{
    limit->startTimer(20, 10);
    advance(8499); // 12.5 s left
    limit->pauseTimer();
    limit->pauseTimer(); // no change
    EXPECT_EQ(limit->pausedSeconds, 12);
    advance(5000);
    limit->updateTimer();
    EXPECT_EQ(limit->shownSeconds, 12);
    EXPECT_FALSE(limit->isSoundRinging());
    // Only whole seconds survive a pause: 12500 ms became 12, and resuming sets 12 * 1000 + 999 =
    // 12999 ms from the present clock.
    limit->resumeTimer();
    EXPECT_EQ(limit->deadline - cVeloTimeLeft::clock(), 12999);
    limit->resumeTimer(); // running: no change
    EXPECT_EQ(limit->deadline - cVeloTimeLeft::clock(), 12999);

    limit->decTimer();
    EXPECT_EQ(limit->deadline - cVeloTimeLeft::clock(), 11999);
    advance(11199); // 0.8 s left
    const int32_t before = limit->deadline;
    // With less than a second left, taking one off would pass the deadline, so the call leaves it
    // alone.
    limit->decTimer();
    EXPECT_EQ(limit->deadline, before);

    // Digits: white from the warning seconds up, red below.
    limit->shownSeconds = 10;
    // Tick shows the field as it stands and does not work it out from the clock, which has only
    // 800 ms left here.
    limit->tick(0.0f);
    EXPECT_EQ(counter->param().u32(18), 10u);
    EXPECT_EQ(green(0), 1.0f);
    EXPECT_EQ(green(1), 1.0f);
    limit->shownSeconds = 9;
    limit->tick(0.0f);
    EXPECT_EQ(green(0), 0.25f);
    EXPECT_EQ(green(1), 0.25f);
    // The counter has two digits, so larger values show as 99.
    limit->shownSeconds = 150;
    limit->tick(0.0f);
    EXPECT_EQ(counter->param().u32(18), 99u);
    limit->eraseTimer();
    EXPECT_FALSE(limit->active);
    EXPECT_FALSE(limit->visible);
}

TEST_F(TimeLeftTest, DeadlineAcrossTheClockWrap)
{
    // The game clock near its 32-bit end: deadlines compare by signed difference.
    cTimer::advanceFrame(uint32_t(cTimer::_nBaseOffset) + 0x7FFFF000u);
    // The clock stands 4096 ms below the signed limit, so the deadline, 10999 ms on, is already a
    // negative number. After 8192 ms, 2807 are left and 2 shows; 3000 more make it -193, which is
    // expired.
    limit->startTimer(10, 5);
    advance(0x2000); // past the wrap
    limit->updateTimer();
    EXPECT_EQ(limit->shownSeconds, 2);
    EXPECT_FALSE(limit->isExpired());
    advance(3000);
    EXPECT_TRUE(limit->isExpired());
}

// TearDown passes on whatever release() returns, which is null for an empty pointer.
TEST(TimeLeftDispose, NullIsHarmless)
{
    disposeTimeLeft(nullptr);
}

} // namespace
