// A cut's voice and effect tracks played through the application's archive cue sheet to the sound
// device: ALSA's file device writes a WAV (no sound card needed), the mixer renders only the
// blocks the test asks for, 441 frames of 44.1 kHz each, as many as the cut's frames at 29.97
// per second take, and the test finds where each clip begins in the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/morvane/System.h"
#include "core/nuvoset/HostFile.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caManager.h"
#include "media/cutscene/cDemoAudioPlayer.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/Formats.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/TestHooks.h"
#include "tools/demogen/DemoBytes.h"
#include "tests/platform/soundkit/WavSamples.h"
#include "tools/cuegen/CueGen.h"

namespace {

using demogen::DemoBytes;

namespace hooks = soundkit::test;

constexpr uint32_t kBLOCK = 441;
constexpr double kSAMPLES_PER_FRAME = 44100.0 / 29.97;
constexpr int32_t kVOICE_START = 10;  // heard two frames later
constexpr int32_t kEFFECT_START = 30; // heard on its frame

DemoBytes trackOf(int32_t start, const char* clip)
{
    DemoBytes d;
    d.u32(0).i32(1).i32(start).u32(0).name(clip, 64);
    return d;
}

// A fifth of a second of a square wave of the period, its first sample at full height, so the
// clip's first frame is the first loud one in the file.
std::string squareClip(int period)
{
    std::vector<int16_t> samples(8820);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int(i) / (period / 2)) % 2 == 0 ? 12000 : -12000;
    return soundkit::writeClip(1, 44100, samples);
}

// The application's audio as it plays a cut scene: the manager with its kit writing to the WAV
// file under manual pacing, the archive sheet of the cut's two cues, its voice player and two
// effect players reserved.
class DemoAudioDeviceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { morvane::System::initializeSystem(0, nullptr); }
    static void TearDownTestSuite() { morvane::System::terminateSystem(); }

    void SetUp() override
    {
        char pattern[] = "/tmp/demo_audio_device_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        wav = folder + "/out.wav";
        hooks::reset();
        hooks::setManualPacing(true);
        caManager::forgetManagerForTests();
        soundkit::setOutputDevice(("file:'" + wav + "',wav").c_str());
        manager = std::make_unique<caManager>(8, 1 << 20, 6, 0, nullptr, true);
        ASSERT_TRUE(manager->isWorking());
        const std::vector<std::string> cues = {"VOICE:TERVO01_V010", "SE:TERVO01_SE01"};
        write("demo.qko", cuegen::describeArchiveSheet(cues, "demo.afs"));
        write("demo.afs", soundkit::writeArchive({squareClip(40), squareClip(16)}));
        sheet = std::make_unique<caCueSheetADX>(manager.get());
        ASSERT_EQ(sheet->load((folder + "/demo.qko").c_str(), 3, 0), 3);
        saved = g_caAppAudio;
        g_caAppAudio = caAppAudio();
        g_caAppAudio.adxCueSheet = sheet.get();
        ASSERT_EQ(sheet->reserveHandles(1, &g_caAppAudio.voicePlayer), 1);
        ASSERT_EQ(sheet->reserveHandles(2, g_caAppAudio.effectPlayers), 2);
    }
    void TearDown() override
    {
        voices.terminate();
        effects.terminate();
        if (sheet != nullptr) {
            caPlayADX* reserved[3] = {g_caAppAudio.voicePlayer, g_caAppAudio.effectPlayers[0],
                                      g_caAppAudio.effectPlayers[1]};
            sheet->unreserveHandles(3, reserved);
        }
        g_caAppAudio = saved;
        sheet.reset();
        manager.reset();
        caManager::forgetManagerForTests();
        soundkit::setOutputDevice(nullptr);
        hooks::setManualPacing(false);
        hooks::reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void write(const std::string& name, const std::string& bytes)
    {
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(nuvo::HostFile::replace((folder + "/" + name).c_str(), bytes.data(), bytes.size(),
                                          false),
                  nuvo::HostFile::RESULT_OK);
    }
    // The kit's frame: reads finished, statuses moved.
    static void pump()
    {
        ASSERT_TRUE(hooks::waitForTransfers(5000));
        ADXM_ExecMain();
    }
    // Frames 0 to last as a cut plays them, each followed by the blocks that bring the device
    // up to the frame's end; the frames rendered.
    uint64_t play(int32_t last)
    {
        uint64_t rendered = 0;
        for (int32_t f = 0; f <= last; ++f) {
            voices.execute(f);
            effects.execute(f);
            pump();
            while (double(rendered) < double(f + 1) * kSAMPLES_PER_FRAME) {
                hooks::renderBlocks(1);
                rendered += kBLOCK;
                pump();
            }
        }
        return rendered;
    }
    // The left channel of what reached the device: the manager closes it, writing the file.
    std::vector<int16_t> heard()
    {
        voices.terminate();
        effects.terminate();
        caPlayADX* reserved[3] = {g_caAppAudio.voicePlayer, g_caAppAudio.effectPlayers[0],
                                  g_caAppAudio.effectPlayers[1]};
        sheet->unreserveHandles(3, reserved);
        sheet.reset();
        manager.reset();
        const std::vector<int16_t> both = soundkit_test::readWav(wav);
        std::vector<int16_t> left;
        for (size_t i = 0; i < both.size(); i += 2)
            left.push_back(both[i]);
        return left;
    }
    // The first frame at or after `from` louder than silence, -1 when none.
    static int64_t onset(const std::vector<int16_t>& samples, size_t from)
    {
        for (size_t i = from; i < samples.size(); ++i)
            if (std::abs(int(samples[i])) > 200)
                return int64_t(i);
        return -1;
    }

    std::string folder, wav;
    std::unique_ptr<caManager> manager;
    std::unique_ptr<caCueSheetADX> sheet;
    caAppAudio saved;
    cDemoAudioPlayer voices, effects;
};

TEST_F(DemoAudioDeviceTest, VoiceAndEffectCuesReachTheDeviceWithinABlockOfTheirFrames)
{
    const DemoBytes voice = trackOf(kVOICE_START, "TERVO01_V010.aif");
    const DemoBytes effect = trackOf(kEFFECT_START, "TERVO01_SE01.aif");
    ASSERT_TRUE(voices.initialize(voice.b.data(), voice.b.size(), "VOICE:", nullptr));
    ASSERT_TRUE(effects.initialize(effect.b.data(), effect.b.size(), "SE:", nullptr));
    ASSERT_EQ(voices.sounds.size(), 1u);
    EXPECT_EQ(voices.sounds[0]->effect, 0) << "a voice";
    EXPECT_NE(effects.sounds[0]->effect, 0) << "an effect";

    const uint64_t rendered = play(40);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(hooks::blocksRendered() * kBLOCK, rendered) << "no block but the test's";
    EXPECT_FALSE(voices.isPlaying() || effects.isPlaying())
        << "both clips ended by frame 40 and their players were let go";
    const std::vector<int16_t> samples = heard();
    ASSERT_EQ(samples.size(), rendered);

    // The voice from frame 12 (its start + 2), silent before; the effect from frame 30 after the
    // voice's fifth of a second has ended.
    const double voiceAt = (kVOICE_START + 2) * kSAMPLES_PER_FRAME;
    const double effectAt = kEFFECT_START * kSAMPLES_PER_FRAME;
    const int64_t voiceOnset = onset(samples, 0);
    ASSERT_GE(voiceOnset, 0) << "the voice never reached the device";
    // A clip started on a frame sounds from the first block the device takes after it: at the
    // frame's time or less than a block later.
    EXPECT_GE(double(voiceOnset), voiceAt);
    EXPECT_LT(double(voiceOnset), voiceAt + kBLOCK);
    const size_t voiceEnd = size_t(voiceOnset) + 8820 + kBLOCK;
    ASSERT_LT(voiceEnd, size_t(effectAt) - kBLOCK);
    EXPECT_EQ(onset(samples, voiceEnd), onset(samples, size_t(effectAt) - kBLOCK))
        << "silence between the voice and the effect";
    const int64_t effectOnset = onset(samples, voiceEnd);
    ASSERT_GE(effectOnset, 0) << "the effect never reached the device";
    EXPECT_GE(double(effectOnset), effectAt);
    EXPECT_LT(double(effectOnset), effectAt + kBLOCK);
    // Each clip as written, at its level: the voice's square of 40, the effect's of 16.
    EXPECT_GT(samples[size_t(voiceOnset)], 0);
    EXPECT_LT(samples[size_t(voiceOnset) + 20], 0);
    EXPECT_LT(samples[size_t(effectOnset) + 8], 0);
}

} // namespace
