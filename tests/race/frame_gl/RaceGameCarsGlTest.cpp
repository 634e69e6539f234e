// The game's own cars as the data writes them (tools/gamedbgen's full car tables, every car's
// folder from scenegen::writeGameCars) in a day race on the generated mountain road, read back:
// the new card's first car, a rival's car of another maker and a car whose folder is a link to its
// maker's first car's each stand in front of the chase camera with a solid body in their paint and
// four round wheels.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>

#include "carmodel/model/cCarTireModel.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "render/objects/cCarObject.h"
#include "tests/devtools/cars/FullSetCarDB.h"
#include "tests/race/frame_gl/RaceGlRig.h"

namespace game_cars {

struct Row;
std::vector<uint16_t> rowCars(const gamedbgen::Model& full);

class RaceGameCarsGl : public race_gl::RaceGlRig
{
public:
    static void SetUpTestSuite()
    {
        s_shapedCars = true;
        s_extraData = writeGameCars;
        RaceGlRig::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        RaceGlRig::TearDownTestSuite();
        s_extraData = nullptr;
        s_shapedCars = false;
    }
    // The full set's English car tables where the game reads them, then the game's car data
    // from them, as `scenegen --cars` writes it.
    static bool writeGameCars(const gamedbgen::Model&, std::string& why)
    {
        const gamedbgen::Model full = gamedbgen::makeModel(gamedbgen::SetSize::Full);
        std::error_code made;
        std::filesystem::create_directories("data/CAR/eng_info_csv", made);
        for (const gamedbgen::Table& t :
             gamedbgen::carTables(full, false)) {
            std::string error;
            if (!coursegen::writeWhole("data/CAR/eng_info_csv/" + t.file, t.bytes, &error)) {
                why = error;
                return false;
            }
        }
        // The rows' cars' folders alone: all of them take minutes here.
        std::vector<std::string> prefixes;
        for (const uint16_t id : rowCars(full))
            for (const gamedbgen::MakerModel& maker : full.makers)
                for (const gamedbgen::CarModel& car : maker.cars)
                    if (car.id == id)
                        prefixes.push_back(car.prefix);
        if (!scenegen::writeGameCars(".", prefixes)) {
            why = "the game's cars";
            return false;
        }
        return true;
    }
    RaceGameCarsGl()
    {
        night = false;
        carDB = &fullSet;
        ownSetUps = true;
    }
    carsfixture::FullSetCarDB fullSet{false};

protected:
    // The race with `car` in slot 0 and the new card's first car far behind it, out of the view,
    // both in the set-ups' colour, through the start wait's first frame.
    void startPaintedRace(uint16_t car);
    // On to 70 frames after the start: the lamps full on, the last frames drawn.
    void driveOn()
    {
        jumpTo(0);
        for (int i = 0; i < 70; ++i)
            step(i > 66);
    }
};

// The colour file the set-ups below are painted in.
constexpr uint16_t kPAINT = 1;

void RaceGameCarsGl::startPaintedRace(uint16_t car)
{
    carIds[0] = car;
    carIds[1] = 0x0000;
    bodyColours[0] = bodyColours[1] = kPAINT;
    ASSERT_NO_FATAL_FAILURE(makeRace(100.0f, 40.0f));
    ASSERT_EQ(drivers[0]->spec.carId, car);
    ready(-3016);
    step();
}

// The hue of 0xRRGGBB in degrees and its saturation (0 to 1).
float hueOf(uint32_t c, float* saturation)
{
    const float r = float((c >> 16) & 0xFF), g = float((c >> 8) & 0xFF), b = float(c & 0xFF);
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    *saturation = hi > 0.0f ? d / hi : 0.0f;
    if (d <= 0.0f)
        return 0.0f;
    const float h = hi == r ? (g - b) / d : hi == g ? 2.0f + (b - r) / d : 4.0f + (r - g) / d;
    return h < 0.0f ? h * 60.0f + 360.0f : h * 60.0f;
}

// A pixel of the paint, whatever light and haze make of its brightness: the paint's hue within
// 15 degrees, clearly coloured. The body's own material is red and the sky and road bluish, so
// a body whose colour file was not loaded, or no body, fails.
bool isPaint(uint32_t c, uint32_t paint)
{
    float s = 0.0f, ps = 0.0f;
    const float h = hueOf(c, &s), ph = hueOf(paint, &ps);
    const float d = std::fabs(h - ph);
    return s > 0.2f && std::min(d, 360.0f - d) < 15.0f;
}

// The frame as 0xRRGGBB, row by row from the top.
std::vector<uint32_t> frame()
{
    std::vector<uint32_t> out;
    for (int y = 0; y < int(gltest::kWindowHeight); ++y)
        for (int x = 0; x < int(gltest::kWindowWidth); ++x)
            out.push_back(gltest::readPixelTopLeft(x, y) & 0xFFFFFFu);
    return out;
}

// The scene of a part holds a shape drawn in this state.
bool hasState(const cCarObject* object, const char* state)
{
    _sSerial::_sSceneDatabase* db =
        object != nullptr ? const_cast<cCarObject*>(object)->getSceneDatabase() : nullptr;
    if (db == nullptr)
        return false;
    for (int32_t h = 0; h < db->shapeHeader.getSize(); ++h)
        for (int32_t k = 0; k < db->shapeHeader[h]->shape.getSize(); ++k) {
            const _sSerial::_sShape* shape = db->shapeHeader[h]->shape[k];
            if (shape && shape->state && std::strcmp(shape->state->name.getText(), state) == 0)
                return true;
        }
    return false;
}

// The car id of the full set's car with this prefix.
uint16_t carIdOf(const gamedbgen::Model& full, const std::string& prefix)
{
    const gamedbgen::CarModel* car = full.findCar(prefix);
    return car != nullptr ? car->id : 0xFFFF;
}

struct Row
{
    std::string name;
    uint16_t car;
};

// The cars raced: the new card's first, a rival's of a maker after the first (a maker's first
// car, which has a folder of its own) and a later car of the first maker.
std::vector<Row> rows(const gamedbgen::Model& full)
{
    std::vector<Row> out = {{"the new card's first car", 0x0000}};
    const size_t fixtures = full.makers.size() - 1;
    for (const gamedbgen::RivalModel& rival : full.rivals) {
        const uint16_t id = carIdOf(full, rival.car);
        if ((id >> 8) >= 1 && (id & 0xFF) == 0 && (id >> 8) < fixtures) {
            out.push_back({"rival " + rival.section + "'s " + rival.car, id});
            break;
        }
    }
    // A car the shop sells that looks like its maker's first: its folder is a link to that one's.
    out.push_back({"the first maker's sixth car", 0x0005});
    return out;
}

std::vector<uint16_t> rowCars(const gamedbgen::Model& full)
{
    std::vector<uint16_t> ids;
    for (const Row& row : rows(full))
        ids.push_back(row.car);
    return ids;
}

} // namespace game_cars

using game_cars::RaceGameCarsGl;

TEST_F(RaceGameCarsGl, TheFirstCarAndARivalsCarShowTheirPaintedBodyAndWheelsToTheChaseCamera)
{
    const uint32_t paint = scenegen::colourFilePaint(game_cars::kPAINT);
    // Told apart from the body's own red material and the bluish sky and road.
    ASSERT_FALSE(game_cars::isPaint(0xFF0000u, paint)) << std::hex << paint;
    ASSERT_FALSE(game_cars::isPaint(0xC8F6FFu, paint)) << std::hex << paint;
    const gamedbgen::Model full = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    const std::vector<game_cars::Row> table = game_cars::rows(full);
    ASSERT_EQ(table.size(), 3u) << "a rival of another maker";
    for (const game_cars::Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(startPaintedRace(row.car));
        // The car's own body and four round wheels, not the stand-in a missing wheel gets.
        EXPECT_TRUE(game_cars::hasState(model(0).getCombinedObject(), "paint"));
        cCarTireModel* tyres = model(0).tireModel;
        ASSERT_NE(tyres, nullptr);
        for (const cCarObject* wheel : tyres->wheel)
            EXPECT_TRUE(game_cars::hasState(wheel, "tyre"));
        driveOn();
        const std::vector<uint32_t> seen = game_cars::frame();
        // The body in the lower middle of the view, 6 m ahead of the camera: a solid block of
        // paint.
        int painted = 0, looked = 0;
        for (int y = 184; y < 256; y += 4)
            for (int x = 100; x < 156; x += 4, ++looked)
                painted += game_cars::isPaint(seen[size_t(y) * gltest::kWindowWidth + size_t(x)], paint) ? 1 : 0;
        EXPECT_GT(painted, looked * 9 / 10) << painted << " of " << looked;
        // The same frame once more without the wheels: what they drew, at the body's lower
        // corners on either side, is gone.
        cCarObject* wheels[cCarTireModel::kWHEELS];
        for (int w = 0; w < cCarTireModel::kWHEELS; ++w) {
            wheels[w] = tyres->wheel[w];
            tyres->wheel[w] = nullptr;
        }
        step();
        const std::vector<uint32_t> bare = game_cars::frame();
        for (int w = 0; w < cCarTireModel::kWHEELS; ++w)
            tyres->wheel[w] = wheels[w];
        int changed[2] = {0, 0};
        for (size_t i = 0; i < seen.size(); ++i) {
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int((seen[i] >> shift) & 0xFF) - int((bare[i] >> shift) & 0xFF)));
            if (most > 40)
                ++changed[i % gltest::kWindowWidth < gltest::kWindowWidth / 2 ? 0 : 1];
        }
        EXPECT_GT(changed[0], 100) << "left wheels";
        EXPECT_GT(changed[1], 100) << "right wheels";
        session.destroyRace();
        race = nullptr;
    }
}

// Every car of the full set as the game reads its tables: its standard set (0xFE00) holds a body
// and a wheel whose stems are files of the folder scenegen writes for it, and its colours are
// colour files scenegen writes ("col_00" on, at most kGAME_COLOURS of them).
TEST(GameCarTables, EveryCarsStandardSetHoldsItsFoldersBodyAndWheels)
{
    carsfixture::FullSetCarDB db(false);
    std::vector<std::string> stems;
    for (const scenegen::CarPart& part : scenegen::carFolderParts())
        stems.push_back(part.stem);
    ASSERT_GT(db.makers.size(), 1u);
    size_t cars = 0;
    for (const sCarMaker& maker : db.makers)
        for (const cCarData& car : maker.cars) {
            SCOPED_TRACE(car.prefix);
            ++cars;
            // The parts tools' fixture of forty sets of single parts has neither.
            if (car.defaultSpec && car.defaultSpec->carId == gamedbgen::kFIXTURE_MANY_SETS)
                continue;
            const auto set = std::find_if(car.partsSets.begin(), car.partsSets.end(),
                                          [](const cCarParts& s) { return s.id == 0xFE00; });
            ASSERT_NE(set, car.partsSets.end());
            bool body = false, wheel = false;
            for (size_t k = 0; k < 32 && set->list[k] != 0xFF00; ++k) {
                const uint16_t id = set->list[k];
                const auto part = std::find_if(car.parts.begin(), car.parts.end(),
                                               [id](const cCarParts& p) { return p.id == id; });
                ASSERT_NE(part, car.parts.end()) << id;
                const bool folders =
                    std::find(stems.begin(), stems.end(), std::string(part->stem)) != stems.end();
                body = body || ((id >> 8) == 0x40 && folders);
                wheel = wheel || ((id >> 8) == 0x01 && folders);
            }
            EXPECT_TRUE(body);
            EXPECT_TRUE(wheel);
            ASSERT_LE(car.colors.size(), size_t(scenegen::kGAME_COLOURS));
            for (size_t c = 0; c < car.colors.size(); ++c) {
                char stem[16];
                std::snprintf(stem, sizeof stem, "col_%02zu", c);
                EXPECT_EQ(car.colors[c].materialStem, stem);
            }
        }
    EXPECT_EQ(cars, size_t(gamedbgen::makeModel(gamedbgen::SetSize::Full).carCount()));
}

namespace game_cars {

class RaceGameCarsNightGl : public RaceGameCarsGl
{
public:
    RaceGameCarsNightGl() { night = true; }
};

// The time attack's weather: rain by day, whose frame the wet combine bends.
class RaceGameCarsRainGl : public RaceGameCarsGl
{
public:
    RaceGameCarsRainGl() { wet = true; }
};

// The brightest channel's mean over a block of the frame (x0..x1, y0..y1 from the top left,
// every 4th pixel).
float meanLevel(const std::vector<uint32_t>& seen, int x0, int y0, int x1, int y1)
{
    float sum = 0.0f;
    int n = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4, ++n) {
            const uint32_t c = seen[size_t(y) * gltest::kWindowWidth + size_t(x)];
            sum += float(std::max({c >> 16 & 0xFFu, c >> 8 & 0xFFu, c & 0xFFu}));
        }
    return n > 0 ? sum / float(n) : 0.0f;
}

// The share of the body block (the lower middle of the chase view, 6 m ahead of the camera) in
// the paint's hue.
float paintedShare(const std::vector<uint32_t>& seen, uint32_t paint)
{
    int painted = 0, looked = 0;
    for (int y = 184; y < 256; y += 4)
        for (int x = 100; x < 156; x += 4, ++looked)
            painted += isPaint(seen[size_t(y) * gltest::kWindowWidth + size_t(x)], paint) ? 1 : 0;
    return float(painted) / float(looked);
}

// The road the headlights fall on: above the car's roof in the chase view, 8 to 20 m ahead.
constexpr int kAHEAD[4] = {96, 120, 160, 180};
// Its level with the lamps on (measured about 205) and in the start wait's first frame (about
// 120, the screen near half brightness); a frame dimmed further, or a black one, fails.
constexpr float kLIT_AHEAD = 160.0f;
constexpr float kUNLIT_AHEAD = 90.0f;

} // namespace game_cars

using game_cars::RaceGameCarsNightGl;
using game_cars::RaceGameCarsRainGl;

// By night: as the start wait begins the lamps are only coming on and the screen is near half
// brightness, yet the road can be seen; once the race is on the lamps are full on, the road ahead is lit and
// the car stands in its paint in front of the camera.
TEST_F(RaceGameCarsNightGl, TheRoadUnderTheHeadlightsIsLitAndTheCarStandsInItsPaint)
{
    const uint32_t paint = scenegen::colourFilePaint(game_cars::kPAINT);
    ASSERT_NO_FATAL_FAILURE(startPaintedRace(0x0000));
    const std::vector<uint32_t> before = game_cars::frame();
    // One 16 ms frame of the lamps coming on at 0.012 a millisecond.
    EXPECT_NEAR(model(0).getHeadLightOpacity(), 0.192f, 1e-4f);
    const int* a = game_cars::kAHEAD;
    EXPECT_GT(game_cars::meanLevel(before, a[0], a[1], a[2], a[3]), game_cars::kUNLIT_AHEAD);
    driveOn();
    EXPECT_FLOAT_EQ(model(0).getHeadLightOpacity(), 1.0f) << "the lamps full on";
    const std::vector<uint32_t> seen = game_cars::frame();
    EXPECT_GT(game_cars::meanLevel(seen, a[0], a[1], a[2], a[3]), game_cars::kLIT_AHEAD);
    EXPECT_GT(game_cars::paintedShare(seen, paint), 0.9f);
}

// In the rain the cars' frame is bent by the wet combine only a little: the body stands where it
// is drawn, in front of the chase camera (half a screen off, the view showed the road there).
TEST_F(RaceGameCarsRainGl, TheCarStandsInItsPaintInFrontOfTheChaseCamera)
{
    const uint32_t paint = scenegen::colourFilePaint(game_cars::kPAINT);
    ASSERT_NO_FATAL_FAILURE(startPaintedRace(0x0000));
    driveOn();
    EXPECT_GT(game_cars::paintedShare(game_cars::frame(), paint), 0.9f);
}

namespace game_cars {

// Pixels of a block (x0..x1, y0..y1 from the top left, every 2nd pixel) where two frames differ
// by more than 40 in a channel, and those looked at.
struct Changed
{
    int changed = 0;
    int looked = 0;
};
Changed changedIn(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0,
                  int x1, int y1)
{
    Changed out;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2, ++out.looked) {
            const size_t i = size_t(y) * gltest::kWindowWidth + size_t(x);
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
            out.changed += most > 40 ? 1 : 0;
        }
    return out;
}

} // namespace game_cars

// The same frame with the course's models hidden: by day, by night and in the rain the course
// makes the world around the car: most of the picture above the horizon changes, and on a dry
// road below it beside the car (measured: all of it above, three quarters beside); the next
// frame with them shown again is the first one back.
TEST_F(RaceGameCarsGl, TheSameFrameWithTheCourseHiddenDiffersAroundTheCar)
{
    const struct
    {
        const char* name;
        bool night, wet;
    } kConditions[] = {{"by day", false, false}, {"by night", true, false}, {"in the rain", false, true}};
    for (const auto& condition : kConditions) {
        SCOPED_TRACE(condition.name);
        night = condition.night;
        wet = condition.wet;
        ASSERT_NO_FATAL_FAILURE(startPaintedRace(0x0000));
        driveOn();
        const std::vector<uint32_t> seen = game_cars::frame();
        showCourse(false);
        step();
        const std::vector<uint32_t> bare = game_cars::frame();
        showCourse(true);
        step();
        const std::vector<uint32_t> back = game_cars::frame();
        // The sky and scenery above the horizon, and the road and roadside either side of the
        // car's body below it.
        const struct
        {
            const char* name;
            int x0, y0, x1, y1;
        } kBLOCKS[] = {{"above the horizon", 0, 0, 256, 96},
                       {"left of the car", 0, 192, 96, 256},
                       {"right of the car", 160, 192, 256, 256}};
        for (const auto& b : kBLOCKS) {
            SCOPED_TRACE(b.name);
            // In the rain the drops and the wheels' spray cover the road beside the car, each
            // frame elsewhere (where std::rand and the particles' own state put them).
            if (condition.wet && b.y0 >= 96)
                continue;
            const game_cars::Changed hidden = game_cars::changedIn(seen, bare, b.x0, b.y0, b.x1, b.y1);
            const game_cars::Changed again = game_cars::changedIn(seen, back, b.x0, b.y0, b.x1, b.y1);
            EXPECT_GT(hidden.changed, hidden.looked * 6 / 10) << hidden.changed << " of " << hidden.looked;
            // Above the horizon the next frame is the same as the first (rain and smoke move
            // below it).
            if (b.y1 <= 96) {
                EXPECT_LT(again.changed, again.looked / 50) << again.changed << " of " << again.looked;
            }
        }
        session.destroyRace();
        race = nullptr;
    }
}
