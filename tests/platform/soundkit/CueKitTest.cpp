// The kit's cue layer: sheet images taken or refused, players through their states with the
// per-frame step, controls kept and clamped, unknown handles refused, every call recorded.
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/TestHooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using soundkit::test::CueCallKind;

// Builds a sheet image: magic, cue count, then one length per cue, each a 32-bit word with its
// lowest byte first. A count of -1 is replaced by the real number of lengths; any other value lets
// a test write a header that lies about them.
std::string image(std::vector<uint32_t> lengths, uint32_t magic = kCUE_SHEET_MAGIC, int64_t count = -1)
{
    std::string out;
    // Writes byte by byte, so the image is the same on every host: 0x12345678 goes out as 78 56 34
    // 12.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(magic);
    put(count < 0 ? uint32_t(lengths.size()) : uint32_t(count));
    for (uint32_t l : lengths)
        put(l);
    return out;
}

// Gives each test a fresh cue layer on its own heap. Recorded calls and test hooks are global to
// the kit, so they are reset both before and after.
class CueKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        soundkit::test::reset();
        criHeap_Initialize();
        // The heap works inside the memory vector, which therefore must not be resized or freed
        // before the heap is destroyed.
        heap = criHeap_Create(memory.data(), int32_t(memory.size()));
        ASSERT_NE(heap, nullptr);
        // The 4 is the number of players allowed at once; the test of the player limit depends on
        // it.
        CriAuInitRecord record = {heap, 1, 4, 0, 0, 0};
        criAu_SetupInitializeParameter_VELMARINE(&record);
        criAu_Initialize();
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse order, since the layer was given the heap and the heap lies
        // in the fixture's memory.
        criAu_Finalize();
        criHeap_Destroy(heap);
        criHeap_Finalize();
        soundkit::test::reset();
    }

    std::vector<unsigned char> memory = std::vector<unsigned char>(65536);
    CriHeap heap = nullptr;
};

// A load either takes the whole image or leaves the sheet without cues; no part of a bad image
// remains.
TEST_F(CueKit, ImagesAreTakenWhole_OrRefusedLeavingNoCue)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int32_t result;
        int32_t cues;
    };
    const std::string good = image({30, 0, 5});
    // The good image has 8 bytes of header and 12 of lengths. Bytes behind the counted lengths are
    // ignored, but a count of 3 with only two lengths is refused, as is a header of 7 bytes.
    const Case cases[] = {
        {"three cues", good, 0, 3},
        {"padded behind the lengths", good + std::string(57, '\0'), 0, 3},
        {"no cue", image({}), 0, 0},
        {"wrong magic", image({1}, 0x12345678u), -1, 0},
        {"count beyond the bytes", image({1, 2}, kCUE_SHEET_MAGIC, 3), -1, 0},
        {"count beyond the limit", image({}, kCUE_SHEET_MAGIC, kCUE_LIMIT + 1), -1, 0},
        {"header cut short", good.substr(0, 7), -1, 0},
    };
    for (const Case& c : cases) {
        CriAuCueSheet sheet = criAuCueSheet_Create(nullptr);
        EXPECT_EQ(criAuCueSheet_StartLoadMemory(sheet, c.bytes.data(), int32_t(c.bytes.size())), c.result)
            << c.name;
        // A refused image and a valid one without cues both give 0 here, so only the load's result
        // tells them apart.
        EXPECT_EQ(criAuCueSheet_GetNumCues(sheet), c.cues) << c.name;
        criAuCueSheet_Destroy(sheet);
    }
    CriAuCueSheet sheet = criAuCueSheet_Create(nullptr);
    EXPECT_EQ(criAuCueSheet_StartLoadMemory(sheet, nullptr, 64), -1) << "a null image";
    // The hook uses itself up: the same good image fails once and then loads into the same sheet.
    soundkit::test::failNextSheetLoads(1);
    EXPECT_EQ(criAuCueSheet_StartLoadMemory(sheet, good.data(), int32_t(good.size())), -1)
        << "the test hook fails the next load";
    EXPECT_EQ(criAuCueSheet_StartLoadMemory(sheet, good.data(), int32_t(good.size())), 0)
        << "and only that one";
    criAuCueSheet_Destroy(sheet);
    // -1 means the sheet is unknown, as opposed to 0 for a known sheet without cues.
    EXPECT_EQ(criAuCueSheet_GetNumCues(sheet), -1) << "a destroyed sheet is unknown";
}

TEST_F(CueKit, APlayerRunsItsCueToTheEnd_ALoopUntilStopped)
{
    // Cue 0 lasts 3 steps; cue 1 has length 0 and so never ends by itself.
    const std::string bytes = image({3, 0});
    CriAuCueSheet sheet = criAuCueSheet_Create(nullptr);
    ASSERT_EQ(criAuCueSheet_StartLoadMemory(sheet, bytes.data(), int32_t(bytes.size())), 0);
    CriAuPlayer shot = criAuPly_Create(heap);
    CriAuPlayer loop = criAuPly_Create(heap);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(criAuPly_GetStatus(shot), CRIAUPLY_STATUS_STOP);
    criAuPly_PlayCue(shot, sheet, 0);
    criAuPly_PlayCue(loop, sheet, 1);
    // Each call of criAu_ExecuteMain counts as one step: a cue of 3 still plays after steps 1 and
    // 2 and ends with the third.
    for (int step = 0; step < 2; ++step) {
        criAu_ExecuteMain();
        EXPECT_EQ(criAuPly_GetStatus(shot), CRIAUPLY_STATUS_PLAYING) << "step " << step;
    }
    criAu_ExecuteMain();
    EXPECT_EQ(criAuPly_GetStatus(shot), CRIAUPLY_STATUS_PLAYEND) << "a cue of 3 steps ends at its third";
    for (int step = 0; step < 100; ++step)
        criAu_ExecuteMain();
    EXPECT_EQ(criAuPly_GetStatus(loop), CRIAUPLY_STATUS_PLAYING) << "a cue of length 0 loops";
    criAuPly_Stop(loop);
    EXPECT_EQ(criAuPly_GetStatus(loop), CRIAUPLY_STATUS_STOP);
    // The sheet has only cues 0 and 1. The play call returns nothing, so the failure shows in the
    // player's status.
    criAuPly_PlayCue(shot, sheet, 2);
    EXPECT_EQ(criAuPly_GetStatus(shot), CRIAUPLY_STATUS_ERROR) << "a cue the sheet lacks";
    // Started again so that the player is really playing when its sheet is destroyed; it must then
    // stop instead of running on with a cue that is gone.
    criAuPly_PlayCue(loop, sheet, 1);
    criAuCueSheet_Destroy(sheet);
    EXPECT_EQ(criAuPly_GetStatus(loop), CRIAUPLY_STATUS_STOP) << "its sheet went";
}

TEST_F(CueKit, ControlsAreKeptClampedAndRecorded)
{
    CriAuPlayer player = criAuPly_Create(heap);
    // Drops the record of the player's creation, so that the five calls below are entries 0 to 4.
    soundkit::test::clearCueCalls();
    // Values out of range are moved to the nearest limit: control 1500 becomes 1000, volume -2
    // becomes 0. Pitch -600 and wet level 0.25 are within range and stay as they are.
    criAuPly_SetControl(player, 1500);
    criAuPly_SetVolume(player, -2.0f);
    criAuPly_SetPitch(player, -600);
    criAuPly_SetWetSendLevel(player, 0.25f);
    // 270 degrees is cut to 180, not turned into the equivalent -90.
    criAuPly_Set3dPanOffset(player, 270.0f);
    soundkit::test::CuePlayerView view;
    // Reads what the player really holds, while the records keep what the caller asked for.
    ASSERT_TRUE(soundkit::test::cuePlayer(player, &view));
    EXPECT_EQ(view.control, 1000);
    EXPECT_EQ(view.volume, 0.0f);
    EXPECT_EQ(view.pitch, -600);
    EXPECT_EQ(view.wet, 0.25f);
    EXPECT_EQ(view.pan, 180.0f);
    const auto calls = soundkit::test::cueCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].call, CueCallKind::Control);
    EXPECT_EQ(calls[0].value, 1500.0) << "the record keeps the value asked";
    EXPECT_EQ(calls[4].call, CueCallKind::PanOffset);
    // A clamped value still counts as accepted; only a refused call is recorded otherwise.
    for (const auto& c : calls) {
        EXPECT_EQ(c.target, player);
        EXPECT_TRUE(c.accepted);
    }
}

TEST_F(CueKit, UnknownHandlesAreRefused_AndTheSetUpLimitsThePlayers)
{
    std::vector<CriAuPlayer> players;
    // Uses up all the places, so that the next creation must fail although the heap is valid.
    for (int i = 0; i < 4; ++i)
        players.push_back(criAuPly_Create(heap));
    EXPECT_EQ(criAuPly_Create(heap), nullptr) << "the set-up allows four players";
    criAuPly_Destroy(players[0]);
    soundkit::test::clearCueCalls();
    // A destroyed player and a made-up one are both unknown.
    int stranger = 0;
    auto* fake = reinterpret_cast<CriAuPlayer>(&stranger);
    // Three kinds of unknown handle: one that was valid once, one the kit never gave out, and
    // null. Each call must come back without effect, and destroying one again must not free a
    // second place.
    for (CriAuPlayer p : {players[0], fake, CriAuPlayer(nullptr)}) {
        criAuPly_SetVolume(p, 0.5f);
        criAuPly_PlayCue(p, nullptr, 0);
        EXPECT_EQ(criAuPly_GetStatus(p), CRIAUPLY_STATUS_INVALID);
        criAuPly_Destroy(p);
    }
    for (const auto& c : soundkit::test::cueCalls())
        EXPECT_FALSE(c.accepted) << "call " << int(c.call);
    EXPECT_NE(criAuPly_Create(heap), nullptr) << "a destroyed player makes room";
    EXPECT_EQ(criAuPly_Create(nullptr), nullptr) << "no heap";
    // Three of the first players are left and one took the free place; the creation without a heap
    // added none.
    EXPECT_EQ(soundkit::test::liveCuePlayers(), 4);
    // The record was cleared before and this player has not been used since, so an entry for it
    // could only come from the call below.
    soundkit::test::setCueRecording(false);
    criAuPly_SetVolume(players[1], 0.5f);
    EXPECT_TRUE(soundkit::test::cueCalls(CueCallKind::Volume, players[1]).empty()) << "recording off";
}

} // namespace
