#pragma once
// Writers of the cut-scene files, little-endian as the player reads them: pack files with their
// scenes and boxes, cut files of tracks, camera and audio tracks, preload lists, balloon files
// with their vibrations, fades and balloon records, caption files, scene contents files and
// scenario programs. The generated talks and the tests' fixtures are built with the same ones.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/demogen/DemoBytes.h"

namespace demogen {

// ---- Packs ----

struct PackBox
{
    std::string name; // at most 7 characters
    std::vector<uint32_t> cuts;
};
struct PackScene
{
    std::string name;
    std::vector<PackBox> boxes;
};
// The pack file: scene offsets, then each scene's record with its boxes.
std::vector<uint8_t> packFile(const std::vector<PackScene>& scenes);

// ---- Cut files ----

struct CutPerson
{
    std::string name;
    DemoBytes anim;
    DemoBytes shape;
};

struct CutSpec
{
    int32_t cameraFrames = 0; // 0: no camera track
    DemoBytes camera;         // when not empty, the camera track in place of cameraTrack
    bool light = true;
    std::vector<CutPerson> people;
    std::vector<DemoBytes> layouts;
    DemoBytes voice; // empty: none
    DemoBytes sound;
    DemoBytes car; // empty: no car track
};

// Camera f at (0, 1.5, 5 - 0.01 f) looking at (0, 1.5, 0), field of view 0.8.
DemoBytes cameraTrack(int32_t frames);
// A cut file holding the tracks of spec, each placed after the header and its entries.
DemoBytes cutFileOf(const CutSpec& spec);

// An audio track (voices with their captions, or music and effects): its clips by start frame.
struct AudioClip
{
    int32_t frame;
    std::string name; // at most 63 characters
};
DemoBytes audioTrack(const std::vector<AudioClip>& clips);

// A preload list: the characters a cut needs.
std::vector<uint8_t> preloadList(const std::vector<std::string>& names);

// ---- Balloons ----

struct FadeRecord
{
    int32_t first, last;
    uint32_t flags;
};

// One character of a balloon text: shown from its appear frame on; code 10 starts a column.
struct BalloonChar
{
    int32_t appear;
    uint16_t code;
    uint16_t flags = 0;
};

// A balloon of frames first..last, its picture at (x, y) and its text at (textX, textY) from it;
// its own shakes (first frame, last frame) and pop-in mode after its characters.
DemoBytes balloonRecordOf(int32_t first, int32_t last, const std::string& picture, float x, float y,
                          const std::vector<BalloonChar>& chars = {}, float textX = 0.0f,
                          float textY = 0.0f,
                          const std::vector<std::pair<int32_t, int32_t>>& shakes = {},
                          int32_t popIn = 0);
// A balloon file of its shakes (first frame, last frame), fades and balloon records.
DemoBytes balloonFileOf(const std::vector<std::pair<int32_t, int32_t>>& shakes,
                        const std::vector<FadeRecord>& fades,
                        const std::vector<DemoBytes>& balloons = {});

// ---- Captions ----

// A caption file: caption i is pages[i], its lines of at most 63 characters; an empty page is
// an entry without text.
std::vector<uint8_t> captionFile(const std::vector<std::vector<std::string>>& pages);

// ---- Scene contents ----

// A scene contents file: the header's names, people (name, node file, face file), extra objects
// (model, node, material files) and layout-effect files.
struct ContentsSpec
{
    std::string camera, light, car, voice, music;
    std::vector<std::vector<std::string>> people;
    std::vector<std::vector<std::string>> extras;
    std::vector<std::string> layouts;
};
DemoBytes contentsFileOf(const ContentsSpec& spec);

// ---- Scenario programs ----

// One entry of a program: its name ("prefix_scene") and its code (cDemoScenario::Op words and
// their operands); jump targets count from the entry's own start and are moved with the entry
// when placed.
struct ScenarioEntry
{
    std::string name; // at most 63 characters
    std::vector<uint32_t> code;
    std::vector<size_t> jumpOperands; // indexes into code of the words that are jump targets
};
// The program file: entry count, the entries' names and offsets, then their code back to back.
std::vector<uint8_t> scenarioProgram(const std::vector<ScenarioEntry>& entries);

} // namespace demogen
