/*
 * Checks the playback of a row of cuts against a game clock, with optional fades at both ends.
 * Each tick gets the current time, works out the frame at 30 frames a second from the stored start
 * time, and passes it to the current cut; a small state machine around that handles black, fade
 * in, playing, fade out and finish. A fake cut records the calls it gets and stands in for the
 * fade. The ticks come at 60 a second, so two of them make one frame. Begin has to come before the
 * first tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/cutscene/cDemoPlayback.h"

namespace {

// A cut that records what it was asked; its fade reaches black 20 ticks after a fade out.
class FakeCut : public cDemoPlayCut
{
public:
    int32_t frames;
    bool valid;
    std::vector<int32_t> played;
    std::vector<std::string> calls;
    int32_t fadeRate = 0;
    // Counts plays since the fade out began; -1 means that none has begun.
    int32_t fadeOutTicks = -1;

    explicit FakeCut(int32_t frameCount, bool hasData = true) : frames(frameCount), valid(hasData) {}
    bool isValid() const override { return valid; }
    int32_t getFrameCount() const override { return frames; }
    void play(int32_t frame) override
    {
        played.push_back(frame);
        // The count moves only once a fade out has started, because the first test stops the
        // second from being evaluated. The twentieth play after the start reports full black.
        if (fadeOutTicks >= 0 && ++fadeOutTicks >= 20)
            fadeRate = 255;
    }
    void activate() override { calls.push_back("activate"); }
    void finish() override { calls.push_back("finish"); }
    void setFadeBlack() override { calls.push_back("black"); }
    void startFadeIn(int32_t ticks) override { calls.push_back("in" + std::to_string(ticks)); }
    void startFadeOut(int32_t ticks) override
    {
        calls.push_back("out" + std::to_string(ticks));
        fadeOutTicks = 0;
    }
    int32_t getFadeRate() const override { return fadeRate; }
    void clearFade() override { calls.push_back("clear"); }
    void stopAudio() override { calls.push_back("stop"); }
};

// Ticks of 1000/60 ms of game time from 5000 ms on.
struct TickClock
{
    cDemoGameClock c{5000.0f, 1000.0f / 60.0f};
    cDemoGameClock next()
    {
        // Time moves on before it is handed out, so the first tick comes at about 5016.7 ms and
        // not at 5000.
        c.now += c.frameTime;
        return c;
    }
};

TEST(DemoPlaybackTest, FrameFollowsGameTime)
{
    // The arguments are milliseconds, last frame and frame count. At 30 frames a second, 1000 ms
    // is frame 30.
    EXPECT_EQ(cDemoPlayback::frameAt(1000.0f, 999, 1000), 30);
    EXPECT_EQ(cDemoPlayback::frameAt(10000.0f, 999, 1000), 300);
    EXPECT_EQ(cDemoPlayback::frameAt(-50.0f, 999, 1000), 0);
    EXPECT_EQ(cDemoPlayback::frameAt(1e7f, 999, 1000), 999) << "a stall never passes the end";
    // 16 ms is 0.48 of a frame and rounds to 0, while 17 ms is 0.51 and rounds to 1.
    EXPECT_EQ(cDemoPlayback::frameAt(16.0f, 99, 100), 0);
    EXPECT_EQ(cDemoPlayback::frameAt(17.0f, 99, 100), 1) << "rounded to the nearest frame";

    // The playback is given a pointer to the cut, so the cut is declared first and outlives it.
    FakeCut cut(1000);
    cDemoPlayback play;
    play.begin({&cut}, false, false);
    play.tick({2000.0f, 16.0f}); // first frame: the clock starts at 2000
    play.tick({3000.0f, 16.0f});
    EXPECT_EQ(play.currentFrame, 30);
    // Counted from the start at 2000, this is 10000 ms, or frame 300. Nine seconds in one tick are
    // skipped over, since the frame comes from the time and is not counted up.
    play.tick({12000.0f, 16.0f});
    EXPECT_EQ(play.currentFrame, 300);
}

TEST(DemoPlaybackTest, PausedClockHoldsFrameAndStart)
{
    FakeCut cut(1000);
    cDemoPlayback play;
    play.begin({&cut}, false, false);
    play.tick({1000.0f, 16.0f});
    play.tick({2000.0f, 16.0f});
    EXPECT_EQ(play.currentFrame, 30);
    play.clockRunning = false; // as a close or the end stops it
    // The shown frame depends on the time since this start. While the clock is stopped the start
    // moves along by each tick's frame time, so the difference, and with it the frame, stays the
    // same.
    const float start = play.startTime;
    for (int i = 0; i < 5; ++i)
        play.tick({2000.0f, 0.0f}); // paused: the pause time stays, the frame took nothing
    EXPECT_EQ(play.currentFrame, 30);
    EXPECT_FLOAT_EQ(play.startTime, start);
    play.tick({2016.0f, 16.0f});
    EXPECT_FLOAT_EQ(play.startTime, start + 16.0f) << "a stopped clock carries its start along";
}

TEST(DemoPlaybackTest, FadeOutFromNineteenBeforeTheEnd)
{
    FakeCut cut(100);
    cDemoPlayback play;
    play.begin({&cut}, false, true);
    TickClock clock;
    int32_t fadeFrame = -1;
    int ticks = 0;
    // The tick limit keeps a playback that never finishes from hanging the test; the loops below
    // have one for the same reason.
    while (!play.isFinished() && ticks < 2000) {
        play.tick(clock.next());
        ++ticks;
        // Only the first tick in the fade-out step is noted, so this is the frame on which the
        // fade began.
        if (fadeFrame < 0 && play.prePlay == cDemoPlayback::Step::FADE_OUT)
            fadeFrame = play.currentFrame;
    }
    ASSERT_TRUE(play.isFinished());
    EXPECT_EQ(fadeFrame, 80) << "the first frame at or past 99 - 19";
    EXPECT_EQ(play.snapshots, 0) << "a fade-out takes no snapshot";
    ASSERT_FALSE(cut.played.empty());
    // 20 fade ticks and 10 black ones at 60 ticks a second: half a second, 15 frames on.
    EXPECT_EQ(cut.played.back(), 95);
}

TEST(DemoPlaybackTest, FadeInHoldsBlackTenTicks)
{
    FakeCut cut(300);
    cDemoPlayback play;
    play.begin({&cut}, true, false);
    TickClock clock;
    // Ten ticks hold black and the eleventh starts the fade in; the clock is started only by the
    // tick after that.
    for (int i = 0; i < 11; ++i)
        play.tick(clock.next());
    EXPECT_EQ(cut.calls, (std::vector<std::string>{"activate", "black", "in20"}));
    EXPECT_EQ(play.prePlay, cDemoPlayback::Step::FIRST_FRAME);
    play.tick(clock.next());
    EXPECT_TRUE(play.clockRunning);
}

TEST(DemoPlaybackTest, WithoutFadeOutTheEndSnapshotsThenFinishes)
{
    // The second cut has no data, and its own count of 5 is ignored in favour of the default
    // length.
    FakeCut first(10), second(5, false);
    cDemoPlayback play;
    play.begin({&first, &second}, false, false);
    TickClock clock;
    int ticks = 0;
    while ((play.flags & cDemoPlayback::kPLAY_END) == 0 && ticks < 1000) {
        play.tick(clock.next());
        ++ticks;
    }
    ASSERT_EQ(play.cutIndex, 1);
    EXPECT_EQ(first.calls.back(), "finish");
    EXPECT_TRUE(second.played.empty()) << "a cut without data is not played";
    EXPECT_EQ(play.currentFrame, 59) << "and counts as 60 frames";
    EXPECT_EQ(play.snapshots, 1) << "snapshot on the tick of the last frame";
    EXPECT_FALSE(play.isFinished());
    // One more tick separates the snapshot from the finish.
    play.tick(clock.next());
    EXPECT_TRUE(play.isFinished());
}

TEST(DemoPlaybackTest, CloseRequestInEveryPhase)
{
    const struct
    {
        const char* row;
        bool fadeIn, fadeOut;
        int ticksBefore; // ticks played before the request
    } cases[] = {
        {"during the fade-in, with fade-out", true, true, 3},
        {"while playing, with fade-out", false, true, 30},
        {"while playing, no fade-out", false, false, 30},
        {"during the fade-in, no fade-out", true, false, 3},
        {"during the fade-out", false, true, 250},
    };
    // The rows share one set of rules: the close ends within a bounded number of ticks, never runs
    // past the last frame, 269, and takes a snapshot only when there is no fade out.
    for (const auto& c : cases) {
        FakeCut cut(270);
        cDemoPlayback play;
        play.begin({&cut}, c.fadeIn, c.fadeOut);
        TickClock clock;
        for (int i = 0; i < c.ticksBefore; ++i)
            play.tick(clock.next());
        play.requestClose();
        play.requestClose(); // twice is once
        int ticks = 0;
        while (!play.isFinished() && ticks < 200) {
            play.tick(clock.next());
            ++ticks;
        }
        EXPECT_TRUE(play.isFinished()) << c.row;
        EXPECT_LE(play.currentFrame, 269) << c.row;
        EXPECT_EQ(play.snapshots, c.fadeOut ? 0 : 1) << c.row;
        // A fade out with its black ticks takes 30 ticks, which fits within the 45 allowed;
        // without one the limit is much tighter.
        EXPECT_LE(ticks, c.fadeOut ? 45 : 14) << c.row;
    }
}

TEST(DemoPlaybackTest, ShortCutWithFadeOutStillEnds)
{
    // The last frame is 9, so the usual fade-out start of 19 frames earlier would be -10, before
    // the cut begins.
    FakeCut cut(10);
    cDemoPlayback play;
    play.begin({&cut}, false, true);
    TickClock clock;
    int ticks = 0;
    while (!play.isFinished() && ticks < 500) {
        play.tick(clock.next());
        ++ticks;
    }
    EXPECT_TRUE(play.isFinished()) << "a cut shorter than the fade-out lead fades out at its end";
}

TEST(DemoPlaybackTest, NoCutsFinishOnTheFirstTick)
{
    cDemoPlayback play;
    // Both fades are asked for, yet with no cut to run them on they must not delay the end.
    play.begin({}, true, true);
    play.tick({1000.0f, 16.0f});
    EXPECT_TRUE(play.isFinished());
}

} // namespace
