/*
 * Builds a made-up racing game's database from fixed tables and index arithmetic, so equal calls
 * give equal data. makeModel comes first: it fills a Model with makers, cars, courses, specs and
 * rivals, numbers the cars and adds two special courses. The text and table writers only read that
 * Model and turn it into ini texts, comma tables and an archive of placeholder course files, while
 * the fonts and avatar pictures need no Model. writeDataFolder puts all of these on disk, and the
 * seed functions join or damage the same texts for fuzzing. Several writers repeat one formula
 * (part ids, colour chips, story order, lines paths), and these copies have to change together.
 */
#include "tools/gamedbgen/GameDbGen.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "carmodel/spec/ShiftJisText.h"
#include "tools/olfgen/OlfGen.h"

namespace gamedbgen {
namespace {

// The attribute has the compiler check the arguments against the pattern. A result longer than 511
// bytes is cut to fit the buffer, so longer texts are joined from several calls.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof(buffer), pattern, args);
    va_end(args);
    return buffer;
}

// The model stem of a tuning step: the engine's and the body's steps name the shop's posed part
// models (every other car the rotary engine's), the others "TUNE_<category>_<step>".
std::string tuningModelStem(int serial, int category, int step)
{
    // The row is picked by the parity of the car's running number: car 0 gets "PORT_POLISH" for
    // its first engine step and car 1 "PORT_POLISH_ROTARY".
    static const char* const kENGINE[2][3] = {
        {"PORT_POLISH", "BOA_UP", "RACE_ENGINE"},
        {"PORT_POLISH_ROTARY", "SIDE_PORT_TUNING", "SUPER_CHARGER"}};
    static const char* const kBODY[3] = {"LIGHTWEIGHT_LV1", "SPOT", "LIGHTWEIGHT_LV2"};
    // Guards both tables, which have three columns. A fourth step (step 3) of the engine or body
    // falls through to a generated name such as "TUNE_0_3".
    if (step >= 0 && step < 3) {
        if (category == 0)
            return kENGINE[serial % 2][step];
        if (category == 1)
            return kBODY[step];
    }
    return format("TUNE_%d_%d", category, step);
}

// ---- The description ----

struct MakerName
{
    // Goes in front of generated car prefixes ("ARK02") and into the file name of the maker's car
    // table.
    const char* prefix;
    const char* name; // UTF-8
    const char* nameEng;
};
// The order counts: a maker's index becomes the high byte of its cars' ids, and makeFull's
// perMaker needs one count for each row here.
const MakerName kMAKERS[] = {
    {"ARK", "アーケル", "Arkel"},  {"BEN", "ベンリ", "Benri"},    {"COR", "コルヴァン", "Corvan"},
    {"DAI", "ダイセン", "Daisen"}, {"EIM", "エイムラ", "Eimura"}, {"FUY", "フユウ", "Fuyou"},
    {"GAR", "ガラン", "Garan"},
};
// Chassis codes, used first; the full set makes further ones from the maker prefix.
const char* const kCHASSIS[] = {"D15", "KC11R"};

struct CourseName
{
    // Serves as the ini section name, the course's folder name and the key by which rivals refer
    // to the course.
    const char* section;
    const char* name;
    const char* nameEng;
};
// makeFull gives each row eight rivals by index, 96 in all, and storyRivals pairs its six areas
// with the first six courses. Reordering the rows therefore moves rivals between story areas.
const CourseName kCOURSES[] = {
    {"KIRIMI", "霧見峠", "Kirimi Pass"}, {"SORAGATA", "空潟", "Soragata"},
    {"TSUKIHARA", "月原", "Tsukihara"},  {"HOSHIKAWA", "星川", "Hoshikawa"},
    {"MINEOKA", "峰丘", "Mineoka"},      {"YUKISAWA", "雪沢", "Yukisawa"},
    {"KAZEMORI", "風森", "Kazemori"},    {"AONAMI", "青波", "Aonami"},
    {"TAKIBE", "滝辺", "Takibe"},        {"SHIRAKUMO", "白雲", "Shirakumo"},
    {"KUROISHI", "黒石", "Kuroishi"},    {"HIBARA", "火原", "Hibara"},
};

// Centre-path point counts of the generated courses (tools/coursegen), 2 m apart.
constexpr int kMOUNTAIN_POINTS = 600;
constexpr int kCIRCUIT_POINTS = 400;
// Whole points of run-off before the first and after the last checkpoint of a point-to-point
// course, so that both grids stand on the road in either direction.
constexpr int kRUN_OFF = 20;

// count checkpoints of a point-to-point course, evenly from start to goal, each half-way between
// two centre points.
std::vector<float> pointToPoint(int points, int count)
{
    std::vector<float> out;
    // Worked through for 600 points and 3 checkpoints: first is 20.5 and span 559, so the values
    // before rounding are 20.5, 300 and 579.5, and the results 20.5, 300.5 and 579.5. Flooring and
    // adding a half is what keeps each one between two centre points. count must be at least 2,
    // because the step divides by count - 1.
    const double first = kRUN_OFF + 0.5;
    const double span = double(points - 1 - 2 * kRUN_OFF);
    for (int k = 0; k < count; ++k)
        out.push_back(float(std::floor(first + span * k / (count - 1)) + 0.5));
    return out;
}

// A circuit's line is centre point 0: the forward grid stands 5 points before it (checkpoint 0
// less 1), the reverse grid 5 points after it (the last checkpoint plus 1).
std::vector<float> circuit(int points)
{
    // 400 points give 396 and 4, which puts the grids at points 395 and 5. The checkpoints run
    // downwards here, unlike those of a point-to-point course.
    return {float(points - 4), 4.0f};
}

// Runs parallel to the English names below: makeFull reads both with r % 8, so the two need the
// same length and order.
const char* const kRIVAL_NAMES[] = {"レン", "カイ", "ミオ", "ソウ", "ユナ", "ハル", "リク", "アオ"};
const char* const kRIVAL_NAMES_ENG[] = {"Ren", "Kai", "Mio", "Sou", "Yuna", "Haru", "Riku", "Ao"};
// Six plate areas and, below, six plate kana, both read with s % 6 in makeFull.
const char* const kAREAS[] = {"札幌", "品川", "横浜", "大阪", "福岡", "沖縄"};
const char* const kKANA[] = {"さ", "す", "せ", "た", "な", "ろ"};

// The hand-written set. carTableSeeds relies on its order: the first maker's first car has to come
// first, because the seeds damage tables by position. The initializers are positional, so a new
// member in the middle of a struct shifts the values after it.
Model makeSmall()
{
    Model m;
    m.partsMakers = {"TORQA", "VELD", "KOSHI"};
    MakerModel a{"ARK", "アーケル", "Arkel", {}};
    a.cars.push_back({"D15", "アーケル D15", "Arkel D15", 0, 3, 4, 2, 2, 0, {}, {}});
    a.cars.push_back({"KC11R", "アーケル KC11R", "Arkel KC11R", 0, 2, 3, 1, 1, 0, {}, {}});
    a.cars.push_back({"ARK02", "アーケル ARK02", "Arkel ARK02", 0, 1, 2, 1, 0, 0, {}, {}});
    MakerModel b{"BEN", "ベンリ", "Benri", {}};
    b.cars.push_back({"BEN00", "ベンリ BEN00", "Benri BEN00", 0, 2, 2, 1, 1, 0, {}, {}});
    b.cars.push_back({"BEN01", "ベンリ BEN01", "Benri BEN01", 1, 1, 1, 0, 0, 0, {}, {}});
    m.makers = {a, b};
    m.courses.push_back({"0", "KIRIMI", "霧見峠", "Kirimi Pass", 0, 0,
                         pointToPoint(kMOUNTAIN_POINTS, 3), kMOUNTAIN_POINTS, true, true, true});
    m.courses.push_back({"1", "SORAGATA", "空潟", "Soragata", 3, 2, circuit(kCIRCUIT_POINTS),
                         kCIRCUIT_POINTS, false, false, false});
    // A course without checkpoints or centre points. makeModel and the reader of the texts thereby
    // meet a course that has no road.
    m.courses.push_back({"2", "URAMICHI", "裏道", "Uramichi", -1, 0, {}, 0, false, false, false});
    m.specs.push_back({"SPEC_00", "D15", 2, {1, 2, 3, 4, 5}, 1, "札幌", "さ", 1234, 123456});
    m.specs.push_back({"SPEC_01", "KC11R", 1, {0, 0, 7, 0, 1}, 0, "品川", "ろ", 55, 4321});
    RivalModel r0{
        "0", "RIVAL_00", "レン", "Ren",     "霧見走り屋", "Kirimi Runners", "KIRIMI", 1, 1,
        1,   0,          "D15",  "SPEC_00", "",           {75, 10, 10, 15}};
    RivalModel r1{
        "1", "RIVAL_01", "カイ", "Kai",   "霧見走り屋", "Kirimi Runners", "KIRIMI",        0,
        0,   0,          1,      "KC11R", "SPEC_01",    "SPEC_00",        {80, 12, 12, 12}};
    RivalModel r2{
        "2", "RIVAL_02", "ミオ",  "Mio",     "空潟連合", "Soragata Union", "SORAGATA", 0, 1,
        0,   0,          "BEN00", "SPEC_00", "",         {90, 90, 90, 90}};
    // Names a car and a spec that the model does not hold and has neither team nor course, so
    // rivalText leaves out the team keys and the course, time, direction and weather keys for it.
    RivalModel r3{"3",      "RIVAL_03", "ソウ", "Sou",           "", "", "", 0, 0, 0, 0,
                  "NOSUCH", "NOSPEC",   "",     {90, 90, 90, 90}};
    // The story's closing rivals and a slow one the scripted driver outruns, after the others so
    // that no record moves: the hidden rivals the last of KIRIMI, the final rival the last of
    // SORAGATA, the slow rival before it; SORAGATA's by day and dry, the only sets it has.
    RivalModel r4{
        "4", "KARVELO_EX1", "ユナ",    "Yuna", "霧見走り屋",    "Kirimi Runners", "KIRIMI", 1, 0, 0,
        1,   "D15",         "SPEC_01", "",     {75, 10, 10, 15}};
    // Marks a closing rival: storyRivals passes over it when it fills an area's ordinary places
    // and looks it up by section name instead, and rivalText writes no Scenario key for it.
    r4.special = true;
    RivalModel r5{
        "5", "KARVELO_EX2", "ハル",    "Haru", "霧見走り屋",    "Kirimi Runners", "KIRIMI", 1, 1, 1,
        0,   "KC11R",       "SPEC_00", "",     {75, 10, 10, 15}};
    r5.special = true;
    RivalModel r6{
        "6", "RIVAL_06", "リク",  "Riku",    "空潟連合", "Soragata Union", "SORAGATA", 0, 0,
        0,   0,          "ARK02", "SPEC_01", "",         {150, 30, 30, 30}};
    r6.pace = 0.5f;
    RivalModel r7{"7",
                  "BORUN_LAST",
                  "アオ",
                  "Ao",
                  "空潟連合",
                  "Soragata Union",
                  "SORAGATA",
                  0,
                  0,
                  0,
                  0,
                  "KC11R",
                  "SPEC_01",
                  "SPEC_00",
                  {90, 90, 90, 90}};
    r7.special = true;
    m.rivals = {r0, r1, r2, r3, r4, r5, r6, r7};
    return m;
}

// ---- The fixture maker ----

PartModel partOf(uint16_t id, const std::string& name, const std::string& nameEng,
                 const std::string& stem, int32_t maker, int32_t value = 0)
{
    // The maker comes before the value here, while carTables writes the value column first and the
    // maker after it.
    return {id, name, nameEng, stem, maker, value};
}

// The parts of the generated car folder (tools/scenegen writes them under the same stems for
// the fixture cars and every maker's first car; every car of the full set lists them): body,
// window, team sticker, lamp cover, muffler, driver, wheel, caliper; a second body and muffler
// from other makers; a part without a model.
std::vector<PartModel> folderParts()
{
    // The high byte of an id is the category that windowOffers tests. Members of folderSets refer
    // to these ids, so an id changed here has to change there too. The last part has an empty stem
    // and belongs to neither set.
    return {partOf(0x0101, "ホイール", "Wheel", "wheel", 0),
            partOf(0x4001, "ボディ", "Body", "body", 0),
            partOf(0x4002, "エアロボディ", "Aero Body", "body_aero", 1, 3),
            partOf(0x5001, "ランプカバー", "Lamp Cover", "cover", 0),
            partOf(0x7C01, "マフラー", "Muffler", "muffler", 0),
            partOf(0x7C02, "スポーツマフラー", "Sport Muffler", "muffler_sport", 2, -2),
            partOf(0x8501, "ウインドウ", "Window", "window", 0),
            partOf(0x8880, "チームステッカー", "Team Sticker", "teamst", 0),
            partOf(0x9401, "キャリパー", "Caliper", "caliper", 0),
            partOf(0xA501, "ドライバー", "Driver", "driver", 0),
            partOf(0xF800, "ナンバー", "Plate", "", 0)};
}

// 0xFE00 is the set every rival spec names. The closing pairs 7, 1 and 8, 2 are the same ones
// carTables writes for sets it makes up from a bare part count.
std::vector<SetModel> folderSets()
{
    return {{0xFE00, "標準", "Standard", {0x0101, 0x4001, 0x5001, 0x7C01, 0x8501, 0x8880, 0x9401,
                                          0xA501}, 7, 1},
            {0xFE01, "スポーツ", "Sport", {0x4002, 0x7C02}, 8, 2}};
}

// Leaves the parts count and the id alone. fixtureMaker sets the count once the lists are final,
// and numberCars sets the id once the maker has its place in the model.
CarModel fixtureCar(const std::string& prefix, int colors)
{
    CarModel car;
    car.prefix = prefix;
    car.name = "ヒノワ " + prefix;
    car.nameEng = "Hinowa " + prefix;
    car.colors = colors;
    car.tuningSteps = 3;
    car.shopOffers = 4;
    car.partList = folderParts();
    car.setList = folderSets();
    return car;
}

// The works cars' maker-3 parts: bumpers (category 0x44) and wings (0x48), `bumpers` and
// `wings` of them, and the maker-1 body bumper (category 0x4C) named `bodyBumper`.
void addWorksParts(CarModel& car, int bumpers, int wings, uint16_t bodyBumperId,
                   const char* bodyBumper)
{
    // Bumper ids count up from 0x4401 and the "No Bumper" part holds 0x44FF, so at most 254 works
    // bumpers fit without two parts sharing an id.
    car.partList.push_back(partOf(0x4400, "純正バンパー", "Genuine Bumper", "bumper", 0));
    for (int k = 0; k < bumpers; ++k)
        car.partList.push_back(partOf(uint16_t(0x4401 + k), format("ワークスバンパー%d", k),
                                      format("Works Bumper %d", k), format("bumper_w%d", k), 3));
    for (int k = 0; k < wings; ++k)
        car.partList.push_back(partOf(uint16_t(0x4801 + k), format("ワークスウイング%d", k),
                                      format("Works Wing %d", k), format("wing_w%d", k), 3));
    car.partList.push_back(partOf(bodyBumperId, bodyBumper, "Body Bumper", "body_bumper", 1));
    car.partList.push_back(partOf(0x44FF, "バンパーなし", "No Bumper", "", 0));
    // The stock bumper joins the car's first set, so the set list must not be empty when this
    // runs.
    car.setList.front().members.push_back(0x4400);
}

// 40 sets: 0xFE00 holds the first part; set k of 0xFE01-0xFE27 holds part k mod 10 and, unless
// k is a multiple of 3, the next set (0xFE01 -> 0xFE02 -> 0xFE03: three deep). 10 single parts
// 0x6000-0x6900 of makers 0 to 2.
CarModel manySetsCar()
{
    // Starts from an ordinary fixture car for its names, tuning steps and offers, then drops the
    // folder's parts and sets, whose ids this car does not use.
    CarModel car = fixtureCar("MANY40", 4);
    car.partList.clear();
    car.setList.clear();
    for (int k = 0; k < 10; ++k)
        car.partList.push_back(partOf(uint16_t(0x6000 + (k << 8)), format("部品%d", k),
                                      format("Part %d", k), format("single%d", k), k % 3));
    car.setList.push_back({0xFE00, "標準", "Standard", {0x6000}, 7, 1});
    for (int k = 1; k < 40; ++k) {
        SetModel set{uint16_t(0xFE00 + k), format("セット%02d", k), format("Set %02d", k),
                     {uint16_t(0x6000 + ((k % 10) << 8))}, 8, 2};
        // The last set, 39, is a multiple of 3 and ends its chain. With 41 sets, set 40 would name
        // 0xFE29, which would not exist.
        if (k % 3 != 0)
            set.members.push_back(uint16_t(0xFE01 + k));
        car.setList.push_back(set);
    }
    return car;
}

// The order of the push_backs fixes the cars' ids. As the eighth maker of the full set this one
// has index 7, so HQ1 gets 0x0700 and PX8S5 0x0701.
MakerModel fixtureMaker()
{
    MakerModel maker{"HIN", "ヒノワ", "Hinowa", {}};
    maker.cars.push_back(fixtureCar("HQ1", 6));
    maker.cars.push_back(fixtureCar("PX8S5", 6));
    CarModel kr16t = fixtureCar("KR16T", 5);
    addWorksParts(kr16t, 3, 2, 0x4C01, kBODY_BUMPER);
    maker.cars.push_back(kr16t);
    CarModel kr16l = fixtureCar("KR16L", 5);
    addWorksParts(kr16l, 1, 1, 0x4C02, kBODY_BUMPER_OLD);
    maker.cars.push_back(kr16l);
    maker.cars.push_back(manySetsCar());
    maker.cars.push_back(fixtureCar("NOCOL", 0));
    // Comes after addWorksParts and manySetsCar have changed the lists, so that the count agrees
    // with what each list finally holds.
    for (CarModel& car : maker.cars)
        car.parts = int(car.partList.size());
    return maker;
}

// Values are spread by remainders of running indices, so the data varies without random numbers.
// The steps build on one another: specs pick cars, rivals pick cars and specs, then closing rivals
// overwrite some fields, and the fixture maker is added last.
Model makeFull()
{
    Model m;
    m.partsMakers = {"TORQA", "VELD", "KOSHI", "MARUBA", "ZENT", "OKAYU"};
    // One count for each row of kMAKERS: 24 + 20 + 18 + 18 + 16 + 16 + 16 = 128.
    const int perMaker[] = {24, 20, 18, 18, 16, 16, 16}; // 128 cars
    int chassis = 0;
    int made = 0;
    for (size_t k = 0; k < sizeof(kMAKERS) / sizeof(kMAKERS[0]); ++k) {
        MakerModel maker{kMAKERS[k].prefix, kMAKERS[k].name, kMAKERS[k].nameEng, {}};
        for (int i = 0; i < perMaker[k]; ++i, ++made) {
            // The two fixed codes go to the first maker's first two cars, but i counts on, so the
            // third car is "ARK02" and there is no "ARK00" or "ARK01".
            std::string prefix = chassis < int(sizeof(kCHASSIS) / sizeof(kCHASSIS[0]))
                                     ? kCHASSIS[chassis++]
                                     : format("%s%02d", kMAKERS[k].prefix, i);
            CarModel car;
            car.prefix = prefix;
            car.name = std::string(kMAKERS[k].name) + " " + prefix;
            car.nameEng = std::string(kMAKERS[k].nameEng) + " " + prefix;
            // The last car of every maker is withdrawn from sale.
            car.flags = i == perMaker[k] - 1 ? 1 : 0;
            // Gives 4 to 8 colours. The lower bound matters, as the specs below choose colours 0
            // to 3 without looking at the car.
            car.colors = 4 + made % 5;
            // The parts and sets of the car folder scenegen writes (under every maker's first
            // car's prefix): a car listing stems its folder lacks loads no body or wheels.
            car.partList = folderParts();
            car.setList = folderSets();
            car.parts = int(car.partList.size());
            car.tuningSteps = 3;
            car.shopOffers = 4 + made % 3;
            maker.cars.push_back(car);
        }
        m.makers.push_back(maker);
    }
    for (size_t c = 0; c < sizeof(kCOURSES) / sizeof(kCOURSES[0]); ++c) {
        CourseModel course;
        course.key = format("%02zu", c);
        course.section = kCOURSES[c].section;
        course.name = kCOURSES[c].name;
        course.nameEng = kCOURSES[c].nameEng;
        // Courses 3, 7 and 11 are circuits (type 3). The others take types 0 to 2, and their lap
        // count of 0 makes courseText write 2.
        course.courseType = c % 4 == 3 ? 3 : int32_t(c % 3);
        course.laps = course.courseType == 3 ? 3 : 0;
        course.pathPoints = course.courseType == 3 ? kCIRCUIT_POINTS : kMOUNTAIN_POINTS;
        course.checkpoints = course.courseType == 3
                                 ? circuit(kCIRCUIT_POINTS)
                                 : pointToPoint(kMOUNTAIN_POINTS, 3 + int(c % 6));
        course.rainSet = c % 2 == 0;
        course.nightSets = c % 3 != 1;
        course.timeSections = true;
        m.courses.push_back(course);
    }
    // The pointers lead into m.makers, so nothing may be added there until the specs and rivals
    // are done. Leaving out the last car of each of the seven makers leaves 121 of the 128.
    const std::vector<const CarModel*> cars = [&] {
        std::vector<const CarModel*> enabled;
        for (const MakerModel& maker : m.makers)
            for (const CarModel& car : maker.cars)
                if (!(car.flags & 1))
                    enabled.push_back(&car);
        return enabled;
    }();
    for (int s = 0; s < 48; ++s) {
        SpecModel spec;
        spec.section = format("SPEC_%02d", s);
        // Steps through the list by fives and wraps: spec 24 takes car 120, the last, and spec 25
        // takes 125 - 121 = 4, which is ARK04.
        spec.carPrefix = cars[size_t(s * 5) % cars.size()]->prefix;
        spec.color = s % 4;
        for (int l = 0; l < 5; ++l)
            spec.levels[l] = (s + l) % 8;
        spec.mission = s % 2;
        spec.area = kAREAS[s % 6];
        spec.kana = kKANA[s % 6];
        spec.classNumber = 300 + s;
        spec.serial = 1000 + 37 * s;
        m.specs.push_back(spec);
    }
    // Eight rivals for each of the twelve courses: r / 8 is the course and r % 8 the place in it.
    // A thirteenth course's worth of rivals would read past kCOURSES.
    for (int r = 0; r < 96; ++r) {
        RivalModel rival;
        rival.key = format("%02d", r);
        rival.section = format("RIVAL_%02d", r);
        // The number added is the course index, which keeps the eight repeated names distinct:
        // rival 9 is "Kai1" in English.
        rival.name = std::string(kRIVAL_NAMES[r % 8]) + format("%d", r / 8);
        rival.nameEng = std::string(kRIVAL_NAMES_ENG[r % 8]) + format("%d", r / 8);
        rival.team = std::string(kCOURSES[r / 8].name) + "連合";
        rival.teamEng = std::string(kCOURSES[r / 8].nameEng) + " Union";
        rival.course = kCOURSES[r / 8].section;
        // Time, direction and weather are the three low bits of r, so the eight rivals of a course
        // cover all eight combinations.
        rival.time = r % 2;
        rival.dir = (r / 2) % 2;
        rival.weather = (r / 4) % 2;
        rival.weather2 = 1 - rival.weather;
        rival.car = cars[size_t(r * 3) % cars.size()]->prefix;
        // Rivals outnumber specs two to one, so rivals r and r + 48 share a spec. Every third
        // rival also names a second one, seven places further on.
        rival.spec = m.specs[size_t(r) % m.specs.size()].section;
        rival.spec2 = r % 3 == 0 ? m.specs[size_t(r + 7) % m.specs.size()].section : "";
        const int32_t table[4] = {60 + r % 30, 10 + r % 5, 10, 15};
        std::copy(table, table + 4, rival.timeTable);
        m.rivals.push_back(rival);
    }
    // The story's closing rivals take the last places of their courses' eight, HOSHIKAWA's and
    // YUKISAWA's (the story's BORUN and KARVELO), keeping every record's place and id; the rival
    // before the final one is slow.
    const struct
    {
        // Index into m.rivals: 31 is the last rival of course 3, and 46 and 47 are the last two of
        // course 5.
        size_t record;
        const char* key;
    } closing[] = {{31, "BORUN_LAST"}, {46, "KARVELO_EX1"}, {47, "KARVELO_EX2"}};
    for (const auto& c : closing) {
        // Only the section changes and the order key stays, so the record keeps its place.
        // storyRivals finds the rival by this name, and its lines files lie in a folder of the
        // same name.
        m.rivals[c.record].section = c.key;
        m.rivals[c.record].special = true;
    }
    m.rivals[30].pace = 0.5f;
    const int32_t slowTable[4] = {150, 30, 30, 30};
    std::copy(slowTable, slowTable + 4, m.rivals[30].timeTable);
    // After the rivals and specs chose their cars, so that none of theirs moves.
    m.makers.push_back(fixtureMaker());
    return m;
}

// The maker's index goes in the high byte and the car's in the low byte, so the first car of the
// second maker is 0x0100. A maker may have 256 cars at most before ids run into the next maker's.
// It must run after the last maker or car is added, since the writers take the ids from here.
void numberCars(Model& m)
{
    for (size_t k = 0; k < m.makers.size(); ++k)
        for (size_t i = 0; i < m.makers[k].cars.size(); ++i)
            m.makers[k].cars[i].id = uint16_t(k << 8 | i);
}

// ---- Texts ----

void line(std::string& out, const std::string& key, const std::string& value)
{
    out += key + " = " + value + "\n";
}

void section(std::string& out, const std::string& name)
{
    out += "\n[ " + name + " ]\n";
}

// The position in this table is the field number that modelSetKey and modelSetFile take, and field
// 0, ModelData, is tested by number there. Keep the order, and keep kMODEL_SET_FIELDS within the
// table's length.
const char* const kMODEL_KEYS[] = {"ModelData",
                                   "MiddleModelData",
                                   "LowestModelData",
                                   "SpecularModelData",
                                   "DetailedSkyModelData",
                                   "SpecularSkyModelData",
                                   "MountainModelData",
                                   "MirroredModelData",
                                   "DiffuseMap",
                                   "MirroredSkyModelData",
                                   "TreeModelData",
                                   "GammaMap",
                                   "GalleryModel",
                                   "RaceBlenderSetting",
                                   "RaceLightScattering0",
                                   "RaceCarFogSetting0",
                                   "RaceEffectShaderSetting0",
                                   "RaceSorvelShaderSetting0",
                                   "RaceLightScattering1",
                                   "RaceCarFogSetting1",
                                   "RaceEffectShaderSetting1",
                                   "RaceSorvelShaderSetting1",
                                   "DemoBlenderSetting",
                                   "DemoLightScattering0",
                                   "DemoCarFogSetting0",
                                   "DemoEffectShaderSetting0",
                                   "DemoSorvelShaderSetting0",
                                   "DemoLightScattering1",
                                   "DemoCarFogSetting1",
                                   "DemoEffectShaderSetting1",
                                   "DemoSorvelShaderSetting1"};

// The files a record names beside its centre path; the archive holds a stand-in of each under
// the section's name.
const char* const kCOURSE_FILES[] = {"center.pth",      "side_l.pth",    "side_r.pth",
                                     "record.pth",      "collision.col", kNAVIMAP_FILE,
                                     "model_index.dat", "light.lst",     "corner.seg"};

const CarModel* carOf(const Model& m, const std::string& prefix)
{
    return m.findCar(prefix);
}

} // namespace

// Counts withdrawn cars too, as it does not look at the flags.
int Model::carCount() const
{
    int n = 0;
    for (const MakerModel& maker : makers)
        n += int(maker.cars.size());
    return n;
}

// Returns the first car with the prefix, or null when there is none, as for the small set's rival
// car "NOSUCH". The pointer leads into this Model and lasts only as long as its maker and car
// lists stay unchanged.
const CarModel* Model::findCar(const std::string& prefix) const
{
    for (const MakerModel& maker : makers)
        for (const CarModel& car : maker.cars)
            if (car.prefix == prefix)
                return &car;
    return nullptr;
}

// The steps depend on their order: cars are numbered once all makers are in, and the scenery flags
// are set before the first course is copied, because the copy takes them over.
Model makeModel(SetSize size)
{
    Model m = size == SetSize::Small ? makeSmall() : makeFull();
    numberCars(m);
    // The mountain road coursegen writes the scenery of; in the full set, the game's, every
    // course with a road, in every time of day and weather.
    if (!m.courses.empty())
        m.courses[0].scenery = true;
    if (size == SetSize::Full)
        for (CourseModel& c : m.courses)
            if (!c.checkpoints.empty()) {
                c.scenery = c.completeSets = true;
                // Replaces the pattern of rain and night sets that makeFull gave its courses.
                c.rainSet = c.nightSets = true;
            }
    // The selector is a stand and no road: it has no checkpoints, modelSetFile gives it files for
    // the dry day only, and courseArchiveSpec passes over it.
    CourseModel selector;
    selector.key = kSELECTOR_KEY;
    selector.section = kSELECTOR;
    selector.name = kSELECTOR;
    selector.nameEng = kSELECTOR;
    selector.courseType = -1;
    selector.stand = true;
    m.courses.push_back(selector);
    // The first course's road is reused under a second name, so this is done only when that course
    // has one. The copy keeps its checkpoints, point count and rain set.
    if (!m.courses.front().checkpoints.empty()) {
        CourseModel borun = m.courses.front();
        borun.key = kBORUN_KEY;
        borun.section = kBORUN;
        borun.name = "ボルン";
        borun.nameEng = kBORUN;
        borun.courseType = -1;
        borun.laps = 0;
        borun.nightSets = true;
        // Keeps gameSettingText from writing the four time sections for this copy.
        borun.timeSections = false;
        // Its night scenes of its own: the scene plays at night.
        borun.scenery = borun.completeSets;
        // Both flags follow completeSets. In the small set the first course has scenery but no
        // complete sets, so the copy ends up with neither and takes archive names for its models.
        borun.ownNightScenes = borun.completeSets;
        m.courses.push_back(borun);
    }
    return m;
}

// Converts one text for the Japanese files. A text that cannot be converted comes back unchanged
// in UTF-8, with no error reported.
std::string sjis(const std::string& utf8)
{
    // One byte more than the UTF-8 text is enough: a Shift-JIS character takes at most two bytes,
    // and the characters that take two have at least two in UTF-8.
    std::vector<char> out(utf8.size() + 1);
    const int written = shiftjis::fromUtf8(out.data(), int(out.size()), utf8.c_str());
    return written < 0 ? utf8 : std::string(out.data(), size_t(written));
}

// The name inside the course archive, such as "KIRIMI/center.pth". courseFile puts the course
// folder in front of it for files read from the host folder.
std::string coursePath(const CourseModel& course, const char* file)
{
    return course.section + "/" + file;
}

std::string courseFile(const CourseModel& course, const char* file)
{
    return kCOURSE_FOLDER + coursePath(course, file);
}

std::string navimapFile(const CourseModel& course)
{
    return courseFile(course, kNAVIMAP_FILE);
}

// Writes the order list first, then each course's own section, followed directly by its model-set
// sections. Names are converted to Shift-JIS, while keys, paths and English names go out as they
// are.
std::string courseText(const Model& m)
{
    std::string out = ";; Courses of the game's world.\n";
    section(out, "CourseOrder");
    for (const CourseModel& c : m.courses)
        line(out, c.key, c.section);
    for (size_t i = 0; i < m.courses.size(); ++i) {
        const CourseModel& c = m.courses[i];
        section(out, c.section);
        line(out, "Name", sjis(c.name));
        line(out, "NameEng", c.nameEng);
        line(out, "DirName0", sjis("上り"));
        line(out, "DirName1", sjis("下り"));
        line(out, "DirNameEng0", "Uphill");
        line(out, "DirNameEng1", "Downhill");
        // Hexadecimal steps of 16 give each course a value of its own: course 2 gets 0x20.
        line(out, "Flag", format("0x%zx", i * 16));
        line(out, "CourseType", format("%d", c.courseType));
        // A lap count of 0 is written as 2, so point-to-point courses do not appear with 0 laps.
        line(out, "NumLaps", format("%d", c.laps != 0 ? c.laps : 2));
        for (size_t k = 0; k < c.checkpoints.size(); ++k)
            line(out, format("Checkpoint%zu", k), format("%.1f", double(c.checkpoints[k])));
        // The tree paths are read from the host folder, beside the centre path. The biases are
        // the tree object's distances; the third, its far distance, is left out on the courses
        // without scenery (read as 1.0).
        line(out, "TreePath0", courseFile(c, "tree0.pth"));
        line(out, "TreePath1", courseFile(c, "tree1.pth"));
        line(out, "TreeLODBias0", c.scenery ? "40" : "0.5");
        line(out, "TreeLODBias1", c.scenery ? "120" : "0.75");
        if (c.scenery)
            line(out, "TreeLODBias2", "400");
        static const char* const kKeys[] = {"CenterPath",     "SidePathL",    "SidePathR",
                                            "RecordPath",     "Collision",    "Navimap",
                                            "ModelIndexData", "LightSetting", "CornerSegment"};
        // Keys and files are paired by index, so kKeys and kCOURSE_FILES need the same length and
        // order.
        for (size_t k = 0; k < sizeof(kKeys) / sizeof(kKeys[0]); ++k)
            line(out, kKeys[k], courseFile(c, kCOURSE_FILES[k]));
        line(out, "SongForDay", format("%zu", i));
        line(out, "SongForNight", format("0x%zx", i + 16));
        static const char* const kRanks[] = {"TAResult_S_FD", "TAResult_S_FW", "TAResult_S_BD",
                                             "TAResult_S_BW", "TAResult_A_FD", "TAResult_A_FW",
                                             "TAResult_A_BD", "TAResult_A_BW"};
        // The first four ranks get 2 minutes and the last four 3, while the seconds shift with
        // course and rank: course 0 has 2:00 for its first rank and 3:05 for its sixth.
        for (int k = 0; k < 8; ++k)
            line(out, kRanks[k], format("%d:%02d", 2 + k / 4, int(i * 3 + size_t(k)) % 60));
        // coursegen's three gallery paths; the keys leave gaps, which the reader skips.
        line(out, "GalleryPath0", courseFile(c, "gallery0.pth"));
        line(out, "GalleryPath1", courseFile(c, "gallery1.pth"));
        line(out, "GalleryPath4", courseFile(c, "gallery2.pth"));
        // The dry day is written for every course. Both night sets hang on nightSets alone, so a
        // course may have a rainy night without a rainy day.
        const bool own[4] = {true, c.rainSet, c.nightSets, c.nightSets};
        static const char* const kSets[] = {"Day_Dry", "Day_Rain", "Night_Dry", "Night_Rain"};
        for (int s = 0; s < 4; ++s) {
            if (!own[s])
                continue;
            section(out, c.section + "_" + kSets[s]);
            for (int k = 0; k < kMODEL_SET_FIELDS; ++k) {
                // An empty name means that this set has no such file, and the key is then left out
                // rather than written with an empty value.
                const std::string file = modelSetFile(c, s, k);
                if (!file.empty())
                    line(out, kMODEL_KEYS[k], file);
            }
        }
    }
    return out;
}

// Gives an empty string for a field out of range, which modelSetFile turns into an empty path.
const char* modelSetKey(int field)
{
    return field >= 0 && field < kMODEL_SET_FIELDS ? kMODEL_KEYS[field] : "";
}

// Chooses among four kinds of course in turn: the stand, a course without scenery, one with
// complete sets, and one whose sets mostly borrow the dry day's files. An empty result stands for
// "no such file", also for a set or field out of range.
std::string modelSetFile(const CourseModel& c, int set, int field)
{
    static const char* const kSets[] = {"Day_Dry", "Day_Rain", "Night_Dry", "Night_Rain"};
    const std::string key = modelSetKey(field);
    if (set < 0 || set > 3 || key.empty())
        return std::string();
    if (c.stand) {
        const bool setting = std::find(std::begin(kSELECTOR_SETTING_FIELDS),
                                       std::end(kSELECTOR_SETTING_FIELDS),
                                       field) != std::end(kSELECTOR_SETTING_FIELDS);
        // The stand answers for set 0 only, and there only for ModelData and the listed setting
        // fields. Settings end in ".ssf", the model in ".efo".
        if (set != 0 || (field != 0 && !setting))
            return std::string();
        return courseFile(c, ("Day_Dry/" + key + (setting ? ".ssf" : ".efo")).c_str());
    }
    // Without scenery the name is an archive path with no course folder in front and the set
    // joined by an underscore, such as "SORAGATA/Day_Dry_ModelData.efo".
    if (!c.scenery)
        return coursePath(c, (std::string(kSets[set]) + "_" + key + ".efo").c_str());
    // Scenes coursegen writes, the trees and spectators among them; the renderer maps have none
    // of their own.
    static const char* const kScenes[] = {"ModelData",          "LowestModelData",
                                          "SpecularModelData",  "DetailedSkyModelData",
                                          "SpecularSkyModelData", "MountainModelData",
                                          "MirroredModelData",  "MirroredSkyModelData",
                                          "TreeModelData",      "GalleryModel"};
    const auto folderFile = [&](const char* folder, const std::string& name) {
        return courseFile(c, (std::string(folder) + "/" + name).c_str());
    };
    // key is a std::string, so the search compares texts and not pointers.
    const bool scene = std::find(std::begin(kScenes), std::end(kScenes), key) != std::end(kScenes);
    const bool blender = key.find("BlenderSetting") != std::string::npos;
    // The blender keys also start with "Race" or "Demo" and have to be ruled out first, or they
    // would get the ending ".ssf" instead of ".cbs". A key that is none of the three kinds, such
    // as DiffuseMap or MiddleModelData, yields no file.
    const bool setting = !blender && (key.rfind("Race", 0) == 0 || key.rfind("Demo", 0) == 0);
    if (!scene && !blender && !setting)
        return std::string();
    if (c.completeSets) {
        // Skies and settings differ by time and weather and come from the set's own folder, while
        // other scenes are shared. In the rainy night a course with its own night scenes takes
        // "Night_Dry/ModelData.efo" but "Night_Rain/DetailedSkyModelData.efo". Without such scenes
        // the model comes from "Day_Dry".
        const bool sky = key.find("Sky") != std::string::npos;
        const char* folder = !scene || sky            ? kSets[set]
                             : set >= 2 && c.ownNightScenes ? "Night_Dry"
                                                          : "Day_Dry";
        return folderFile(folder, key + (scene ? ".efo" : blender ? ".cbs" : ".ssf"));
    }
    if (set == 1 && key == "MirroredModelData")
        return folderFile("Day_Rain", key + ".efo"); // never written
    // From here on the sets differ on purpose: the dry night's specular model points to another
    // scene's file, and the rainy night has no ModelData key at all.
    if (set == 2 && key == "SpecularModelData")
        return folderFile("Day_Dry", "MirroredModelData.efo");
    if (set == 3 && key == "ModelData")
        return std::string();
    return folderFile("Day_Dry", key + (scene ? ".efo" : blender ? ".cbs" : ".ssf"));
}

// One section per spec, named as the CarSpec and CarSpec2 keys of rivalText refer to it. The cars
// must have been numbered before.
std::string rivalSpecText(const Model& m)
{
    std::string out = ";; The rivals' cars.\n";
    for (const SpecModel& s : m.specs) {
        section(out, s.section);
        const CarModel* car = carOf(m, s.carPrefix);
        // A prefix that no car has is written as 0xFFFF.
        line(out, "CarID", format("0x%04X", car ? car->id : 0xFFFF));
        line(out, "BodyColor", format("%d", s.color));
        static const char* const kLevels[] = {"EngineLevel", "BodyLevel", "FootworkLevel",
                                              "ExhaustLevel", "ElectricalLevel"};
        for (int l = 0; l < 5; ++l)
            line(out, kLevels[l], format("%d", s.levels[l]));
        line(out, "MissionType", format("%d", s.mission));
        line(out, "OptionFlag", "0");
        line(out, "CarFlag", "0x0");
        line(out, "nump_area", sjis(s.area));
        line(out, "nump_kana", sjis(s.kana));
        line(out, "nump_small", format("%d", s.classNumber));
        line(out, "nump_large", format("%d", s.serial));
        line(out, "partsset_id", "0xFE00");
    }
    return out;
}

// Named after the rival's place in m.rivals and not its section, so moving a record changes its
// scenario.
std::string rivalScenario(size_t rival)
{
    return format("SCN_%02zu", rival);
}

// Lists the rivals in story order, area by area. In the full set this gives 3 + 4 + 4 + 6 + 3 + 6
// = 26 entries. Entries point into m.rivals, so the Model has to outlive the list and keep its
// rivals in place.
std::vector<StoryRival> storyRivals(const Model& m)
{
    struct Area
    {
        const char* id;
        int generated;
        std::vector<const char*> special;
    };
    const Area areas[] = {{"VESKALA", 3, {}}, {"TERVO", 4, {}},
                          {"ONDRA", 4, {}},   {"BORUN", 5, {"BORUN_LAST"}},
                          {"WENRO", 3, {}},   {"KARVELO", 4, {"KARVELO_EX1", "KARVELO_EX2"}}};
    std::vector<StoryRival> out;
    for (size_t a = 0; a < std::size(areas); ++a) {
        const Area& area = areas[a];
        int place = 0;
        // Area a takes its rivals from course a, in record order, until its count is reached. With
        // too few rivals or courses the area just gets fewer places: the small set's first course
        // fills two of three.
        for (size_t i = 0; i < m.rivals.size() && a < m.courses.size() && place < area.generated;
             ++i) {
            // Special rivals are held back here because the loop below places them by name.
            // Otherwise one could appear twice.
            if (m.rivals[i].course != m.courses[a].section || m.rivals[i].special)
                continue;
            out.push_back({area.id, ++place, m.rivals[i].section, &m.rivals[i], i, a});
        }
        for (const char* key : area.special) {
            // The place is taken even if no rival has that section. The entry then stays with a
            // null rival, which callers have to test for.
            StoryRival r{area.id, ++place, key, nullptr, 0, a};
            for (size_t i = 0; i < m.rivals.size() && r.rival == nullptr; ++i)
                if (m.rivals[i].section == key)
                    r = {area.id, place, key, &m.rivals[i], i, a};
            out.push_back(r);
        }
    }
    return out;
}

// The row of the talks' versus strip that names a rival (tools/scenegen's versusFiles): its place
// in the story's order; 0 for a rival outside the story, which no talk shows.
size_t versusRow(const Model& m, size_t rival)
{
    // In the full set BORUN_LAST, record 31, gets row 3 + 4 + 4 + 5 = 16. Row 0 also belongs to
    // the first story rival, so a result of 0 does not tell whether a rival is in the story.
    const std::vector<StoryRival> story = storyRivals(m);
    for (size_t k = 0; k < story.size(); ++k)
        if (story[k].rival != nullptr && story[k].index == rival)
            return k;
    return 0;
}

// The titles come in the order versusRow counts in, so title k belongs to row k. A special rival
// missing from the model is shown by its key.
std::vector<std::string> versusTitles(const Model& m)
{
    std::vector<std::string> titles;
    for (const StoryRival& r : storyRivals(m)) {
        std::string title = r.rival ? r.rival->nameEng : r.key;
        if (r.rival && !r.rival->teamEng.empty())
            title += " - " + r.rival->teamEng;
        // Raises ASCII letters only and does not depend on the locale. The small set's first title
        // becomes "REN - KIRIMI RUNNERS".
        for (char& c : title)
            c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        titles.push_back(title);
    }
    return titles;
}

// Writes the order list, then one section per rival. Many values are remainders of the rival's
// index, so neighbouring records differ and a record read from the wrong place shows up.
std::string rivalText(const Model& m)
{
    std::string out = ";; The rivals of the story.\n";
    section(out, "RivalOrder");
    for (const RivalModel& r : m.rivals)
        line(out, r.key, r.section);
    for (size_t i = 0; i < m.rivals.size(); ++i) {
        const RivalModel& r = m.rivals[i];
        section(out, r.section);
        line(out, "Name", sjis(r.name));
        line(out, "NameEng", r.nameEng);
        if (!r.team.empty()) {
            line(out, "Team", sjis(r.team));
            line(out, "TeamEng", r.teamEng);
        }
        line(out, "Flags", format("0x%zx", i % 4));
        if (!r.course.empty()) {
            line(out, "Course", r.course);
            line(out, "Time", format("%d", r.time));
            line(out, "Dir", format("%d", r.dir));
            line(out, "Weather", format("%d", r.weather));
            line(out, "Weather2", format("%d", r.weather2));
        }
        line(out, "WinBonus", format("%zu", 100 + 10 * i));
        line(out, "Car", r.car);
        line(out, "CarSpec", r.spec);
        if (!r.spec2.empty())
            line(out, "CarSpec2", r.spec2);
        line(out, "RaceBGMIndex", format("%zu", i % 5));
        if (!r.special)
            line(out, "Scenario", rivalScenario(i));
        // Takes the paths from rivalLinesPath, as rivalLinesFiles does, so each key names a file
        // that writeDataFolder really writes.
        for (int row = 0; row < kLINE_ROWS; ++row)
            line(out, kLINE_KEYS[row], std::string(kDATA_PREFIX) + rivalLinesPath(r, row));
        // Only rivals with an even index get the two ranges, so the texts hold records both with
        // and without them.
        if (i % 2 == 0) {
            line(out, "MlgRangeMid", "35.5");
            line(out, "MlgRangeFar", "120");
        }
        line(out, "VersusNameIndex", format("%zu", versusRow(m, i)));
        line(out, "TimeTable",
             format("%d,%d,%d,%d", r.timeTable[0], r.timeTable[1], r.timeTable[2], r.timeTable[3]));
        line(out, "Weather2AddTime", format("%zu", i % 7));
        line(out, "AdvBonusRate", "1.25");
        line(out, "KeepUpLength", "30.5,60");
        line(out, "RacePace", format("%g", double(r.pace)));
        line(out, "Stars", format("%zu", 1 + i % 5));
        line(out, "VeloIndex", format("%zu", i));
    }
    return out;
}

// Courses count only through their names and the timeSections flag here. The other sections are
// the same for each Model.
std::string gameSettingText(const Model& m)
{
    std::string out = ";; Points, limits, classes and penalties.\n";
    section(out, "PointAssignment");
    static const char* const kInts[] = {
        "StoryBattlePoint", "Story2ndWinBonus",   "RaceBonus",         "TAFinishBonus",
        "TARecordBonus",    "VSWinnerBonus",      "VSStrWinBonusBase", "VSStrWinBonusMax",
        "NetWinnerBonus",   "NetStrWinBonusBase", "NetStrWinBonusMax", "NetStrWinLimitBonus"};
    // The twelve keys get 100, 110 and so on up to 210, so that two mixed-up fields show different
    // numbers.
    for (size_t k = 0; k < sizeof(kInts) / sizeof(kInts[0]); ++k)
        line(out, kInts[k], format("%zu", 100 + k * 10));
    line(out, "Story3rdBonusRate", "1.5");
    line(out, "VSAdvantageBonusRate", "0.25");
    line(out, "VSAdvantageBonusMax", "2.5");
    line(out, "StoryAdvantageBonusMax", "3");
    section(out, "AvatarPoint");
    line(out, "AvatarPointWin", "3");
    line(out, "AvatarPointLose", "1");
    line(out, "AvatarPointRetire", "0");
    line(out, "AvatarPointStrWin", "0x5");
    static const char* const kConditions[] = {"Dry_Forward", "Dry_Backward", "Rain_Forward",
                                              "Rain_Backward"};
    // Four sections for each course that has times, such as "KIRIMI_Rain_Forward". The first time
    // grows with the course index: 60 for course 0, 61 for course 1.
    for (size_t c = 0; c < m.courses.size(); ++c) {
        if (!m.courses[c].timeSections)
            continue;
        for (int k = 0; k < 4; ++k) {
            section(out, m.courses[c].section + "_" + kConditions[k]);
            line(out, "TimeTable", format("%zu,%d,%d,%d", 60 + c, 20 + k, 15, 10));
            line(out, "DiffAdjust", format("%d,%d,%d,%d", -6 - k, -2, 2, 6 + k));
            line(out, "SlowCarBoost", format("1.%d", k + 1));
        }
    }
    section(out, "DrvClassPointTable");
    const char letters[] = "DCBAS";
    // Rows run from class D to class S, the five letters above. Each list has seven values, and
    // the row number is worked into the first one so that the classes can be told apart.
    for (int row = 0; row < 5; ++row) {
        line(out, format("Class%c_WinnerAddition", letters[row]),
             format("%d,%d,%d,%d,%d,%d,%d", 30 - row, 25, 20, 15, 10, 5, row));
        line(out, format("Class%c_LoserAddition", letters[row]),
             format("%d,%d,%d,%d,%d,%d,%d", -10 - row, -8, -6, -4, -2, 0, 0));
        line(out, format("Class%c_ComWinAddition", letters[row]),
             format("%d,%d,%d,%d,%d,%d,%d", 5 + row, 4, 3, 2, 1, 0, 0));
    }
    line(out, "Pride_StartPoint", "500");
    line(out, "Pride_WinnerAddition", "20");
    line(out, "Pride_Loseraddition", "-15");
    line(out, "Pride_NoContestAddition", "-5");
    line(out, "WinsToPromote", "3");
    line(out, "LosesToDroppedDown", "4");
    line(out, "PromotionSuccessPointBegin", "100");
    line(out, "PromotionFailedPointBegin", "50");
    line(out, "DroppedDownPointBegin", "80");
    for (int level = 1; level <= 3; ++level) {
        section(out, format("CheatPenaltyTable%d", level));
        line(out, "PridePenaltyThreshold", format("%d", 100 * level));
        line(out, "PridePenaltyTargetPoint", format("%d", 50 * level));
        line(out, "ClassDrainRange", format("%d", level));
        line(out, "BattleCountAddition", format("%d", 2 * level));
    }
    section(out, "CheatPenaltyRecover");
    line(out, "RecoverPerPlayCount", "10");
    line(out, "PowerOffCounterRecover", "2");
    line(out, "WanDisconnectCounterRecover", "1");
    return out;
}

// Returns two maker tables, then for each maker its car list and six tables per car. carTableSeeds
// picks tables by position in this order. With japanese set only the names change, while ids,
// counts and numbers stay the same in both languages.
std::vector<Table> carTables(const Model& m, bool japanese)
{
    auto text = [japanese](const std::string& utf8, const std::string& eng) {
        return japanese ? sjis(utf8) : eng;
    };
    std::vector<Table> tables;
    std::string t =
        "// parts makers: id, name, abbreviation, value\n" + format("%zu;\n", m.partsMakers.size());
    // Ids start at 10, and the short name is the first two letters: the first record is
    // "10,TORQA,TORQA" cut to "TO" in its third field, with value 0.
    for (size_t i = 0; i < m.partsMakers.size(); ++i)
        t += format("%zu,%s,%.2s,%zu;\n", 10 + i, m.partsMakers[i].c_str(),
                    m.partsMakers[i].c_str(), i * 3);
    tables.push_back({"parts_maker_info.txt", t});
    t = "// car makers: name, prefix\n" + format("%zu;\n", m.makers.size());
    for (const MakerModel& maker : m.makers)
        t += text(maker.name, maker.nameEng) + "," + maker.prefix + ";\n";
    tables.push_back({"car_maker_info.txt", t});
    // Counts cars across all makers. colorChipText counts in the same way, and both must agree for
    // the chip values to match.
    int serial = 0;
    for (const MakerModel& maker : m.makers) {
        t = "// cars: id, name, prefix, flags\n" + format("%zu;\n", maker.cars.size());
        for (const CarModel& car : maker.cars)
            t += format("%u,", car.id) + text(car.name, car.nameEng) + "," + car.prefix
                 + format(",%d;\n", car.flags);
        tables.push_back({maker.prefix + "_car_info.txt", t});
        for (const CarModel& car : maker.cars) {
            const int n = serial++;
            const std::string stem = car.prefix + "_";
            // Body measurements; one record split over two lines. The physics car drives on
            // them, so they are a small car's: the first car's exactly, the others in a round of
            // five a few centimetres apart.
            t = "// half track, (unused), front and rear axle, front and rear half width, front and"
                " rear length, front and rear tyre radius, body height, suspension arms\n";
            const int v = n % 5;
            const int centimetres[14] = {75 + v, 75 + v,      130 + 2 * v, 130 + v,    85 + v,
                                         85 + v, 210 + 3 * v, 210 + 2 * v, 31 - v % 2, 31 - v % 2,
                                         20,     2,           4,           2};
            // Centimetres are written as metres with two digits after the point, so 130 becomes
            // "1.30" and 4 becomes "0.04". The line break after the seventh value is what splits
            // the record.
            for (int k = 0; k < 14; ++k)
                t += format("%d.%02d,", centimetres[k] / 100, centimetres[k] % 100)
                     + (k == 6 ? "\n" : "");
            t += format("%d;\n", n % 3 == 0 ? 0xC000 : 0);
            tables.push_back({stem + "car_parameter_info.txt", t});

            t = format("%d;\n", car.colors);
            for (int k = 0; k < car.colors; ++k) {
                // Bit 1 marks the last colour of a car that has more than one, bit 2 every third
                // colour starting with the second. With five colours the last, number 4, has both
                // and gets 6.
                const int flags =
                    (k == car.colors - 1 && car.colors > 1 ? 2 : 0) | (k % 3 == 1 ? 4 : 0);
                t += text(format("色%d", k), format("Colour %d", k))
                     + format(",col_%02d,%d,", k, flags)
                     + format("a%d,b%d,c%d,d%d,%d", k, k, k, k, 100 + k);
                // Eleven chip values: 255, 0 and nine from the formula. Car 1, colour 2, value 3
                // gives 31 + 34 + 39 = 104. colorChipText repeats this formula, so change both
                // together.
                for (int c = 0; c < 11; ++c)
                    t += format(",%d", c == 0   ? 255
                                       : c == 1 ? 0
                                                : (n * 31 + k * 17 + c * 13) % 256);
                t += ";\n";
            }
            tables.push_back({stem + "car_color_info.txt", t});

            // Cars with a part list write it and their sets as they are. The others have only a
            // count, from which ids, names and two sets are made up.
            if (!car.partList.empty()) {
                t = "// id, name, stem, value, value16, attribute\n"
                    + format("%zu;\n", car.partList.size());
                for (const PartModel& p : car.partList)
                    t += format("%u,", p.id) + text(p.name, p.nameEng)
                         + format(",%s,%d,%d,0;\n", p.stem.c_str(), p.value, p.maker);
                tables.push_back({stem + "car_parts_info.txt", t});
                t = format("%zu;\n", car.setList.size());
                for (const SetModel& set : car.setList) {
                    t += format("%u,", set.id) + text(set.name, set.nameEng)
                         + format(",%zu", set.members.size());
                    for (uint16_t member : set.members)
                        t += format(",%u", member);
                    t += format(",%d,%d;\n", set.value, set.last);
                }
                tables.push_back({stem + "car_partsset_info.txt", t});
            } else {
                // For a car with four parts the ids become 0x0100, 0x0201, 0x0302 and 0xF803: the
                // high byte runs through 1 to 6 and the low byte is the index. windowOffers builds
                // the same ids again.
                t = "// id, name, stem, value, value16, attribute\n" + format("%d;\n", car.parts);
                for (int k = 0; k < car.parts; ++k) {
                    // The last part of every car has a high id, which carries the mark.
                    const int id = k == car.parts - 1 ? 0xF800 + k : 0x0100 * (1 + k % 6) + k;
                    t += format("%d,", id) + text(format("部品%d", k), format("Part %d", k))
                         + format(",%s_part%02d,%d,%d,%d;\n", car.prefix.c_str(), k, k * 2, k, k % 2);
                }
                tables.push_back({stem + "car_parts_info.txt", t});

                // The default set holds the first parts (up to 3); the second set the rest.
                t = "2;\n";
                const int first = car.parts < 3 ? car.parts : 3;
                t += format("%d,", 0xFE00) + text("標準", "Standard") + format(",%d", first);
                for (int k = 0; k < first; ++k)
                    t += format(",%d", 0x0100 * (1 + k % 6) + k);
                t += ",7,1;\n";
                // With three parts or fewer nothing is left for this set, and its member count is
                // 0. carTableSeeds searches for just such a record.
                t += format("%d,", 0xFE01) + text("スポーツ", "Sport")
                     + format(",%d", car.parts - first);
                for (int k = first; k < car.parts; ++k)
                    t += format(",%d", k == car.parts - 1 ? 0xF800 + k : 0x0100 * (1 + k % 6) + k);
                t += ",8,2;\n";
                tables.push_back({stem + "car_partsset_info.txt", t});
            }

            t.clear();
            // One block per category, each with its own count. Step 0 has the id 0xFFFF and names
            // -1 as the step before it, while later steps have ids of their own: category 2, step
            // 1 gives 0xFD21. Sixteen ids are set apart for each category, so more than 16 steps
            // would run into the next one's.
            for (int cat = 0; cat < 5; ++cat) {
                t += format("// category %d\n%d;\n", cat, car.tuningSteps);
                // The message names the step where its "XX" stands.
                for (int s = 0; s < car.tuningSteps; ++s)
                    t += format("%d,%d,%d,e%d,f%d,g%d,XX h%d,%d,0,%d,", s + 1, 0, cat, s, s, s, s,
                                1000 * (s + 1), s == 0 ? 0xFFFF : 0xFD00 + cat * 16 + s)
                         + tuningModelStem(n, cat, s) + format(",x%d,%d,%d;\n", s, s - 1, s * 3);
            }
            tables.push_back({stem + "car_tuning_info.txt", t});

            const std::vector<uint16_t> offered = windowOffers(car);
            // The count in front covers both loops below, so a change to either has to be matched
            // here.
            t = format("%zu;\n", size_t(car.shopOffers) + offered.size());
            for (int k = 0; k < car.shopOffers; ++k)
                t += format("%d,%d,%d,s%d,%d,u%d,%d;\n", 0x0100 + k, k % 3, k, k, 2 * k, k, 3 * k);
            for (size_t j = 0; j < offered.size(); ++j) {
                // Counts on from the plain offers, which keeps the numbered texts of the records
                // distinct within the table.
                const int k = car.shopOffers + int(j);
                t += format("%d,%d,%d,s%d,%d,u%d,%d;\n", offered[j], offered[j] >> 8, k, k, 2 * k,
                            k, 3 * k);
            }
            tables.push_back({stem + "shop_parts_info.txt", t});
        }
    }
    return tables;
}

// Picks the parts whose category, the high byte of the id, is in the list, keeping their order. Of
// the made-up ids 0x0100, 0x0201, 0x0302 and 0xF803 only 0x0201 is offered. The folder's 0x4001
// has category 64 and is not.
std::vector<uint16_t> windowOffers(const CarModel& car)
{
    // The categories of the dress-up window's and the aero window's parts entries.
    static const int kWINDOW_CATEGORIES[] = {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17};
    std::vector<uint16_t> ids;
    if (!car.partList.empty()) {
        for (const PartModel& p : car.partList)
            ids.push_back(p.id);
    } else {
        // Has to build the same ids as carTables does for a car without a part list, or the shop
        // would offer parts the car does not have.
        for (int k = 0; k < car.parts; ++k)
            ids.push_back(uint16_t(k == car.parts - 1 ? 0xF800 + k : 0x0100 * (1 + k % 6) + k));
    }
    std::vector<uint16_t> offered;
    for (uint16_t id : ids)
        if (std::find(std::begin(kWINDOW_CATEGORIES), std::end(kWINDOW_CATEGORIES), id >> 8)
            != std::end(kWINDOW_CATEGORIES))
            offered.push_back(id);
    return offered;
}

std::string colorChipText(const Model& m)
{
    // The colour chip editor's table: its Shift-JIS header, then one row per car colour with the
    // chip values of the car's colour table.
    static const char* const kColumns[] = {
        "クルマID",      "カラーID",      "基本色R",       "基本色G",       "基本色B",
        "反射値A",       "ハイライト色R", "ハイライト色G", "ハイライト色B", "ハイライト色A",
        "ツートン色R",   "ツートン色G",   "ツートン色B"};
    std::string out;
    // Columns are split by tabs, and a line ends with a blank before the newline. The rows below
    // end in the same way.
    for (size_t i = 0; i < 13; ++i)
        out += sjis(kColumns[i]) + (i + 1 < 13 ? "\t" : " \n");
    // Runs over all cars in the order carTables uses, because the formula below depends on this
    // number.
    int serial = 0;
    for (const MakerModel& maker : m.makers) {
        for (const CarModel& car : maker.cars) {
            const int n = serial++;
            for (int k = 0; k < car.colors; ++k) {
                out += format("%d\t%d", car.id, k);
                for (int c = 0; c < 11; ++c)
                    out += format("\t%d", c == 0 ? 255 : c == 1 ? 0 : (n * 31 + k * 17 + c * 13) % 256);
                out += " \n";
            }
        }
    }
    return out;
}

// The same table names are used in both languages, and the folder alone tells them apart. Paths
// are relative to the data folder.
std::vector<File> textFiles(const Model& m)
{
    std::vector<File> files = {
        {"COURSE/COURSE_DATA.ini", courseText(m)},
        {"GAME/RIVAL_DATA.ini", rivalText(m)},
        {"GAME/RIVALSPEC_DATA.ini", rivalSpecText(m)},
        {"GAME/GAME_SETTING.ini", gameSettingText(m)},
    };
    for (const bool japanese : {true, false}) {
        const std::string folder = japanese ? "CAR/info_csv/" : "CAR/eng_info_csv/";
        for (Table& table : carTables(m, japanese))
            files.push_back({folder + table.file, std::move(table.bytes)});
    }
    return files;
}

// The entries hold generated bytes, not real course data. The seed counts on over all courses and
// files, so the sizes vary from 64 to 263 bytes, starting with 65.
xafgen::Spec courseArchiveSpec(const Model& m)
{
    xafgen::Spec spec;
    uint32_t seed = 1;
    for (const CourseModel& c : m.courses) {
        if (c.stand)
            continue; // no road of its own
        for (const char* file : kCOURSE_FILES) {
            xafgen::Entry entry;
            entry.path = coursePath(c, file);
            entry.data = xafgen::patternBytes(64 + seed % 200, seed);
            ++seed;
            spec.entries.push_back(entry);
        }
    }
    return spec;
}

// Words end with a carriage return and a newline, and the Japanese ones are in Shift-JIS.
std::vector<File> ngWordFiles()
{
    return {{"GAME/NGWORD_FULL.txt", "ng\r\n" + sjis("テスト") + "\r\n"},
            {"GAME/NGWORD_PARTIAL.txt", "bad\r\n" + sjis("ダメ") + "\r\n"}};
}

// Stops at the first failure and returns false, and files written up to then stay on disk. error
// may be null. The course archive is built last, after the loose files.
bool writeDataFolder(const Model& m, const std::string& folder, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<File> files = textFiles(m);
    files.push_back({"CAR/CAR_COLOR_DATA.txt", colorChipText(m)});
    for (File& list : ngWordFiles())
        files.push_back(std::move(list));
    for (File& font : printerFonts())
        files.push_back(std::move(font));
    for (File& lines : rivalLinesFiles(m))
        files.push_back(std::move(lines));
    for (File& avatar : avatarFiles())
        files.push_back(std::move(avatar));
    for (File& font : stickerFonts())
        files.push_back(std::move(font));
    for (const File& file : files) {
        const fs::path path = fs::path(folder) / file.path;
        // The error code is not looked at: a folder that could not be made shows up when the
        // stream below fails to open.
        fs::create_directories(path.parent_path(), ec);
        // Binary mode keeps line ends and the bytes of fonts, pictures and lines files unchanged
        // on each platform.
        std::ofstream out(path, std::ios::binary);
        out.write(file.bytes.data(), std::streamsize(file.bytes.size()));
        if (!out) {
            if (error)
                *error = "cannot write " + path.string();
            return false;
        }
    }
    xafgen::Image image;
    if (!xafgen::build(courseArchiveSpec(m), &image, error))
        return false;
    fs::create_directories(folder, ec);
    if (!xafgen::writeFiles(image, (fs::path(folder) / "COURSE.xaf").string())) {
        if (error)
            *error = "cannot write COURSE.xaf";
        return false;
    }
    return true;
}

// ---- Printer fonts ----

namespace {

// A glyph's columns of `height` bytes: a 3 x 4 grid of blocks chosen by the bits of a mixed
// index, one blank dot around it.
std::string glyphData(uint32_t index, int width, int height)
{
    // One byte per dot, column after column, which is why a dot's index is the column times the
    // height plus the row.
    std::string data(size_t(width) * size_t(height), '\0');
    if (index == 0)
        return data; // the space
    // The product wraps at 32 bits and the shift mixes higher bits into the lower ones, so
    // neighbouring indices give different patterns. Only the low twelve bits are used, one for
    // each block of the grid.
    uint32_t bits = index * 2654435761u;
    bits ^= bits >> 13;
    bits |= 1u; // never blank
    for (int c = 1; c < width - 1; ++c)
        for (int r = 1; r < height - 1; ++r) {
            // Scales the inner dots to three blocks across and, below, four down. At a width of 11
            // the nine inner columns fall into blocks of three. The maximum keeps the divisor
            // above zero for very small glyphs.
            const int bx = (c - 1) * 3 / std::max(1, width - 2);
            const int by = (r - 1) * 4 / std::max(1, height - 2);
            if ((bits >> (by * 3 + bx)) & 1)
                data[size_t(c) * size_t(height) + size_t(r)] = char(1);
        }
    return data;
}

// Writes the low byte first, whatever the byte order of the machine.
void put16(std::string& out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

} // namespace

// Writes three 16-bit words (glyph count, largest glyph size, height), then a table with one
// 32-bit entry per glyph, then records of a 16-bit size and the dots. The height must stay below
// 256: it is stored as a width in eight bits, and its square has to fit in 16.
std::string printerFont(int height)
{
    const int singles = 162; // codes 0x20-0x80 and the half-width kana, with the gap at 97
    const int shared = 64;
    const int doubles = 188 * 47; // leads 0x81-0x9F and 0xE0-0xEF
    const int count = singles + doubles;
    const int narrow = std::max(2, height / 2);
    std::string records;
    std::vector<uint32_t> table(size_t(count), 0);
    // Table entries count from the start of the file, past the 6 header bytes and the table. With
    // 162 + 8836 = 8998 glyphs the first record lies at 35998.
    const uint32_t base = 6 + 4 * uint32_t(count);
    for (int i = 0; i < singles; ++i) {
        const std::string data = glyphData(uint32_t(i), narrow, height);
        // An entry holds the offset in its low 24 bits and the width in the top 8. Records must
        // therefore start below 16 MiB.
        table[size_t(i)] = (base + uint32_t(records.size())) | uint32_t(narrow) << 24;
        put16(records, uint16_t(data.size()));
        records += data;
    }
    std::vector<uint32_t> sharedOffsets;
    for (int k = 0; k < shared; ++k) {
        const std::string data = glyphData(uint32_t(1000 + k), height, height);
        sharedOffsets.push_back(base + uint32_t(records.size()));
        put16(records, uint16_t(data.size()));
        records += data;
    }
    // The double-byte codes take the 64 full-width glyphs in turn, so code i and code i + 64 point
    // to the same record.
    for (int i = 0; i < doubles; ++i)
        table[size_t(singles + i)] = sharedOffsets[size_t(i % shared)] | uint32_t(height) << 24;
    std::string out;
    put16(out, uint16_t(count));
    put16(out, uint16_t(height * height));
    put16(out, uint16_t(height));
    for (uint32_t entry : table)
        for (int b = 0; b < 4; ++b)
            out += char((entry >> (8 * b)) & 0xFF);
    return out + records;
}

// Three glyphs, each five rows high and 3, 4 or 5 dots wide. An index out of range gives the
// first. The reference stays valid for the whole run, as the rows are static.
const std::vector<std::string>& sampleGlyphRows(int glyph)
{
    static const std::vector<std::string> rows[3] = {
        {".#.", "#.#", "###", "#.#", "#.#"},
        {"####", "...#", ".##.", ".#..", "#..."},
        {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"},
    };
    return rows[glyph < 0 || glyph > 2 ? 0 : glyph];
}

// A tiny font in the layout of printerFont, with three inked glyphs and one shared empty record,
// so that each dot can be checked against sampleGlyphRows.
std::string sampleFont()
{
    constexpr int kCOUNT = 163;
    constexpr int kHEIGHT = 5;
    // Table positions of the three glyphs: 33 for the letter, 115 for a half-width kana (its code
    // less 62) and 162, the first place after the single-byte codes.
    const int inked[3] = {'A' - 0x20, 0xB1 - 62, 162};
    const uint32_t base = 6 + 4 * uint32_t(kCOUNT);
    std::string records;
    std::vector<uint32_t> table(size_t(kCOUNT), 0);
    // The first record, at offset 658, has size 0. The inked glyphs follow at 660, 677 and 699,
    // each one moved on by its two size bytes and its dots (15, then 20).
    const uint32_t empty = base;
    put16(records, 0);
    size_t largest = 0;
    for (int g = 0; g < 3; ++g) {
        const std::vector<std::string>& rows = sampleGlyphRows(g);
        const size_t width = rows[0].size();
        std::string data;
        for (size_t c = 0; c < width; ++c)
            for (int r = 0; r < kHEIGHT; ++r)
                data += rows[size_t(r)][c] == '#' ? '\x01' : '\0';
        table[size_t(inked[g])] = (base + uint32_t(records.size())) | uint32_t(width) << 24;
        put16(records, uint16_t(data.size()));
        records += data;
        largest = std::max(largest, data.size());
    }
    // Zero can stand for "not set" because no record starts in front of offset 658. Such glyphs
    // get the empty record and a width of 0.
    for (uint32_t& entry : table)
        if (entry == 0)
            entry = empty;
    std::string out;
    put16(out, uint16_t(kCOUNT));
    put16(out, uint16_t(largest));
    put16(out, uint16_t(kHEIGHT));
    for (uint32_t entry : table)
        for (int b = 0; b < 4; ++b)
            out += char((entry >> (8 * b)) & 0xFF);
    return out + records;
}

std::vector<File> printerFonts()
{
    return {{"FONT/MAVOGOTHIC.22.FON", printerFont(22)}, {"FONT/MAVOGOTHIC.38.FON", printerFont(38)}};
}

// ---- Sticker fonts ----

std::vector<File> stickerFonts()
{
    // One font file per slot, and the slot number also shifts the glyph shapes below.
    static const char* const kNAMES[6] = {
        "OlfGothL-U.olf",           "Olf1KMinchoV-B-U.olf",          "Olf1KNovaBrush-B-U.olf",
        "Olf1KNovaGoth-B-U.olf",    "Olf1KMAVO_KakuGothic-DB-U.olf", "Olf1KMAVO_MaruGothic-DB-U.olf",
    };
    std::vector<File> files;
    for (int slot = 0; slot < 6; ++slot) {
        olfgen::FontSpec spec = olfgen::normalSpec();
        spec.name = std::string("sticker ") + kNAMES[slot];
        for (uint16_t code = 0x21; code < 0x7F; ++code) {
            // Code and slot together set the size, so one letter differs between the fonts: 0x41
            // in slot 0 reaches 64 to the right and 130 up, with an advance of 80.
            const int32_t right = std::min(200, 16 + 8 * (1 + (code + slot) % 20));
            const int32_t top = std::min(200, 40 + 6 * ((code + 2 * slot) % 25));
            spec.glyphs.push_back(olfgen::squareGlyph(code, 16, 0, right, top, right + 16));
        }
        olfgen::Glyph space;
        space.code = 0x20;
        space.advance = 80;
        spec.glyphs.push_back(space);
        std::vector<uint8_t> bytes;
        std::string error;
        // A font that cannot be built is left out and its error text dropped, so the result may
        // hold fewer than six files.
        if (!olfgen::build(spec, &bytes, &error))
            continue;
        files.push_back({std::string("FONT/Olf_FONT/") + kNAMES[slot],
                         std::string(bytes.begin(), bytes.end())});
    }
    return files;
}

// ---- Avatar files ----

namespace {

// A layer's box: its left and top edge and its size in pixels. All eight boxes in the table end
// within 256 x 256.
struct AvatarLayer
{
    int x, y, w, h;
};
// The default body (slot 0), then layer kinds 1 to 7 in slots 1 to 7.
constexpr AvatarLayer kAVATAR_LAYERS[8] = {
    {48, 96, 160, 160}, {80, 40, 96, 112}, {40, 150, 176, 106}, {96, 80, 64, 16},
    {112, 120, 32, 12}, {104, 150, 48, 24}, {88, 76, 80, 24},   {72, 24, 112, 48},
};
// Red, green and blue in the low 24 bits. The first colour also serves for the default body.
constexpr uint32_t kAVATAR_COLOURS[8] = {0xE0B090u, 0x3050C0u, 0xC03030u, 0x30A040u,
                                          0x202020u, 0xF0E040u, 0x8040A0u, 0x806040u};

void put32(std::string& out, uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        out += char((v >> (8 * b)) & 0xFF);
}

// One layer picture: an ellipse, opaque inside, alpha 128 on its outer band.
std::string avatarLayer(int slot, uint32_t rgb)
{
    const AvatarLayer& l = kAVATAR_LAYERS[slot];
    std::string out;
    out += char(0);
    // The second byte is the slot number, except that slot 1 is written as 15. Position and size
    // follow as 16-bit words, ten bytes of header in all.
    out += char(slot == 1 ? 15 : slot);
    put16(out, uint16_t(l.x));
    put16(out, uint16_t(l.y));
    put16(out, uint16_t(l.w));
    put16(out, uint16_t(l.h));
    for (int r = 0; r < l.h; ++r)
        for (int c = 0; c < l.w; ++c) {
            // Takes the middle of each pixel and maps the box to -1 to 1 both ways, so the same
            // test gives an ellipse for any box shape.
            const double dx = (c + 0.5) / l.w * 2 - 1, dy = (r + 0.5) / l.h * 2 - 1;
            const double d = dx * dx + dy * dy;
            const uint32_t alpha = d < 0.8 ? 255 : d < 1.0 ? 128 : 0;
            // The colour is moved up to make room for alpha. As put32 writes the low byte first,
            // alpha is the first byte of a pixel: 0xE0B090 at full alpha becomes FF 90 B0 E0.
            put32(out, rgb << 8 | alpha);
        }
    return out;
}

} // namespace

// Puts together a 32-byte header, a directory of 32-byte records and the pictures. Many parts
// share one picture, as there are 57 pictures but 388 or 390 parts.
std::string avatarFile(int type)
{
    const int parts = (type & 1) ? 388 : 390;
    // Pictures: the default body, then one chain per kind and colour.
    std::string pictures;
    // Offsets count from the start of the pictures, not of the file. Entry 0 is the body, and kind
    // and colour sit at 1 + (kind - 1) * 8 + colour.
    std::vector<uint32_t> offsets;
    offsets.push_back(0);
    pictures += avatarLayer(0, kAVATAR_COLOURS[0]);
    for (int kind = 1; kind <= 7; ++kind)
        for (int colour = 0; colour < 8; ++colour) {
            offsets.push_back(uint32_t(pictures.size()));
            pictures += avatarLayer(kind, kAVATAR_COLOURS[colour]);
        }
    std::string directory;
    // Appends one record: two single bytes, a 16-bit id, a 32-bit offset and a name from byte 8
    // on. The name is cut to 23 characters and a zero byte, and stays all zero when null.
    auto record = [&](uint8_t first, uint8_t sub, uint16_t id, uint32_t offset, const char* name) {
        std::string r(32, '\0');
        r[0] = char(first);
        r[1] = char(sub);
        r[2] = char(id & 0xFF);
        r[3] = char(id >> 8);
        for (int b = 0; b < 4; ++b)
            r[size_t(4 + b)] = char((offset >> (8 * b)) & 0xFF);
        if (name != nullptr)
            std::snprintf(&r[8], 24, "%s", name);
        directory += r;
    };
    record(0xEF, 0, 0, offsets[0], nullptr);
    for (int id = 1; id <= parts; ++id) {
        // Kinds change with each id and colours after every seven. Id 10 is kind 3 in colour 1 and
        // uses offset entry 18. The pattern repeats after 56 ids.
        const int kind = (id - 1) % 7 + 1;
        const int colour = (id - 1) / 7 % 8;
        char name[24];
        std::snprintf(name, sizeof name, "part %d", id);
        record(uint8_t(0xE0 | kind), 0, uint16_t(id), offsets[size_t(1 + (kind - 1) * 8 + colour)],
               name);
    }
    // These records carry the bare kind in the first byte, without the 0xE0 bits of the part
    // records, and a counting pattern from byte 6 to the end.
    for (int kind = 1; kind <= 7; ++kind) {
        std::string r(32, '\0');
        r[0] = char(kind);
        for (int b = 6; b < 32; ++b)
            r[size_t(b)] = char(kind * 16 + b);
        directory += r;
    }
    // A record starting with 0xF0 closes the directory.
    directory += std::string(1, char(0xF0)) + std::string(31, '\0');
    std::string out;
    put32(out, 0xFFFFFFFFu);
    // Header plus directory, which is where the pictures start. With 390 parts there are 1 + 390 +
    // 7 + 1 = 399 records, so the word is 12800.
    put32(out, uint32_t(32 + directory.size()));
    out += std::string(24, '\0');
    return out + directory + pictures;
}

std::vector<File> avatarFiles()
{
    return {{"AVATAR/man_256_fix_bis_full.avt", avatarFile(0)},
            {"AVATAR/wmn_256_fix_bis_full.avt", avatarFile(1)}};
}

// ---- Fuzz seeds ----

std::vector<std::string> splitPieces(const uint8_t* data, size_t size)
{
    // Starts with one piece, so empty input gives one empty piece, and separators at the end or
    // side by side give empty pieces as well.
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (char(data[i]) == kPIECE_SEPARATOR)
            pieces.emplace_back();
        else
            pieces.back() += char(data[i]);
    }
    return pieces;
}

namespace {

// Undoes splitPieces as long as the list is not empty and no piece contains the separator, which
// is not escaped.
std::string joinPieces(const std::vector<std::string>& pieces)
{
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            out += kPIECE_SEPARATOR;
        out += pieces[i];
    }
    return out;
}

// Drops the file names, so a table is known only by its place in the order of carTables.
std::vector<std::string> tablePieces(const Model& m, bool japanese)
{
    std::vector<std::string> pieces;
    for (const Table& t : carTables(m, japanese))
        pieces.push_back(t.bytes);
    return pieces;
}

} // namespace

// Two good sets and four damaged copies. Places 0 and 1 are the maker tables, 2 the first maker's
// cars, and 3 to 8 the first car's parameters, colours, parts, sets, tuning and shop tables.
std::vector<Seed> carTableSeeds()
{
    const Model small = makeModel(SetSize::Small);
    std::vector<Seed> seeds;
    seeds.push_back({"small_japanese", joinPieces(tablePieces(small, true))});
    seeds.push_back({"small_english", joinPieces(tablePieces(small, false))});
    std::vector<std::string> pieces = tablePieces(small, false);
    std::vector<std::string> failed = pieces;
    failed[3] = "!"; // the first car's parameters cannot be read
    seeds.push_back({"unreadable_table", joinPieces(failed)});
    std::vector<std::string> cut = pieces;
    cut[2] = cut[2].substr(0, cut[2].size() / 2);
    seeds.push_back({"cut_car_table", joinPieces(cut)});
    std::vector<std::string> counts = pieces;
    // The maker table claims the largest 32-bit signed count with two records behind it. Below, a
    // set claims 100000 members and ends after a few numbers.
    counts[1] = "2147483647;A,AA;B,BB;\n";
    counts[6] = "1;65024,Set,100000,1,2,3\n";
    seeds.push_back({"huge_counts", joinPieces(counts)});
    // A parts set naming a part id in the end marks' range (0xFF2D), which a parts list must not
    // take in: it would end the list in front of the parts chosen after it.
    std::vector<std::string> endMark = pieces;
    for (std::string& piece : endMark) {
        // Finds the second set (0xFE01) of a car where it has no members. The five digits are
        // replaced by five others, so the rest of the record stays in place.
        const size_t at = piece.find("\n65025,Sport,0,");
        if (at != std::string::npos) {
            piece.replace(at + 1, 5, "65325");
            break;
        }
    }
    seeds.push_back({"end_mark_part_id", joinPieces(endMark)});
    return seeds;
}

std::vector<Seed> courseSeeds()
{
    // After a zero byte, the fuzz target reads the frames' trigger words (16 bits each) for the
    // developer's course chooser: these walk the small set and wrap round the long list.
    const auto withKeys = [](const std::string& text, std::initializer_list<uint16_t> keys) {
        // The keys follow the text after a zero byte, low byte first, whatever the machine's own
        // order is.
        std::string bytes = text;
        bytes.push_back('\0');
        for (uint16_t k : keys) {
            bytes.push_back(char(k & 0xFF));
            bytes.push_back(char(k >> 8));
        }
        return bytes;
    };
    std::vector<Seed> seeds;
    const std::string small = courseText(makeModel(SetSize::Small));
    seeds.push_back({"small", small});
    // 300 entries in the order list, without the course sections they name.
    std::string many = "[ CourseOrder ]\n";
    for (int i = 0; i < 300; ++i)
        many += format("%03d = C%d\n", i, i);
    seeds.push_back({"too_many_courses", many});
    seeds.push_back({"small_chooser_keys",
                     withKeys(small, {0x1000, 0x0001, 0x0008, 0x0001, 0x1000, 0x0010, 0x1000, 0x0001,
                                      0x0020, 0x0001, 0x1000, 0x0001, 0x1800, 0xFFFF})});
    seeds.push_back({"too_many_chooser_wrap",
                     withKeys(many, {0x0800, 0x0800, 0x0800, 0x0001, 0x0001, 0x0001, 0x0001})});
    // Holds a section head without the usual blank, a course listed twice, a checkpoint number
    // left out, 1e40, which is beyond a float, a time beyond 32 bits and a flag with a leading
    // zero.
    seeds.push_back(
        {"odd_values",
         "[CourseOrder ]\n1 = A\n10 = B\n2 = A\n[A ]\nCheckpoint0 = 1e40\nCheckpoint2 = 3\n"
         "CourseType = 3\nNumLaps = 0x7fffffff\nTAResult_S_FD = 99999999999:99\n"
         "Flag = 010\n"});
    return seeds;
}

// Each seed has three pieces in a fixed order: course text, rival text and spec text. An empty
// third piece still keeps its place.
std::vector<Seed> rivalSeeds()
{
    const Model small = makeModel(SetSize::Small);
    std::vector<Seed> seeds;
    seeds.push_back(
        {"small", joinPieces({courseText(small), rivalText(small), rivalSpecText(small)})});
    std::string many = "[ RivalOrder ]\n";
    for (int i = 0; i < 257; ++i)
        many += format("%03d = R%d\n", i, i);
    seeds.push_back({"too_many_rivals", joinPieces({courseText(small), many, ""})});
    // Values at or past the edges: a negative direction, one time where rivalText writes four, a
    // word where numbers belong, a car id that needs 17 bits and a plate text of the single byte
    // 0xFF.
    seeds.push_back({"odd_values",
                     joinPieces({courseText(small),
                                 "[ RivalOrder ]\n7 = R\n[ R ]\nCourse = KIRIMI\nDir = -1\n"
                                 "Weather = 99\nTimeTable = 1\nKeepUpLength = x\nCarSpec = S\n",
                                 "[ S ]\nCarID = 0x1FFFF\nnump_area = \xff\npartsset_id = -1\n"})});
    return seeds;
}

// Two pieces, the course text and then the settings, since the settings sections are named after
// courses.
std::vector<Seed> gameSeeds()
{
    const Model small = makeModel(SetSize::Small);
    std::vector<Seed> seeds;
    seeds.push_back({"small", joinPieces({courseText(small), gameSettingText(small)})});
    // Lists shorter than those gameSettingText writes: one time instead of four, a lone comma, and
    // two class values instead of seven.
    seeds.push_back(
        {"short_lists",
         joinPieces({courseText(small), "[ KIRIMI_Rain_Forward ]\nTimeTable = 50\nDiffAdjust = ,\n"
                                        "[ DrvClassPointTable ]\nClassS_WinnerAddition = 1,2\n"
                                        "[ CheatPenaltyRecover ]\nPowerOffCounterRecover = 9\n"})});
    return seeds;
}

} // namespace gamedbgen

// ---- The rivals' lines files ----

namespace gamedbgen {

// The position is the row number. rivalLines skips the first three letters of a key to name its
// cues, so each key has to keep a three-letter start.
const char* const kLINE_KEYS[kLINE_ROWS] = {"MlgStart",  "MlgLeader",     "MlgBehind",
                                            "MlgStride", "MlgTaken",      "MlgPassLeader",
                                            "MlgPassBehind"};

// All words are 32 bits, low byte first. Entry offsets count from the start of the file, but the
// offsets within an entry count from that entry's own start.
std::string linesFile(const std::vector<LineModel>& lines)
{
    auto put = [](std::string& out, uint32_t word) {
        for (int b = 0; b < 4; ++b)
            out.push_back(char((word >> (8 * b)) & 0xFF));
    };
    // Each entry: header, part offsets, condition, then its parts.
    std::vector<std::string> entries;
    for (const LineModel& l : lines) {
        std::string entry;
        // The three header words take 12 bytes. With 2 parts and 3 condition words, the condition
        // starts at 20 and the parts at 36 and 104, each being 68 bytes: 64 for the cue and 4 for
        // the face.
        const uint32_t partTable = 12;
        const uint32_t condition = partTable + 4 * uint32_t(l.parts.size());
        const uint32_t firstPart = condition + 4 + 4 * uint32_t(l.condition.size());
        put(entry, uint32_t(l.parts.size()));
        put(entry, l.flags);
        put(entry, condition);
        for (size_t k = 0; k < l.parts.size(); ++k)
            put(entry, firstPart + uint32_t(k) * 68);
        put(entry, uint32_t(l.condition.size()));
        for (int32_t word : l.condition)
            put(entry, uint32_t(word));
        for (const LinePart& part : l.parts) {
            // Cut to 63 bytes so that at least one zero byte closes the 64-byte field.
            std::string cue = part.cue.substr(0, 63);
            cue.resize(64, '\0');
            entry += cue;
            put(entry, uint32_t(part.face));
        }
        entries.push_back(std::move(entry));
    }
    uint32_t offset = 8 + 4 * uint32_t(entries.size());
    std::string table;
    for (const std::string& entry : entries) {
        put(table, offset);
        offset += uint32_t(entry.size());
    }
    std::string out;
    // After the loop above, offset has passed the last entry and equals the file's whole size. For
    // an empty list that is 8.
    put(out, offset);
    put(out, uint32_t(entries.size()));
    out += table;
    for (const std::string& entry : entries)
        out += entry;
    return out;
}

// The same three lines for each rival and row, with only the cue names differing. A condition is
// made of terms of three words, with a joining word between two terms.
std::vector<LineModel> rivalLines(size_t rival, int row)
{
    // Rival 1 and the row MlgStart give "R01_Start", to which the lines add "_A", "_B1" and so on.
    const std::string stem = format("R%02zu_%s", rival, kLINE_KEYS[row] + 3);
    const uint32_t allSections = 0x78; // bits 3 to 6
    std::vector<LineModel> lines;
    // Any distance, any section, always, and said again once the row has run out.
    lines.push_back({LineModel::kNEAR | LineModel::kMIDDLE | LineModel::kFAR | allSections
                         | LineModel::kREPEATABLE,
                     {},
                     {{stem + "_A", 2}}});
    // Near only, in the last stretch too, for a tuned car: two parts, two faces.
    lines.push_back({LineModel::kNEAR | allSections | LineModel::kLAST_STRETCH,
                     {257, 2, 1},
                     {{stem + "_B1", 3}, {stem + "_B2", 1}}});
    // Middle and far, for a male player or on a wet course.
    lines.push_back({LineModel::kMIDDLE | LineModel::kFAR | allSections,
                     {265, 0, 336, 7, 264, 0, 0},
                     {{stem + "_C", 4}}});
    return lines;
}

// Uses the rival's section as the folder name, so two rivals with the same section would share
// files.
std::string rivalLinesPath(const RivalModel& rival, int row)
{
    return "GAME/MONOLOGUE/" + rival.section + "/" + kLINE_KEYS[row] + ".mlg";
}

std::vector<Seed> linesSeeds()
{
    auto setWord = [](std::string& bytes, size_t at, uint32_t word) {
        for (int b = 0; b < 4; ++b)
            bytes[at + size_t(b)] = char((word >> (8 * b)) & 0xFF);
    };
    auto wordAt = [](const std::string& bytes, size_t at) {
        // The cast to an unsigned byte is needed where char is signed: a byte of 0x80 or more
        // would otherwise fill the upper bits with ones.
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word |= uint32_t(uint8_t(bytes[at + size_t(b)])) << (8 * b);
        return word;
    };
    std::vector<Seed> seeds;
    for (int row : {0, 1, 6})
        seeds.push_back({format("row_%s.mlg", kLINE_KEYS[row]), linesFile(rivalLines(1, row))});
    // Sixteen terms of every kind, joined by AND and OR in turn.
    std::vector<int32_t> words;
    const int32_t terms[16][3] = {
        {256, 0, 270}, {256, 1, 295}, {257, 2, 3},   {258, 0, 305}, {259, 3, 306}, {260, 4, 307},
        {261, 0, 330}, {262, 5, 331}, {262, 0, 332}, {263, 0, 0},   {264, 1, 9},   {265, 0, 336},
        {265, 2, 1},   {256, 9, 300}, {257, 7, 1},   {999, 0, 0},
    };
    for (int t = 0; t < 16; ++t) {
        // Odd places get 6 and even ones 7, with none before the first term: 16 * 3 + 15 = 63
        // words.
        if (t > 0)
            words.push_back(t % 2 ? 6 : 7);
        words.insert(words.end(), terms[t], terms[t] + 3);
    }
    seeds.push_back({"sixteen_terms.mlg",
                     linesFile({{LineModel::kNEAR | 0x78, words, {{"R01_Sixteen_A", 2}}}})});
    seeds.push_back({"empty_set.mlg", linesFile({})});

    // The damaged seeds start from this one good file. With three entries its table ends at byte
    // 20, so the first entry lies there.
    const std::string good = linesFile(rivalLines(2, 3));
    const uint32_t entry = wordAt(good, 8);
    // Overwrites one word in a fresh copy, so that each seed differs from the good file in a
    // single place.
    auto broken = [&](const char* name, size_t at, uint32_t word) {
        std::string bytes = good;
        setWord(bytes, at, word);
        seeds.push_back({name, bytes});
    };
    broken("bad_size_word.mlg", 0, uint32_t(good.size()) + 8);
    // Four times this count plus 8 passes 32 bits and wraps to 4, so a size check done in 32 bits
    // would let it through. The part count below wraps in the same way, to 8.
    broken("bad_entry_count.mlg", 4, 0x3FFFFFFFu);
    broken("bad_entry_offset.mlg", 8, 0xFFFFFFF0u);
    broken("bad_part_count.mlg", entry, 0x7FFFFFFFu);
    broken("bad_condition_count.mlg", entry + wordAt(good, entry + 8), 64);
    std::string unterminated = good;
    // The first part's offset is the first word after the entry's header. Filling all 64 bytes
    // leaves the cue without a closing zero, which linesFile itself never writes.
    const uint32_t part = entry + wordAt(good, entry + 12);
    for (size_t i = 0; i < 64; ++i)
        unterminated[part + i] = 'A';
    seeds.push_back({"bad_cue_name.mlg", unterminated});
    seeds.push_back({"truncated.mlg", good.substr(0, good.size() / 2)});
    return seeds;
}

// Goes through the rivals by index, as the cue names carry the rival's place in the list while the
// paths carry its section.
std::vector<File> rivalLinesFiles(const Model& m)
{
    std::vector<File> files;
    for (size_t i = 0; i < m.rivals.size(); ++i) {
        for (int row = 0; row < kLINE_ROWS; ++row)
            files.push_back({rivalLinesPath(m.rivals[i], row), linesFile(rivalLines(i, row))});
    }
    return files;
}

} // namespace gamedbgen
