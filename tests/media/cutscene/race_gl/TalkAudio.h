#pragma once
// The application's audio as it plays a talk: the manager writing to ALSA's WAV file device
// under manual pacing, so the mixer renders only the blocks of 441 frames at 44.1 kHz the test
// asks for; an archive sheet of the talk's voice and effect cue, each a fifth of a second of a square wave
// (the voice's of period 40, the effect's of 16), its first sample at full height; a voice
// player and two effect players reserved.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/nuvoset/HostFile.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caManager.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/Formats.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/platform/soundkit/WavSamples.h"
#include "tools/cuegen/CueGen.h"

namespace talk_gl {

namespace kit = soundkit::test;
constexpr uint32_t kBLOCK = 441;
class TalkAudio
{
public:
    static std::string squareClip(int period)
    {
        std::vector<int16_t> samples(8820);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (int(i) / (period / 2)) % 2 == 0 ? 12000 : -12000;
        return soundkit::writeClip(1, 44100, samples);
    }
    ~TalkAudio() { close(); }
    void start(const std::string& folder, const std::string& voiceCue, const std::string& effectCue)
    {
        wav = folder + "/talk.wav";
        kit::reset();
        kit::setManualPacing(true);
        caManager::forgetManagerForTests();
        soundkit::setOutputDevice(("file:'" + wav + "',wav").c_str());
        manager = std::make_unique<caManager>(8, 1 << 20, 6, 0, nullptr, true);
        ASSERT_TRUE(manager->isWorking());
        const std::string sheetText =
            cuegen::describeArchiveSheet({voiceCue, effectCue}, "talk.afs");
        const std::string archive = soundkit::writeArchive({squareClip(40), squareClip(16)});
        const struct
        {
            const char* name;
            const std::string& bytes;
        } files[] = {{"/talk.qko", sheetText}, {"/talk.afs", archive}};
        for (const auto& file : files)
            ASSERT_EQ(nuvo::HostFile::replace((folder + file.name).c_str(), file.bytes.data(),
                                              file.bytes.size(), false),
                      nuvo::HostFile::RESULT_OK);
        sheet = std::make_unique<caCueSheetADX>(manager.get());
        ASSERT_EQ(sheet->load((folder + "/talk.qko").c_str(), 3, 0), 3);
        saved = g_caAppAudio;
        g_caAppAudio = caAppAudio();
        g_caAppAudio.adxCueSheet = sheet.get();
        ASSERT_EQ(sheet->reserveHandles(1, &g_caAppAudio.voicePlayer), 1);
        ASSERT_EQ(sheet->reserveHandles(2, g_caAppAudio.effectPlayers), 2);
        reserved = true;
    }
    // The kit's frame: reads finished, statuses moved.
    static void pump()
    {
        ASSERT_TRUE(kit::waitForTransfers(5000));
        ADXM_ExecMain();
    }
    // The device brought up to `ms` of play: the blocks that reach it, each after the kit's frame.
    void catchUp(double ms)
    {
        pump();
        while (double(rendered) < ms * 44.1) {
            kit::renderBlocks(1);
            rendered += kBLOCK;
            pump();
        }
    }
    // The left channel of what reached the device: closing the manager writes the file.
    std::vector<int16_t> close()
    {
        if (reserved) {
            caPlayADX* players[3] = {g_caAppAudio.voicePlayer, g_caAppAudio.effectPlayers[0],
                                     g_caAppAudio.effectPlayers[1]};
            sheet->unreserveHandles(3, players);
            g_caAppAudio = saved;
            reserved = false;
        }
        if (manager == nullptr)
            return {};
        sheet.reset();
        manager.reset();
        caManager::forgetManagerForTests();
        soundkit::setOutputDevice(nullptr);
        kit::setManualPacing(false);
        kit::reset();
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
    uint64_t rendered = 0;

private:
    std::string wav;
    std::unique_ptr<caManager> manager;
    std::unique_ptr<caCueSheetADX> sheet;
    caAppAudio saved;
    bool reserved = false;
};

} // namespace talk_gl
