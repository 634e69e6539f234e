// The car selection's stand as the generators make it: gamedbgen's "Selector" record names a
// scene and four settings that coursegen writes below the data folder, and the renderer's shader
// groups take the four settings, which are the courses' own bright race slot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "player/database/cCourseDB.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cSorvelShader.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace selector_stand_test {

// Generates a small data folder in a temporary directory and checks the database record found
// under kSELECTOR against it. The fixture writes the folder, makes it the working directory and
// then prepares the database, so the relative paths in the record open directly. One case compares
// the record's paths and the bytes on disk with what the generator returns; the other loads the
// settings into shader groups and compares them with course 0.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in ? bytes.str() : std::string();
}

class SelectorStand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array; folder
        // then copies the finished name.
        char stem[] = "/tmp/selector_stand_XXXXXX";
        ASSERT_NE(::mkdtemp(stem), nullptr);
        folder = stem;
        std::string error;
        ASSERT_TRUE(gamedbgen::writeDataFolder(model, folder + "/data", &error)) << error;
        ASSERT_TRUE(coursegen::writeSelectorObjects(folder + "/data", &error)) << error;
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        // Relative to the working directory, so prepare() has to come after the chdir.
        db.dataPath = "./data/COURSE/COURSE_DATA.ini";
        db.prepare();
    }
    void TearDown() override
    {
        // Steps out first, so the process is not left standing in a deleted directory.
        EXPECT_EQ(::chdir("/"), 0);
        EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
    }

    // Built before SetUp runs; the same model is written to disk and later supplies courses[0] for
    // the comparison.
    gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    std::string folder;
    cCourseDB_Dynamic db;
};

TEST_F(SelectorStand, TheRecordNamesTheFilesCoursegenWrites)
{
    const cCourseData* stand = db.find(gamedbgen::kSELECTOR);
    ASSERT_NE(stand, nullptr);
    const cCourseModelSet& set = stand->modelSets[0];
    const std::vector<coursegen::NamedBytes> files = coursegen::selectorFiles();
    ASSERT_EQ(files.size(), 5u) << "the scene and four settings";
    // Slots of set.files in the order of selectorFiles(): file 0 belongs in slot 0, file 1 in slot
    // 14, file 4 in slot 17.
    const int fields[5] = {0, 14, 15, 16, 17};
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(std::string(set.files[fields[i]]), "./data/" + files[i].name) << i;
        EXPECT_EQ(readAll(set.files[fields[i]]), files[i].bytes) << set.files[fields[i]];
        // readAll gives an empty string for a file it cannot open, so a missing file would equal
        // empty generated bytes.
        EXPECT_FALSE(files[i].bytes.empty()) << i;
    }
}

TEST_F(SelectorStand, TheShaderGroupsTakeTheFourSettingsOfTheCoursesBrightSlot)
{
    const cCourseData* stand = db.find(gamedbgen::kSELECTOR);
    ASSERT_NE(stand, nullptr);
    const cCourseModelSet& set = stand->modelSets[0];
    cCourseShader scattering;
    cCarShader fog;
    cEffectShader effect;
    cSorvelShader toon;
    EXPECT_TRUE(scattering.loadShaderSetting(set.files[14]));
    EXPECT_TRUE(fog.loadShaderSetting(set.files[15]));
    EXPECT_TRUE(effect.loadShaderSetting(set.files[16]));
    EXPECT_TRUE(toon.loadShaderSetting(set.files[17]));
    // The same bytes as a course's race slot 0.
    const coursegen::Course kirimi = coursegen::buildCourse(model.courses[0]);
    // Files are paired by name, the slot's key plus ".ssf"; those with other names are passed
    // over.
    for (const coursegen::NamedBytes& course : coursegen::blenderFiles(kirimi)) {
        for (int field : {14, 15, 16, 17}) {
            const std::string key = std::string(gamedbgen::modelSetKey(field)) + ".ssf";
            if (course.name == key) {
                EXPECT_EQ(readAll(set.files[field]), course.bytes) << key;
            }
        }
    }
}

} // namespace selector_stand_test
