// The course table maker on real courses through an initialized renderer under Xvfb: the
// generated full set's course records and course files in a data folder of the test's own, with
// the mountain road's scenery and trees on course 0, as the data command writes them (its paths
// cut short, so that the visibility takes seconds). Run frame by frame as the sequence manager
// runs it, it makes the visibility files that were absent, shows "Finished", and a second run
// finds them all and rewrites none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "course/model/cCourseModel.h"
#include "devtools/sDevScreen.h"
#include "devtools/seqCreateCourseTbl.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCourseDB.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/coursegen/CourseTrees.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace course_table_gl {

namespace fs = std::filesystem;

// The files below data/ with their times.
std::map<std::string, fs::file_time_type> filesBelow(const std::string& root)
{
    std::map<std::string, fs::file_time_type> out;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error))
        if (entry.is_regular_file())
            out[entry.path().string()] = fs::last_write_time(entry.path(), error);
    return out;
}

class CourseTableGl : public ::testing::Test
{
protected:
    static constexpr size_t kPOINTS = 41; // ten visibility samples
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0.0f, 2.0f, 8.0f}, {0.0f, 0.3f, 0.0f}, 0.8f, 1.0f,
                                              0.5f, 200.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_suite->made);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(folder.folder().c_str()), 0);
        ASSERT_EQ(mkdir("data", 0755), 0);
        ASSERT_EQ(symlink((std::string(RC_RENDER_DATA) + "/data/Shader").c_str(), "data/Shader"),
                  0);
        const gamedbgen::Model full = gamedbgen::makeModel(gamedbgen::SetSize::Full);
        std::string error;
        for (const gamedbgen::File& file : gamedbgen::textFiles(full))
            if (file.path == "COURSE/COURSE_DATA.ini")
                ASSERT_TRUE(coursegen::writeWhole("data/" + file.path, file.bytes, &error))
                    << error;
        const coursegen::Course mountain =
            coursegen::buildCourse(gamedbgen::makeModel(gamedbgen::SetSize::Small).courses[0]);
        ASSERT_TRUE(coursegen::writeCourseFiles(full, "data", &error)) << error;
        ASSERT_TRUE(coursegen::writeCourseObjects(mountain, "KIRIMI", "data", &error)) << error;
        ASSERT_TRUE(coursegen::writeCourseTrees(mountain, "KIRIMI", "data", &error)) << error;
        // Course 0's paths cut to their first stretch: the visibility is sampled along the
        // centre path, and the whole road takes minutes of software rendering.
        const auto cut = [](const std::vector<PATH_POINT>& points) {
            return coursegen::pathFile(std::vector<PATH_POINT>(
                points.begin(), points.begin() + std::min<size_t>(kPOINTS, points.size())));
        };
        ASSERT_TRUE(
            coursegen::writeWhole("data/COURSE/KIRIMI/center.pth", cut(mountain.centre), &error));
        ASSERT_TRUE(
            coursegen::writeWhole("data/COURSE/KIRIMI/side_l.pth", cut(mountain.sideLeft), &error));
        ASSERT_TRUE(coursegen::writeWhole("data/COURSE/KIRIMI/side_r.pth", cut(mountain.sideRight),
                                          &error));
        generated = filesBelow("data");
        savedCourses = cCourseDB::_pInstance;
        courses.dataPath = "./data/COURSE/COURSE_DATA.ini";
        courses.prepare();
        cCourseDB::_pInstance = &courses;
        cCourseModel::installHooks();
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
    }
    void TearDown() override
    {
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        cCourseModel::uninstallHooks();
        cCourseDB::_pInstance = savedCourses;
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    // The files below data/ that the data writers did not write.
    std::map<std::string, fs::file_time_type> made() const
    {
        std::map<std::string, fs::file_time_type> out;
        for (const auto& [file, time] : filesBelow("data"))
            if (!generated.count(file))
                out[file] = time;
        return out;
    }

    // Frames of the tool until its list is done (at most `limit`); the frames taken. `onFrame`
    // sees the maker after each frame.
    template <class F>
    int run(seqCreateCourseTbl& maker, int limit, F onFrame)
    {
        int frames = 0;
        while (frames < limit) {
            ++_sSystem::ulCount;
            files->execute();
            maker.stubTick(nullptr);
            maker.stubUpdate(nullptr);
            maker.stubDraw(nullptr);
            _sFix::clear(); // the frame's text, shown by the frame's end
            ++frames;
            onFrame(maker);
            if (maker.work.empty() && maker.course == nullptr)
                break;
        }
        return frames;
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    std::map<std::string, fs::file_time_type> generated;
    cCourseDB_Dynamic courses;
    cCourseDB* savedCourses = nullptr;
    ostrel::FileManager* files = nullptr;
    cJobThread jobs;
    cTimer timers;
};

TEST_F(CourseTableGl, MakesTheMissingVisibilityFilesOnceAndASecondRunRewritesNone)
{
    for (int32_t index = 0; index < 6; ++index)
        ASSERT_NE(courses.get(index), nullptr) << "the full set's course " << index;
    const std::string scene = "data/COURSE/KIRIMI/Day_Dry/ModelData.efo";
    ASSERT_EQ(generated.count(scene), 1u);
    // The road's near and far sets by their scene, the trees by their path.
    const std::set<std::string> expected = {scene + ".tbl", scene + ".wall.tbl",
                                            "data/COURSE/KIRIMI/tree0.pth.tbl",
                                            "data/COURSE/KIRIMI/tree0.pth.wall.tbl"};
    for (const std::string& file : expected)
        EXPECT_FALSE(fs::exists(file)) << file << " before the first run";
    EXPECT_TRUE(made().empty());

    // First run: the files appear while course 0's first condition is being made.
    size_t leftWhenWritten = 0;
    {
        seqCreateCourseTbl maker;
        const int frames = run(maker, 200000, [&](const seqCreateCourseTbl& m) {
            if (leftWhenWritten == 0 && fs::exists(scene + ".tbl"))
                leftWhenWritten = m.work.size();
        });
        ASSERT_TRUE(maker.work.empty()) << "still making after " << frames << " frames";
        EXPECT_EQ(maker.course, nullptr);
        sDevScreen screen;
        screen.clear();
        maker.drawTo(screen);
        ASSERT_NE(screen.at(10, 10), nullptr);
        EXPECT_STREQ(screen.textOf(*screen.at(10, 10)), "Finished");
        EXPECT_EQ(screen.count, 2) << "no condition is left on the list";
    }
    EXPECT_EQ(leftWhenWritten, 24u) << "made by the first condition, course 0 dry by day";
    const std::map<std::string, fs::file_time_type> first = made();
    for (const std::string& file : expected)
        EXPECT_EQ(first.count(file), 1u) << file << " after the first run";
    for (const auto& [file, time] : first) {
        EXPECT_EQ(file.rfind("data/COURSE/KIRIMI/", 0), 0u) << file;
        EXPECT_EQ(file.substr(file.size() - 4), ".tbl") << file;
        EXPECT_GT(fs::file_size(file), 8u) << file;
    }

    // Second run: every file is found, none is rewritten, none is added.
    {
        seqCreateCourseTbl maker;
        run(maker, 200000, [](const seqCreateCourseTbl&) {});
        ASSERT_TRUE(maker.work.empty());
        sDevScreen screen;
        screen.clear();
        maker.drawTo(screen);
        ASSERT_NE(screen.at(10, 10), nullptr);
        EXPECT_STREQ(screen.textOf(*screen.at(10, 10)), "Finished");
    }
    EXPECT_EQ(made(), first) << "the same files with the same times";
}

} // namespace course_table_gl
