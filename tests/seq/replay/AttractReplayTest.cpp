// The attract loop with its ghost replay child in place: with the last race's recording complete,
// the loop shows it (type 0) after the traffic notice and goes on to the title; a signal 5 during
// the replay ends it with 5 and the loop takes the live race next. On a first boot without it the
// loop shows the highlights of a demo recording (type 2) after the information screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cabinet/cSystem.h"
#include "car/cGhostResource.h"
#include "race/RaceFrame.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/attract/seqMavoLogo.h"
#include "seq/replay/seqSuperPlay.h"
#include "tests/seq/replay/GhostRecords.h"
#include "tests/seq/replay/ReplayRig.h"

namespace {

cSequence* makeReplay(int32_t type)
{
    return new seqSuperPlay(seqSuperPlay::GHOSTTYPE(type));
}

class AttractReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker = (std::filesystem::temp_directory_path()
                  / ("attract_replay_" + std::to_string(getpid())))
                     .string();
        std::FILE* f = std::fopen(marker.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        seqAdvertise::setMarkerPath(marker.c_str());
        seqAdvertise::s_enExplanationID = 0;
        seqAdvertise::ghostType = 2;
        seqMavoLogo::_rankingUpdateFlag = 1;
        seqAdvertise::s_makeGhostReplay = &makeReplay;
        cSystem::_pInstance = &machine;
        savedGhost = cGhostResource::pApplication;
        cGhostResource::pApplication = &ghost;
        savedSource = g_raceReplaySource;
        g_raceReplaySource = 0; // the replay of the last race keeps it itself
        // One car standing still for 51 frames of 16 ms, then driving, 400 frames in all.
        ghost.header = {};
        ghost.header.courseCode = uint32_t(rig.courseIndex);
        ghost.frames.assign(400, RECORD{});
        for (int32_t i = 0; i < 400; ++i) {
            ghost.frames[size_t(i)].time = 16 * i;
            ghost.frames[size_t(i)].pos[2] = i < 51 ? 0.0f : float(i - 50);
            ghost.frames[size_t(i)].rot[3] = 1.0f;
        }
        ghost.frameCount = 400;
        ghost.carsPerFrame = 1;
        ghost.state = cGhostResource::STATE_COMPLETE;
    }
    void TearDown() override
    {
        rig.shutdown();
        seqAdvertise::s_makeGhostReplay = nullptr;
        seqAdvertise::setMarkerPath(nullptr);
        seqAdvertise::ghostType = 2;
        cSystem::_pInstance = nullptr;
        cGhostResource::pApplication = savedGhost;
        g_raceReplaySource = savedSource;
        std::filesystem::remove(marker);
    }
    seqAdvertise* start()
    {
        loop = new seqAdvertise;
        rig.start(loop);
        return loop;
    }
    // The states the loop shows until it ends, each once in turn, on frames of 100 ms (the
    // ranking boards alone show for 480 s); `during` runs every frame.
    template <class F>
    std::vector<int32_t> rounds(F during, int limit = 20000)
    {
        std::vector<int32_t> shown;
        for (int i = 0; i < limit && rig.parent->ended == 0; ++i) {
            rig.frame(100);
            if (rig.parent->ended != 0)
                break;
            if (shown.empty() || shown.back() != loop->shown)
                shown.push_back(loop->shown);
            during(shown);
        }
        return shown;
    }

    replay_rig::Rig rig;
    cSystem machine;
    cGhostResource ghost;
    cGhostResource* savedGhost = nullptr;
    int32_t savedSource = 0;
    std::string marker;
    seqAdvertise* loop = nullptr; // the manager's
};

using States = std::vector<int32_t>;

TEST_F(AttractReplayTest, TheLastRaceIsReplayedAfterTheNoticeAndTheTitleFollows)
{
    start();
    const States shown = rounds([](const States&) {});
    EXPECT_EQ(shown, (States{2, 3, 4, 5, 12, 6, 13, 10}));
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(seqAdvertise::ghostType, 0);
}

TEST_F(AttractReplayTest, FirstBootShowsTheHighlightsOfADemoRecordingAfterTheInformationScreen)
{
    std::filesystem::remove(marker);
    ghost.clear(); // no recording of a last race
    replay_rig::DemoFolder demo(rig.courseIndex, 400);
    ASSERT_TRUE(demo.saved);
    start();
    int32_t typeInReplay = -1;
    int32_t framesLoaded = -1;
    const States shown = rounds([&](const States& s) {
        if (s.back() == seqAdvertise::STATE_GHOST) {
            typeInReplay = seqAdvertise::ghostType;
            framesLoaded = std::max(framesLoaded, ghost.frameCount);
        }
    });
    EXPECT_EQ(shown, (States{0, 1, 2, 3, 4, 5, 8, 6, 13, 12, 10}));
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(typeInReplay, 2);
    EXPECT_EQ(framesLoaded, 400) << "the demo recording was loaded for it";
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the warning was shown";
}

TEST_F(AttractReplayTest, SignalFiveDuringTheReplayEndsItForTheLiveRace)
{
    start();
    bool signalled = false;
    const States shown = rounds([&](const States& s) {
        if (!signalled && s.back() == seqAdvertise::STATE_GHOST) {
            signalled = true;
            rig.manager.relaySignal(loop->slot, loop->slot, 5, nullptr);
        }
    });
    // The live race is not in this program: passed over, and the loop ends after it.
    EXPECT_EQ(shown, (States{2, 3, 4, 5, 12, 9}));
    EXPECT_EQ(rig.parent->childResult, 0);
}

} // namespace
