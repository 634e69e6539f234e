#pragma once
// Writer of the cars' cue sheets: cue-sheet descriptions (serialised CAudio::CACueSheet streams,
// ".qko") carrying our own kit images, written into a data folder's "SOUND/vmr": "se.qko" with
// every in-race effect the cars play, the 64 engine sheets of the four engine tables, the two
// squeal sheets, turbo, supercharger and road noise. The object system must be running.
#include <cstdint>
#include <string>
#include <vector>

namespace cuegen {

struct Cue
{
    std::string name; // empty for the engine sheets, played by number
    uint32_t length;  // per-frame steps; 0 loops
};

// The kit's image of a sheet of these cue lengths.
std::string sheetImage(const std::vector<uint32_t>& lengths);
// A description stream: the image of the cues' lengths and the named cues numbered in order
// (unnamed cues get no entry). Empty when the object system could not write it.
std::string describe(const std::vector<Cue>& cues);
// The same with a given image (for damaged variants).
std::string describeWithImage(const std::vector<Cue>& cues, const std::string& image);

// The cues of "se.qko", in order.
std::vector<Cue> effectCues();

// The kit's image of a sheet whose cues carry clips (an empty clip: silence for its length).
std::string sheetImageWithClips(const std::vector<uint32_t>& lengths,
                                const std::vector<std::string>& clips);

// A tone clip of its own pitch per cue number: `seconds` long at `rate` Hz mono; a whole number
// of periods, so that a loop of it has no seam.
std::string toneClip(uint32_t number, double seconds, uint32_t rate = 44100);

// The named cues of the archive sheet "torv4.qko", in archive order: every effect and song the
// game plays by name, the race's songs "SONG:TRACK00" to "SONG:TRACK16", the story talks'
// voices and the story ending's song.
std::vector<std::string> namedCueNames();
// The ending's song: its end closes the ending, so it outlasts the staff roll, whose logo has
// faded some 67.5 s after the song began.
constexpr const char* kENDING_SONG = "SONG:ENDING";
constexpr double kENDING_SONG_SECONDS = 68.0;
constexpr uint32_t kENDING_SONG_RATE = 11025;
// The talks' voice of a number 1 to kTALK_VOICES: "VOICE:TALK_V001"; a cut plays it from the clip
// "TALK_V001.aif" on the voice prefix "VOICE:", its caption the number's.
constexpr int kTALK_VOICES = 21;
std::string talkVoiceCue(int number);
// The archive sheet's description (its archive named archiveName) and its archive.
std::string describeArchiveSheet(const std::vector<std::string>& names,
                                 const std::string& archiveName);
std::string archiveOf(const std::vector<std::string>& names);

// Writes every sheet under dataFolder + "/SOUND/vmr" and the archive sheet "SOUND/torv4.qko"
// with "SOUND/torv4.afs"; false with a reason.
bool writeSoundFolder(const std::string& dataFolder, std::string* error);

} // namespace cuegen
