#pragma once
// Writer of the game databases' data files: the course, rival, rival car and game settings texts,
// the car tables in both language folders and the course archive "COURSE.xaf". Everything is
// made from one description (Model), which the tests compare the loaded databases with. A small
// set serves the tests; the full set (12 courses, 134 cars, 96 rivals) the program and the
// benchmark; its eighth maker holds the car tools' fixture cars (kFIXTURE_*). Japanese texts are
// written in UTF-8 here and stored in Shift-JIS.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/xafgen/XafWriter.h"

namespace gamedbgen {

enum class SetSize { Small, Full };

// A part or parts set written as given (the fixture cars); other cars' parts are made from their
// counts.
struct PartModel
{
    uint16_t id = 0;
    std::string name;    // UTF-8, Japanese folder
    std::string nameEng; // English folder
    std::string stem;    // file stem below the car's folder
    int32_t maker = 0;   // index into the parts-maker table
    int32_t value = 0;
};

struct SetModel
{
    uint16_t id = 0xFE00;
    std::string name;
    std::string nameEng;
    std::vector<uint16_t> members;
    int32_t value = 7;
    int32_t last = 1;
};

struct CarModel
{
    std::string prefix;
    std::string name;    // UTF-8, Japanese folder
    std::string nameEng; // English folder
    int32_t flags = 0;   // bit 0: disabled
    int colors = 0;
    int parts = 0;
    int tuningSteps = 0; // per category
    int shopOffers = 0;
    uint16_t id = 0; // maker index << 8 | position
    // When not empty, the car's parts and parts sets as given (parts is then their count).
    std::vector<PartModel> partList;
    std::vector<SetModel> setList;
};

struct MakerModel
{
    std::string prefix;
    std::string name;
    std::string nameEng;
    std::vector<CarModel> cars;
};

struct CourseModel
{
    std::string key; // its [CourseOrder] key
    std::string section;
    std::string name;
    std::string nameEng;
    int32_t courseType = 0;
    int32_t laps = 0;
    // Centre-path positions. A circuit has two on either side of its line (path point 0), where
    // the grid stands forward and in reverse; tools/coursegen builds the course to fit them.
    std::vector<float> checkpoints;
    int pathPoints = 0; // the centre path's point count the checkpoints are laid out on
    bool rainSet = false;      // a "Day_Rain" section of its own
    bool nightSets = false;    // "Night_Dry" and "Night_Rain" sections of their own
    bool timeSections = false; // its four condition sections in the settings file
    bool scenery = false;      // its model sets name the scenery tools/coursegen writes
    // Scenery in every set a player can pick (the full set's courses): the scenes shared by the
    // four sets, each set's skies, blender and settings in its own folder. Without it a course
    // with scenery keeps the small set's layout, whose gaps the course model's tests load.
    bool completeSets = false;
    bool ownNightScenes = false; // the night sets' shared scenes in "Night_Dry/" (the attract scene's)
    bool stand = false;        // the car selection's stand: only its stand and four settings
};

// The car selection scene's record, after every course in both sets: a course no list offers
// (course type -1), found by its name "Selector". Its key sorts after every course's key, so no
// course moves.
constexpr const char* kSELECTOR = "Selector";
constexpr const char* kSELECTOR_KEY = "99";
// The out-of-control attract scene's course, after the stand in both sets: the first course's
// road (so the attract mix's clips, made along that road, fit it) under a name of its own, with
// its night sets, and offered by no list (course type -1). The course list sorts its keys as
// text: "999" comes after the stand's "99", so no course or the stand moves.
constexpr const char* kBORUN = "Borun";
constexpr const char* kBORUN_KEY = "999";
// The four settings of the stand's first model set (light scattering, car fog, effect shader,
// toon shader; fields 14 to 17) and its stand scene (field 0), which tools/coursegen --objects
// writes below "./data/COURSE/Selector/Day_Dry/".
constexpr int kSELECTOR_SETTING_FIELDS[4] = {14, 15, 16, 17};

struct SpecModel
{
    std::string section;
    std::string carPrefix;
    int32_t color = 0;
    int32_t levels[5] = {};
    int32_t mission = 0;
    std::string area; // UTF-8
    std::string kana;
    int32_t classNumber = 0;
    int32_t serial = 0;
};

struct RivalModel
{
    std::string key;
    std::string section;
    std::string name;
    std::string nameEng;
    std::string team;
    std::string teamEng;
    std::string course; // empty: no Course key
    int32_t time = 0;
    int32_t dir = 0;
    int32_t weather = 0;
    int32_t weather2 = 0;
    std::string car;
    std::string spec;
    std::string spec2; // empty: no CarSpec2 key
    int32_t timeTable[4] = {90, 90, 90, 90};
    float pace = 0.9f; // "RacePace": below 1, a rival the scripted driver outruns
    // One of the three rivals that close the story (cRivalBattleStatus::kSPECIAL_RIVALS): no
    // scenario program of its own, so no "Scenario" key; the talks' stand-in speaks for it.
    bool special = false;
};

struct Model
{
    std::vector<std::string> partsMakers;
    std::vector<MakerModel> makers;
    std::vector<CourseModel> courses;
    std::vector<RivalModel> rivals;
    std::vector<SpecModel> specs;

    int carCount() const;
    // The model of a car prefix, or null.
    const CarModel* findCar(const std::string& prefix) const;
};

Model makeModel(SetSize size);

// The full set's eighth maker, appended after every other maker, car and part (the rivals and
// specs name none of its cars): cars 0x0700 "HQ1" (colour index 1 of its colours), 0x0701
// "PX8S5" (colour index 4), 0x0702 "KR16T" and 0x0703 "KR16L" (works colour index 3), the works
// cars with parts of parts maker 3 (KR16T three variants of its bumper, two of its wing, KR16L
// one each) and a maker-1 body bumper by the name that replaces its category in a maker-3
// parts map ("ボディ一体型大型樹脂バンパー" on KR16T, the older "ボディ一体大型樹脂バンパー"
// on KR16L); 0x0704 "MANY40" with 40 sets nested three deep and 10 single parts; 0x0705
// "NOCOL" without colours.
constexpr size_t kFIXTURE_MAKER = 7;
constexpr int kFIXTURE_MAKER_COUNT = 8; // makers of the full set
constexpr int kBASE_CAR_COUNT = 128;    // the full set's cars before the fixture maker's
constexpr uint16_t kFIXTURE_HQ1 = 0x0700;
constexpr uint16_t kFIXTURE_PX8S5 = 0x0701;
constexpr uint16_t kFIXTURE_KR16T = 0x0702;
constexpr uint16_t kFIXTURE_KR16L = 0x0703;
constexpr uint16_t kFIXTURE_MANY_SETS = 0x0704;
constexpr uint16_t kFIXTURE_NO_COLOURS = 0x0705;
constexpr const char* kBODY_BUMPER = "ボディ一体型大型樹脂バンパー";
constexpr const char* kBODY_BUMPER_OLD = "ボディ一体大型樹脂バンパー";

// One file below the data folder, path relative to it ("GAME/RIVAL_DATA.ini").
struct File
{
    std::string path;
    std::string bytes;
};

// Every text file: "COURSE/COURSE_DATA.ini", "GAME/RIVAL_DATA.ini", "GAME/RIVALSPEC_DATA.ini",
// "GAME/GAME_SETTING.ini" and the car tables under "CAR/info_csv" and "CAR/eng_info_csv".
std::vector<File> textFiles(const Model& model);
std::string courseText(const Model& model);
std::string rivalText(const Model& model);
std::string rivalSpecText(const Model& model);
std::string gameSettingText(const Model& model);

// The car tables of one folder, in the order the car database reads them: parts makers, car
// makers, then per maker its car table and per car its parameter, colour, parts, parts-set,
// tuning and shop tables.
struct Table
{
    std::string file; // its name in the folder
    std::string bytes;
};
std::vector<Table> carTables(const Model& model, bool japanese);
// The car's parts that its shop table offers after its plain offers, each under its own
// category's tab: those of the categories the tuning shop's dress-up and aero windows list.
std::vector<uint16_t> windowOffers(const CarModel& car);

// The course archive: a few data files per course under its section name.
xafgen::Spec courseArchiveSpec(const Model& model);
// The archive path of a course's file ("KIRIMI/center.pth").
std::string coursePath(const CourseModel& course, const char* file);
// The file a course record names for one of its generated files (tools/coursegen writes them
// below the data folder): "./data/COURSE/KIRIMI/center.pth".
constexpr const char* kCOURSE_FOLDER = "./data/COURSE/";
std::string courseFile(const CourseModel& course, const char* file);
// The course's map model, the record's "Navimap" ("./data/COURSE/KIRIMI/navimap.nav"): a scene
// tools/coursegen writes there and into the archive, where the volume "COURSE" finds the
// redirected name.
constexpr const char* kNAVIMAP_FILE = "navimap.nav";
std::string navimapFile(const CourseModel& course);

// The file a course record names for field k of model set s (0 "Day_Dry" .. 3 "Night_Rain", k
// in the course database's key order); empty when the set has none. A course with scenery
// names the files tools/coursegen writes below "./data/COURSE/<section>/Day_Dry/" ("<key>.efo"
// for the scenes, "<key>.cbs" for the blenders, "<key>.ssf" for their settings), and its other
// sets vary that: "Day_Rain" names a mirrored file that is never written, "Night_Dry" names the
// mirrored file for its specular one too, "Night_Rain" has no "ModelData". The stand names its
// "ModelData.efo" and its four settings ("<key>.ssf") there, in its first set only. Sets of
// other courses name "<section>/<set>_<key>.efo" for every key.
std::string modelSetFile(const CourseModel& course, int set, int field);
// The model-set keys in the course database's order.
constexpr int kMODEL_SET_FIELDS = 31;
const char* modelSetKey(int field);

// "CAR/CAR_COLOR_DATA.txt", the colour chip editor's table (ui/screens/cColorChipEditor.h has
// the format): a row per colour of every car, its values those of the car's colour table.
std::string colorChipText(const Model& model);

// The name check's two word lists (app/cNGWordChecker.h has the format), in the folded form the
// checker compares, in Shift-JIS with CR LF line ends: "GAME/NGWORD_FULL.txt" forbids "ng" and
// "テスト" as the whole name, "GAME/NGWORD_PARTIAL.txt" forbids "bad" and "ダメ" anywhere in it.
std::vector<File> ngWordFiles();

// The "Scenario" value of rival i of the set: the file name of its talks' scenario program.
std::string rivalScenario(size_t rival);

// The story's rivals in the story's order: six areas, each played on a course of the set (the
// set's first six courses in order), with the first rivals of that course and then the special
// rivals, their records where the set has them (rival null where not): VESKALA 3, TERVO 4,
// ONDRA 4, BORUN 5 and "BORUN_LAST", WENRO 3, KARVELO 4 and "KARVELO_EX1", "KARVELO_EX2".
//
// The small set keeps the special rivals on its two courses: "KARVELO_EX1" and "KARVELO_EX2" the
// last of KIRIMI, "BORUN_LAST" the last of SORAGATA after its slow rival "RIVAL_06". The full set
// holds eight rivals a course, as many as a card word keeps results of, so the special rivals
// take the last places of their courses: "BORUN_LAST" is record 31 (HOSHIKAWA), "KARVELO_EX1" and
// "KARVELO_EX2" records 46 and 47 (YUKISAWA); HOSHIKAWA's "RIVAL_30" is slow.
struct StoryRival
{
    std::string area; // the area's id
    int place = 0;    // 1-based within the area
    std::string key;  // the rival's section
    const RivalModel* rival = nullptr;
    size_t index = 0;  // its index in the set's rivals
    size_t course = 0; // the area's course, an index into the set's courses
};
std::vector<StoryRival> storyRivals(const Model& model);
// The row of the talks' versus strip that names the set's rival of that index (its
// "VersusNameIndex"): its place in storyRivals; 0 for a rival outside the story, which no talk
// shows.
size_t versusRow(const Model& model, size_t rival);
// The titles of the versus strip's rows, in the story's order: each rival's English name and
// team ("REN0 - KIRIMI PASS UNION"), in capitals.
std::vector<std::string> versusTitles(const Model& model);

// Writes every file and "COURSE.xaf" into folder (made as needed); false with a reason.
bool writeDataFolder(const Model& model, const std::string& folder, std::string* error);

// A printer bitmap font (carmodel/spec/cBmpImageGS.h) of glyphs `height` rows high: every
// single-byte code its own glyph (half as wide as high), the double-byte codes 64 shared glyphs
// (as wide as high); each glyph a pattern of blocks drawn from its index, the space blank.
std::string printerFont(int height);
// A small printer font for tests and fuzz seeds: 163 table entries (every single-byte code and
// the first double-byte code, 0x81 0x40), glyphs 5 rows high; only three have ink, given row by
// row in sampleGlyphRows ('A' 3 wide, the kana 0xB1 4 wide, 0x81 0x40 5 wide); every other entry
// is 0 wide with an empty record.
std::string sampleFont();
// The rows of the three inked glyphs of sampleFont, top first, '#' for ink: index 0 'A', 1 0xB1,
// 2 0x81 0x40.
const std::vector<std::string>& sampleGlyphRows(int glyph);
// The two printer fonts below the data folder: "FONT/MAVOGOTHIC.22.FON", "FONT/MAVOGOTHIC.38.FON".
std::vector<File> printerFonts();

// The six team-sticker outline fonts below the data folder ("FONT/Olf_FONT/...olf", the names
// player/cUserTeamStickerData.h gives), written through tools/olfgen: every printable ASCII code a
// box of its own size, slightly different in each font.
std::vector<File> stickerFonts();

// The avatar file of a body type (player/card/AvatarBuilder.h): a default body and one part per
// item id 1 to 390 (388 for type 1), of layer kind (id - 1) mod 7 + 1, each drawn in its kind's
// slot as a half-transparent-edged ellipse in one of eight colours.
std::string avatarFile(int type);
// Both avatar files: "AVATAR/man_256_fix_bis_full.avt", "AVATAR/wmn_256_fix_bis_full.avt".
std::vector<File> avatarFiles();

// The rivals' lines files of the monologue (race/rival/cMonologueResource.h has the format).
// Each rival's record names one file per row, below the data folder.
constexpr int kLINE_ROWS = 7;
extern const char* const kLINE_KEYS[kLINE_ROWS]; // "MlgStart" ... "MlgPassBehind"
constexpr const char* kDATA_PREFIX = "./data/";
struct LinePart
{
    std::string cue; // at most 63 bytes kept
    int32_t face = 0; // the face shown plus 1
};
struct LineModel
{
    enum : uint32_t {
        kNEAR = 0x1, kMIDDLE = 0x2, kFAR = 0x4, kSECTION_FIRST = 0x8, kLAST_STRETCH = 0x80,
        kREPEATABLE = 0x100,
    };
    uint32_t flags = 0;
    std::vector<int32_t> condition; // the words after the count
    std::vector<LinePart> parts;
};
std::string linesFile(const std::vector<LineModel>& lines);
// Three lines of a rival's row: one for any distance and section, repeatable, without a
// condition; one near (and in the last stretch) of two parts for a car tuned at all; one middle
// or far for a male player or a wet course.
std::vector<LineModel> rivalLines(size_t rival, int row);
// "GAME/MONOLOGUE/RIVAL_00/MlgStart.mlg"
std::string rivalLinesPath(const RivalModel& rival, int row);
std::vector<File> rivalLinesFiles(const Model& model);

// Shift-JIS of a UTF-8 text; the text itself when it cannot be converted.
std::string sjis(const std::string& utf8);

// Fuzz seeds. A car-table seed holds the tables of car_tables' call order separated by '\f'; a
// piece "!" stands for a table that cannot be read. Rival and game seeds are settings texts
// after the course text, separated by '\f'.
struct Seed
{
    std::string name;
    std::string bytes;
};
std::vector<Seed> carTableSeeds();
std::vector<Seed> courseSeeds();
std::vector<Seed> rivalSeeds();
std::vector<Seed> gameSeeds();
// Lines files of the monologue: rows as the rivals have them, a file of sixteen-term conditions,
// an empty set, and files that break one rule each (size word, offsets, counts, cue names).
std::vector<Seed> linesSeeds();
constexpr char kPIECE_SEPARATOR = '\f';
std::vector<std::string> splitPieces(const uint8_t* data, size_t size);

} // namespace gamedbgen
