// Layout data: the language folder rule, shared data with references, permanent data, and the
// files that give unloaded data (missing, empty, short, over the limit, refused, long stems,
// resources too short for their header).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cabinet/cSystem.h"
#include "tests/ui/LayoutTestSupport.h"

namespace {

// The machine services in one language for the life of the object.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(bool japanese) : saved_(cSystem::_pInstance)
    {
        machine_._config._nLanguage =
            japanese ? cSystem::LANGUAGE_JAPANESE : cSystem::LANGUAGE_ENGLISH;
        cSystem::_pInstance = &machine_;
    }
    ~ScopedLanguage() { cSystem::_pInstance = saved_; }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    cSystem machine_;
    cSystem* saved_;
};

class DataTest : public uitest::ManagerRig
{
protected:
    cVeloDatabase& db() { return *cVeloManager::get()->database; }
};

TEST_F(DataTest, LanguageFolders)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    for (const char* dir : {"data", "data/VELOTRA", "data/VELOTRA/EN", "data/VELOTRA/JP"})
        mkdir(dir, 0755);
    ASSERT_TRUE(uitest::writeFile("data/VELOTRA/EN/E_both.vld", {1}));
    {
        ScopedLanguage english(false);
        EXPECT_STREQ(VELO_GAMEPATH("both"), "./data/VELOTRA/EN/E_both");
        EXPECT_STREQ(VELO_GAMEPATH("only_jp"), "./data/VELOTRA/JP/only_jp");
        EXPECT_STREQ(VELO_LOCALE_PATH(), "./data/VELOTRA/EN/E_");
        const char* first = VELO_GAMEPATH("both");
        const char* second = VELO_GAMEPATH("other");
        EXPECT_EQ(first, second); // one buffer, overwritten
    }
    {
        ScopedLanguage japanese(true);
        EXPECT_STREQ(VELO_GAMEPATH("both"), "./data/VELOTRA/JP/both");
        EXPECT_STREQ(VELO_LOCALE_PATH(), "./data/VELOTRA/JP/");
    }
    std::remove("data/VELOTRA/EN/E_both.vld");
    for (const char* dir : {"data/VELOTRA/JP", "data/VELOTRA/EN", "data/VELOTRA", "data"})
        rmdir(dir);
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(DataTest, EffectsShareOneDataAndTheLastFreesIt)
{
    const std::string stem = writeLayout("shared", uitest::oneListLayout({}));
    cVeloEffect a(stem.c_str()), b(stem.c_str());
    a.initialize(0);
    b.initialize(0);
    ASSERT_EQ(a.getVeloData(), b.getVeloData());
    cVeloData* data = a.getVeloData();
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(data->references, 2);
    EXPECT_EQ(data->getTrunkCount(), 1u);
    a.destroy();
    EXPECT_EQ(db().getVeloDataNumber(), 1);
    EXPECT_EQ(data->references, 1);
    b.destroy();
    EXPECT_EQ(db().getVeloDataNumber(), 0);
}

TEST_F(DataTest, PermanentDataSurvivesEraseAndClear)
{
    const std::string stem = writeLayout("resident", uitest::oneListLayout({}));
    cVeloData* data = db().find(stem.c_str());
    data->permanent = 1;
    db().erase(data);
    EXPECT_EQ(data->references, 1);
    EXPECT_EQ(db().getVeloDataNumber(), 1);
    db().find(writeLayout("passing", uitest::oneListLayout({})).c_str());
    db().clear();
    EXPECT_EQ(db().getVeloDataNumber(), 1);
    EXPECT_EQ(db().find(stem.c_str()), data);
    data->permanent = 0;
}

TEST_F(DataTest, BadFilesGiveUnloadedData)
{
    const layoutgen::Bytes vld = layoutgen::writeVld(uitest::oneListLayout({}));
    const layoutgen::Bytes vlr = uitest::emptyVlr();
    layoutgen::Bytes cut(vld.begin(), vld.begin() + long(vld.size() / 2));
    layoutgen::Bytes damaged = vld;
    damaged[0] = 'X';

    struct Case
    {
        const char* name;
        std::string stem;
    };
    std::vector<Case> cases = {
        {"missing", folder + "/missing"},
        {"empty layout", writePair("empty", {}, vlr)},
        {"short layout", writePair("short", cut, vlr)},
        {"refused layout", writePair("refused", damaged, vlr)},
        {"layout without resources", writePair("novlr", vld, {})},
        {"resources shorter than a chunk header",
         writePair("tinyvlr", vld, layoutgen::Bytes(vlr.begin(), vlr.begin() + 4))},
        {"stem over 255 bytes", folder + "/" + std::string(300, 'a')},
    };
    // A sparse file past 64 MiB: refused before anything is read.
    const std::string big = writePair("big", vld, vlr);
    ASSERT_EQ(truncate((big + ".vld").c_str(), (64 << 20) + 4), 0);
    cases.push_back({"layout over 64 MiB", big});

    for (const Case& c : cases) {
        cVeloEffect e(c.stem.c_str());
        e.initialize(0);
        EXPECT_TRUE(e.registered) << c.name;
        EXPECT_FALSE(e.loaded) << c.name;
        ASSERT_NE(e.getVeloData(), nullptr) << c.name;
        EXPECT_FALSE(e.getVeloData()->loaded) << c.name;
        EXPECT_EQ(e.getVeloData()->getDataInst(), nullptr) << c.name;
        EXPECT_FALSE(e.setCounterDraw(1, 1)) << c.name;
        frame();
        cVeloManager::draw();
        e.destroy();
    }
    EXPECT_EQ(db().getVeloDataNumber(), 0);
}

TEST(FileLoader, OpenReadClose)
{
    cVeloFileLoader loader;
    EXPECT_EQ(loader.open("/nonexistent/file"), 0);
    EXPECT_EQ(loader.size(), 0);
    char buffer[4];
    EXPECT_EQ(loader.read(buffer, 4), 0); // never opened: the stored path is empty
    const std::string longPath(600, 'p');
    EXPECT_EQ(loader.open(longPath.c_str()), 0);
}

} // namespace
