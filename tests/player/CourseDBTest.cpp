// The course database: the generated small set, the course order, every key of a course record,
// the model sets, the bounds on outside input, and the course archive registered as the volume
// "COURSE" until the database is destroyed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/base/cSettingFile.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/VolumeXAF.h"
#include "player/database/cCourseDB.h"
#include "tests/player/DatabaseTestSupport.h"

namespace course_db_test {

using gamedbgen::SetSize;

// Loads a database from INI text without touching the disk. The setting file is gone when this
// returns, so the checks made afterwards depend on the records holding their own copies of the
// texts.
std::unique_ptr<cCourseDB_Dynamic> fromText(const std::string& text)
{
    cSettingFile file;
    file.loadFromMemory(text.data(), text.size());
    auto db = std::make_unique<cCourseDB_Dynamic>();
    db->prepare(file);
    return db;
}

// One course "A" with the given lines in its section.
std::string oneCourse(const std::string& lines, const std::string& more = "")
{
    // The lines fall into section A, as its header is the last one written before them. Anything
    // in the second argument must open with a section header of its own, or it would be read as
    // more keys of A.
    return "[ CourseOrder ]\n0 = A\n[ A ]\n" + lines + more;
}

TEST(CourseDB, SmallSetLoadsAsGenerated)
{
    dbtest::DataFolder data(SetSize::Small);
    ASSERT_TRUE(data.ok) << data.error;
    for (const bool japanese : {true, false}) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        // The language has to be set before prepare, because the choice between the Japanese and
        // English keys is made while loading.
        dbtest::ScopedLanguage language(japanese);
        cCourseDB_Dynamic db;
        const std::string path = data.path("COURSE/COURSE_DATA.ini");
        // dataPath is a bare pointer, so the path is kept in a named string that lives through
        // prepare; the text of a temporary would already be gone.
        db.dataPath = path.c_str();
        db.prepare();
        const gamedbgen::Model& m = data.model;
        // A hard stop on a wrong count, since the loop below indexes the records by the model's
        // positions.
        ASSERT_EQ(db.count, int32_t(m.courses.size()));
        ASSERT_EQ(db.records.size(), m.courses.size());
        // The small set has five records: three courses, one of them hidden, then the stand and
        // the scene's course. That leaves 5 - 3 = 2 to choose from.
        EXPECT_EQ(db.selectableCount, 2)
            << "the hidden course, the stand and the out-of-control scene's course are left out";
        for (size_t i = 0; i < m.courses.size(); ++i) {
            const gamedbgen::CourseModel& want = m.courses[i];
            const cCourseData& c = db.records[i];
            SCOPED_TRACE(want.section);
            EXPECT_EQ(c.number, std::stoi(want.key));
            EXPECT_STREQ(c.sectionName, want.section.c_str());
            EXPECT_EQ(std::string(c.name), japanese ? gamedbgen::sjis(want.name) : want.nameEng);
            EXPECT_EQ(std::string(c.dirNames[1]), japanese ? gamedbgen::sjis("下り") : "Downhill");
            EXPECT_EQ(c.courseType, want.courseType);
            EXPECT_EQ(c.lapCount, want.laps);
            EXPECT_EQ(c.flags, int32_t(i * 16));
            ASSERT_EQ(c.checkpointCount, int32_t(want.checkpoints.size()));
            for (size_t k = 0; k < want.checkpoints.size(); ++k)
                EXPECT_FLOAT_EQ(c.checkpoints[k], want.checkpoints[k]) << k;
            // The generated course files lie below the data folder, the rest in the archive.
            EXPECT_EQ(std::string(c.centerPath), gamedbgen::courseFile(want, "center.pth"));
            EXPECT_EQ(std::string(c.cornerSegment), gamedbgen::courseFile(want, "corner.seg"));
            // Named as the other files are, so that the archive's volume finds the map too.
            EXPECT_EQ(std::string(c.naviMap), "./data/COURSE/" + want.section + "/navimap.nav");
            EXPECT_EQ(std::string(c.naviMap), gamedbgen::navimapFile(want));
            EXPECT_EQ(std::string(c.treePaths[1]), gamedbgen::courseFile(want, "tree1.pth"));
            EXPECT_FLOAT_EQ(c.treeLodBias[0], want.scenery ? 40.0f : 0.5f);
            // Courses without scenery have no value for this key and get the default of 1.0.
            EXPECT_FLOAT_EQ(c.treeLodBias[2], want.scenery ? 400.0f : 1.0f) << "missing: 1.0";
            EXPECT_EQ(c.songForNight, int32_t(i + 16)) << "read with automatic base";
            // Times are stored in seconds: course 0 expects 120, course 1 expects 123.
            EXPECT_EQ(c.rankTimes[0], 120 + int32_t(i * 3) % 60);
            // Keys 0, 1 and 4: the gap is skipped.
            ASSERT_EQ(c.galleryPaths.size(), 3u);
            EXPECT_EQ(c.galleryPaths[2], gamedbgen::courseFile(want, "gallery2.pth"));
            // Both lookups return pointers into the records themselves, not copies, so they are
            // valid as long as the database and its record list stay unchanged.
            EXPECT_EQ(db.find(want.section.c_str()), &c);
            EXPECT_EQ(db.get(int32_t(i)), &c);
        }
        // KIRIMI has all four sets; SORAGATA only day and dry, copied into the others.
        EXPECT_STRNE(db.records[0].modelSets[3].files[0], db.records[0].modelSets[0].files[0]);
        EXPECT_EQ(std::string(db.records[1].modelSets[0].files[30]),
                  "SORAGATA/Day_Dry_DemoSorvelShaderSetting1.efo");
        // The sets are compared byte for byte, so the fallback has to copy the whole structure,
        // including what follows the end of each text.
        for (int s = 1; s < 4; ++s)
            EXPECT_EQ(std::memcmp(&db.records[1].modelSets[s], &db.records[1].modelSets[0],
                                  sizeof(cCourseModelSet)),
                      0);
        EXPECT_EQ(db.find("NOSUCH"), nullptr);
        // The first index past the end and -1 both give null, so a bad index from a caller does
        // not read outside the records.
        EXPECT_EQ(db.get(int32_t(m.courses.size())), nullptr);
        EXPECT_EQ(db.get(-1), nullptr);
    }
}

TEST(CourseDB, TheStandFollowsTheCoursesOfBothSetsAndNamesItsSceneAndFourSettings)
{
    for (const SetSize size : {SetSize::Small, SetSize::Full}) {
        dbtest::DataFolder data(size);
        ASSERT_TRUE(data.ok) << data.error;
        dbtest::ScopedLanguage language(false);
        cCourseDB_Dynamic db;
        const std::string path = data.path("COURSE/COURSE_DATA.ini");
        db.dataPath = path.c_str();
        db.prepare();
        // The set's own courses fill the indexes from 0, the stand comes next, and the scene's
        // course takes the last place, which makes two records more than this count.
        const size_t courses = size == SetSize::Small ? 3 : 12;
        ASSERT_EQ(db.records.size(), courses + 2);
        const cCourseData& stand = db.records[courses];
        EXPECT_EQ(db.find("Selector"), &stand) << "found by its section";
        EXPECT_STREQ(stand.name, "Selector") << "and by its name";
        EXPECT_EQ(stand.courseType, cCourseData::kCOURSE_TYPE_HIDDEN);
        EXPECT_EQ(stand.number, 99);
        EXPECT_EQ(stand.checkpointCount, 0);
        // Every course keeps its place.
        for (size_t i = 0; i < courses; ++i)
            EXPECT_EQ(std::string(db.records[i].sectionName), data.model.courses[i].section) << i;
        const std::string folder = "./data/COURSE/Selector/Day_Dry/";
        const struct
        {
            int field;
            const char* file;
        } named[] = {{0, "ModelData.efo"},
                     {14, "RaceLightScattering0.ssf"},
                     {15, "RaceCarFogSetting0.ssf"},
                     {16, "RaceEffectShaderSetting0.ssf"},
                     {17, "RaceSorvelShaderSetting0.ssf"}};
        int filled = 0;
        // Counts each field with a text in it. With the total fixed at 5 and the five expected
        // names checked one by one, an additional file in any other field makes the test fail.
        for (int k = 0; k < gamedbgen::kMODEL_SET_FIELDS; ++k)
            filled += stand.modelSets[0].files[k][0] != '\0' ? 1 : 0;
        EXPECT_EQ(filled, 5) << "the stand and its four settings only";
        for (const auto& n : named)
            EXPECT_EQ(std::string(stand.modelSets[0].files[n.field]), folder + n.file) << n.field;
        for (int s = 1; s < 4; ++s)
            EXPECT_EQ(std::memcmp(&stand.modelSets[s], &stand.modelSets[0], sizeof(cCourseModelSet)), 0)
                << "set " << s << " is the first";
    }
}

// The out-of-control attract scene's course comes last, after the stand: hidden, on the first
// course's road (the attract mix's clips are made along it), with its own night sets.
TEST(CourseDB, TheOutOfControlScenesCourseComesLastOnTheFirstCoursesRoad)
{
    for (const SetSize size : {SetSize::Small, SetSize::Full}) {
        SCOPED_TRACE(size == SetSize::Small ? "small" : "full");
        dbtest::DataFolder data(size);
        ASSERT_TRUE(data.ok) << data.error;
        dbtest::ScopedLanguage language(false);
        cCourseDB_Dynamic db;
        const std::string path = data.path("COURSE/COURSE_DATA.ini");
        db.dataPath = path.c_str();
        db.prepare();
        ASSERT_GE(db.records.size(), 3u);
        const cCourseData& borun = db.records.back();
        EXPECT_EQ(db.find("Borun"), &borun);
        // The stand stays second to last, so adding the scene's course behind it moved no other
        // index.
        EXPECT_EQ(std::string(db.records[db.records.size() - 2].sectionName), "Selector");
        EXPECT_EQ(borun.courseType, cCourseData::kCOURSE_TYPE_HIDDEN);
        EXPECT_EQ(borun.number, 999);
        const cCourseData& first = db.records[0];
        ASSERT_EQ(borun.checkpointCount, first.checkpointCount);
        // The checkpoints must equal the first course's exactly, with no tolerance, since both
        // describe the same road.
        for (int k = 0; k < first.checkpointCount; ++k)
            EXPECT_EQ(borun.checkpoints[k], first.checkpoints[k]) << k;
        // The road files come from the scene's own folder even though the road is that of the
        // first course.
        EXPECT_EQ(std::string(borun.centerPath), "./data/COURSE/Borun/center.pth");
        // The scene plays at night: the night sets are its own.
        EXPECT_NE(std::string(borun.modelSets[2].files[0]), borun.modelSets[0].files[0]);
        EXPECT_NE(std::string(borun.modelSets[2].files[0]).find("Borun/Night_Dry"),
                  std::string::npos);
        // In the small set 5 - 3 = 2 courses can be chosen, in the full set 14 - 2 = 12. The small
        // set has one hidden course more.
        EXPECT_EQ(db.selectableCount, int32_t(db.records.size()) - (size == SetSize::Small ? 3 : 2))
            << "offered by no list";
    }
}

TEST(CourseDB, OrderFollowsTheKeysInTextOrder)
{
    auto db = fromText("[ CourseOrder ]\n1 = ONE\n2 = TWO\n10 = TEN\n");
    ASSERT_EQ(db->count, 3);
    // Keys are ordered as text, so "10" comes before "2". Numbers of equal length avoid the
    // surprise, as with the four-digit keys in the bad-input test below.
    EXPECT_EQ(db->records[0].number, 1);
    EXPECT_EQ(db->records[1].number, 10);
    EXPECT_EQ(db->records[2].number, 2);
    EXPECT_STREQ(db->records[1].sectionName, "TEN");
    // No section of their own: number and section name only, named by the section.
    EXPECT_STREQ(db->records[1].name, "");
    EXPECT_EQ(db->records[1].courseType, 0);
    // A course without a section keeps type 0, which is not the hidden type, so it still counts as
    // selectable.
    EXPECT_EQ(db->selectableCount, 3);
}

TEST(CourseDB, RecordKeysAsTheCasesRead)
{
    const struct
    {
        const char* name;
        std::string lines;
        // A plain function pointer is enough, because the lambdas below capture nothing. Each
        // check gets the one record loaded from its lines.
        void (*check)(const cCourseData&);
    } cases[] = {
        {"lap course keeps its laps", "CourseType = 3\nNumLaps = 2\n",
         [](const cCourseData& c) { EXPECT_EQ(c.lapCount, 2); }},
        {"other course types have no laps", "CourseType = 2\nNumLaps = 2\n",
         [](const cCourseData& c) { EXPECT_EQ(c.lapCount, 0); }},
        {"hexadecimal flag", "Flag = 0x10\n", [](const cCourseData& c) { EXPECT_EQ(c.flags, 16); }},
        {"octal flag", "Flag = 010\n", [](const cCourseData& c) { EXPECT_EQ(c.flags, 8); }},
        {"flag word keeps its bit pattern", "Flag = 0x80000010\n",
         [](const cCourseData& c) { EXPECT_EQ(uint32_t(c.flags), 0x80000010u); }},
        {"course type saturates", "CourseType = 99999999999\n",
         [](const cCourseData& c) { EXPECT_EQ(c.courseType, INT32_MAX); }},
        {"rank times",
         "TAResult_A_BW = 2:05\nTAResult_S_FD = 2:05.50\nTAResult_S_FW = 83\n"
         "TAResult_S_BW = 99999999999:99\n",
         [](const cCourseData& c) {
             // Minutes and seconds: 2 * 60 + 5 = 125. Each rank has four places, so A starts at
             // index 4 and its BW entry is 4 + 3 = 7.
             EXPECT_EQ(c.rankTimes[7], 125);
             // "05.50" is read as 550 seconds, which gives 2 * 60 + 550 = 670.
             EXPECT_EQ(c.rankTimes[0], 670) << "the point is skipped, its digits join";
             // Without a colon the whole number counts as seconds.
             EXPECT_EQ(c.rankTimes[1], 83);
             EXPECT_EQ(c.rankTimes[2], 0) << "empty";
             EXPECT_EQ(c.rankTimes[3], INT32_MAX) << "saturates";
         }},
        {"checkpoints stop at the first gap", "Checkpoint0 = 1.5\nCheckpoint2 = 3\n",
         [](const cCourseData& c) {
             // Key 1 is missing, so reading ends there and the value under key 2 is not used.
             // Gallery paths differ: their gaps are skipped.
             EXPECT_EQ(c.checkpointCount, 1);
             EXPECT_FLOAT_EQ(c.checkpoints[0], 1.5f);
         }},
        {"at most eight checkpoints",
         "Checkpoint0 = 0\nCheckpoint1 = 1\nCheckpoint2 = 2\nCheckpoint3 = 3\nCheckpoint4 = 4\n"
         "Checkpoint5 = 5\nCheckpoint6 = 6\nCheckpoint7 = 7\nCheckpoint8 = 8\nCheckpoint9 = 9\n",
         [](const cCourseData& c) {
             // The record has room for eight, so keys 8 and 9 are ignored instead of written past
             // the array.
             EXPECT_EQ(c.checkpointCount, 8);
             EXPECT_FLOAT_EQ(c.checkpoints[7], 7.0f);
         }},
        {"gallery paths in key order", "GalleryPath7 = seven\nGalleryPath3 = three\n",
         [](const cCourseData& c) {
             ASSERT_EQ(c.galleryPaths.size(), 2u);
             // The text lists key 7 first, but the result follows the key numbers.
             EXPECT_EQ(c.galleryPaths[0], "three");
             EXPECT_EQ(c.galleryPaths[1], "seven");
         }},
        {"texts cut to their fields",
         "Name = " + std::string(40, 'n') + "\nCenterPath = " + std::string(200, 'p') + "\n",
         [](const cCourseData& c) {
             // One byte of each field is kept for the terminator, so 40 letters are cut to 31 in
             // the name and 200 to 127 in the path.
             EXPECT_EQ(std::string(c.name), std::string(31, 'n'));
             EXPECT_EQ(std::string(c.centerPath), std::string(127, 'p'));
         }},
        // 30 ASCII bytes and a Shift-JIS pair: the pair does not fit the 31 characters whole.
        {"a cut never splits a Shift-JIS pair", "Name = " + std::string(30, 'n') + "\x88\x9f\n",
         [](const cCourseData& c) { EXPECT_EQ(std::string(c.name), std::string(30, 'n')); }},
        {"missing keys", "CourseType = 1\n",
         [](const cCourseData& c) {
             EXPECT_STREQ(c.name, "A") << "named by its section";
             EXPECT_STREQ(c.dirNames[0], "");
             EXPECT_STREQ(c.treePaths[1], "");
             EXPECT_FLOAT_EQ(c.treeLodBias[1], 1.0f);
             EXPECT_EQ(c.checkpointCount, 0);
             EXPECT_TRUE(c.galleryPaths.empty());
             EXPECT_EQ(c.reserved, 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before fromText runs on the next line. The cases write the plain Name key,
        // which an English database would pass over.
        dbtest::ScopedLanguage japanese(true);
        auto db = fromText(oneCourse(c.lines));
        ASSERT_EQ(db->count, 1);
        c.check(db->records[0]);
    }
}

TEST(CourseDB, NonJapaneseCabinetTakesTheEnglishKeys)
{
    dbtest::ScopedLanguage english(false);
    auto db = fromText(oneCourse("Name = Japanese\nDirName0 = J0\nDirNameEng1 = E1\n"));
    EXPECT_STREQ(db->records[0].name, "A") << "no NameEng: the section name";
    EXPECT_STREQ(db->records[0].dirNames[0], "");
    EXPECT_STREQ(db->records[0].dirNames[1], "E1");
}

TEST(CourseDB, ModelSetsFallBackToDayAndDry)
{
    const std::string keys = "ModelData = m\nDemoSorvelShaderSetting1 = last\n";
    {
        auto db = fromText(oneCourse("CourseType = 0\n", "[ A_Day_Dry ]\n" + keys));
        // One section serves all four sets, and a key it lacks, such as field 1, is empty in each
        // of them.
        for (int s = 0; s < 4; ++s) {
            EXPECT_STREQ(db->records[0].modelSets[s].files[0], "m") << s;
            EXPECT_STREQ(db->records[0].modelSets[s].files[30], "last") << s;
            EXPECT_STREQ(db->records[0].modelSets[s].files[1], "") << s;
        }
    }
    {
        // Without day and dry nothing is read, not even the sets that exist.
        auto db = fromText(oneCourse("CourseType = 0\n", "[ A_Night_Rain ]\n" + keys));
        // The day-and-dry section decides whether any set is read, so a course that has just a
        // night or rain section ends up with no models at all.
        for (int s = 0; s < 4; ++s)
            EXPECT_STREQ(db->records[0].modelSets[s].files[0], "") << s;
    }
    {
        auto db = fromText(oneCourse("CourseType = 0\n", "[ A_Day_Dry ]\n" + keys
                                                             + "[ A_Night_Dry ]\nModelData = n\n"));
        EXPECT_STREQ(db->records[0].modelSets[1].files[0], "m");
        EXPECT_STREQ(db->records[0].modelSets[2].files[0], "n");
        // The fallback works on whole sets, not on single keys: once the night section exists, a
        // key missing there stays empty although day and dry has it.
        EXPECT_STREQ(db->records[0].modelSets[2].files[30], "") << "a set of its own";
        // Set 3 has no section and takes day and dry, not the night set next to it, so it reads
        // "m" and not "n".
        EXPECT_STREQ(db->records[0].modelSets[3].files[0], "m");
    }
}

TEST(CourseDB, BadInputLeavesAnEmptyOrBoundedDatabase)
{
    std::string many = "[ CourseOrder ]\n";
    // Distinct keys make 257 separate entries. They may all name the same course C, which needs no
    // section for this.
    for (int i = 0; i < 257; ++i)
        many += std::to_string(1000 + i) + " = C\n";
    // One entry too many drops the whole list; it is not cut to the first 256.
    EXPECT_EQ(fromText(many)->count, 0) << "more than 256 courses are refused";
    EXPECT_TRUE(fromText(many)->records.empty());
    std::string most = "[ CourseOrder ]\n";
    for (int i = 0; i < 256; ++i)
        most += std::to_string(1000 + i) + " = C\n";
    // Exactly 256 is still accepted, which fixes the limit between the two lists.
    EXPECT_EQ(fromText(most)->count, 256);
    EXPECT_EQ(fromText("[ Other ]\nA = B\n")->count, 0) << "no [CourseOrder]";
    EXPECT_EQ(fromText("")->count, 0);

    cCourseDB_Dynamic absent;
    absent.dataPath = "/nonexistent/COURSE_DATA.ini";
    // A file that cannot be read leaves the counts at 0, so callers see an empty database and not
    // an error.
    absent.prepare();
    EXPECT_EQ(absent.count, 0);
    EXPECT_EQ(absent.selectableCount, 0);
}

// The archive opens as "COURSE" with the file manager and leaves it with the database.
TEST(CourseDB, ArchiveIsTheCourseVolumeWhileTheDatabaseLives)
{
    // Remembers whether a thread pool was already there. The test creates one just when it is
    // missing, and at the end destroys no pool but its own.
    const bool hadPool = _sSystem::pThreadPool != nullptr;
    if (!hadPool) {
        // The number of workers is set before the pool that uses it is created.
        _sSystem::nWorkerThreads = 1;
        ASSERT_TRUE(_sSystem::createThreadPool());
    }
    ASSERT_NE(ostrel::FileManager::create(_sSystem::pThreadPool, 1, nullptr), nullptr);
    ostrel::FileManager* manager = ostrel::FileManager::_pInstance;
    dbtest::DataFolder data(SetSize::Small);
    ASSERT_TRUE(data.ok) << data.error;
    {
        // The inner scope ends the database's life before the volume is looked up again, so that
        // check sees what its destructor left behind.
        cCourseDB_Dynamic db;
        // A failed open registers no volume and leaves the name empty. It also does not use up the
        // one archive the database may hold, since the real one opens on the same object below.
        EXPECT_FALSE(db.openArchive(data.path("absent.xaf").c_str()));
        EXPECT_STREQ(db.archiveVolumeName, "");
        EXPECT_EQ(manager->searchVolume("COURSE"), nullptr);
        const std::string archive = data.path("COURSE.xaf");
        ASSERT_TRUE(db.openArchive(archive.c_str()));
        EXPECT_STREQ(db.archiveVolumeName, "COURSE");
        ostrel::FileManager::VolumeSlot* slot = manager->searchVolume("COURSE");
        ASSERT_NE(slot, nullptr);
        // The manager's slot points at the database's own archive object, so the volume must be
        // taken out of the manager when the database goes.
        EXPECT_EQ(slot->volume, db.archive);
        const std::string center = gamedbgen::coursePath(data.model.courses[0], "center.pth");
        EXPECT_NE(db.archive->searchRecordByPath(center.c_str()), nullptr) << center;
        // The second call is refused even for the same file, and the first archive stays in use.
        EXPECT_FALSE(db.openArchive(archive.c_str())) << "one archive per database";
    }
    EXPECT_EQ(manager->searchVolume("COURSE"), nullptr) << "unregistered with the database";
    {
        // A damaged archive is no volume.
        std::vector<xafgen::Variant> damaged = xafgen::malformedVariants(xafgen::ByteOrder::Little);
        // Checked first, because the next lines use element 0.
        ASSERT_FALSE(damaged.empty());
        const std::string path = data.path("damaged.xaf");
        ASSERT_TRUE(xafgen::writeFiles(damaged[0].image, path));
        cCourseDB_Dynamic db;
        EXPECT_FALSE(db.openArchive(path.c_str())) << damaged[0].name;
        // A refused archive must not leave the name "COURSE" taken in the manager.
        EXPECT_EQ(manager->searchVolume("COURSE"), nullptr);
    }
    // The manager was created on the thread pool, so it goes first and the pool after it.
    ostrel::FileManager::destroy();
    if (!hadPool)
        _sSystem::destroyThreadPool();
}

} // namespace course_db_test
