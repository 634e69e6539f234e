#include "tools/demogen/DemoTalks.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "media/cutscene/cDemoBalloon.h"
#include "media/cutscene/cDemoScenario.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/demogen/DemoFiles.h"

namespace demogen {

const char* const kTALK_SCENE_NAMES[kTALK_SCENES] = {
    "1st_before",          "1st_beforeno",    "1st_afterWIN",       "1st_afterLOSE",
    "1st_afterLOSEyes",    "1st_afterLOSEno", "2nd_before",         "2nd_beforeno",
    "2nd_afterWIN",        "2nd_afterLOSE",   "2nd_afterLOSEyes",   "2nd_afterLOSEno",
    "3rd_before",          "3rd_beforeno",    "3rd_afterWIN",       "3rd_afterLOSE",
    "3rd_afterLOSEyes",    "3rd_afterLOSEno", "TIMEUP_afterTIMEUP", "TIMEUP_afterTIMEUPyes",
    "TIMEUP_afterTIMEUPno"};

namespace {

// text followed by n in three digits (or two).
std::string numbered(const std::string& text, int n, int digits = 3)
{
    char number[16];
    std::snprintf(number, sizeof number, digits == 2 ? "%02d" : "%03d", n);
    return text + number;
}

// The box table runs the areas in this order, the pack table in the story's.
const char* const kBOX_TABLE_AREAS[] = {"VESKALA", "BORUN", "ONDRA", "WENRO", "TERVO", "KARVELO"};

// The first scene of the first pack is authored with 31 boxes (row 31 is the next scene's first
// box); every other scene has one box, 343 of them two, spread evenly and none at the very end
// (the last row is a first box).
constexpr int kFIRST_SCENE_BOXES = 31;
constexpr int kOTHER_SCENES = 26 * kTALK_SCENES - 1;
constexpr int kSECOND_BOXES = kTALK_BOXES - kFIRST_SCENE_BOXES - kOTHER_SCENES;
static_assert(kSECOND_BOXES == 343);

int boxesOf(int sceneRow)
{
    if (sceneRow == 0)
        return kFIRST_SCENE_BOXES;
    const int j = kOTHER_SCENES - sceneRow; // 0 for the last scene
    const bool second =
        (j * kSECOND_BOXES) / kOTHER_SCENES < ((j + 1) * kSECOND_BOXES) / kOTHER_SCENES;
    return second ? 2 : 1;
}

// What the rival says first in each kind of scene (scene index mod 6), and in the time-up ones.
const char* const kLINES[6] = {"So you came. Show me what you have.",
                               "Not today? Another time.",
                               "You won this one. I will remember it.",
                               "Too slow. Come back when you are ready.",
                               "Again? Fine, one more run.",
                               "Giving up already?"};
const char* const kTIMEUP_LINES[3] = {"Out of time.", "Another try? Let's go.",
                                      "Then we are done here."};

const char* sceneLine(int scene)
{
    return scene >= 18 ? kTIMEUP_LINES[scene - 18] : kLINES[scene % 6];
}

void put(DemoBytes& d, const TalkStage& stage, float lx, float ly, float lz)
{
    const std::array<float, 3> at = stage.place(lx, ly, lz);
    d.floats({at[0], at[1], at[2]});
}

// The rotation of a yaw about y, turned to the stage's heading, as a quaternion.
void putYaw(DemoBytes& d, const TalkStage& stage, float yaw)
{
    const float half = 0.5f * (stage.heading + yaw);
    d.floats({0.0f, std::sin(half), 0.0f, std::cos(half)});
}

// A person's node track: "root" at (x, 0, z) turning turn rad a frame about y, "head" still.
DemoBytes personTrack(const TalkStage& stage, float x, float z, float turn)
{
    DemoBytes d;
    d.i32(kTALK_CUT_FRAMES).i32(2).u32(0).name("root", 64).name("head", 64);
    for (int f = 0; f < kTALK_CUT_FRAMES; ++f) {
        put(d, stage, x, 0.0f, z);
        putYaw(d, stage, turn * float(f));
        d.floats({0.0f, 1.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    }
    return d;
}

// The camera 5 m before the people at eye height, closing in 1 cm a frame.
DemoBytes talkCamera(const TalkStage& stage)
{
    DemoBytes d;
    d.i32(kTALK_CUT_FRAMES);
    for (int f = 0; f < kTALK_CUT_FRAMES; ++f) {
        put(d, stage, 0.0f, 1.5f, 5.0f - 0.01f * float(f));
        put(d, stage, 0.0f, 1.5f, 0.0f);
        d.f32(0.8f);
    }
    return d;
}

// A face track of one key, the neutral face.
DemoBytes neutralFace()
{
    DemoBytes d;
    d.i32(kTALK_CUT_FRAMES).i32(1).i32(0x00000002).i32(0).i32(0);
    return d;
}

// Both race cars standing behind the people, facing the camera; lamps by the time of day.
DemoBytes raceCars(const TalkStage& stage)
{
    DemoBytes d;
    d.i32(kTALK_CUT_FRAMES).i32(2).name("PLAYER_CAR", 64).u32(0).name("RIVAL_CAR", 64).u32(0);
    for (int f = 0; f < kTALK_CUT_FRAMES; ++f)
        for (float x : {-2.5f, 2.5f}) {
            put(d, stage, x, 0.3f, -3.0f);
            putYaw(d, stage, 0.0f);
            d.u32(0);
        }
    return d;
}

// The voice clip of a scene's first box, the same in every pack (tools/cuegen's "VOICE:TALK_V..."
// cues); its last digits are its caption's index (scene + 1), the caption the pack's own.
std::string voiceClip(int scene)
{
    return numbered("TALK_V", scene + 1) + ".aif";
}

// What the balloon of a scene's first box says, in the printable ASCII codes the balloon font
// (the layouts' bitmap font) holds; by scene index mod 6, and for the time-up scenes.
const char* const kBALLOON_WORDS[6] = {"READY?", "LATER", "NICE", "SLOW", "AGAIN", "QUIT?"};
const char* const kTIMEUP_WORDS[3] = {"TIME", "RETRY", "BYE"};

// The balloon of a scene's first box: its word appears a character every 6 frames, at the
// balloon's small scale (0.7), in the column the balloon lays out from the text origin: the
// vertical balloon font's column is its tallest glyph's 24 pixels wide, and the column's middle
// lies half a column left of the origin, so the origin stands that far right of the middle of
// scenegen's 128-pixel disc.
constexpr float kBALLOON_COLUMN = 24.0f * cDemoBalloon::fontScaleSmallX;
DemoBytes talkBalloon(int scene)
{
    const char* word = scene >= 18 ? kTIMEUP_WORDS[scene - 18] : kBALLOON_WORDS[scene % 6];
    std::vector<BalloonChar> text;
    for (size_t i = 0; word[i] != '\0'; ++i)
        text.push_back({int32_t(12 + 6 * i), uint16_t(uint8_t(word[i])), cDemoBalloon::kSMALL});
    return balloonRecordOf(8, 80, "BLN_A", 40.0f, 120.0f, text, 64.0f + kBALLOON_COLUMN / 2.0f,
                           12.0f);
}

CutSpec cutOf(const TalkPack& pack, const TalkBox& box)
{
    const TalkStage& stage = pack.where;
    CutSpec cut;
    cut.camera = talkCamera(stage);
    cut.people.push_back({pack.speaker, personTrack(stage, -0.4f, 0.0f, 0.01f), neutralFace()});
    if (box.place == 0) {
        cut.car = raceCars(stage);
        cut.voice = audioTrack({{10, voiceClip(box.scene)}});
        // The rival is taken aback by a loss: the effect "SE:SHOCK_SURPRISED".
        if (box.scene < 18 && box.scene % 6 == 2)
            cut.sound = audioTrack({{20, "SHOCK_SURPRISED.aif"}});
    } else {
        cut.people.push_back({kTALK_PLAYER, personTrack(stage, 0.4f, 0.3f, -0.01f), neutralFace()});
    }
    return cut;
}

std::string cutStem(const TalkPack& pack, const TalkBox& box)
{
    return std::string(kTALK_FOLDER) + pack.pack + "/" + box.full + "___001";
}

std::string profileText()
{
    std::string out = ";; The story talks' cut scenes.\n[ Common ]\n";
    out += std::string("DemoPath = ") + kTALK_DEMO_PATH + "\n";
    // The pictures tools/scenegen writes beside the talks.
    const char* const pictures[][2] = {{"BalloonTexture", "balloon.efo"},
                                       {"RainDropPath", "char_rain_drop_m.efo"},
                                       {"VSRivalTexture", "vsrival.efo"},
                                       {"VSRivalTextureEng", "vsrival_eng.efo"},
                                       {"ShuchuTexture", "shuchu.efo"}};
    for (const auto& p : pictures)
        out += std::string(p[0]) + " = " + kTALK_DEMO_PATH + "/" + p[1] + "\n";
    // The balloons speak in the layouts' bitmap font, its glyphs stored for vertical writing
    // (scripts/run.sh data makes it), so that they stand upright in the balloon's column.
    out += "BalloonFont = ./data/TEST/size22_font_v.sfz\n";
    // Voices and effects are named cues of the application's archive sheet.
    out += "VoicePath = VOICE:\nBGMSEPath = SE:\nBalloonActive = 1\n";
    out += std::string("[ ") + kCONTENTS_SCENE + " ]\nDir = " + kCONTENTS_SCENE
           + "\nContent = " + kCONTENTS_SCENE + ".dcs\nBalloon = " + kCONTENTS_SCENE + ".bln\n";
    return out;
}

std::string sequenceText()
{
    return std::string(";; The contents-mode sequences.\n[ ") + kCONTENTS_SEQUENCE
           + " ]\nScene = " + kCONTENTS_SCENE + "\n";
}

std::string bytesOf(const std::vector<uint8_t>& b)
{
    return std::string(b.begin(), b.end());
}

// The contents-mode scene: the player's character before the camera, in its own folder.
std::vector<NamedBytes> contentsFiles()
{
    const std::string at = std::string(kTALK_FOLDER) + kCONTENTS_SCENE + "/";
    ContentsSpec spec;
    spec.camera = "camera.cam";
    spec.light = "light.lit";
    spec.people = {
        {kTALK_PLAYER, std::string(kTALK_PLAYER) + ".anm", std::string(kTALK_PLAYER) + ".shp"}};
    DemoBytes light;
    light.i32(1).u32(1).floats({0.0f, -1.0f, 0.0f});
    return {{at + kCONTENTS_SCENE + ".dcs", bytesOf(contentsFileOf(spec).b)},
            {at + "camera.cam", bytesOf(talkCamera(TalkStage()).b)},
            {at + "light.lit", bytesOf(light.b)},
            {at + kTALK_PLAYER + ".anm", bytesOf(personTrack(TalkStage(), 0.0f, 0.0f, 0.02f).b)},
            {at + kTALK_PLAYER + ".shp", bytesOf(neutralFace().b)},
            {at + kCONTENTS_SCENE + ".bln", bytesOf(balloonFileOf({}, {}, {talkBalloon(0)}).b)}};
}

// Whether the rival has a talk of its own: a record of the set that is not one of the story's
// closing rivals, whom the stand-in voices.
bool ownTalk(const gamedbgen::StoryRival& r)
{
    return r.rival != nullptr && !r.rival->special;
}

} // namespace

std::vector<TalkPack> talkPacks(const gamedbgen::Model& model)
{
    std::vector<TalkPack> packs;
    for (const gamedbgen::StoryRival& r : gamedbgen::storyRivals(model)) {
        TalkPack p;
        p.pack = numbered(r.area, r.place, 2);
        p.key = r.key;
        p.scenario = ownTalk(r) ? gamedbgen::rivalScenario(r.index) : "";
        p.speaker = ownTalk(r) ? r.key : kTALK_STAND_IN;
        p.course = r.course;
        packs.push_back(p);
    }
    // The scenario's stages follow the pack table, the last rival of BORUN moved to the end.
    int stage = 0;
    for (TalkPack& p : packs)
        if (p.key != "BORUN_LAST")
            p.stage = ++stage;
    for (TalkPack& p : packs)
        if (p.key == "BORUN_LAST")
            p.stage = ++stage;
    return packs;
}

std::vector<TalkBox> talkBoxes(const std::vector<TalkPack>& packs)
{
    std::vector<TalkBox> rows;
    int sceneRow = 0;
    for (const char* area : kBOX_TABLE_AREAS) {
        for (size_t p = 0; p < packs.size(); ++p) {
            if (packs[p].pack.rfind(area, 0) != 0 || packs[p].pack.size() != std::strlen(area) + 2)
                continue;
            for (int s = 0; s < kTALK_SCENES; ++s, ++sceneRow) {
                const int count = boxesOf(sceneRow);
                for (int b = 0; b < count; ++b) {
                    const std::string box = numbered("", b + 1);
                    rows.push_back(
                        {packs[p].pack + "_" + kTALK_SCENE_NAMES[s] + "_" + box, p, s, box, b});
                }
            }
        }
    }
    return rows;
}

std::vector<std::string> talkCars(const gamedbgen::Model& model)
{
    std::vector<std::string> cars;
    std::vector<std::string> second;
    for (const gamedbgen::StoryRival& r : gamedbgen::storyRivals(model)) {
        if (!ownTalk(r))
            continue;
        cars.push_back(r.rival->car + "_" + r.key + "_A");
        if (r.place == 1)
            second.push_back(r.rival->car + "_" + r.key + "_B");
    }
    cars.insert(cars.end(), second.begin(), second.end());
    return cars;
}

std::string namesDef(const gamedbgen::Model& model)
{
    const std::vector<TalkPack> packs = talkPacks(model);
    std::string out =
        "// Written by tools/demogen (demogen --names FILE) from the game set's story rivals and\n"
        "// cars; do not edit.\n"
        "// The story rivals' cut-scene rows: DEMO_RIVAL(pack name, rival key, stage variable).\n"
        "// Rows run in pack-table order (each area's rivals numbered in the story's order); the\n"
        "// stage variable orders them as the scenario's stage table does, the last rival of\n"
        "// BORUN at 26.\n"
        "#ifndef DEMO_RIVAL\n#define DEMO_RIVAL(pack, key, stage)\n#endif\n";
    for (const TalkPack& p : packs)
        out +=
            "DEMO_RIVAL(\"" + p.pack + "\", \"" + p.key + "\", " + std::to_string(p.stage) + ")\n";
    out += "#undef DEMO_RIVAL\n"
           "// The story's fixed cut-scene cars, ids 0 to 28: DEMO_CAR(name), each the car model\n"
           "// code, the character and a variant joined by underscores. Ids 29 and 30 are the\n"
           "// race's own cars.\n"
           "#ifndef DEMO_CAR\n#define DEMO_CAR(name)\n#endif\n";
    for (const std::string& car : talkCars(model))
        out += "DEMO_CAR(\"" + car + "\")\n";
    out +=
        "#undef DEMO_CAR\n"
        "// The scenario's box name table, rows 0 to 918: DEMO_BOX(full box name), pack by pack\n"
        "// (VESKALA, BORUN, ONDRA, WENRO, TERVO, KARVELO), scene by scene, box by box.\n"
        "#ifndef DEMO_BOX\n#define DEMO_BOX(name)\n#endif\n";
    for (const TalkBox& box : talkBoxes(packs))
        out += "DEMO_BOX(\"" + box.full + "\")\n";
    out += "#undef DEMO_BOX\n";
    return out;
}

std::vector<uint8_t> talkScenario(const std::vector<TalkPack>& packs,
                                  const std::vector<TalkBox>& boxes, size_t pack)
{
    std::vector<ScenarioEntry> entries;
    for (int s = 0; s < kTALK_SCENES; ++s) {
        std::vector<uint32_t> rows;
        for (size_t r = 0; r < boxes.size(); ++r)
            if (boxes[r].pack == pack && boxes[r].scene == s)
                rows.push_back(uint32_t(r));
        ScenarioEntry e;
        e.name = packs[pack].pack + "_" + kTALK_SCENE_NAMES[s];
        if (rows.size() > 2) {
            // The first box, then the second for a female player, else the third.
            // Variable 84: the player character is female; evaluation 0 tests it.
            using S = cDemoScenario;
            e.code = {S::OP_BOX, rows[0],   S::OP_PUSH, 84,        S::OP_EVAL, 0,       S::OP_JZ,
                      11,        S::OP_BOX, rows[1],    S::OP_END, S::OP_BOX,  rows[2], S::OP_END};
            e.jumpOperands = {7};
        } else {
            for (uint32_t r : rows)
                e.code.insert(e.code.end(), {cDemoScenario::OP_BOX, r});
            e.code.push_back(cDemoScenario::OP_END);
        }
        entries.push_back(e);
    }
    return scenarioProgram(entries);
}

std::vector<NamedBytes> talkFiles(const gamedbgen::Model& model)
{
    const std::vector<TalkPack> packs = talkPacks(model);
    const std::vector<TalkBox> boxes = talkBoxes(packs);
    std::vector<NamedBytes> files = {{std::string(kTALK_FOLDER) + "DEMO_DATA.ini", profileText()},
                                     {std::string(kTALK_FOLDER) + "DEMO_SEQ.ini", sequenceText()}};
    for (const TalkBox& box : boxes) {
        const std::vector<DemoBytes> balloons = box.place == 0
                                                    ? std::vector<DemoBytes>{talkBalloon(box.scene)}
                                                    : std::vector<DemoBytes>{};
        files.push_back(
            {cutStem(packs[box.pack], box) + ".bln", bytesOf(balloonFileOf({}, {}, balloons).b)});
    }
    for (size_t p = 0; p < packs.size(); ++p) {
        // Caption 0 is none; caption s + 1 is the line of scene s's first box.
        std::vector<std::vector<std::string>> pages = {{}};
        for (int s = 0; s < kTALK_SCENES; ++s)
            pages.push_back({sceneLine(s), "- " + packs[p].key});
        const std::string& name = packs[p].pack;
        files.push_back(
            {std::string(kTALK_FOLDER) + name + "/" + name + ".eng", bytesOf(captionFile(pages))});
        if (!packs[p].scenario.empty())
            files.push_back({std::string(kTALK_FOLDER) + "scenario/" + packs[p].scenario,
                             bytesOf(talkScenario(packs, boxes, p))});
    }
    for (NamedBytes& f : contentsFiles())
        files.push_back(std::move(f));
    return files;
}

std::array<float, 3> TalkStage::place(float lx, float ly, float lz) const
{
    const float c = std::cos(heading), s = std::sin(heading);
    return {x + lx * c + lz * s, y + ly, z - lx * s + lz * c};
}

void placeTalks(const gamedbgen::Model& model, std::vector<TalkPack>& packs)
{
    std::vector<TalkStage> starts;
    for (size_t c = 0; c < model.courses.size() && c < 6; ++c) {
        const std::vector<PATH_POINT> centre = coursegen::buildCourse(model.courses[c]).centre;
        TalkStage start;
        if (centre.size() >= 2) {
            start.x = centre[0].x;
            start.y = centre[0].y;
            start.z = centre[0].z;
            start.heading = std::atan2(centre[1].x - centre[0].x, centre[1].z - centre[0].z);
        }
        starts.push_back(start);
    }
    for (TalkPack& p : packs)
        p.where = p.course < starts.size() ? starts[p.course] : TalkStage();
}

xafgen::Spec talkArchive(const gamedbgen::Model& model)
{
    std::vector<TalkPack> packs = talkPacks(model);
    placeTalks(model, packs);
    const std::vector<TalkBox> boxes = talkBoxes(packs);
    xafgen::Spec spec;
    for (size_t p = 0; p < packs.size(); ++p) {
        std::vector<PackScene> scenes;
        for (int s = 0; s < kTALK_SCENES; ++s)
            scenes.push_back({kTALK_SCENE_NAMES[s], {}});
        for (const TalkBox& box : boxes)
            if (box.pack == p)
                scenes[size_t(box.scene)].boxes.push_back({box.box, {1}});
        const std::string& name = packs[p].pack;
        spec.entries.push_back(
            {std::string(kTALK_FOLDER) + name + "/" + name + ".dph", packFile(scenes)});
    }
    for (const TalkBox& box : boxes) {
        const TalkPack& pack = packs[box.pack];
        const CutSpec cut = cutOf(pack, box);
        std::vector<std::string> people;
        for (const CutPerson& person : cut.people)
            people.push_back(person.name);
        // Cut files are mostly repeated floats: stored as LZW streams the archive takes less
        // than half the room.
        spec.entries.push_back({cutStem(pack, box) + ".dpc", cutFileOf(cut).b, 1});
        spec.entries.push_back({cutStem(pack, box) + ".dcc", preloadList(people)});
    }
    return spec;
}

bool writeTalks(const std::string& dataFolder, std::string* error)
{
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    for (const NamedBytes& file : talkFiles(model)) {
        const std::filesystem::path path = std::filesystem::path(dataFolder) / file.name;
        std::error_code made;
        std::filesystem::create_directories(path.parent_path(), made);
        if (!coursegen::writeWhole(path.string(), file.bytes, error))
            return false;
    }
    xafgen::Image image;
    if (!xafgen::build(talkArchive(model), &image, error))
        return false;
    const std::filesystem::path archive = std::filesystem::path(dataFolder) / kTALK_ARCHIVE;
    std::error_code made;
    std::filesystem::create_directories(archive.parent_path(), made);
    // The archive is replaced whole: a run that stops half-way leaves the old one.
    const std::string temporary = archive.string() + ".tmp";
    if (!xafgen::writeFiles(image, temporary)) {
        std::filesystem::remove(temporary, made);
        *error = "cannot write " + archive.string();
        return false;
    }
    std::filesystem::rename(temporary, archive, made);
    if (made) {
        *error = "cannot write " + archive.string() + ": " + made.message();
        return false;
    }
    return true;
}

} // namespace demogen
