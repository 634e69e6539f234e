/*
 * Makes the game's sound files from generated sine tones: cue sheets, which are serialized
 * CACueSheet objects, and one archive of clips. A sheet either carries a binary image of cue
 * lengths, with or without clips, or names an archive whose files it refers to by number. A cue's
 * number is its position in the list it came from, so the sheet and its image or archive must be
 * built from the same list in the same order. The describing functions return an empty string on
 * failure, which writeFile turns into an error, and writeSoundFolder stops at the first one,
 * leaving the files already written.
 */
#include "tools/cuegen/CueGen.h"

#include "car/CarSoundCues.h"
#include "car/EngineSound.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/HostFile.h"
#include "media/audio/CACueSheet.h"
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/Formats.h"

#include <cmath>
#include <cstdio>

#include <filesystem>

namespace cuegen {

namespace {

// Appends the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void putLE32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A one-shot's length: about half a second.
constexpr uint32_t kONE_SHOT = 30;

bool writeFile(const std::string& path, const std::string& bytes, std::string* error)
{
    // Empty bytes mean that a describing step failed, so an existing file is left alone instead of
    // being replaced by an empty one. error is written without a null test and must point to a
    // string.
    if (bytes.empty()) {
        *error = "no description made for " + path;
        return false;
    }
    if (nuvo::HostFile::replace(path.c_str(), bytes.data(), bytes.size(), false)
        != nuvo::HostFile::RESULT_OK) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// The description's stream; the sheet is let go either way.
std::string streamOf(CAudio::CACueSheet* sheet, const char* name)
{
    morvane::Serializer serializer;
    morvane::MemoryStream memory;
    memory.initializeWriteBuffer(0);
    std::string out;
    // A failed serialization leaves out empty, which is how callers learn of it.
    if (serializer.serialize(sheet, name, "cue", &memory)) {
        const auto& buffer = memory.getWriteBuffer();
        if (buffer.getSize() > 0)
            out.assign(reinterpret_cast<const char*>(buffer.getPtr(0)), size_t(buffer.getSize()));
    }
    // Comes after the bytes are copied out; callers must not use the sheet once it has been passed
    // in here.
    sheet->unlink();
    return out;
}

} // namespace

// The image is the magic, the cue count, then one length per cue: 4 * (2 + n) bytes. A length of 0
// stands for a loop.
std::string sheetImage(const std::vector<uint32_t>& lengths)
{
    std::string out;
    putLE32(out, kCUE_SHEET_MAGIC);
    putLE32(out, uint32_t(lengths.size()));
    for (uint32_t l : lengths)
        putLE32(out, l);
    return out;
}

std::string sheetImageWithClips(const std::vector<uint32_t>& lengths,
                                const std::vector<std::string>& clips)
{
    std::string out = sheetImage(lengths);
    // Clip offsets count from the start of the image, so the table's end must be known before its
    // pairs are appended. With two cues the lengths end at 16 and the pairs at 32; if the first
    // clip has 100 bytes, the second starts at 132.
    const uint32_t tableEnd = uint32_t(out.size() + 8 * lengths.size());
    std::string body;
    for (size_t i = 0; i < lengths.size(); ++i) {
        // A cue without a clip, or with an empty one, gets offset 0 and size 0. Clips beyond the
        // number of lengths are ignored.
        const std::string clip = i < clips.size() ? clips[i] : std::string();
        putLE32(out, clip.empty() ? 0u : tableEnd + uint32_t(body.size()));
        putLE32(out, uint32_t(clip.size()));
        body += clip;
    }
    return out + body;
}

std::string toneClip(uint32_t number, double seconds, uint32_t rate)
{
    const uint32_t frames = uint32_t(std::lround(seconds * double(rate)));
    // From 220 Hz up by a quarter tone per cue, rounded to a whole number of periods.
    const double wanted = 220.0 * std::pow(2.0, double(number % 96) / 24.0);
    // Whole periods let the end run into the start without a click when the clip loops. Number 1
    // at 0.25 seconds wants about 226.4 Hz, or 56.6 periods, and gets 57, which is 228 Hz. At
    // least one period is kept.
    const double periods = std::max(1.0, std::round(wanted * double(frames) / double(rate)));
    std::vector<int16_t> samples(frames);
    // The peak of 8000 is about a quarter of the 16-bit range, so the rounded value always fits.
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * periods * i / frames)));
    return soundkit::writeClip(1, rate, samples);
}

// Pads with zeros to three digits, so 7 gives "VOICE:TALK_V007".
std::string talkVoiceCue(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "VOICE:TALK_V%03d", number);
    return name;
}

// The position in this list becomes the cue number in the archive sheet and the file's place in
// the archive. Inserting a name in the middle shifts all later numbers and tones, so the sheet and
// the archive must then be written again together.
std::vector<std::string> namedCueNames()
{
    std::vector<std::string> names = {
        "SE:KR16_BELL", "SE:BUTTON02", "SE:CANCEL", "SE:CANCEL_ADX", "SE:CHECK_POINT",
        "SE:COMPLETE", "SE:COUNT_321", "SE:COUNT_START_02", "SE:CREDIT_CELL_SOUND_1",
        "SE:CREDIT_CELL_SOUND_2", "SE:CURSOR_MOVE", "SE:DECIDE", "SE:INFO_DIALOG",
        "SE:KETTEI_NORM", "SE:MISS", "SE:PARTS_BUY", "SE:PARTS_EQUIPPING",
        "SE:RACE_INTRO_FONT_MOVE1", "SE:RACE_INTRO_FONT_MOVE2", "SE:RANKDOWN_SE", "SE:RANKUP_SE",
        "SE:RANK_LEVELGAUGE", "SE:RANNYU", "SE:RIVAL_AURA", "SE:RIVAL_FOUND", "SE:SELECT_A",
        "SE:SELECT_B", "SE:SHOCK_SURPRISED", "SE:START", "SE:START_SIGNAL_3_2_1",
        "SE:START_SIGNAL_GO", "SE:TIME_ALEAT_LIGHT", "SE:TIME_ALERT", "SE:TIME_EXTEND_COUNTER",
        "SONG:GAME_OVER", "SONG:LOSE", "SONG:RESULT01", "SONG:SELECT01", "SONG:SELECT02",
        "SONG:TIME_UP", "SONG:WIN"};
    for (const char* car : {"KR16", "VEXA", "KOBO", "HF9", "MYRA", "LYNX", "RV", "GZR", "VANTA",
                            "VANTS", "ROTA4", "D13", "PAXS"})
        names.push_back(std::string("SE:REV_") + car);
    char name[32];
    for (int i = 1; i <= 7; ++i) {
        std::snprintf(name, sizeof name, "SONG:RIVAL_IN_%02d", i);
        names.push_back(name);
    }
    for (const char* kind : {"WIN", "LOSE"})
        for (int i = 1; i <= 5; ++i) {
            std::snprintf(name, sizeof name, "SONG:RIVAL_%s_%02d", kind, i);
            names.push_back(name);
        }
    // The race's song table (race/RaceFrame.h).
    for (int i = 0; i <= 16; ++i) {
        // Runs from SONG:TRACK00 to SONG:TRACK16, seventeen names, unlike the rival songs above,
        // which start at 01.
        std::snprintf(name, sizeof name, "SONG:TRACK%02d", i);
        names.push_back(name);
    }
    // The story talks' voices, one per scene name (tools/demogen's talks).
    for (int i = 1; i <= kTALK_VOICES; ++i)
        names.push_back(talkVoiceCue(i));
    names.push_back(kENDING_SONG);
    return names;
}

namespace {

bool isSong(const std::string& name)
{
    // Searching backwards from position 0 can match only at the start, so "SONG:" later in a name
    // does not count. The VOICE: cues are therefore given the short effect length.
    return name.rfind("SONG:", 0) == 0;
}

} // namespace

std::string describeArchiveSheet(const std::vector<std::string>& names,
                                 const std::string& archiveName)
{
    CAudio::CACueSheet* sheet = CAudio::CACueSheet::_create();
    if (sheet == nullptr)
        return std::string();
    sheet->_afsname.set(archiveName.c_str());
    // Numbers the cues by position, the same numbering archiveOf uses for its files.
    for (size_t i = 0; i < names.size(); ++i)
        sheet->addCue(names[i].c_str(), uint32_t(i));
    return streamOf(sheet, "torv4.qko");
}

std::string archiveOf(const std::vector<std::string>& names)
{
    std::vector<std::string> files;
    // Adds exactly one file per name, the ending song included; skipping a name would shift every
    // file after it away from its cue number.
    for (size_t i = 0; i < names.size(); ++i) {
        // The ending's song, played once, is as long as the ending's roll and at a quarter of
        // the rate, to keep the archive small.
        if (names[i] == kENDING_SONG) {
            files.push_back(toneClip(uint32_t(i), kENDING_SONG_SECONDS, kENDING_SONG_RATE));
            continue;
        }
        // Effects a quarter of a second, songs two seconds that loop cleanly.
        files.push_back(toneClip(uint32_t(i), isSong(names[i]) ? 2.0 : 0.25));
    }
    return soundkit::writeArchive(files);
}

std::string describeWithImage(const std::vector<Cue>& cues, const std::string& image)
{
    CAudio::CACueSheet* sheet = CAudio::CACueSheet::_create();
    if (sheet == nullptr)
        return std::string();
    sheet->_cuesheetbin.set(image.data(), unsigned(image.size()));
    // Nameless cues are not added, but i still counts them, so a named cue after them keeps the
    // number of its own length in the image.
    for (size_t i = 0; i < cues.size(); ++i)
        if (!cues[i].name.empty())
            sheet->addCue(cues[i].name.c_str(), uint32_t(i));
    return streamOf(sheet, "sheet.qko");
}

std::string describe(const std::vector<Cue>& cues)
{
    // Passes on only the lengths, so the image made here holds no clip table.
    std::vector<uint32_t> lengths;
    for (const Cue& c : cues)
        lengths.push_back(c.length);
    return describeWithImage(cues, sheetImage(lengths));
}

std::vector<Cue> effectCues()
{
    std::vector<Cue> cues;
    // A looping cue gets length 0 and the others 30 steps, which at 60 steps a second is half a
    // second.
    for (const CarSoundCue& c : kCAR_SOUND_CUES)
        cues.push_back({c.name, c.loops ? 0u : kONE_SHOT});
    return cues;
}

bool writeSoundFolder(const std::string& dataFolder, std::string* error)
{
    const std::string folder = dataFolder + "/SOUND/vmr";
    std::error_code ec;
    // The error_code form reports failure through ec instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make " + folder;
        return false;
    }
    // The in-race effects carry a clip each: a one-shot as long as its steps, a loop of a second.
    const std::vector<Cue> effects = effectCues();
    std::vector<uint32_t> lengths;
    std::vector<std::string> clips;
    for (size_t i = 0; i < effects.size(); ++i) {
        lengths.push_back(effects[i].length);
        // A loop's length of 0 would give a clip with no samples, so it gets a second instead; a
        // one-shot of 30 steps gives 0.5 seconds.
        const double seconds = effects[i].length == 0 ? 1.0 : effects[i].length / 60.0;
        // Adding 48 quarter tones raises the effects two octaves, so the first one sounds at about
        // 880 Hz instead of 220.
        clips.push_back(toneClip(uint32_t(i) + 48, seconds));
    }
    if (!writeFile(folder + "/se.qko", describeWithImage(effects, sheetImageWithClips(lengths, clips)),
                   error))
        return false;
    const std::vector<std::string> names = namedCueNames();
    // Both files come from the one names list, which keeps cue numbers and archive positions in
    // step.
    if (!writeFile(dataFolder + "/SOUND/torv4.qko", describeArchiveSheet(names, "torv4.afs"), error)
        || !writeFile(dataFolder + "/SOUND/torv4.afs", archiveOf(names), error))
        return false;
    // Loops played by number: two for the engine and squeal sheets, one for the others.
    const std::string twoLoops = describe({{"", 0}, {"", 0}});
    // With empty names no cue is added to the sheet, yet the image still holds a length for each,
    // so these can be reached only by number.
    const std::string oneLoop = describe({{"", 0}});
    for (int table = 0; table < EngineSound::kTABLES; ++table)
        for (int row = 0; row < EngineSound::kTABLE_ROWS; ++row) {
            const std::string name = EngineSound::sheetPath(table, row);
            // The table's names are "./data/SOUND/vmr/<file>".
            const std::string file = name.substr(name.find_last_of('/') + 1);
            // Every table and row gets the same two-loop bytes; only the file name differs.
            if (!writeFile(folder + "/" + file, twoLoops, error))
                return false;
        }
    for (const char* file : {"squeal_dry.qko", "squeal_wet.qko"})
        if (!writeFile(folder + "/" + file, twoLoops, error))
            return false;
    for (const char* file : {"turbo.qko", "supercharger.qko", "roadnoise.qko"})
        if (!writeFile(folder + "/" + file, oneLoop, error))
            return false;
    return true;
}

} // namespace cuegen
