// The full generated data set loaded the way start-up loads it: courses, cars, rivals and game
// settings from one data folder, each database consistent with the others; and the fuzz seeds
// checked in under fuzz/corpus are the ones the generator makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "tests/player/DatabaseTestSupport.h"
#include "tests/CorpusCheck.h"

namespace game_data_set_test {

using gamedbgen::SetSize;

TEST(GameDataSet, FullSetLoadsConsistently)
{
    dbtest::DataFolder data(SetSize::Full);
    ASSERT_TRUE(data.ok) << data.error;
    const gamedbgen::Model& m = data.model;
    ASSERT_EQ(m.courses.size(), 14u)
        << "12 courses, the car selection's stand and the out-of-control scene's course";
    // 128 cars of seven makers, then the eighth maker's six fixture cars.
    ASSERT_EQ(m.makers.size(), size_t(gamedbgen::kFIXTURE_MAKER_COUNT));
    ASSERT_EQ(m.carCount(), gamedbgen::kBASE_CAR_COUNT + 6);
    ASSERT_EQ(m.rivals.size(), 96u);

    const std::string coursePath = data.path("COURSE/COURSE_DATA.ini");
    const std::string rivalPath = data.path("GAME/RIVAL_DATA.ini");
    const std::string specPath = data.path("GAME/RIVALSPEC_DATA.ini");
    const std::string gamePath = data.path("GAME/GAME_SETTING.ini");
    cCourseDB_Dynamic courseDb;
    courseDb.dataPath = coursePath.c_str();
    courseDb.prepare();
    cCarDB_CSV carDb;
    carDb.setTableFolder(data.path("CAR/info_csv").c_str());
    carDb.prepare();
    cCourseDB::_pInstance = &courseDb;
    cCarDB::_pInstance = &carDb;
    cRivalDB_Dynamic rivalDb;
    rivalDb.dataPath = rivalPath.c_str();
    rivalDb.specPath = specPath.c_str();
    rivalDb.prepare();
    cGameDB_Dynamic gameDb;
    gameDb.dataPath = gamePath.c_str();
    gameDb.prepare();
    cCourseDB::_pInstance = nullptr;
    cCarDB::_pInstance = nullptr;

    EXPECT_EQ(courseDb.count, 14);
    EXPECT_EQ(courseDb.selectableCount, 12)
        << "the stand and the scene's course are offered by no list";
    EXPECT_EQ(carDb.carTotal, gamedbgen::kBASE_CAR_COUNT + 6);
    EXPECT_EQ(carDb.makerCount, int32_t(m.makers.size()));
    for (const char* prefix : {"D15", "KC11R"}) {
        const uint16_t id = carDb.find(prefix);
        EXPECT_TRUE(carDb.isValidCarID(id)) << prefix;
        EXPECT_EQ(id, m.findCar(prefix)->id) << prefix;
    }
    EXPECT_EQ(rivalDb.recordCount, 96);
    int32_t counted = 0;
    for (int32_t n : rivalDb.rivalsPerCourse) {
        EXPECT_EQ(n, 8);
        counted += n;
    }
    EXPECT_EQ(counted, 96);
    for (size_t i = 0; i < rivalDb.records.size(); ++i) {
        const cRivalData& r = rivalDb.records[i];
        SCOPED_TRACE(r.sectionName);
        EXPECT_EQ(r.rivalId & 0xFFu, i);
        EXPECT_EQ((r.rivalId >> 16) & 0xFFu, i % 8) << "the ordinal on its course";
        EXPECT_EQ(r.courseCode & 0xFFu, i / 8);
        EXPECT_TRUE(carDb.isValidCarID(r.carId));
        EXPECT_TRUE(carDb.isValidCarID(r.carSpec.carId));
        EXPECT_EQ(r.carSpec.parts[0], 0xFE00) << "the default set of a known car";
        const cCourseData* course = courseDb.get(int32_t(r.courseCode & 0xFFu));
        ASSERT_NE(course, nullptr);
        EXPECT_EQ(std::string(course->sectionName), m.rivals[i].course);
    }
    // The story's closing rivals hold the last places of HOSHIKAWA (the final rival) and
    // YUKISAWA (the hidden rivals), with ids as every record's; the rival before the final one
    // is slow.
    const struct
    {
        const char* key;
        uint32_t id;
    } closing[] = {
        {"BORUN_LAST", 0xFF07031Fu}, {"KARVELO_EX1", 0xFF06052Eu}, {"KARVELO_EX2", 0xFF07052Fu}};
    for (const auto& c : closing) {
        const cRivalData* r = rivalDb.get(c.key);
        ASSERT_NE(r, nullptr) << c.key;
        EXPECT_EQ(r->rivalId, c.id) << c.key;
        EXPECT_EQ(std::string(r->scenario), "") << c.key;
    }
    EXPECT_FLOAT_EQ(rivalDb.records[30].racePace, 0.5f);
    EXPECT_FLOAT_EQ(rivalDb.records[29].racePace, 0.9f);
    ASSERT_NE(gameDb.setting, nullptr);
    ASSERT_EQ(gameDb.setting->courseTimes.size(), 48u);
    for (uint32_t c = 0; c < 12; ++c) {
        const sCourseTimeSetting* entry = gameDb.getCourseTimeSetting(c | 1u << 24);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->timeTable[0], int32_t(60 + c));
        EXPECT_EQ(entry->timeTable[1], 22) << "rain forward";
    }
    // Every car's tables were found in the folder: colours and tunings on every car but the
    // fixture car without colours, two sets on every car but the one of 40.
    for (const sCarMaker& maker : carDb.makers) {
        for (const cCarData& car : maker.cars) {
            const uint16_t id = car.defaultSpec->carId;
            EXPECT_EQ(car.colors.empty(), id == gamedbgen::kFIXTURE_NO_COLOURS) << car.prefix;
            EXPECT_EQ(car.tunings[4].size(), 3u) << car.prefix;
            EXPECT_EQ(car.partsSets.size(), id == gamedbgen::kFIXTURE_MANY_SETS ? 40u : 2u)
                << car.prefix;
        }
    }
    // The fixture cars by folder, and their parts as the model gives them (stems, makers, the
    // removed variant and the part without a model keeping their empty stems).
    const struct
    {
        const char* folder;
        uint16_t id;
        size_t colours;
    } fixtures[] = {{"HQ1", gamedbgen::kFIXTURE_HQ1, 6},     {"PX8S5", gamedbgen::kFIXTURE_PX8S5, 6},
                    {"KR16T", gamedbgen::kFIXTURE_KR16T, 5}, {"KR16L", gamedbgen::kFIXTURE_KR16L, 5},
                    {"MANY40", gamedbgen::kFIXTURE_MANY_SETS, 4},
                    {"NOCOL", gamedbgen::kFIXTURE_NO_COLOURS, 0}};
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.folder);
        EXPECT_EQ(carDb.find(f.folder), f.id);
        const gamedbgen::CarModel* model = m.findCar(f.folder);
        ASSERT_NE(model, nullptr);
        const cCarData& car = carDb.makers[f.id >> 8].cars[f.id & 0xFF];
        EXPECT_EQ(car.colors.size(), f.colours);
        ASSERT_EQ(car.parts.size(), model->partList.size());
        for (size_t k = 0; k < car.parts.size(); ++k) {
            EXPECT_EQ(car.parts[k].id & 0xFFFF, model->partList[k].id) << k;
            EXPECT_EQ(std::string(car.parts[k].stem), model->partList[k].stem) << k;
            EXPECT_EQ(car.parts[k].makerIndex(), model->partList[k].maker) << k;
        }
        ASSERT_EQ(car.partsSets.size(), model->setList.size());
        for (size_t k = 0; k < car.partsSets.size(); ++k) {
            const cCarParts& set = car.partsSets[k];
            ASSERT_EQ(set.count, model->setList[k].members.size()) << k;
            for (size_t i = 0; i < set.count; ++i)
                EXPECT_EQ(set.list[i], model->setList[k].members[i]) << k;
            EXPECT_EQ(set.list[set.count], cCarParts::kLIST_END);
        }
    }
    // The maker-1 body bumpers, in the Japanese folder's Shift-JIS.
    auto named = [&](uint16_t id, const char* utf8) {
        for (const cCarParts& p : carDb.makers[id >> 8].cars[id & 0xFF].parts)
            if (p.makerIndex() == 1 && std::string(p.name) == gamedbgen::sjis(utf8))
                return true;
        return false;
    };
    EXPECT_TRUE(named(gamedbgen::kFIXTURE_KR16T, gamedbgen::kBODY_BUMPER));
    EXPECT_TRUE(named(gamedbgen::kFIXTURE_KR16L, gamedbgen::kBODY_BUMPER_OLD));
    EXPECT_FALSE(named(gamedbgen::kFIXTURE_KR16L, gamedbgen::kBODY_BUMPER));
}

// The seeds of the four database fuzz targets are what the generator makes; with
// RC_WRITE_PLAYER_CORPUS set the test writes them anew.
TEST(GameDataSet, CheckedInSeedsAreWhatTheGeneratorMakes)
{
    const struct
    {
        const char* target;
        std::vector<gamedbgen::Seed> seeds;
    } targets[] = {{"car_tables", gamedbgen::carTableSeeds()},
                   {"course_db", gamedbgen::courseSeeds()},
                   {"rival_db", gamedbgen::rivalSeeds()},
                   {"game_db", gamedbgen::gameSeeds()}};
    for (const auto& t : targets)
        corpustest::expectCorpus(corpustest::fuzzCorpus(t.target), t.seeds,
                                 {.rewriteVariable = "RC_WRITE_PLAYER_CORPUS"});
}

} // namespace game_data_set_test
