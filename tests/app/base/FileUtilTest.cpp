// The file helpers: plain opens, bounded whole-file reads that refuse what is no regular file
// without waiting, and scene files loaded with the file manager and without it.
#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "filesystem/ostrel/FileManager.h"
#include "tests/app/base/AppBaseTestSupport.h"
#include "tests/app/base/UnreadableFiles.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tools/scenegen/SceneGen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using _sSerial::_sSceneDatabase;

TEST(FileUtil, FopenOpensOrGivesNull)
{
    app_base_test::TempFolder folder;
    const std::string path = folder.write("plain.txt", "abc");
    FILE* file = cFileUtil::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4] = {};
    EXPECT_EQ(std::fread(buffer, 1, 3, file), 3u);
    EXPECT_STREQ(buffer, "abc");
    std::fclose(file);
    EXPECT_EQ(cFileUtil::fopen(folder.at("missing.txt").c_str(), "rb"), nullptr);
    EXPECT_EQ(cFileUtil::fopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(cFileUtil::fopen(path.c_str(), nullptr), nullptr);
}

TEST(FileUtil, ReadFileTakesARegularFileUpToItsBound)
{
    app_base_test::TempFolder folder;
    const std::string path = folder.write("table.ini", "A = 1\nB = 2\n");
    std::string bytes = "left over";
    EXPECT_EQ(cFileUtil::readFile(path.c_str(), 12, &bytes), cFileUtil::READ_OK) << "the bound";
    EXPECT_EQ(bytes, "A = 1\nB = 2\n");
    EXPECT_EQ(cFileUtil::readFile(path.c_str(), 11, &bytes), cFileUtil::READ_TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(cFileUtil::readFile(folder.write("empty.ini", "").c_str(), 0, &bytes),
              cFileUtil::READ_OK);
    EXPECT_EQ(cFileUtil::readFile(folder.at("missing.ini").c_str(), 100, &bytes),
              cFileUtil::READ_CANNOT_OPEN);
    EXPECT_EQ(cFileUtil::readFile(nullptr, 100, &bytes), cFileUtil::READ_CANNOT_OPEN);
    EXPECT_EQ(cFileUtil::probeFile(path.c_str()), cFileUtil::READ_OK);
    EXPECT_EQ(cFileUtil::probeFile(folder.at("missing.ini").c_str()), cFileUtil::READ_CANNOT_OPEN);
}

TEST(FileUtil, ReadFileRefusesWhatIsNoRegularFileOrTooLargeWithoutWaiting)
{
    constexpr size_t kBound = 4096;
    for (const unreadable::Case& c : unreadable::kCASES) {
        SCOPED_TRACE(c.name);
        app_base_test::TempFolder folder;
        const std::string path = folder.at("settings.ini");
        const unreadable::Made made(c.kind, path, kBound);
        ASSERT_TRUE(made.ok());
        std::string bytes = "left over";
        EXPECT_EQ(cFileUtil::readFile(path.c_str(), kBound, &bytes), c.result);
        EXPECT_TRUE(bytes.empty());
        const cFileUtil::ReadResult probe =
            c.result == cFileUtil::READ_TOO_LARGE ? cFileUtil::READ_OK : c.result;
        EXPECT_EQ(cFileUtil::probeFile(path.c_str()), probe);
        EXPECT_FALSE(made.waited()) << "the reader waited for the pipe's writer";
    }
    EXPECT_STREQ(cFileUtil::describe(cFileUtil::READ_NOT_REGULAR), "not a regular file");
    EXPECT_STREQ(cFileUtil::describe(cFileUtil::READ_TOO_LARGE), "too large");
}

// A scene file as tools/scenegen writes it: a named database without contents, which loads and
// uploads without a GL context.
std::string writeSceneFile(const app_base_test::TempFolder& folder, const char* name)
{
    _sSceneDatabase* db = scenedbtest::makeDatabase(name);
    const scenegen::Bytes bytes = scenegen::serializeScene(db);
    db->unlink();
    EXPECT_FALSE(bytes.empty());
    return folder.write(std::string(name) + ".efo", std::string(bytes.begin(), bytes.end()));
}

struct SceneCase
{
    const char* name;
    bool withFileManager;
};

class SceneFromFile : public ::testing::TestWithParam<SceneCase>
{};

TEST_P(SceneFromFile, LoadsTheSceneFileOrGivesNull)
{
    scenedbtest::SceneTableScope tables;
    app_base_test::TempFolder folder;
    const std::string path = writeSceneFile(folder, "fileutil");
    const std::string junk = folder.write("junk.efo", "this is no scene file");
    if (GetParam().withFileManager) {
        ASSERT_NE(ostrel::FileManager::create(nullptr, 1, nullptr), nullptr);
    }

    _sSceneDatabase* db = cFileUtil::createSceneDatabaseFromFile(path.c_str());
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(db->name.getText(), "fileutil");
    EXPECT_EQ(_sSceneDatabase::get(db->getID()), db);
    db->destroy();
    EXPECT_EQ(cFileUtil::createSceneDatabaseFromFile(folder.at("missing.efo").c_str()), nullptr);
    EXPECT_EQ(cFileUtil::createSceneDatabaseFromFile(junk.c_str()), nullptr);
    EXPECT_EQ(cFileUtil::createSceneDatabaseFromFile(nullptr), nullptr);

    if (GetParam().withFileManager)
        ostrel::FileManager::destroy();
}

INSTANTIATE_TEST_SUITE_P(Loaders, SceneFromFile,
                         ::testing::Values(SceneCase{"WithFileManager", true},
                                           SceneCase{"WithoutFileManager", false}),
                         [](const ::testing::TestParamInfo<SceneCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
