// The audio manager: one per process, its pools, its partitions, its audio thread.
#include "media/audio/caManager.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/media/audio/AudioFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using audiotest::ManagerTest;
using soundkit::test::CueCallKind;

// Follows a manager from its set-up to its end through its public fields, its pools and the kit's
// record of calls. The fixture has already made a working manager, so a test that wants other
// settings must first destroy that one and call forgetManagerForTests. A player or partition is
// taken when its owner is set, and the pools are searched from the front. The audio thread runs
// alongside the tests, and its step counter shows whether it is alive.
TEST_F(ManagerTest, ASecondManagerDoesNothingAndStartsNoThread)
{
    // Counted after the fixture's manager has made its own heap, so any increase would come from
    // the second one.
    const auto before = soundkit::test::cueCalls(CueCallKind::HeapCreate).size();
    caManager second(8, 1 << 20, 0, 0, nullptr, true);
    EXPECT_FALSE(second.isWorking());
    EXPECT_FALSE(second.isAudioThreadRunning());
    EXPECT_EQ(second.cuePlayerCount, 0);
    EXPECT_EQ(second.allocHandle(nullptr), nullptr);
    EXPECT_EQ(soundkit::test::cueCalls(CueCallKind::HeapCreate).size(), before) << "no second heap";
    EXPECT_TRUE(manager->isWorking());
}

TEST_F(ManagerTest, TheSetUpLimitsPlayersAndSoundMemory)
{
    EXPECT_EQ(manager->initRecord.maxPlayers, 8);
    EXPECT_EQ(manager->initRecord.one, 1);
    // The application's 24 MiB leave (24 - 1) MiB, a multiple of 4096.
    manager.reset();
    caManager::forgetManagerForTests();
    // The old manager is reset first because make_unique builds the new object before the
    // assignment would release the old one. Without the reset, two would exist for a moment and
    // the new one would do nothing.
    manager = std::make_unique<caManager>(50, 25165824, 6, 0, nullptr, true);
    // 25165824 - 1048576 = 24117248, which is 5888 blocks of 4096.
    EXPECT_EQ(manager->initRecord.soundMemory, 24117248);
    manager.reset();
    caManager::forgetManagerForTests();
    manager = std::make_unique<caManager>(50, 25165824, 6, 0, nullptr, false);
    EXPECT_EQ(manager->initRecord.maxPlayers, 0) << "an unlimited set-up";
    EXPECT_EQ(manager->initRecord.soundMemory, 0);
}

TEST_F(ManagerTest, PoolsHandOutEachPlayerOnce_PartitionsRunOutAt256)
{
    for (int i = 0; i < players; ++i) {
        caPlayAudio* p = manager->allocHandle(nullptr);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p, &manager->cuePlayers[i]) << "the first free one";
        // An owner marks it taken: the next search skips it.
        p->owner = reinterpret_cast<caCueSheetAudio*>(p);
    }
    EXPECT_EQ(manager->allocHandle(nullptr), nullptr) << "all taken";
    manager->cuePlayers[3].owner = nullptr;
    // The freed player is found again although those before and after it are still taken.
    EXPECT_EQ(manager->allocHandle(nullptr), &manager->cuePlayers[3]);
    // Six stream players, each made with its kit player; no AHX pool at 0.
    auto* sheet = reinterpret_cast<caCueSheetADX*>(manager.get());
    ASSERT_EQ(manager->streamPlayerCount, 6);
    for (int i = 0; i < 6; ++i) {
        // Unlike the cue players above, whose owner the test sets by hand, a stream player comes
        // back with its owner already set to the sheet passed in.
        caPlayADX* p = manager->allocHandleADX(sheet);
        ASSERT_EQ(p, &manager->streamPlayers[i]) << i;
        EXPECT_NE(p->handle, nullptr);
        EXPECT_NE(p->work, nullptr);
        EXPECT_EQ(p->owner, sheet);
    }
    EXPECT_EQ(manager->allocHandleADX(sheet), nullptr) << "all six taken";
    EXPECT_EQ(manager->ahxPlayers, nullptr);
    EXPECT_EQ(manager->allocHandleAHX(nullptr), nullptr) << "no AHX pool at 0";
    // The numbers come out in order from 0 to 255, and the request after the last one gets -1.
    for (int i = 0; i < caManager::kPARTITIONS; ++i)
        ASSERT_EQ(manager->allocPartitionID(reinterpret_cast<caCueSheetADX*>(manager.get())), i);
    EXPECT_EQ(manager->allocPartitionID(nullptr), -1);
    for (int i = 0; i < manager->cuePlayerCount; ++i)
        manager->cuePlayers[i].owner = nullptr;
}

TEST_F(ManagerTest, DestructionStopsTheThreadBeforeTheKitGoes)
{
    ASSERT_TRUE(manager->isAudioThreadRunning());
    // The thread steps the kit every 10 ms.
    const uint64_t start = caManager::audioThreadSteps();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (caManager::audioThreadSteps() < start + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(caManager::audioThreadSteps(), start + 2);
    caPlayAudio* p = manager->allocHandle(nullptr);
    ASSERT_NE(p, nullptr);
    // This kit player is left for the manager to destroy, which gives the order check below a
    // PlayerDestroy to find.
    p->handle = criAuPly_Create(caManager::criHeap);
    ASSERT_NE(p->handle, nullptr);
    manager.reset();
    const uint64_t atEnd = caManager::audioThreadSteps();
    // Forty milliseconds is four periods of the thread, long enough for a survivor to move the
    // counter.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(caManager::audioThreadSteps(), atEnd) << "the thread has ended";
    EXPECT_EQ(caManager::s_termAudioManThread.load(), 0);
    EXPECT_EQ(soundkit::test::liveCuePlayers(), 0);
    // The record's order: the player, then the layer, then the heap.
    const auto calls = soundkit::test::cueCalls();
    // Only the three kinds that matter are kept, so other recorded calls don't disturb the
    // comparison. It also fixes their number: pool players without a kit player add no
    // PlayerDestroy.
    std::vector<CueCallKind> tail;
    for (const auto& c : calls)
        if (c.call == CueCallKind::PlayerDestroy || c.call == CueCallKind::Finalize
            || c.call == CueCallKind::HeapDestroy)
            tail.push_back(c.call);
    EXPECT_EQ(tail, (std::vector<CueCallKind>{CueCallKind::PlayerDestroy, CueCallKind::Finalize,
                                               CueCallKind::HeapDestroy}));
}

} // namespace
