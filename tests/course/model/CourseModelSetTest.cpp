// The course model without GL: the model set a course code chooses, the names the storage is
// given (distinct, in byte order, redirected into the course archive's volume), the shader
// configuration, the draw mode of the direction, the blenders read from the set, creation
// polling against a stepped clock, and the switches of absent parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "course/cCourseModelHooks.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseObjectEx.h"
#include "player/database/cCourseDB.h"
#include "render/cShaderParamBlender.h"
#include "render/shaders/cShaderConfig.h"
#include "tests/app/PathFiles.h"

namespace {

// The course codes in these tests are built from fields four bits wide: time from bit 20, weather
// from bit 24, direction from bit 28, and the course number in the low bits. So kREVERSE | kNIGHT
// | kWET | 5 is 0x11100005.
constexpr unsigned long kWET = 1ul << 24;
constexpr unsigned long kNIGHT = 1ul << 20;
constexpr unsigned long kREVERSE = 1ul << 28;

// Taking the field as a reference to an array of 128 keeps its size, so sizeof gives 128 and not
// the size of a pointer. A longer name is cut to 127 characters plus the terminator.
void setName(char (&field)[128], const std::string& name)
{
    std::snprintf(field, sizeof(field), "%s", name.c_str());
}

// A record whose four blocks name files that do not exist, each block its own.
cCourseData recordWithBlocks()
{
    cCourseData record;
    // The order must match the index blockIndex returns: wet adds 1 and night adds 2, so
    // Night_Rain sits at 3. Reordering the names would make the tests expect the wrong folder.
    static const char* const kSets[] = {"Day_Dry", "Day_Rain", "Night_Dry", "Night_Rain"};
    for (int s = 0; s < 4; ++s) {
        // Two slots per block are named, so a model's file list should hold two names, and the
        // folder in them tells which block was taken.
        setName(record.modelSets[s].files[cCourseModel::kSLOT_MODEL],
                std::string("./data/COURSE/X/") + kSets[s] + "/ModelData.efo");
        setName(record.modelSets[s].files[cCourseModel::kSLOT_DETAILED_SKY],
                std::string("./data/COURSE/X/") + kSets[s] + "/Sky.efo");
    }
    return record;
}

// The course database's archive volume for the lifetime of the object.
class ArchiveVolume
{
public:
    // initialize is given no volume name, so the tests supply one through the static database
    // pointer. The object must therefore be alive when initialize runs.
    explicit ArchiveVolume(const char* name) : m_previous(cCourseDB::_pInstance)
    {
        std::snprintf(m_db.archiveVolumeName, sizeof m_db.archiveVolumeName, "%s", name);
        cCourseDB::_pInstance = &m_db;
    }
    ~ArchiveVolume() { cCourseDB::_pInstance = m_previous; }

private:
    // Held by value, so the static pointer is valid only as long as this object; the destructor
    // puts the previous pointer back before the member goes away.
    cCourseDB m_db;
    cCourseDB* m_previous;
};

// A clock the tests step: every read advances it by the step.
uint32_t g_now = 0;
uint32_t g_step = 0;
uint32_t steppedClock()
{
    // The time is handed out before it is advanced: from 1000 with a step of 10 the reads give
    // 1000, 1010, 1020. A step of 0 makes time stand still.
    const uint32_t t = g_now;
    g_now += g_step;
    return t;
}

// Puts the stepped clock in place of the model's own for one scope. The time and step are globals
// reset on entry, so a test does not inherit the time an earlier one reached, and two scopes must
// not overlap.
class ClockScope
{
public:
    explicit ClockScope(uint32_t step)
    {
        g_now = 1000;
        g_step = step;
        cCourseModel::s_pClock = &steppedClock;
    }
    ~ClockScope() { cCourseModel::s_pClock = m_previous; }

private:
    // This initialiser runs before the constructor body replaces s_pClock, so it holds the clock
    // that was in place before the scope.
    cCourseModel::Clock m_previous = cCourseModel::s_pClock;
};

TEST(CourseModelSet, TheCodeChoosesTheBlock)
{
    // The valid rows fit twice the time plus the weather, so night and wet gives 2 + 1 = 3. The
    // row with direction and course number set must give the same 3, as neither may leak into the
    // index.
    const struct
    {
        const char* name;
        unsigned long code;
        uint32_t block;
    } kCases[] = {
        {"day and dry", 0x00000000ul, 0},
        {"wet", kWET, 1},
        {"night", kNIGHT, 2},
        {"night and wet", kNIGHT | kWET, 3},
        {"reverse night and wet, course 5", kREVERSE | kNIGHT | kWET | 5, 3},
        // A nibble other than 0 or 1 would index past the four blocks.
        {"weather 2", 2ul << 24, 0},
        {"time 15", 15ul << 20, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(cCourseModel::blockIndex(c.code), c.block) << c.name;
}

TEST(CourseModelSet, NightAndWetLoadsTheNightRainBlockWithBothKeys)
{
    const cCourseData record = recordWithBlocks();
    cCourseModel model;
    model.initialize(&record, nullptr, nullptr, kNIGHT | kWET, 0, false);
    ASSERT_NE(model.getStorage(), nullptr);
    const std::vector<std::string> want = {"./data/COURSE/X/Night_Rain/ModelData.efo",
                                           "./data/COURSE/X/Night_Rain/Sky.efo"};
    // Comparing the whole list also proves that no name of the other three blocks got in.
    EXPECT_EQ(model.getStorage()->_astrFile, want);
    ASSERT_NE(model.getShaderConfig(), nullptr);
    EXPECT_EQ(model.getShaderConfig()->getS32("COURSE_NIGHT", 0), 1);
    EXPECT_EQ(model.getShaderConfig()->getS32("COURSE_RAIN", 0), 1);
    EXPECT_EQ(model.getWeather(), 1);
    EXPECT_EQ(model.getTime(), 1);

    cCourseModel day;
    day.initialize(&record, nullptr, nullptr, 0, 0, false);
    // Presence is asked for here because getS32 with a default of 0 would give the same answer for
    // a missing key and for a stored 0. On a dry day the keys must be absent.
    EXPECT_FALSE(day.getShaderConfig()->isExist("COURSE_NIGHT"));
    EXPECT_FALSE(day.getShaderConfig()->isExist("COURSE_RAIN"));

    // Initialised again, the model takes the new code's block whole.
    model.initialize(&record, nullptr, nullptr, kWET, 0, false);
    const std::vector<std::string> wet = {"./data/COURSE/X/Day_Rain/ModelData.efo",
                                          "./data/COURSE/X/Day_Rain/Sky.efo"};
    EXPECT_EQ(model.getStorage()->_astrFile, wet);
    // The first initialisation set this key, so its absence shows that the configuration is
    // replaced and not added to.
    EXPECT_FALSE(model.getShaderConfig()->isExist("COURSE_NIGHT"));
    EXPECT_EQ(model.getShaderConfig()->getS32("COURSE_RAIN", 0), 1);
}

TEST(CourseModelSet, NamesAreDistinctInByteOrderAndSkipUnloadedSlots)
{
    // Only block 0 is filled, which is the one code 0 selects below.
    cCourseData record;
    cCourseModelSet& set = record.modelSets[0];
    setName(set.files[cCourseModel::kSLOT_MODEL], "./data/b.efo");
    setName(set.files[cCourseModel::kSLOT_MIRRORED], "./data/b.efo"); // the same file twice
    setName(set.files[cCourseModel::kSLOT_MOUNTAIN], "./data/a.efo");
    setName(set.files[cCourseModel::kSLOT_GAMMA_MAP], "./data/C.efo");
    setName(set.files[1], "./data/middle.efo");           // "MiddleModelData": not used
    setName(set.files[cCourseModel::kSLOT_RACE_BLENDER], "./data/blender.cbs"); // not a scene
    cCourseModel model;
    model.initialize(&record, nullptr, nullptr, 0, 0, false);
    // Six names go in and three come out: the repeated b.efo counts once, and the middle model and
    // the blender are left out. Byte order puts 'C' (0x43) before 'a' (0x61); an order that
    // ignores case would put C.efo last.
    const std::vector<std::string> want = {"./data/C.efo", "./data/a.efo", "./data/b.efo"};
    EXPECT_EQ(model.getStorage()->_astrFile, want);
}

TEST(CourseModelSet, ArchiveRedirection)
{
    // Redirection drops the first seven characters, the length of "./data/", and puts the volume
    // and a colon in front. The characters dropped are not compared with anything: "abc" loses all
    // it has and leaves "COURSE:". A null or empty volume returns the name unchanged.
    const struct
    {
        const char* name;
        const char* volume;
        const char* in;
        const char* out;
    } kCases[] = {
        {"twenty characters", "COURSE", "./data/COURSE/ab.efo", "COURSE:COURSE/ab.efo"},
        {"three characters", "COURSE", "abc", "COURSE:"},
        {"seven characters", "COURSE", "./data/", "COURSE:"},
        {"eight characters", "COURSE", "./data/x", "COURSE:x"},
        {"no volume", nullptr, "./data/COURSE/ab.efo", "./data/COURSE/ab.efo"},
        {"an empty volume", "", "./data/x.efo", "./data/x.efo"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(cCourseModel::redirect(c.in, c.volume), c.out) << c.name;

    // The list is given the redirected names; the visibility stems are not.
    ArchiveVolume volume("COURSE");
    const cCourseData record = recordWithBlocks();
    cCourseModel model;
    model.initialize(&record, nullptr, nullptr, 0, 0, false);
    // COURSE appears twice because the first is the volume and the second is the folder that
    // followed "./data/".
    const std::vector<std::string> want = {"COURSE:COURSE/X/Day_Dry/ModelData.efo",
                                           "COURSE:COURSE/X/Day_Dry/Sky.efo"};
    EXPECT_EQ(model.getStorage()->_astrFile, want);
}

TEST(CourseModelSet, TheDirectionChoosesTheDrawMode)
{
    const cCourseData record = recordWithBlocks();
    // noRecord is never initialised, so it shows the value a newly constructed model starts with.
    cCourseModel forward, reverse, noRecord;
    forward.initialize(&record, nullptr, nullptr, 0, 0, false);
    reverse.initialize(&record, nullptr, nullptr, kREVERSE, 0, false);
    EXPECT_EQ(forward.getDrawMode(), static_cast<unsigned long>(cCourseObjectEx::kDRAW_MODE_3));
    EXPECT_EQ(forward.getDirection(), 1);
    EXPECT_EQ(reverse.getDrawMode(), static_cast<unsigned long>(cCourseObjectEx::kDRAW_MODE_2));
    EXPECT_EQ(reverse.getDirection(), -1);
    EXPECT_EQ(noRecord.getDrawMode(), 0ul) << "0 until initialised";
    // The mode taken from the direction is only a starting value, which a later call replaces.
    reverse.setDrawMode(cCourseObjectEx::kDRAW_MODE_1);
    EXPECT_EQ(reverse.getDrawMode(), 1ul);
}

// Blender files in a folder of the test's own.
class CourseModelBlender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/course_blender_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        // One buffer serves both encodings, so the first must be written out before the second
        // overwrites it.
        uint8_t bytes[cShaderParamBlender::kFILE_SIZE];
        cShaderParamBlender::encode(10, 90, false, bytes);
        write("race.cbs", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
        cShaderParamBlender::encode(5, 50, true, bytes);
        write("demo.cbs", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
        // Four bytes are too few for a blender, which gives the tests a file that opens but does
        // not read.
        write("short.cbs", "CBSF");
        // Blenders are read only when initialize is given a centre path, so the fixture loads a
        // small one of four points along x.
        centre = path_files::writeTemporary(
            path_files::pathFile('P', {path_files::vertex(0, 0, 0), path_files::vertex(2, 0, 0),
                                       path_files::vertex(4, 0, 0), path_files::vertex(6, 0, 0)}),
            "blender_centre");
        ASSERT_TRUE(path.load(centre.c_str()));
    }
    void TearDown() override
    {
        std::remove(centre.c_str());
        // The files go first, since rmdir removes only an empty folder.
        for (const std::string& file : files)
            std::remove(file.c_str());
        rmdir(root.c_str());
    }
    // ASSERT_NE needs a function returning void and leaves only this one when it fails. A file is
    // listed for removal once it has been written.
    void write(const char* name, const std::string& bytes)
    {
        const std::string file = root + "/" + name;
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        files.push_back(file);
    }
    // A null name leaves its slot as constructed. The names go into block 0, so the models must be
    // initialised with a code that selects it, as 0 does.
    cCourseData record(const char* race, const char* demo) const
    {
        cCourseData r;
        if (race)
            setName(r.modelSets[0].files[cCourseModel::kSLOT_RACE_BLENDER], root + "/" + race);
        if (demo)
            setName(r.modelSets[0].files[cCourseModel::kSLOT_DEMO_BLENDER], root + "/" + demo);
        return r;
    }

    std::string root, centre;
    std::vector<std::string> files;
    cPathUtil path;
};

TEST_F(CourseModelBlender, QueriesNameTheCurrentBlender)
{
    const cCourseData r = record("race.cbs", "demo.cbs");
    cCourseModel model;
    model.initialize(&r, &path, nullptr, 0, 0, false);
    cShaderParamBlender* race = model.getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_RACE);
    cShaderParamBlender* demo = model.getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_DEMO);
    ASSERT_NE(race, nullptr);
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(race->getBeginPathPoint(), 10ul);
    EXPECT_EQ(race->getEndPathPoint(), 90ul);
    EXPECT_TRUE(demo->isEnableLoopBlend());
    EXPECT_EQ(model.getCurrentShaderParamBlender(), cCourseModel::kSHADER_PARAM_BLENDER_RACE);
    // Asking for the current blender gives the very object the race query gave, not a copy.
    EXPECT_EQ(model.getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_CURRENT), race);

    model.setCurrentShaderParamBlender(cCourseModel::kSHADER_PARAM_BLENDER_DEMO);
    EXPECT_EQ(model.getCurrentShaderParamBlender(), cCourseModel::kSHADER_PARAM_BLENDER_DEMO);
    // This value has two roles: passed to the setter it changes nothing, and returned by the
    // getter it means that no blender is current, as after destroy below.
    model.setCurrentShaderParamBlender(cCourseModel::kSHADER_PARAM_BLENDER_CURRENT);
    EXPECT_EQ(model.getCurrentShaderParamBlender(), cCourseModel::kSHADER_PARAM_BLENDER_DEMO)
        << "2 keeps the current one";
    EXPECT_EQ(model.getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_CURRENT), demo);

    model.destroy();
    EXPECT_EQ(model.getCurrentShaderParamBlender(), cCourseModel::kSHADER_PARAM_BLENDER_CURRENT);
}

TEST_F(CourseModelBlender, ABlenderWhoseFileDoesNotReadIsNotKept)
{
    // The second row is the telling one: the demo blender loads, yet it does not become current in
    // place of the missing race blender.
    const struct
    {
        const char* name;
        const char* race;
        const char* demo;
        bool hasRace, hasDemo;
    } kCases[] = {
        {"no names", nullptr, nullptr, false, false},
        {"a missing race file", "missing.cbs", "demo.cbs", false, true},
        {"a short race file", "short.cbs", nullptr, false, false},
        {"a missing demo file", "race.cbs", "missing.cbs", true, false},
    };
    for (const auto& c : kCases) {
        const cCourseData r = record(c.race, c.demo);
        cCourseModel model;
        model.initialize(&r, &path, nullptr, 0, 0, false);
        EXPECT_EQ(model.getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_RACE) != nullptr,
                  c.hasRace)
            << c.name;
        EXPECT_EQ(model.getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_DEMO) != nullptr,
                  c.hasDemo)
            << c.name;
        // The race blender alone becomes current; without it there is none.
        EXPECT_EQ(model.getCurrentShaderParamBlender(),
                  c.hasRace ? cCourseModel::kSHADER_PARAM_BLENDER_RACE
                            : cCourseModel::kSHADER_PARAM_BLENDER_CURRENT)
            << c.name;
        // Without a current blender the blend calls do nothing.
        model.updateCurrentParamBlender(3);
        // In the last row a race blender is current, so there both calls reach a loaded blender
        // instead of returning early.
        model.updateCurrentParamBlenderDirectly(0.5f);
    }
    // Without a centre path no blender is read.
    const cCourseData r = record("race.cbs", "demo.cbs");
    cCourseModel model;
    model.initialize(&r, nullptr, nullptr, 0, 0, false);
    EXPECT_EQ(model.getCurrentShaderParamBlender(), cCourseModel::kSHADER_PARAM_BLENDER_CURRENT);
}

TEST(CourseModelCreation, TheCompletingCallReturnsFalseAndTheNextTrue)
{
    const cCourseData record; // names nothing: every part absent
    // With time standing still the limit on a call's duration is never reached, so a single call
    // can run through all the steps.
    ClockScope clock(0);
    cCourseModel model;
    model.initialize(&record, nullptr, nullptr, 0, 0, false);
    EXPECT_FALSE(model.isPostLoaded());
    EXPECT_FALSE(model.createPolling()) << "the call that completes";
    EXPECT_TRUE(model.isPostLoaded());
    EXPECT_TRUE(model.isCreated());
    EXPECT_TRUE(model.createPolling());
    EXPECT_TRUE(model.createPollingSub(15));
    model.destroy();
    EXPECT_FALSE(model.isPostLoaded());
    EXPECT_FALSE(model.isCreated());
}

TEST(CourseModelCreation, ACallStopsAfterTheFirstStepPastFourteenMilliseconds)
{
    const cCourseData record;
    // Every clock read advances 10 ms: the start, then a read after each false step.
    ClockScope clock(10);
    // The reads are 1000 at the start, 1010 after step 1 and 1020 after step 2. An elapsed 10 is
    // within the limit of 14 and 20 is past it, so the call ends between loading and completion.
    cCourseModel model;
    model.initialize(&record, nullptr, nullptr, 0, 0, false);
    // Step 1 (load complete) ends at 10 ms: on; step 2 (parts made) at 20 ms: stop.
    EXPECT_FALSE(model.createPolling());
    EXPECT_TRUE(model.isPostLoaded());
    EXPECT_FALSE(model.isCreated());
    EXPECT_FALSE(model.createPolling()) << "completes";
    EXPECT_TRUE(model.isCreated());
    EXPECT_TRUE(model.createPolling());
}

TEST(CourseModelCreation, UpdateOnlyAdvancesTheCreationAndDrawWaitsForTheParts)
{
    const cCourseData record;
    ClockScope clock(10);
    cCourseModel model;
    model.initialize(&record, nullptr, nullptr, 0, 0, false);
    model.draw(); // nothing made yet: nothing to queue
    // Each update stands for one createPolling call of the test above: the first ends with the
    // load complete, the second with the model created.
    model.update();
    EXPECT_TRUE(model.isPostLoaded());
    model.update();
    EXPECT_TRUE(model.isCreated());
    model.setDrawMode(cCourseObjectEx::kDRAW_MODE_2);
    model.update(); // no sets to change
    model.draw();
}

TEST(CourseModelSwitches, SettersOfAbsentPartsDoNothing)
{
    const cCourseData record;
    cCourseModel model;
    EXPECT_TRUE(model.isEnableCulling());
    EXPECT_TRUE(model.isEnableShaderParamBlender());
    EXPECT_TRUE(model.isEnableBlendSorvelShader());
    EXPECT_EQ(model.getCurrentShaderParamBlender(), cCourseModel::kSHADER_PARAM_BLENDER_CURRENT);
    // The fifth argument is the starting path point, read back on the next line.
    model.initialize(&record, nullptr, nullptr, 0, 42, false);
    EXPECT_EQ(model.getCurrentPathPoint(), 42);
    model.setEnableCulling(false);
    EXPECT_FALSE(model.isEnableCulling());
    model.setEnableShaderParamBlender(false);
    EXPECT_FALSE(model.isEnableShaderParamBlender());
    model.setEnableBlendSorvelShader(false);
    EXPECT_FALSE(model.isEnableBlendSorvelShader());
    // The model has no parts here, so these calls pass by returning without touching a null
    // pointer.
    model.setDrawFlagCourse(true, false, true);
    model.setDrawFlagMountain(false);
    model.setDrawFlagTrees(false, false, false);
    model.setDrawFlagGallery(false);
    model.setNavimapVisible(true);
    EXPECT_EQ(model._pcoNormal, nullptr);
    EXPECT_EQ(model._pNavimap, nullptr) << "no map without the factory";
}

TEST(CourseModelHooks, InstalledHooksMakePollAndDeleteModels)
{
    cCourseModel::installHooks();
    ASSERT_NE(g_courseModelHooks.pCreate, nullptr);
    const cCourseData record;
    cCourseModel* model = g_courseModelHooks.pCreate(&record, nullptr, nullptr, 0, 0, false);
    ASSERT_NE(model, nullptr);
    // The real clock is in use, so the number of polls can vary. At least two are needed, because
    // the completing call still returns false; the bound of 10 keeps a model that never completes
    // from hanging the test.
    bool done = false;
    for (int i = 0; i < 10 && !done; ++i)
        done = g_courseModelHooks.pCreatePolling(model);
    EXPECT_TRUE(done);
    // The model is deleted through the table, so this must come before the hooks are removed. The
    // table is global, and clearing it keeps the hooks from reaching later tests.
    g_courseModelHooks.pDelete(model);
    cCourseModel::uninstallHooks();
    EXPECT_EQ(g_courseModelHooks.pCreate, nullptr);
    EXPECT_EQ(g_courseModelHooks.pDelete, nullptr);
}

} // namespace
