#pragma once
// demogen's story talks below "DEMO/": the cut-scene profile "DEMO_DATA.ini" and sequence file
// "DEMO_SEQ.ini", the archive "DEMO.xaf" with one pack per story rival (its pack file, and per
// cut its cut file and preload list), beside it per cut a balloon file, per pack a caption file,
// per story rival of the set a scenario program, and one contents-mode scene; and the table of
// names the player is built with (media/cutscene/DemoNames.def).
//
// Every box holds one cut of kTALK_CUT_FRAMES frames at the start of the rival's course: the
// rival (a character of the game's cast, its own key where the set has a record of it that is not
// one of the story's closing rivals) turning
// where it stands, the player's character in a scene's later boxes, a camera, a light; a scene's
// first box also has both race cars, the rival's voice with its English caption, and a balloon.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demogen/DemoGen.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/xafgen/XafWriter.h"

namespace demogen {

constexpr int32_t kTALK_CUT_FRAMES = 90;
constexpr int kTALK_SCENES = 21; // the scenario's scene names
constexpr int kTALK_BOXES = 919; // rows of the box name table
constexpr int kTALK_CARS = 29;   // the story's fixed cars
constexpr const char* kTALK_FOLDER = "DEMO/";
constexpr const char* kTALK_ARCHIVE = "DEMO/DEMO.xaf";
constexpr const char* kTALK_DEMO_PATH = "./data/DEMO";
// The player's character in the talks.
constexpr const char* kTALK_PLAYER = "CAST00";
// The rival's character where the set has no record of the rival, and of the closing rivals.
constexpr const char* kTALK_STAND_IN = "CAST01";
// The contents-mode scene and its sequence.
constexpr const char* kCONTENTS_SCENE = "OPENING";
constexpr const char* kCONTENTS_SEQUENCE = "ATTRACT";

extern const char* const kTALK_SCENE_NAMES[kTALK_SCENES];

// Where a talk stands: its local +z turned by heading (radians about y, from +z), then moved to
// (x, y, z).
struct TalkStage
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float heading = 0.0f;
    std::array<float, 3> place(float lx, float ly, float lz) const;
};

// A story rival's pack: its name (the area's id and the rival's place, two digits), the rival's
// key, the scenario's stage variable, and its scenario program's file ("" when the set has no
// record of the rival or it is a closing rival, which have no "Scenario" value).
struct TalkPack
{
    std::string pack;
    std::string key;
    int stage = 0;
    std::string scenario;
    std::string speaker; // the rival's character
    size_t course = 0;   // the area's course, an index into the set's courses
    TalkStage where;     // set by placeTalks
};
// The 26 packs in the pack table's order (the story's order).
std::vector<TalkPack> talkPacks(const gamedbgen::Model& model);
// Stands every pack's talks at the start of its area's course (the first point of the course's
// centre path, facing along it), where the story race's cars wait.
void placeTalks(const gamedbgen::Model& model, std::vector<TalkPack>& packs);

// One row of the box name table.
struct TalkBox
{
    std::string full; // pack, scene and box joined by underscores
    size_t pack = 0;  // index into talkPacks
    int scene = 0;    // index into kTALK_SCENE_NAMES
    std::string box;
    int place = 0; // the box's place in its scene
};
// The 919 rows: pack by pack in the box table's order of areas (VESKALA, BORUN, ONDRA, WENRO,
// TERVO, KARVELO), scene by scene, box by box.
std::vector<TalkBox> talkBoxes(const std::vector<TalkPack>& packs);

// The story's fixed cars: the car code of each story rival of the set (the closing rivals left
// out), its key and variant "A",
// then variant "B" of each area's first rival.
std::vector<std::string> talkCars(const gamedbgen::Model& model);

// The text of media/cutscene/DemoNames.def.
std::string namesDef(const gamedbgen::Model& model);

// The talks' files below the data folder (host files) and the archive's entries.
std::vector<NamedBytes> talkFiles(const gamedbgen::Model& model);
xafgen::Spec talkArchive(const gamedbgen::Model& model);
// The scenario program of a pack: one entry per scene name, each emitting the scene's boxes.
std::vector<uint8_t> talkScenario(const std::vector<TalkPack>& packs,
                                  const std::vector<TalkBox>& boxes, size_t pack);

// Writes them below dataFolder for the full game set.
bool writeTalks(const std::string& dataFolder, std::string* error);

} // namespace demogen
