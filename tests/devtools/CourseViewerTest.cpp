// The simple course viewer without a renderer: the default test course's files, the base
// positions of the default course and the selector backdrop, the shader setting items, the
// one-frame load flag, refused indexes, the light intensity written into the shadow passes'
// clear colour, and the panel worked by a new owner after grabBaseUI.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "player/database/cCourseDB.h"
#include "render/objects/cCourseObject.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cSorvelShader.h"
#include "tools/coursegen/CourseObjects.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

// Checks cSimpleCourseViewer against a two-record course database and two shadow scene managers
// held by the fixture, with no renderer behind them. The tests without the fixture compare the
// file names in the default course data with what coursegen writes to disk, and check how a course
// code is packed. The others call initialize, then loadCourse with a course index, where -1 means
// the built-in default course, and with weather and time as the last two arguments. Those two
// choose one of four model sets, numbered time * 2 + weather. A load raises a flag that the next
// update clears, and update also writes the light intensity into the shadow managers' background
// colour.
class CourseViewerTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        guitest::GuiTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(shadow[i].initialize(cSimpleCourseViewer::kSHADOW_MANAGERS[i]));
            // Four different bytes, so a write to any byte other than green would show in the
            // comparisons.
            shadow[i].setBackgroundColor(_sSerial::_sColor8(0x11223344u));
        }
        cCourseData plain;
        std::snprintf(plain.name, sizeof plain.name, "PLAIN");
        std::snprintf(plain.sectionName, sizeof plain.sectionName, "PLAIN");
        cCourseData selector;
        std::snprintf(selector.name, sizeof selector.name, "SELECT");
        std::snprintf(selector.sectionName, sizeof selector.sectionName, "Selector");
        // Record 1 is the selector backdrop. In the panel's course list the records follow
        // DEFAULT, so record 0 is item 1.
        db.records = {plain, selector};
        db.count = 2;
        cCourseDB::_pInstance = &db;
    }
    void TearDown() override
    {
        // The viewer is destroyed while the database and the shadow managers still exist. A test
        // may have destroyed it already, so destroy has to bear a second call.
        viewer.destroy();
        cCourseDB::_pInstance = nullptr;
        for (_sSceneManager& held : shadow)
            held.terminate();
        guitest::GuiTest::TearDown();
    }
    bool itemEnabled(long index) const
    {
        return viewer.shaderSettingRadio->getItem(index)->enabled;
    }
    uint32_t shadowColour(int i) const { return shadow[i].getBackgroundColor().color; }

    cCourseDB db;
    _sSceneManager shadow[2];
    cSimpleCourseViewer viewer;
};

TEST(CourseViewerFiles, DefaultCourseDataNamesTheTestFolders)
{
    cCourseData record;
    cSimpleCourseViewer::getDefaultCourseData(&record);
    // Sets 0 to 3 are day dry, day rain, night dry and night rain. Slots 13 to 21 and 22 to 30
    // form two groups of the same shape: one .cbs file, then two runs of .lss, .cfs, .ess and
    // .sss.
    const struct
    {
        int set;
        int slot;
        const char* file;
    } cases[] = {
        {0, 0, "./data/TEST/VIEWER/COURSE/day_dry/course.efo"},
        {1, 4, "./data/TEST/VIEWER/COURSE/day_ran/sky.efo"},
        {2, 3, "./data/TEST/VIEWER/COURSE/ngt_dry/carRefCourse.efo"},
        {3, 5, "./data/TEST/VIEWER/COURSE/ngt_ran/carRefCourseSky.efo"},
        {0, 7, "./data/TEST/VIEWER/COURSE/day_dry/roadRefCourse.efo"},
        {0, 9, "./data/TEST/VIEWER/COURSE/day_dry/roadRefCourseSky.efo"},
        {0, 8, "./data/TEST/VIEWER/COURSE/day_dry/diffuse.efo"},
        {0, 11, "./data/TEST/VIEWER/COURSE/day_dry/GammaTable.efo"},
        {2, 13, "./data/TEST/VIEWER/COURSE/ngt_dry/default.cbs"},
        {2, 22, "./data/TEST/VIEWER/COURSE/ngt_dry/default.cbs"},
        {0, 14, "./data/TEST/VIEWER/COURSE/day_dry/default.lss"},
        {0, 15, "./data/TEST/VIEWER/COURSE/day_dry/default.cfs"},
        {0, 16, "./data/TEST/VIEWER/COURSE/day_dry/default.ess"},
        {0, 17, "./data/TEST/VIEWER/COURSE/day_dry/default.sss"},
        {0, 18, "./data/TEST/VIEWER/COURSE/day_dry/default.lss"},
        {0, 21, "./data/TEST/VIEWER/COURSE/day_dry/default.sss"},
        {3, 23, "./data/TEST/VIEWER/COURSE/ngt_ran/default.lss"},
        {3, 30, "./data/TEST/VIEWER/COURSE/ngt_ran/default.sss"},
        {0, 1, ""},  // MiddleModelData: not in the test course
        {0, 10, ""}, // no trees
        {0, 12, ""}, // no spectators
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.set) + "/" + std::to_string(c.slot));
        EXPECT_STREQ(record.modelSets[c.set].files[c.slot], c.file);
    }
    cSimpleCourseViewer::getDefaultCourseData(nullptr); // nothing to fill, no crash
}

std::string readWhole(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that can't be opened gives an empty string, the same as an empty file, so callers
    // check the size or the first bytes.
    return in ? bytes.str() : std::string();
}

// The test course coursegen writes is the one the default course data names: a model, a blender
// and four settings the shader groups take, per time and weather; day and night differ.
TEST(CourseViewerFiles, CoursegenWritesTheDefaultTestCourse)
{
    // mkdtemp writes the folder's real name over the six X characters, so this must be a writable
    // array and not a string literal.
    char stem[] = "/tmp/viewer_course_XXXXXX";
    ASSERT_NE(::mkdtemp(stem), nullptr);
    const std::string folder = stem;
    std::string error;
    ASSERT_TRUE(coursegen::writeViewerCourses(folder + "/data", &error)) << error;
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // The course data holds paths relative to ./data, so the test has to run from inside the
    // generated folder.
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    const std::vector<coursegen::NamedBytes> files = coursegen::viewerCourseFiles();
    // Four time and weather sets, each with one model, one blender and four shader settings.
    EXPECT_EQ(files.size(), 4u * 6u);
    cCourseData record;
    cSimpleCourseViewer::getDefaultCourseData(&record);
    std::string settings[4];
    for (int set = 0; set < 4; ++set) {
        SCOPED_TRACE(set);
        const cCourseModelSet& files4 = record.modelSets[set];
        EXPECT_GT(readWhole(files4.files[0]).size(), 0u) << files4.files[0];
        // Slots 13 and 22 are the blender files that open the two groups.
        for (int slot : {13, 22})
            EXPECT_EQ(readWhole(files4.files[slot]).substr(0, 4), "CBSF") << files4.files[slot];
        // Each number is the first of four consecutive settings, in the order scattering, fog,
        // effect, toon: block 14 covers slots 14 to 17.
        for (int block : {14, 18, 23, 27}) {
            // New shaders for each block, so nothing loaded from an earlier block can carry over
            // into this one.
            cCourseShader scattering;
            cCarShader fog;
            cEffectShader effect;
            cSorvelShader toon;
            EXPECT_TRUE(scattering.loadShaderSetting(files4.files[block]));
            EXPECT_TRUE(fog.loadShaderSetting(files4.files[block + 1]));
            EXPECT_TRUE(effect.loadShaderSetting(files4.files[block + 2]));
            EXPECT_TRUE(toon.loadShaderSetting(files4.files[block + 3]));
        }
        settings[set] = readWhole(files4.files[14]);
        // Every file named here is one coursegen wrote, byte for byte.
        for (const coursegen::NamedBytes& file : files)
            if (("./data/" + file.name) == files4.files[0]) {
                // The generated names lack the ./data/ prefix that the course data carries, so it
                // is added before comparing.
                EXPECT_EQ(readWhole(files4.files[0]), file.bytes);
            }
    }
    // Weather leaves the scattering setting unchanged, while time of day changes it.
    EXPECT_EQ(settings[0], settings[1]) << "day, dry and rain";
    EXPECT_EQ(settings[2], settings[3]) << "night, dry and rain";
    EXPECT_NE(settings[0], settings[2]) << "the night's slot is dimmer";
    EXPECT_NE(readWhole(record.modelSets[0].files[0]), readWhole(record.modelSets[2].files[0]))
        << "each folder's ground has its own colour";
    // The working folder belongs to the whole process, so it is put back for later tests, and
    // before the temporary folder is removed.
    EXPECT_EQ(::chdir(before), 0);
    EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
}

TEST(CourseViewerCode, CourseCodeBits)
{
    EXPECT_EQ(cSimpleCourseViewer::courseCode(0, 0, 0, 0, 0xFF), 0x000000FFu);
    // The first four arguments take one hex digit each from the top, 1, 1, 1 and 3, and the last
    // takes the low byte, 02.
    EXPECT_EQ(cSimpleCourseViewer::courseCode(1, 1, 1, 3, 2), 0x11130002u);
    // 0x17 keeps 7, 0x21 keeps 1, 0x25 keeps 5 and 0x104 keeps 04. Uncut, the upper digit of 0x17
    // would spill into the first argument's field.
    EXPECT_EQ(cSimpleCourseViewer::courseCode(0, 0x17, 0x21, 0x25, 0x104), 0x07150004u)
        << "each field cut to its bits";
}

TEST_F(CourseViewerTest, DefaultCourseBaseAndDisabledShaderItems)
{
    viewer.initialize(true);
    ASSERT_TRUE(viewer.ownsPanel);
    EXPECT_EQ(viewer.courseRadio->getItemNumber(), 3u) << "DEFAULT and the two records";
    // The DEFAULT item carries -1, the same index loadCourse takes for the default course.
    EXPECT_EQ(viewer.courseRadio->getSelectedItem()->value, -1);
    EXPECT_STREQ(viewer.courseRadio->getItem(1)->text, "PLAIN");
    // The load succeeds although the model file is absent: the result tells whether the course
    // index was accepted, and isLoaded on the course object tells whether the model was read.
    ASSERT_TRUE(viewer.loadCourse(-1, 0, 1, 1));
    EXPECT_EQ(viewer.getBasePosition().x, 2122.0f);
    EXPECT_EQ(viewer.getBasePosition().y, 1290.0f);
    EXPECT_EQ(viewer.getBasePosition().z, 2321.0f);
    EXPECT_EQ(viewer.getBaseRotation().lengthSquared(), 0.0f);
    EXPECT_EQ(viewer.getCourseIndex(), -1);
    EXPECT_EQ(viewer.getTime(), 1);
    EXPECT_EQ(viewer.getWeather(), 1);
    EXPECT_NE(viewer.ownCourseModel, nullptr);
    ASSERT_NE(viewer.defaultCourseObject, nullptr);
    EXPECT_FALSE(viewer.defaultCourseObject->isLoaded()) << "no test course in this folder";
    EXPECT_EQ(viewer.getCurrentCourse(), nullptr);
    EXPECT_EQ(viewer.currentCourseData, viewer.defaultCourseData);
    // Time 1 and weather 1 give set 1 * 2 + 1 = 3, night rain.
    EXPECT_EQ(viewer.getCurrentModelInfo(), &viewer.defaultCourseData->modelSets[3]);
    EXPECT_STREQ(viewer.getCurrentModelInfo()->files[0],
                 "./data/TEST/VIEWER/COURSE/ngt_ran/course.efo")
        << "the shape's name is back after the model was made without it";
    for (long i = 0; i < 3; ++i)
        EXPECT_FALSE(itemEnabled(i)) << i;
    EXPECT_EQ(viewer.shaderSettingRadio->getSelectedItem()->value, 0) << "AUTO";
    // The flag stays up from loadCourse until the next update, so code that reacts to a load has
    // to read it in between.
    EXPECT_TRUE(viewer.isOnLoadCourse());
    viewer.update();
    EXPECT_FALSE(viewer.isOnLoadCourse()) << "one frame only";
}

// On the generated test course the default course's model is read for every time and weather.
TEST_F(CourseViewerTest, DefaultCourseLoadsTheGeneratedModel)
{
    char stem[] = "/tmp/viewer_load_XXXXXX";
    ASSERT_NE(::mkdtemp(stem), nullptr);
    const std::string folder = stem;
    std::string error;
    ASSERT_TRUE(coursegen::writeViewerCourses(folder + "/data", &error)) << error;
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    viewer.initialize(true);
    for (long set = 0; set < 4; ++set) {
        SCOPED_TRACE(set);
        // Set 2, for example, gives weather 0 and time 1, the night dry folder.
        ASSERT_TRUE(viewer.loadCourse(-1, 0, set % 2, set / 2)); // weather, time
        ASSERT_NE(viewer.defaultCourseObject, nullptr);
        EXPECT_TRUE(viewer.defaultCourseObject->isLoaded());
    }
    // The viewer lets go of the loaded course before the folder it came from is deleted.
    viewer.destroy();
    EXPECT_EQ(::chdir(before), 0);
    EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
}

TEST_F(CourseViewerTest, SelectorBackdropAndRefusedIndexes)
{
    // Without the panel there is no root control, but loading must still work.
    viewer.initialize(false);
    EXPECT_EQ(viewer.root, nullptr);
    ASSERT_TRUE(viewer.loadCourse(1, 1, 0, 0));
    // The selector backdrop stands at the origin, unlike the default course with its fixed offset.
    EXPECT_EQ(viewer.getBasePosition().lengthSquared(), 0.0f);
    EXPECT_EQ(viewer.currentCourseData, &db.records[1]);
    EXPECT_EQ(viewer.getCourseIndex(), 1);
    EXPECT_NE(viewer.ownCourseModel, nullptr);
    EXPECT_EQ(viewer.defaultCourseObject, nullptr);
    // 2 is the first index past the two records and -2 the first below the default course's -1;
    // the others are far out of range.
    for (long bad : {2L, 256L, -2L, 1000000L}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(viewer.loadCourse(bad, 0, 0, 0));
        // The index has to be checked before the old course is released, or a refused load would
        // leave the viewer with no model.
        EXPECT_EQ(viewer.getCourseIndex(), 1) << "nothing changes";
        EXPECT_NE(viewer.ownCourseModel, nullptr);
    }
    cCourseDB::_pInstance = nullptr;
    EXPECT_FALSE(viewer.loadCourse(0, 0, 0, 0)) << "no database: no record";
    // Index -1 uses the course data the viewer holds itself, so it works where even record 0 is
    // refused.
    EXPECT_TRUE(viewer.loadCourse(-1, 0, 0, 0)) << "the default course needs none";
}

TEST_F(CourseViewerTest, ShaderSettingSwitchedOffStaysOff)
{
    viewer.initialize(true);
    viewer.setEnableShaderSetting(false);
    for (long i = 0; i < 3; ++i)
        EXPECT_FALSE(itemEnabled(i));
    // A new load must not bring the items back once the setting has been switched off.
    viewer.loadCourse(-1, 0, 0, 0);
    for (long i = 0; i < 3; ++i)
        EXPECT_FALSE(itemEnabled(i));
    // Switching it on enables the three items at once, without another load, even with the default
    // course loaded.
    viewer.setEnableShaderSetting(true);
    for (long i = 0; i < 3; ++i)
        EXPECT_TRUE(itemEnabled(i));
}

TEST_F(CourseViewerTest, LightIntensityInTheShadowPassesGreen)
{
    viewer.initialize(true);
    viewer.loadCourse(-1, 0, 0, 0);
    viewer.lightIntensitySlider->setValue(0.5f);
    viewer.update();
    EXPECT_FALSE(viewer.lightIntensitySlider->isEnableDragging()) << "by day";
    // By day the intensity is held at full, so the 0.5 just set on the slider has no effect.
    EXPECT_EQ(viewer.lightIntensity, 255);
    // 0x11223344 becomes 0x1122FF44: the 33 is replaced and the other three bytes stay.
    EXPECT_EQ(shadowColour(0), 0x1122FF44u) << "green only";
    EXPECT_EQ(shadowColour(1), 0x1122FF44u);
    viewer.loadCourse(-1, 0, 0, 1);
    viewer.lightIntensitySlider->setValue(0.5f);
    viewer.update();
    EXPECT_TRUE(viewer.lightIntensitySlider->isEnableDragging()) << "at night";
    // 0.5 * 255 = 127.5, cut to 127, which is the 7F in the colours below.
    EXPECT_EQ(viewer.lightIntensity, 127);
    EXPECT_EQ(shadowColour(0), 0x11227F44u);
    EXPECT_EQ(shadowColour(1), 0x11227F44u);
    viewer.lightIntensitySlider->setValue(0.0f);
    viewer.update();
    // The lower end of the range: green becomes 00 and the other bytes still hold.
    EXPECT_EQ(shadowColour(0), 0x11220044u);
}

TEST_F(CourseViewerTest, AfterGrabTheNewOwnerWorksThePanel)
{
    viewer.initialize(true);
    viewer.loadCourse(-1, 0, 0, 0);
    // The caller now owns the panel, but the viewer keeps its pointers to the controls and still
    // reads them in update.
    cGUIControl* panel = viewer.grabBaseUI();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(viewer.ownsPanel);
    // The viewer draws no panel now.
    viewer.draw();
    drawPhase();
    EXPECT_TRUE(recorder.draws.empty());
    EXPECT_TRUE(recorder.texts.empty());
    // The owner picks night and presses LOAD COURSE at cell (32, 5): pixels (256, 80), 96 x 20.
    viewer.timeRadio->setSelectedItem(1);
    // The argument is an item's value, not its position: the load below reports index 1, the
    // SELECT record, which sits at position 2 in the list.
    viewer.courseRadio->setSelectedItem(1);
    // The point (300, 90) lies inside the button, which spans x 256 to 352 and y 80 to 100.
    input.at(300, 90, true);
    // The panel is updated before the viewer, because the viewer acts on the button state that
    // this call works out.
    panel->update();
    viewer.update();
    EXPECT_FALSE(viewer.isOnLoadCourse());
    input.at(300, 90, false);
    panel->update();
    viewer.update();
    EXPECT_TRUE(viewer.isOnLoadCourse()) << "the button's release loads";
    EXPECT_EQ(viewer.getCourseIndex(), 1);
    EXPECT_EQ(viewer.getTime(), 1);
    // Without this call the button would still report its release, and the viewer would load the
    // course a second time.
    panel->update(); // the owner's next frame: the release is over
    viewer.update();
    EXPECT_FALSE(viewer.isOnLoadCourse());
    // The new owner destroys the controls and then deletes the panel. Since ownsPanel is false,
    // the viewer's own destroy in TearDown must leave it alone.
    panel->destroy();
    delete panel;
}

} // namespace
