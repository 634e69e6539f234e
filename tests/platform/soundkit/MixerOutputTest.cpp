// What reaches the sound device, sample by sample: the mixer writes to ALSA's file device (a
// WAV file behind the null device; no sound card needed) under manual pacing, and the test
// reads the WAV back. Streams play clips of an archive, cue players clips of a cue image.

#include "SoundKitFixture.h"
#include "WavSamples.h"

#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/Formats.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/adx_talk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace hooks = soundkit::test;
using soundkit_test::TempFolder;

constexpr uint32_t kBlock = 441;

std::vector<int16_t> tone(uint32_t frames, double period, double amplitude)
{
    std::vector<int16_t> out(frames);
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * i / period)));
    return out;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

using soundkit_test::readWav;

class MixerOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        hooks::reset();
        hooks::setManualPacing(true);
        wav = folder.path() + "/out.wav";
        soundkit::setOutputDevice(("file:'" + wav + "',wav").c_str());
        ADXLINUX_SetupSound(nullptr);
        ASSERT_TRUE(hooks::outputOpen());
        for (auto& w : work)
            w.resize(ADXT_WORK_BYTES / 8 + 1);
        talk = ADXT_Create(2, work[0].data(), ADXT_WORK_BYTES);
        ASSERT_NE(talk, nullptr);
    }
    void TearDown() override
    {
        ADXT_Destroy(talk);
        ADXLINUX_ShutdownSound();
        soundkit::setOutputDevice(nullptr);
        hooks::setManualPacing(false);
        hooks::reset();
    }

    // An archive of the clips, bound to partition 7.
    void loadArchive(const std::vector<std::string>& clips)
    {
        const std::string path = folder.path() + "/clips.afs";
        writeFile(path, soundkit::writeArchive(clips));
        ASSERT_EQ(ADXF_LoadPartitionNw(7, path.c_str(), nullptr, nullptr), ADXF_ERR_OK);
        for (int i = 0; i < 100 && ADXF_GetPtStat(7) == ADXF_PT_STAT_LOADING; ++i) {
            hooks::waitForTransfers(soundkit_test::kWaitMs);
            ADXM_ExecMain();
        }
        ASSERT_EQ(ADXF_GetPtStat(7), ADXF_PT_STAT_LOADED);
    }
    // Pumps until every sector of the stream has been read.
    void settle()
    {
        for (int i = 0; i < 200; ++i) {
            hooks::waitForTransfers(soundkit_test::kWaitMs);
            ADXM_ExecMain();
        }
    }
    // The device's samples so far: closing the output writes the file out.
    std::vector<int16_t> output()
    {
        ADXLINUX_ShutdownSound();
        std::vector<int16_t> samples = readWav(wav);
        std::remove(wav.c_str());
        ADXLINUX_SetupSound(nullptr);
        return samples;
    }

    TempFolder folder;
    std::string wav;
    std::vector<uint64_t> work[2];
    AdxtHandle talk = nullptr;
};

} // namespace

TEST_F(MixerOutputTest, LevelsReadBackAtFullScaleTheirGainAndSilence)
{
    const std::vector<int16_t> clip = tone(3 * kBlock, 97.0, 30000.0);
    loadArchive({soundkit::writeClip(1, 44100, clip)});
    // Level 255, 128 and 0 of the level table: 0, -59 and -960 tenths of a decibel.
    const struct
    {
        int32_t volume;
        double gain;
    } cases[] = {{0, 1.0}, {-59, std::pow(10.0, -59.0 / 200.0)}, {-960, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        ADXT_SetOutVol(talk, c.volume);
        ADXT_StartAfs(talk, 7, 0);
        settle();
        hooks::renderBlocks(3);
        const std::vector<int16_t> out = output();
        ASSERT_EQ(out.size(), size_t(3 * kBlock * 2));
        for (size_t i = 0; i < clip.size(); ++i) {
            const double want = clip[i] * c.gain;
            ASSERT_NEAR(out[2 * i], want, 1.0) << i;
            ASSERT_NEAR(out[2 * i + 1], want, 1.0) << i;
            if (c.gain == 1.0) {
                ASSERT_EQ(out[2 * i], clip[i]) << "full scale is exact";
            }
        }
    }
}

TEST_F(MixerOutputTest, ALoopingStreamWrapsWithoutAGapAndAStopSilencesAtTheNextBlock)
{
    // 300 frames: the loop's end falls inside a block.
    const std::vector<int16_t> clip = tone(300, 61.0, 20000.0);
    loadArchive({soundkit::writeClip(1, 44100, clip)});
    ADXT_StartAfsLp(talk, 7, 0);
    settle();
    hooks::renderBlocks(3);
    ADXT_Stop(talk);
    hooks::renderBlocks(1);
    const std::vector<int16_t> out = output();
    ASSERT_EQ(out.size(), size_t(4 * kBlock * 2));
    for (size_t i = 0; i < 3 * kBlock; ++i)
        ASSERT_EQ(out[2 * i], clip[i % clip.size()]) << i;
    for (size_t i = 3 * kBlock; i < 4 * kBlock; ++i)
        ASSERT_EQ(out[2 * i], 0) << i;
    EXPECT_EQ(ADXT_GetStat(talk), ADXT_STAT_STOP);
}

TEST_F(MixerOutputTest, AStreamEndsWithinABlockOfItsData)
{
    // 1000 frames end in the third block.
    loadArchive({soundkit::writeClip(1, 44100, tone(1000, 50.0, 1000.0))});
    ADXT_StartAfs(talk, 7, 0);
    settle();
    hooks::renderBlocks(2);
    ADXM_ExecMain();
    EXPECT_EQ(ADXT_GetStat(talk), ADXT_STAT_PLAYING);
    hooks::renderBlocks(1);
    EXPECT_EQ(ADXT_GetStat(talk), ADXT_STAT_PLAYING) << "statuses move only at the pump";
    ADXM_ExecMain();
    EXPECT_EQ(ADXT_GetStat(talk), ADXT_STAT_PLAYEND);
}

TEST_F(MixerOutputTest, CuePlayersPlayTheirClipsPannedAndPitched)
{
    const std::vector<int16_t> clip = tone(4 * kBlock, 113.0, 16000.0);
    const std::string clipBytes = soundkit::writeClip(1, 44100, clip);
    // One cue of a length (its clip decides its end), a table of its clip after the lengths.
    std::string image;
    soundkit::storeLE32(image, kCUE_SHEET_MAGIC);
    soundkit::storeLE32(image, 1);
    soundkit::storeLE32(image, 30);
    soundkit::storeLE32(image, 20);
    soundkit::storeLE32(image, uint32_t(clipBytes.size()));
    image += clipBytes;
    std::vector<unsigned char> heapMemory(1 << 16);
    CriHeap heap = criHeap_Create(heapMemory.data(), int32_t(heapMemory.size()));
    CriAuCueSheet sheet = criAuCueSheet_Create(nullptr);
    ASSERT_EQ(criAuCueSheet_StartLoadMemory(sheet, image.data(), int32_t(image.size())), 0);
    CriAuPlayer player = criAuPly_Create(heap);
    ASSERT_NE(player, nullptr);
    // Fully right, an octave up: every second frame of the clip, on the right only.
    criAuPly_Set3dPanOffset(player, 90.0f);
    criAuPly_SetPitch(player, 1200);
    criAuPly_PlayCue(player, sheet, 0);
    hooks::renderBlocks(2);
    ADXM_ExecMain();
    EXPECT_EQ(criAuPly_GetStatus(player), CRIAUPLY_STATUS_PLAYING);
    hooks::renderBlocks(1);
    ADXM_ExecMain();
    EXPECT_EQ(criAuPly_GetStatus(player), CRIAUPLY_STATUS_PLAYEND) << "2 x 441 frames of 1764";
    const std::vector<int16_t> out = output();
    ASSERT_EQ(out.size(), size_t(3 * kBlock * 2));
    for (size_t i = 0; i < 2 * kBlock; ++i) {
        ASSERT_NEAR(out[2 * i], 0, 1) << i;
        ASSERT_EQ(out[2 * i + 1], clip[2 * i]) << i;
    }
    criAuPly_Destroy(player);
    criAuCueSheet_Destroy(sheet);
    criHeap_Destroy(heap);
}

// The kit heap counts its players: one of 4096 bytes refuses the second.
TEST(MixerHeap, AnExhaustedHeapRefusesThePlayer)
{
    std::vector<unsigned char> memory(4096);
    CriHeap heap = criHeap_Create(memory.data(), 4096);
    CriAuPlayer first = criAuPly_Create(heap);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(criAuPly_Create(heap), nullptr);
    criAuPly_Destroy(first);
    CriAuPlayer again = criAuPly_Create(heap);
    EXPECT_NE(again, nullptr) << "a destroyed player gives its bytes back";
    criAuPly_Destroy(again);
    criHeap_Destroy(heap);
}

// Without a device (none, or one ALSA cannot open) the mixer drops its blocks on the clock:
// a stream of 0.2 s still ends on time. ALSA's null device takes every block.
TEST(MixerDevice, WithoutADeviceAStreamStillEndsOnTime)
{
    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    hooks::reset();
    const std::string path = folder.path() + "/clip.afs";
    writeFile(path, soundkit::writeArchive({soundkit::writeClip(1, 44100, tone(8820, 80.0, 5000.0))}));
    ASSERT_EQ(ADXF_LoadPartitionNw(9, path.c_str(), nullptr, nullptr), ADXF_ERR_OK);
    for (int i = 0; i < 100 && ADXF_GetPtStat(9) == ADXF_PT_STAT_LOADING; ++i) {
        hooks::waitForTransfers(soundkit_test::kWaitMs);
        ADXM_ExecMain();
    }
    ASSERT_EQ(ADXF_GetPtStat(9), ADXF_PT_STAT_LOADED);
    std::vector<uint64_t> work(ADXT_WORK_BYTES / 8 + 1);
    for (const char* device : {"none", "no_such_device_here", "null"}) {
        SCOPED_TRACE(device);
        soundkit::setOutputDevice(device);
        ADXLINUX_SetupSound(nullptr);
        EXPECT_EQ(hooks::outputOpen(), std::string(device) == "null");
        const uint64_t written = hooks::blocksWritten();
        AdxtHandle talk = ADXT_Create(1, work.data(), ADXT_WORK_BYTES);
        ASSERT_NE(talk, nullptr);
        const auto start = std::chrono::steady_clock::now();
        ADXT_StartAfs(talk, 9, 0);
        while (ADXT_GetStat(talk) == ADXT_STAT_PLAYING
               && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            ADXM_ExecMain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        EXPECT_EQ(ADXT_GetStat(talk), ADXT_STAT_PLAYEND);
        EXPECT_GE(took.count(), 180);
        EXPECT_LT(took.count(), 1500);
        if (std::string(device) == "null") {
            EXPECT_GT(hooks::blocksWritten(), written + 15);
        }
        ADXT_Destroy(talk);
        ADXLINUX_ShutdownSound();
    }
    soundkit::setOutputDevice(nullptr);
    hooks::reset();
}
