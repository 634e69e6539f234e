// Fuzz target: the rival's seven lines files of any bytes, played by the monologue through a whole
// headless story race with that rival (the race frame's harness of tests/race: two scripted cars
// on a generated straight, the application's sound on the kit's stand-in, the HUD recorded).
// Input: [frames / 16][play-end pumps][cars' script length s][7 file lengths, 2 bytes each,
// little-endian][s script bytes][the 7 files, row 0 first]. Every 8 frames a script byte sets the
// cars' steps (low and high nibble, tenths of a path point per tick), so the lead changes hands
// as the input says. Every cue a loaded line names is on the cue sheet.
//
// Checked every frame: the race has its monologue from the go to the goal (after which the race
// runs on for 240 frames); its state, row, part, ducking and distance class stay in their
// ranges; a line being played or waiting is one of the loaded lines of its row; every voice the
// kit was asked to play is a cue of a loaded line. At the exit the monologue is gone and the
// music has its level back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzSupport.h"
#include "media/audio/caUtil.h"
#include "race/RaceRival.h"
#include "race/rival/cMonologue.h"
#include "race/rival/cMonologueResource.h"
#include "tests/race/frame/RaceHarness.h"

namespace {

using fuzzsupport::check;
using race_harness::Options;
using race_harness::Rig;

constexpr int kRIVAL = 3;
constexpr int kVOICE_PLAYER = 1;
constexpr size_t kHEADER = 3 + 2 * cMonologue::kROWS;
constexpr int kMAX_FRAMES = 255 * 16;
constexpr int kAFTER_FRAMES = 240;

// The files' folder, once per process.
struct Folder
{
    std::string path;
    Folder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "monologue_fuzz_XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

Options storyOptions()
{
    Options o;
    o.cars = 2;
    o.mode = cGameSession::SESSION_MODE_STORY;
    o.rivalIndex = kRIVAL;
    o.points = 1200;
    o.checkpoints = {10.0f, 400.0f, 800.0f, 1150.0f};
    return o;
}

// Whether entry is one of the entries of lines.
bool loadedLine(cMonologue& monologue, long row, const MONOLOGUE::VOICEHEADER* entry)
{
    cMonologueResource& lines = monologue.getLines(row);
    for (long i = 0; i < long(lines.getOrder().size()); ++i)
        if (lines.entryAt(i) == entry)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    static bool installed = false;
    check(!folder.path.empty());
    if (!installed) {
        fuzzsupport::silenceOutput();
        installRaceRival();
        installed = true;
    }
    if (size < kHEADER)
        return 0;
    const int frames = data[0] * 16;
    const size_t script = std::min<size_t>(data[2], size - kHEADER);
    size_t at = kHEADER + script;
    // The files, and the cues their lines name.
    std::set<std::string> cues;
    race_harness::Sound sound;
    std::string paths[cMonologue::kROWS];
    for (int row = 0; row < cMonologue::kROWS; ++row) {
        const size_t asked = size_t(data[3 + 2 * row]) | size_t(data[4 + 2 * row]) << 8;
        const size_t length = std::min(asked, size - at);
        paths[row] = folder.path + "/row" + std::to_string(row) + ".mlg";
        FILE* f = std::fopen(paths[row].c_str(), "wb");
        check(f != nullptr);
        check(length == 0 || std::fwrite(data + at, 1, length, f) == length);
        std::fclose(f);
        cMonologueResource lines;
        if (lines.initializeFromMemory(data + at, length, false)) {
            for (long i = 0; i < long(lines.getOrder().size()); ++i) {
                const MONOLOGUE::VOICEHEADER* entry = lines.entryAt(i);
                for (long k = 0; k < entry->partCount; ++k) {
                    char cue[cMonologueVoice::kCUE_SIZE];
                    cMonologueVoice::cueName(cMonologueResource::partOf(entry, k)->cue, cue);
                    if (cues.insert(cue).second)
                        sound.sheet.addCue(cue, cue);
                }
            }
        }
        at += length;
    }
    soundkit::test::setPlayEndAfter(data[1]);

    {
        Rig rig(storyOptions());
        check(rig.race != nullptr);
        cRivalData& rival = rig.rivalDB.records[size_t(kRIVAL)];
        for (int row = 0; row < cMonologue::kROWS; ++row)
            std::snprintf(rival.lines[row], sizeof rival.lines[row], "%s", paths[row].c_str());
        rival.lineRangeMid = 40.0f;
        rival.lineRangeFar = 100.0f;
        check(raceMonologue() == nullptr);
        rig.ready();
        check(rig.runUntil([&] { return rig.race->getState() == cRace::RACE_STATE_RACE; }, 400));
        const int32_t musicLevel = g_caAppAudio.modeVol(caAppAudio::kVOL_MUSIC);
        const AdxtHandle music = &sound.talks[0];
        // After the goal (or an abort) the race runs on for a while, and the lines with it.
        int after = 0;
        for (int frame = 0; frame < frames && frame < kMAX_FRAMES && after < kAFTER_FRAMES;
             ++frame) {
            if (frame % 8 == 0 && size_t(frame / 8) < script) {
                const uint8_t steps = data[kHEADER + size_t(frame / 8)];
                rig.program(0).step = float(steps & 15) / 10.0f;
                rig.program(1).step = float(steps >> 4) / 10.0f;
            }
            rig.frame();
            cMonologue* monologue = const_cast<cMonologue*>(raceMonologue());
            if (rig.race->getState() != cRace::RACE_STATE_RACE)
                ++after;
            else
                check(monologue != nullptr);
            if (monologue == nullptr)
                continue;
            check(monologue->getState() >= cMonologue::STATE_INIT
                  && monologue->getState() <= cMonologue::STATE_ABORT);
            check(monologue->getDistanceClass() >= 0 && monologue->getDistanceClass() <= 6);
            check(monologue->getDuckingLevel() >= 0 && monologue->getDuckingLevel() <= 255);
            const int32_t row = monologue->getCurrentRow();
            check(row >= -1 && row < cMonologue::kROWS);
            if (const MONOLOGUE::VOICEHEADER* line = monologue->getCurrentLine()) {
                check(row >= 0 && loadedLine(*monologue, row, line));
                check(monologue->getPartIndex() >= -1
                      && monologue->getPartIndex() < line->partCount);
            }
            if (const MONOLOGUE::VOICEHEADER* pending = monologue->getPendingLine()) {
                const int32_t pendingRow = monologue->getPendingRow();
                check(pendingRow >= 0 && pendingRow < cMonologue::kROWS);
                check(loadedLine(*monologue, pendingRow, pending));
            }
        }
        for (const race_harness::Sound::Played& played : sound.played())
            if (played.player == kVOICE_PLAYER)
                check(cues.count(played.cue) == 1);
        rig.race->exit();
        check(raceMonologue() == nullptr);
        check(ADXT_GetOutVol(music) == caUtil::volumeOf(musicLevel));
    }
    return 0;
}
