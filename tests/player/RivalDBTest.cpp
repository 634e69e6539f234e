// The rival database: the generated small set against its course and car databases, rival ids
// and course codes, the rivals' car set-ups from the car set-up file, the
// defaults, and the bounds on outside input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/base/cSettingFile.h"
#include "carmodel/spec/cCarSpec.h"
#include "player/cRivalBattleStatus.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "tests/player/DatabaseTestSupport.h"

namespace rival_db_test {

using gamedbgen::SetSize;

// Builds a settings file from text in memory, so a test can spell out its sections beside the
// values it expects. The caller owns the result.
std::unique_ptr<cSettingFile> settings(const std::string& text)
{
    auto file = std::make_unique<cSettingFile>();
    file->loadFromMemory(text.data(), text.size());
    return file;
}

// Courses C0 to C4 of types 0, 0, 0, 0, 2 and a hidden C5 behind them.
std::unique_ptr<cCourseDB_Dynamic> courses()
{
    // The key in CourseOrder is the course's index, which comes back in the low bits of a rival's
    // course code. C4 and C5 carry types other than 0, so that the type bits of the code show up
    // in the expected values.
    auto file = settings("[ CourseOrder ]\n0 = C0\n1 = C1\n2 = C2\n3 = C3\n4 = C4\n5 = C5\n"
                         "[ C0 ]\n[ C1 ]\n[ C2 ]\n[ C3 ]\n[ C4 ]\nCourseType = 2\n"
                         "[ C5 ]\nCourseType = -1\n");
    auto db = std::make_unique<cCourseDB_Dynamic>();
    db->prepare(*file);
    return db;
}

// Prepares a rival database from text. Both settings files are destroyed on return, so the tests
// read records that must stand without them.
std::unique_ptr<cRivalDB_Dynamic>
rivals(const std::string& rivalText, const std::string& specText = "", const cCarDB* cars = nullptr)
{
    // Built on the first call and kept until the program ends, so the pointer given to prepare
    // stays valid for as long as the tests hold their databases.
    static std::unique_ptr<cCourseDB_Dynamic> courseDb = courses();
    auto rivalFile = settings(rivalText);
    auto specFile = settings(specText);
    auto db = std::make_unique<cRivalDB_Dynamic>();
    db->prepare(*rivalFile, *specFile, courseDb.get(), cars);
    return db;
}

// Compares the whole object byte by byte with a newly initialised one, so a change to a field that
// has no check of its own is caught too.
void expectNewSpec(const cCarSpec& spec)
{
    cCarSpec fresh;
    fresh.init();
    EXPECT_EQ(std::memcmp(&spec, &fresh, sizeof(cCarSpec)), 0) << "as created";
}

TEST(RivalDB, SmallSetLoadsAgainstItsCoursesAndCars)
{
    dbtest::DataFolder data(SetSize::Small);
    // The paths and the model below are of use only if the folder was written, so a failure ends
    // the test here.
    ASSERT_TRUE(data.ok) << data.error;
    // The names are compared with the model's Japanese texts further down, so the language has to
    // be set before the database loads.
    dbtest::ScopedLanguage japanese(true);
    // The paths are held in named strings so that the pointers from c_str() stay valid through the
    // prepare calls.
    const std::string coursePath = data.path("COURSE/COURSE_DATA.ini");
    const std::string rivalPath = data.path("GAME/RIVAL_DATA.ini");
    const std::string specPath = data.path("GAME/RIVALSPEC_DATA.ini");
    cCourseDB_Dynamic courseDb;
    courseDb.dataPath = coursePath.c_str();
    courseDb.prepare();
    cCarDB_CSV carDb;
    carDb.setTableFolder(data.path("CAR/info_csv").c_str());
    carDb.prepare();
    cRivalDB_Dynamic db;
    db.dataPath = rivalPath.c_str();
    db.specPath = specPath.c_str();
    // This prepare takes no arguments, so the course and car databases are offered through their
    // instance pointers. Both must be prepared and set before the call.
    cCourseDB::_pInstance = &courseDb;
    cCarDB::_pInstance = &carDb;
    db.prepare();
    // Both databases are locals of this test. The pointers are cleared before the first ASSERT
    // below, which could return early and leave later tests with dangling pointers.
    cCourseDB::_pInstance = nullptr;
    cCarDB::_pInstance = nullptr;

    const gamedbgen::Model& m = data.model;
    // Fatal on a mismatch, because the loop below indexes the records by the model's size.
    ASSERT_EQ(db.recordCount, int32_t(m.rivals.size()));
    EXPECT_EQ(db.courseCount, 2);
    ASSERT_EQ(db.rivalsPerCourse.size(), 2u);
    // KIRIMI: RIVAL_00, RIVAL_01 and the two hidden rivals; SORAGATA: RIVAL_02, the slow RIVAL_06
    // and the final rival.
    EXPECT_EQ(db.rivalsPerCourse[0], 4);
    // The counts 4 and 3 leave out RIVAL_03, which has no course and so adds to no counter.
    EXPECT_EQ(db.rivalsPerCourse[1], 3);
    for (size_t i = 0; i < m.rivals.size(); ++i) {
        const gamedbgen::RivalModel& want = m.rivals[i];
        const cRivalData& r = db.records[i];
        SCOPED_TRACE(want.section);
        EXPECT_STREQ(r.sectionName, want.section.c_str());
        EXPECT_EQ(std::string(r.name), gamedbgen::sjis(want.name));
        EXPECT_EQ(std::string(r.team), gamedbgen::sjis(want.team));
        // One byte can number the records 0 to 255, which agrees with the limit of 256 rivals
        // tested further down.
        EXPECT_EQ(r.rivalId & 0xFFu, i) << "the low byte indexes the record";
        // The address is compared, not the content: both lookups must return the record in the
        // table and not a copy.
        EXPECT_EQ(db.get(want.section.c_str()), &r);
        EXPECT_EQ(db.getById(r.rivalId), &r);
        const gamedbgen::CarModel* car = m.findCar(want.car);
        // A car name that the model does not know must give 0xFFFF, the id for no car.
        EXPECT_EQ(r.carId, car ? car->id : 0xFFFF);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.timeTable[k], want.timeTable[k]);
        // The generated values depend on the index, so a record read from the wrong section shows
        // up: record 3 has a bonus of 130 and flags 3, record 6 has 160 and 2.
        EXPECT_EQ(r.winBonus, int32_t(100 + 10 * i));
        EXPECT_EQ(r.flags, int32_t(i % 4));
        EXPECT_FLOAT_EQ(r.keepUpLength[0], 30.5f);
        EXPECT_FLOAT_EQ(r.keepUpLength[1], 60.0f);
        EXPECT_FLOAT_EQ(r.lineRangeMid, i % 2 == 0 ? 35.5f : 40.0f);
        EXPECT_FLOAT_EQ(r.racePace, want.pace);
        EXPECT_EQ(std::string(r.scenario), want.special ? "" : gamedbgen::rivalScenario(i))
            << "the closing rivals have no program of their own";
    }
    // The story's closing rivals close their courses: the hidden ones KIRIMI's places 2 and 3,
    // the final one SORAGATA's place 2 after the slow rival; each is a key of the battle status.
    const struct
    {
        const char* key;
        // Read the id by bytes: 0xFF, the place on the course, the course index, the record index.
        // 0xFF030005 is place 3 on course 0 in record 5, with places counted from 0.
        uint32_t id;
        float pace;
    } closing[] = {{"KARVELO_EX1", 0xFF020004u, 0.9f},
                   {"KARVELO_EX2", 0xFF030005u, 0.9f},
                   {"RIVAL_06", 0xFF010106u, 0.5f},
                   {"BORUN_LAST", 0xFF020107u, 0.9f}};
    for (const auto& c : closing) {
        SCOPED_TRACE(c.key);
        const cRivalData* r = db.get(c.key);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->rivalId, c.id);
        EXPECT_FLOAT_EQ(r->racePace, c.pace);
    }
    // Ties the key table of the battle status to the generated set: a special rival renamed on one
    // side alone fails here.
    for (const char* key : cRivalBattleStatus::kSPECIAL_RIVALS)
        EXPECT_NE(db.get(key), nullptr) << key;
    EXPECT_EQ(db.records[6].timeTable[0], 150) << "the slow rival leaves time to spare";
    // RIVAL_01: KIRIMI (index 0), the second there, forward, dry, by day, second weather wet.
    EXPECT_EQ(db.records[1].rivalId, 0xFF010001u);
    EXPECT_EQ(db.records[1].courseCode, 0x00000000u);
    // Differs from the first code in bits 24 to 27 alone, which hold the weather.
    EXPECT_EQ(db.records[1].secondCourseCode, 0x01000000u);
    // RIVAL_02: SORAGATA (index 1, a lap course of type 3), reverse.
    EXPECT_EQ(db.records[2].courseCode, 0x10030001u);
    // RIVAL_03: no course, an unknown car and an unknown car set-up.
    EXPECT_EQ(db.records[3].courseCode, cRivalData::kNO_COURSE);
    // Without a course the course byte is 0xFF and the place stays 0, while the low byte still
    // gives record 3.
    EXPECT_EQ(db.records[3].rivalId, 0xFF00FF03u);
    EXPECT_EQ(db.records[3].carId, 0xFFFF);
    expectNewSpec(db.records[3].carSpec);

    // SPEC_00 on D15: the plate's names found in its tables, the default set kept.
    const cCarSpec& spec = db.records[0].carSpec;
    EXPECT_EQ(spec.carId, carDb.find("D15"));
    EXPECT_EQ(spec.bodyColor, 2);
    EXPECT_EQ(spec.getLevel(cCarSpec::ENGINE), 1);
    EXPECT_EQ(spec.getLevel(cCarSpec::ELECTRICAL), 5);
    EXPECT_TRUE(spec.isManual());
    EXPECT_EQ(spec.plate.area, 0);
    EXPECT_EQ(spec.plate.kana, 10);
    EXPECT_EQ(spec.plate.classNumber, 234);
    EXPECT_EQ(spec.plate.serial, 23456);
    // 0xFE00 is the parts set named by the section. 0xFF00 in the next slot is the value a slot
    // has when no set was applied, as the NOPARTS section shows below.
    EXPECT_EQ(spec.parts[0], 0xFE00);
    EXPECT_EQ(spec.parts[1], 0xFF00);
    EXPECT_EQ(std::memcmp(&db.records[0].carSpec, &db.records[0].secondCarSpec, sizeof(cCarSpec)),
              0)
        << "no CarSpec2: the same section twice";
    // The two cars of RIVAL_01 differ, so a swap of the first and second set-up would be noticed
    // here.
    EXPECT_EQ(db.records[1].secondCarSpec.carId, carDb.find("D15")) << "CarSpec2 = SPEC_00";
    EXPECT_EQ(db.records[1].carSpec.carId, carDb.find("KC11R"));
    EXPECT_EQ(db.get("NOSUCH"), nullptr);
    EXPECT_EQ(db.getRivalFlags(), 0u);
}

// A course code holds, from the top, 4 bits each for direction, weather, time and course type,
// then the course index in the low 16 bits. The second code swaps in the second weather.
TEST(RivalDB, IdsAndCourseCodesAsComposed)
{
    auto db = rivals("[ RivalOrder ]\n0 = R0\n1 = R1\n2 = R2\n3 = R3\n4 = R4\n"
                     "[ R0 ]\nCourse = C1\n[ R1 ]\nCourse = C0\n[ R2 ]\nCourse = C1\n"
                     "[ R3 ]\nCourse = C1\n"
                     "[ R4 ]\nCourse = C4\nTime = 1\nDir = 1\nWeather = 1\nWeather2 = 0\n");
    ASSERT_EQ(db->recordCount, 5);
    // R0, R2 and R3 share C1, so R3 has place 2. With course 1 and record 3 that makes 0xFF020103.
    // R1 on C0 in between does not disturb the count.
    EXPECT_EQ(db->records[3].rivalId, 0xFF020103u) << "the third rival of course 1";
    EXPECT_EQ(db->records[0].rivalId, 0xFF000100u);
    // Dir 1, Weather 1, Time 1, type 2 and index 4 give 0x11120004. Weather2 = 0 clears just the
    // second digit, which gives 0x10120004.
    EXPECT_EQ(db->records[4].courseCode, 0x11120004u);
    EXPECT_EQ(db->records[4].secondCourseCode, 0x10120004u);
    // CourseOrder lists six courses, but the hidden C5 is not counted.
    EXPECT_EQ(db->courseCount, 5);
    EXPECT_EQ(db->rivalsPerCourse[1], 3);
    EXPECT_EQ(db->rivalsPerCourse[4], 1);
}

TEST(RivalDB, CoursesThatCountNothing)
{
    auto db = rivals("[ RivalOrder ]\n0 = R0\n1 = R1\n2 = R2\n"
                     "[ R0 ]\nCourse = NOSUCH\nTime = 1\n"
                     "[ R1 ]\nCourse = C5\nDir = 1\n" // hidden: beyond the counters
                     "[ R2 ]\nCourse = C0\nDir = 17\nWeather = -1\n");
    EXPECT_EQ(db->records[0].courseCode, cRivalData::kNO_COURSE);
    // An unknown course makes both codes kNO_COURSE, although the section sets a time.
    EXPECT_EQ(db->records[0].secondCourseCode, cRivalData::kNO_COURSE);
    EXPECT_EQ(db->records[0].rivalId, 0xFF00FF00u);
    EXPECT_EQ(db->records[1].courseCode, 0x100F0005u) << "type -1 keeps its low 4 bits";
    // The id still names course 5, with place 0, as there is no counter for a hidden course.
    EXPECT_EQ(db->records[1].rivalId, 0xFF000501u);
    // 17 & 15 is 1 and -1 & 15 is 15, so neither value spills into the neighbouring bits.
    EXPECT_EQ(db->records[2].courseCode, 0x1F000000u) << "each condition keeps 4 bits";
    for (int32_t counter : db->rivalsPerCourse)
        EXPECT_LE(counter, 1);
    EXPECT_EQ(db->rivalsPerCourse[0], 1);
}

TEST(RivalDB, ValuesAndTheirDefaults)
{
    const std::string longLine(70, 'l');
    auto db = rivals("[ RivalOrder ]\n0 = R0\n1 = R1\n2 = MISSING\n"
                     "[ R0 ]\nTimeTable = 75,10,10,15\nMlgStart = "
                     + longLine
                     + "\n"
                       "Flags = 0x20\nStars = 010\nRacePace = 0.75\nKeepUpLength = 12.5\n"
                       "[ R1 ]\nTimeTable = 50\nMlgRangeMid = 20\nVeloIndex = 7\n");
    const cRivalData& r0 = db->records[0];
    EXPECT_EQ(r0.timeTable[0], 75);
    EXPECT_EQ(r0.timeTable[3], 15);
    // 63 characters and a terminator fill 64 bytes, so the 70 characters are cut and the text
    // stays terminated.
    EXPECT_EQ(std::string(r0.lines[0]), longLine.substr(0, 63));
    EXPECT_EQ(r0.flags, 32);
    // Numbers follow the C prefixes: 010 is octal and gives 8, 0x20 is hexadecimal and gives 32.
    EXPECT_EQ(r0.stars, 8);
    EXPECT_FLOAT_EQ(r0.racePace, 0.75f);
    EXPECT_FLOAT_EQ(r0.keepUpLength[0], 12.5f);
    EXPECT_FLOAT_EQ(r0.keepUpLength[1], 0.0f) << "a short list keeps its defaults";
    EXPECT_FLOAT_EQ(r0.lineRangeMid, 40.0f);
    EXPECT_FLOAT_EQ(r0.lineRangeFar, 100.0f);
    const cRivalData& r1 = db->records[1];
    EXPECT_EQ(r1.timeTable[0], 50);
    EXPECT_EQ(r1.timeTable[1], 90) << "a short list keeps its defaults";
    EXPECT_FLOAT_EQ(r1.lineRangeMid, 20.0f);
    EXPECT_EQ(r1.veloIndex, 7);
    // A rival without a section keeps every default.
    const cRivalData& missing = db->records[2];
    // The entry still takes record 2, so the records after a missing section would keep their
    // index. Its section name stays blank, which is why the lookup of MISSING below finds nothing.
    EXPECT_STREQ(missing.sectionName, "");
    EXPECT_EQ(missing.rivalId, 0xFFFFFFFFu);
    EXPECT_EQ(missing.courseCode, cRivalData::kNO_COURSE);
    EXPECT_EQ(missing.carId, 0xFFFF);
    expectNewSpec(missing.carSpec);
    EXPECT_EQ(db->get("MISSING"), nullptr);
}

TEST(RivalDB, NamesFollowTheCabinetLanguage)
{
    const std::string text = "[ RivalOrder ]\n0 = R0\n[ R0 ]\nName = J\nTeam = JT\nNameEng = E\n";
    {
        dbtest::ScopedLanguage japanese(true);
        auto db = rivals(text);
        EXPECT_STREQ(db->records[0].name, "J");
        EXPECT_STREQ(db->records[0].team, "JT");
    }
    {
        dbtest::ScopedLanguage english(false);
        auto db = rivals(text);
        EXPECT_STREQ(db->records[0].name, "E");
        EXPECT_STREQ(db->records[0].team, "") << "no TeamEng";
    }
}

TEST(RivalDB, RefusesMoreThan256RivalsAndLogsNumbersOffTheirIndex)
{
    // 257 entries, one more than the low byte of an id can number. They all name the same rival,
    // so it is the entries that count, not the different names.
    std::string many = "[ RivalOrder ]\n";
    for (int i = 0; i < 257; ++i)
        many += std::to_string(1000 + i) + " = R\n";
    auto refused = rivals(many);
    // The list is refused as a whole, not cut to its first 256 entries.
    EXPECT_EQ(refused->recordCount, 0);
    EXPECT_TRUE(refused->records.empty());
    EXPECT_EQ(refused->get("R"), nullptr);
    EXPECT_EQ(rivals("[ Other ]\n")->recordCount, 0);

    ::testing::internal::CaptureStdout();
    // Loaded while stdout is captured, because the mismatch of key 5 and index 0 is reported there
    // and does not stop the load.
    auto db = rivals("[ RivalOrder ]\n5 = R\n[ R ]\nCourse = C0\n");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(db->records[0].rivalId, 0xFF000000u) << "the low byte is the index, not the key";
    EXPECT_NE(out.find("rival R has the number 5 at index 0"), std::string::npos) << out;
}

TEST(RivalDB, CarSetUpSectionsApplyTheirKeys)
{
    dbtest::DataFolder data(SetSize::Small);
    ASSERT_TRUE(data.ok) << data.error;
    cCarDB_CSV carDb;
    carDb.setTableFolder(data.path("CAR/eng_info_csv").c_str());
    carDb.prepare();
    // The car database serves to find the id of D15 for the text below. The static call takes just
    // the file, the set-up and the section name.
    const uint16_t d15 = carDb.find("D15");
    // Several values are wider than their fields on purpose, so that the checks below show which
    // bits are kept.
    const std::string specs = "[ FULL ]\nCarID = " + std::to_string(d15)
                              + "\nBodyColor = 0x10003\nEngineLevel = 9\nBodyLevel = 2\n"
                                "FootworkLevel = 3\nExhaustLevel = 4\nElectricalLevel = 15\n"
                                "MissionType = 3\nOptionFlag = 0x1000F\nCarFlag = 0x80000001\n"
                                "nump_area = "
                              + gamedbgen::sjis("品川") + "\nnump_kana = " + gamedbgen::sjis("ろ")
                              + "\nnump_small = 330\nnump_large = 4321\n"
                                "partsset_id = 0xFE01\n"
                                "[ UNKNOWN_SET ]\nCarID = "
                              + std::to_string(d15)
                              + "\npartsset_id = 0xFE07\n[ NOPARTS ]\nCarID = 1\n";
    auto file = settings(specs);
    cCarSpec spec;
    spec.init();
    ASSERT_TRUE(cRivalDB_Dynamic::setRivalCarSpec(*file, &spec, "FULL"));
    EXPECT_EQ(spec.carId, d15);
    EXPECT_EQ(spec.bodyColor, 3) << "16 bits";
    // 9 & 7 is 1. In the same way the electrical level 15 becomes 7, while levels 2 to 4 fit and
    // pass unchanged.
    EXPECT_EQ(spec.getLevel(cCarSpec::ENGINE), 1) << "low 3 bits";
    EXPECT_EQ(spec.getLevel(cCarSpec::BODY), 2);
    EXPECT_EQ(spec.getLevel(cCarSpec::FOOTWORK), 3);
    EXPECT_EQ(spec.getLevel(cCarSpec::EXHAUST), 4);
    EXPECT_EQ(spec.getLevel(cCarSpec::ELECTRICAL), 7);
    EXPECT_TRUE(spec.isManual());
    EXPECT_EQ(spec.optionFlag, 0x000F);
    // The top bit must survive, so the text cannot be limited to the range of a signed 32-bit
    // number.
    EXPECT_EQ(spec.carFlag, 0x80000001u);
    // The plate's texts are turned into indices of name tables. The file holds them in Shift-JIS,
    // hence the conversion when the text is built.
    EXPECT_EQ(spec.plate.area, 38) << "品川";
    EXPECT_EQ(spec.plate.kana, 42) << "ろ";
    EXPECT_EQ(spec.plate.classNumber, 330);
    EXPECT_EQ(spec.plate.serial, 4321);
    EXPECT_EQ(spec.parts[0], 0xFE01);
    EXPECT_EQ(spec.parts[1], 0xFF00);

    cCarSpec unknown;
    unknown.init();
    ASSERT_TRUE(cRivalDB_Dynamic::setRivalCarSpec(*file, &unknown, "UNKNOWN_SET"));
    EXPECT_EQ(unknown.parts[0], 0xFF00) << "a set the car does not have is dropped";
    EXPECT_EQ(unknown.plate.area, 0) << "no area text: the plate is set with none";
    EXPECT_EQ(unknown.plate.classNumber, 0);

    cCarSpec noParts;
    noParts.init();
    ASSERT_TRUE(cRivalDB_Dynamic::setRivalCarSpec(*file, &noParts, "NOPARTS"));
    EXPECT_EQ(noParts.carId, 1);
    EXPECT_EQ(noParts.parts[0], 0xFF00);

    cCarSpec untouched;
    untouched.init();
    // An unknown section must report false before it writes anything, so the caller's set-up stays
    // as it was.
    EXPECT_FALSE(cRivalDB_Dynamic::setRivalCarSpec(*file, &untouched, "NOSUCH"));
    expectNewSpec(untouched);
    cRivalDB_Dynamic db;
    db.specPath = "/nonexistent/RIVALSPEC_DATA.ini";
    // The member form reads the file at specPath itself. A file that cannot be opened gives false
    // and leaves the set-up alone as well.
    EXPECT_FALSE(db.setRivalCarSpec(&untouched, "FULL"));
    expectNewSpec(untouched);
}

} // namespace rival_db_test
