// The story talks tools/demogen writes below data/DEMO/, read back through the player's own
// readers: the profile and the sequence file, the archive mounted as "DEMO", every story rival's
// pack and scenario program, the cuts with their preload lists, balloons and captions, and the
// contents-mode scene; and the built-in name tables the talks were written against.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "media/cutscene/cDemoAudioPlayer.h"
#include "media/cutscene/cDemoBalloon.h"
#include "media/cutscene/cDemoCar.h"
#include "media/cutscene/cDemoContents.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoPack.h"
#include "media/cutscene/cDemoResource.h"
#include "media/cutscene/cDemoScenario.h"
#include "tools/cuegen/CueGen.h"
#include "tools/demogen/DemoTalks.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

const gamedbgen::Model& gameSet()
{
    // Built at the first call and kept, because every fixture object asks for the model again when
    // it makes its pack list.
    static const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    return model;
}

// The talks are written once into a folder of this process, removed at its end.
class TalkFolder
{
public:
    TalkFolder()
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/demo_talks_XXXXXX";
        const char* made = mkdtemp(pattern);
        // On failure the root stays empty and ok stays false, so the fixture's first assertion
        // stops each test and the destructor has nothing to remove.
        if (made == nullptr)
            return;
        root = made;
        ok = demogen::writeTalks(root + "/data", &error);
    }
    ~TalkFolder()
    {
        // The overload with an error code reports a failed removal without throwing, which matters
        // in a destructor that runs at process exit.
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    std::string root, error;
    bool ok = false;
};

const TalkFolder& talks()
{
    static const TalkFolder folder;
    return folder;
}

// The boxes the generated program emits for a scene of a pack: its one or two boxes; of more,
// the first and then the second for a female player, else the third.
std::vector<std::string> expectedBoxes(const std::vector<demogen::TalkBox>& rows, size_t pack,
                                       int scene, bool female)
{
    std::vector<std::string> all;
    for (const demogen::TalkBox& row : rows)
        if (row.pack == pack && row.scene == scene)
            all.push_back(row.full);
    if (all.size() <= 2)
        return all;
    // Reached only with three or more boxes, so index 2 exists. For the three boxes of VESKALA01's
    // 1st_before a male player gets 001 and 003, a female player 001 and 002.
    return {all[0], female ? all[1] : all[2]};
}

std::vector<std::string> emitted(const cDemoScenario& s)
{
    std::vector<std::string> names;
    // A null name becomes visible text, since building a std::string from a null pointer is
    // undefined; the comparison then fails with a readable list.
    for (int32_t i = 0; i < s.boxCount; ++i)
        names.push_back(s.boxNames[i] != nullptr ? s.boxNames[i] : "(null)");
    return names;
}

// The data folder's parent made the working directory, the archive mounted by the database on
// a file manager of the test's own, as the application does.
class DemoTalkData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(talks().ok) << talks().error;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        // This comes before the database starts because its paths are relative, such as
        // ./data/DEMO, and are resolved from the working directory.
        ASSERT_EQ(chdir(talks().root.c_str()), 0);
        // The thread pool belongs to the whole process. One that already exists is used and left
        // running; only a pool made here is destroyed in TearDown.
        hadPool = _sSystem::pThreadPool != nullptr;
        if (!hadPool) {
            _sSystem::nWorkerThreads = 1;
            ASSERT_TRUE(_sSystem::createThreadPool());
        }
        // The manager is given the pool, and the database mounts its archive on the manager, so
        // the three have to be set up in this order.
        ASSERT_NE(ostrel::FileManager::create(_sSystem::pThreadPool, 1, nullptr), nullptr);
        ASSERT_TRUE(cDemoDatabase::initialize()) << "DEMO.xaf is mounted as DEMO";
    }
    // Takes things down in the reverse order, so that nothing outlives what it works on.
    // GoogleTest also calls this after a fatal failure in SetUp, hence the checks for a manager,
    // pool or directory that was never reached.
    void TearDown() override
    {
        cDemoDatabase::terminate();
        if (ostrel::FileManager::_pInstance != nullptr)
            ostrel::FileManager::destroy();
        if (!hadPool && _sSystem::pThreadPool != nullptr)
            _sSystem::destroyThreadPool();
        if (!previous.empty() && chdir(previous.c_str()) != 0)
            std::abort();
    }
    std::string previous;
    bool hadPool = false;
    const std::vector<demogen::TalkPack> packs = demogen::talkPacks(gameSet());
    // Has to stay declared after packs: members are initialized in declaration order, and this one
    // is computed from the other.
    const std::vector<demogen::TalkBox> rows = demogen::talkBoxes(packs);
};

TEST_F(DemoTalkData, ProfileSequenceAndArchiveAreTheGeneratedOnes)
{
    EXPECT_STREQ(cDemoDatabase::demoPath, "./data/DEMO");
    // The common pictures are tools/scenegen's, beside the talks.
    EXPECT_STREQ(cDemoDatabase::rainDrapEfoName, "./data/DEMO/char_rain_drop_m.efo");
    EXPECT_STREQ(cDemoDatabase::balloonTexEfoName, "./data/DEMO/balloon.efo");
    EXPECT_STREQ(cDemoDatabase::vsRivalTexEfoName, "./data/DEMO/vsrival.efo");
    EXPECT_STREQ(cDemoDatabase::vsRivalTexEfoNameEng, "./data/DEMO/vsrival_eng.efo");
    EXPECT_STREQ(cDemoDatabase::shuchuEfoName, "./data/DEMO/shuchu.efo");
    EXPECT_STREQ(cDemoDatabase::balloonFontRfoName, "./data/TEST/size22_font_v.sfz")
        << "the layouts' bitmap font, stored for vertical writing";
    EXPECT_FALSE(cDemoDatabase::isBalloonOff());
    EXPECT_STREQ(cDemoDatabase::voicePathName, "VOICE:");
    EXPECT_STREQ(cDemoDatabase::bgmsePathName, "SE:");
    ASSERT_EQ(cDemoDatabase::nbScnInfo, 1);
    EXPECT_EQ(cDemoDatabase::getSceneInfoHandle(demogen::kCONTENTS_SCENE), 0);
    ASSERT_EQ(cDemoDatabase::nbSeqInfo, 1);
    // A handle is an index into the table, so the only sequence has handle 0, and its scene list
    // in turn holds handle 0, the only scene.
    const int32_t sequence = cDemoDatabase::getSequenceInfoHandle(demogen::kCONTENTS_SEQUENCE);
    ASSERT_EQ(sequence, 0);
    ASSERT_EQ(cDemoDatabase::pSeqInfoTbl[0].nbScn, 1);
    EXPECT_EQ(cDemoDatabase::pSeqInfoTbl[0].pScnHandles[0], 0);
    EXPECT_NE(ostrel::FileManager::_pInstance->searchVolume(cDemoDatabase::kVOLUME_NAME), nullptr);
}

TEST_F(DemoTalkData, BuiltInTablesAreTheGeneratedSets)
{
    // The checked-in table is what demogen writes now.
    std::ifstream def(std::string(RC_SOURCE_ROOT) + "/media/cutscene/DemoNames.def");
    ASSERT_TRUE(def.good());
    std::stringstream text;
    text << def.rdbuf();
    // The whole text is compared, so a change in the generated names fails here until the
    // checked-in table is written again.
    EXPECT_EQ(text.str(), demogen::namesDef(gameSet()))
        << "rewrite it: demogen --names media/cutscene/DemoNames.def";

    for (int s = 0; s < demogen::kTALK_SCENES; ++s)
        EXPECT_STREQ(demogen::kTALK_SCENE_NAMES[s], cDemoScenario::scnNameTbl[s]) << s;
    ASSERT_EQ(packs.size(), size_t(cDemoPack::kPACK_ROWS));
    // Row p of the built-in table must be pack p of the generated set. The key is also looked up
    // by name, once for its pack and once for its stage.
    for (size_t p = 0; p < packs.size(); ++p) {
        SCOPED_TRACE(packs[p].key);
        EXPECT_STREQ(cDemoPack::packNameTbl[p], packs[p].pack.c_str());
        EXPECT_STREQ(cDemoPack::findPackName(packs[p].key.c_str()), packs[p].pack.c_str());
        EXPECT_EQ(cDemoScenario::getStageInfo(packs[p].key.c_str()), packs[p].stage);
    }
    EXPECT_EQ(cDemoScenario::getStageInfo("BORUN_LAST"), 26);
    EXPECT_EQ(cDemoScenario::getStageInfo("RIVAL_32"), 17) << "WENRO01 follows BORUN05";
    // Fatal on a mismatch, because the lookups by row below rely on the table having this many
    // names.
    ASSERT_EQ(cDemoScenario::getBoxNameCount(), uint32_t(demogen::kTALK_BOXES));
    const struct
    {
        uint32_t row;
        const char* name;
    } named[] = {{0, "VESKALA01_1st_before_001"},
                 {31, "VESKALA01_1st_beforeno_001"},
                 {918, "KARVELO06_TIMEUP_afterTIMEUPno_001"}};
    // These names are written out by hand. The loop after this compares the table with the
    // generator's own rows, so a change that moved both together would pass there and fail here.
    for (const auto& n : named)
        EXPECT_STREQ(cDemoScenario::getBoxName(n.row), n.name) << "row " << n.row;
    for (size_t r = 0; r < rows.size(); ++r)
        ASSERT_STREQ(cDemoScenario::getBoxName(uint32_t(r)), rows[r].full.c_str()) << r;
    const std::vector<std::string> cars = demogen::talkCars(gameSet());
    ASSERT_EQ(cars.size(), size_t(demogen::kTALK_CARS));
    for (size_t i = 0; i < cars.size(); ++i)
        EXPECT_EQ(cDemoCarModel::getCarId(cars[i].c_str()), int32_t(i)) << cars[i];
}

// Every story rival of the set has its scenario program; every scene name of the rival talk
// yields that scene's boxes with the scene's fades, and each box selects its one cut in the
// rival's pack, whose cut file, preload list and balloon file read and check.
TEST_F(DemoTalkData, EveryRivalScenarioYieldsItsScenesAndTheirCutsLoad)
{
    // Collected once outside the loops; each character and each sound cue found in a cut must
    // appear in one of these lists.
    const std::vector<std::string> cast = scenegen::gameCastKeys();
    const std::vector<std::string> cues = cuegen::namedCueNames();
    int scenarios = 0, cuts = 0, clipsHeard = 0;
    for (size_t p = 0; p < packs.size(); ++p) {
        SCOPED_TRACE(packs[p].pack);
        if (packs[p].scenario.empty()) {
            // rfind with start position 0 finds the text only at the very beginning and gives npos
            // otherwise, so this checks that a pack without a scenario has no RIVAL_ key.
            EXPECT_EQ(packs[p].key.rfind("RIVAL_", 0), std::string::npos)
                << "only the rivals the set has no record of go without";
            continue;
        }
        ++scenarios;
        cDemoPack pack;
        pack.initialize();
        ASSERT_TRUE(pack.attachRival(packs[p].key.c_str()));
        for (int s = 0; s < demogen::kTALK_SCENES; ++s) {
            const char* scene = demogen::kTALK_SCENE_NAMES[s];
            SCOPED_TRACE(scene);
            // Default facts describe a male player, which is why the expected boxes are asked for
            // with female set to false.
            sDemoScenarioFacts facts;
            cDemoScenario scenario;
            scenario.initialize(packs[p].scenario.c_str(), scene, facts);
            EXPECT_STREQ(scenario.fault, "");
            EXPECT_EQ(emitted(scenario), expectedBoxes(rows, p, s, false));
            // Both sides are masked to the fade-out bit, so a difference in fade-in does not fail
            // this check.
            EXPECT_EQ(scenario.fadeFlags & cDemoScenario::kFADE_OUT,
                      cDemoScenario::fadeTbl[s] & cDemoScenario::kFADE_OUT);
            for (const std::string& box : emitted(scenario)) {
                // The cut count and loadCut below refer to the box selected here, so the selection
                // has to come first.
                pack.setCurrentBox(box.c_str());
                ASSERT_EQ(pack.getCutCount(), 1u) << box;
                std::unique_ptr<cDemoCutPack> cut(pack.loadCut(0));
                ASSERT_NE(cut, nullptr);
                // A returned object does not yet mean that the file was read, so its data is
                // checked separately before anything is taken from it.
                ASSERT_TRUE(cut->hasData()) << box;
                EXPECT_TRUE(cut->check()) << box;
                ++cuts;
                cDemoPack::PRELOADCHARACTER list;
                ASSERT_TRUE(pack.initPreloadCharacter(list, 0));
                char name[128];
                uint32_t people = 0;
                // Each call yields the next name and advances the list, returning false at its
                // end. The counter walks the cut's own character entries in step, so both must
                // hold the same people in the same order.
                for (; cDemoPack::getPreloadCharacterName(list, name, sizeof name); ++people) {
                    uint32_t anim = 0, shape = 0;
                    EXPECT_STREQ(cut->characterEntry(people, &anim, &shape), name);
                    EXPECT_NE(std::find(cast.begin(), cast.end(), name), cast.end())
                        << name << " is one of the game's cast";
                }
                // Catches a preload list that ends before the cut's characters do, which the loop
                // above cannot notice.
                EXPECT_EQ(people, cut->characterCount());
                // Every clip is a named cue of the game's archive sheet (tools/cuegen).
                const struct
                {
                    size_t at;
                    const char* prefix;
                } tracks[] = {{cDemoCutPack::kVOICE_AT, cDemoDatabase::voicePathName},
                              {cDemoCutPack::kSOUND_AT, cDemoDatabase::bgmsePathName}};
                for (const auto& t : tracks) {
                    // A zero word means that the cut has no such track, as in a second box, which
                    // has no voice.
                    if (cut->word(t.at) == 0)
                        continue;
                    const DemoBlob blob = cut->track(cut->word(t.at));
                    cDemoAudioResource clips;
                    ASSERT_TRUE(clips.initialize(blob.data, blob.size));
                    for (int32_t k = 0; k < clips.clipCount; ++k) {
                        char cue[128];
                        // Puts the path prefix and the clip name together into the cue name that
                        // is looked up in the sheet.
                        ASSERT_TRUE(cDemoAudioPlayer::cueName(t.prefix, clips.getClipName(k), cue,
                                                              sizeof cue));
                        EXPECT_NE(std::find(cues.begin(), cues.end(), cue), cues.end()) << cue;
                        ++clipsHeard;
                    }
                }
                char balloons[256];
                ASSERT_TRUE(cut->createBalloonFileName(balloons, sizeof balloons));
                std::vector<uint8_t> file;
                ASSERT_TRUE(DEMO::readFile(balloons, cDemoPack::kMAX_FILE_BYTES, &file))
                    << balloons;
                const DemoBlob blob(file.data(), file.size());
                // Every cut has a balloon file that can be read, but only the first box of a scene
                // has a balloon in it; for the others the lookup gives null.
                EXPECT_EQ(DEMO::getBalloon(blob, 0) != nullptr, box.ends_with("_001")) << box;
            }
        }
    }
    EXPECT_EQ(scenarios, 23);
    // The totals make sure that the loops did not pass by finding nothing: each rival has one
    // voice in every scene and three effects besides.
    EXPECT_EQ(clipsHeard, 23 * (demogen::kTALK_SCENES + 3)) << "a voice a scene, three effects";
    // A lower bound, because each scene gives at least one box and some give two.
    EXPECT_GE(cuts, 23 * demogen::kTALK_SCENES);
}

TEST_F(DemoTalkData, TheLongSceneBranchesOnThePlayer)
{
    const struct
    {
        const char* row;
        int32_t female;
        const char* second;
    } cases[] = {{"male player", 0, "VESKALA01_1st_before_003"},
                 {"female player", 1, "VESKALA01_1st_before_002"}};
    for (const auto& c : cases) {
        sDemoScenarioFacts facts;
        // The only fact that differs between the two runs, so the change of the second box comes
        // from the program's branch on it.
        facts.female = c.female;
        cDemoScenario scenario;
        scenario.initialize(packs[0].scenario.c_str(), "1st_before", facts);
        ASSERT_EQ(scenario.boxCount, 2) << c.row;
        EXPECT_STREQ(scenario.boxNames[0], "VESKALA01_1st_before_001") << c.row;
        EXPECT_STREQ(scenario.boxNames[1], c.second) << c.row;
        // With no race won in the default facts, the scene keeps both of its fades.
        EXPECT_EQ(scenario.fadeFlags, cDemoScenario::kFADE_IN | cDemoScenario::kFADE_OUT);
    }
    // The talk's two empty scene names and an unknown one have no entry: no box.
    for (const char* scene : {"", "4th_before"}) {
        cDemoScenario scenario;
        scenario.initialize(packs[0].scenario.c_str(), scene, sDemoScenarioFacts());
        EXPECT_EQ(scenario.boxCount, 0) << scene;
    }
}

TEST_F(DemoTalkData, AFirstBoxSpeaksWithItsEnglishCaption)
{
    // The caption text is read while the rival is attached, so the bit is needed only around that
    // call. It is a shared static and is cleared again afterwards.
    cDemoDatabase::flags |= cDemoDatabase::kFLAG_ENGLISH;
    cDemoPack pack;
    pack.initialize();
    ASSERT_TRUE(pack.attachRival("RIVAL_00"));
    cDemoDatabase::flags &= ~cDemoDatabase::kFLAG_ENGLISH;
    ASSERT_FALSE(pack.captionResource.empty()) << "read with the English bit";
    cDemoCaptionResource captions;
    ASSERT_TRUE(captions.initialize(reinterpret_cast<const uint8_t*>(pack.captionResource.data()),
                                    pack.captionResource.size(), pack.packName));
    // Slot 0 stands for no caption, so the scenes take the slots from 1 on and the count is one
    // more than the number of scenes.
    EXPECT_EQ(captions.captionCount, uint32_t(demogen::kTALK_SCENES + 1));
    EXPECT_EQ(captions.createCaption(0), nullptr) << "caption 0 is none";

    pack.setCurrentBox("VESKALA01_1st_afterWIN_001");
    std::unique_ptr<cDemoCutPack> cut(pack.loadCut(0));
    ASSERT_TRUE(cut != nullptr && cut->hasData());
    const DemoBlob voice = cut->track(cut->word(cDemoCutPack::kVOICE_AT));
    cDemoAudioResource track;
    ASSERT_TRUE(track.initialize(voice.data, voice.size));
    ASSERT_EQ(track.clipCount, 1);
    EXPECT_EQ(track.getStartFrame(0), 10);
    EXPECT_STREQ(track.getClipName(0), "TALK_V003.aif");
    // The number in the clip name is the caption index: TALK_V003.aif gives 3, which is scene 2
    // counted from zero, plus one for the empty slot.
    const int32_t index = cDemoAudioPlayer::captionIndex(track.getClipName(0), pack.packName);
    EXPECT_EQ(index, 3) << "scene 2's caption";
    std::unique_ptr<cDemoCaption> caption(captions.createCaption(index));
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(caption->lineCount, 2);
    EXPECT_STREQ(caption->text, "You won this one. I will remember it.");
    // Lines are stored at a fixed width, so the second begins exactly kLINE_BYTES after the first,
    // however short the first one is.
    EXPECT_STREQ(caption->text + cDemoCaptionResource::kLINE_BYTES, "- RIVAL_00");
    EXPECT_NE(cut->word(cDemoCutPack::kCAR_AT), 0u) << "both race cars stand in a first box";
    // Its balloon says "NICE" in the bitmap font's codes at the small scale (which six fit the
    // disc), a character every 6 frames from 12.
    char balloonPath[256];
    ASSERT_TRUE(cut->createBalloonFileName(balloonPath, sizeof balloonPath));
    std::vector<uint8_t> balloonFile;
    ASSERT_TRUE(DEMO::readFile(balloonPath, cDemoPack::kMAX_FILE_BYTES, &balloonFile));
    const uint8_t* record = DEMO::getBalloon(DemoBlob(balloonFile.data(), balloonFile.size()), 0);
    ASSERT_NE(record, nullptr);
    // The record's own length is not known here, so the view runs from the record to the end of
    // the file: the file size less the record's offset.
    const DemoBlob balloon(record, balloonFile.size() - size_t(record - balloonFile.data()));
    uint32_t count = 0;
    // The character count is at byte 8 of the record, after the frames.
    ASSERT_TRUE(balloon.u32(8, &count));
    ASSERT_EQ(count, 4u);
    constexpr size_t kCHARS_AT = 172; // after the frames, count, picture, places and layout words
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t appear = 0, code = 0;
        // Each character takes 8 bytes, the frame it appears on and then its code. For the last
        // one, i = 3, they are at 196 and 200, and the frame is 12 + 6 * 3 = 30.
        ASSERT_TRUE(balloon.u32(kCHARS_AT + 8 * i, &appear)
                    && balloon.u32(kCHARS_AT + 8 * i + 4, &code));
        EXPECT_EQ(appear, 12 + 6 * i);
        // The low half of the word is the character and the high half the scale, so the two are
        // checked apart.
        EXPECT_EQ(code & 0xFFFFu, uint32_t("NICE"[i]));
        EXPECT_EQ(code >> 16, uint32_t(cDemoBalloon::kSMALL));
    }
    // The rival lost: taken aback, on the effect players.
    const DemoBlob sound = cut->track(cut->word(cDemoCutPack::kSOUND_AT));
    cDemoAudioResource effects;
    ASSERT_TRUE(effects.initialize(sound.data, sound.size));
    ASSERT_EQ(effects.clipCount, 1);
    EXPECT_EQ(effects.getStartFrame(0), 20);
    EXPECT_STREQ(effects.getClipName(0), "SHOCK_SURPRISED.aif");

    pack.setCurrentBox("VESKALA01_1st_before_002");
    std::unique_ptr<cDemoCutPack> second(pack.loadCut(0));
    ASSERT_TRUE(second != nullptr && second->hasData());
    // The voice belongs to the scene's first box, so this cut has a zero word in place of a track.
    EXPECT_EQ(second->word(cDemoCutPack::kVOICE_AT), 0u);
    EXPECT_EQ(second->characterCount(), 2u) << "the rival and the player";
}

// The background load of a generated cut (stored as an LZW stream) gives the bytes the
// synchronous read gives.
TEST_F(DemoTalkData, ACutLoadsInTheBackgroundAsAtOnce)
{
    cDemoPack pack;
    pack.initialize();
    // Takes the pack's own name, where attachRival takes a rival's key.
    ASSERT_TRUE(pack.attach("KARVELO04"));
    pack.setCurrentBox("KARVELO04_2nd_afterLOSE_001");
    ASSERT_EQ(pack.getCutCount(), 1u);
    std::unique_ptr<cDemoCutPack> direct(pack.loadCut(0));
    ASSERT_TRUE(direct != nullptr && direct->hasData());
    pack.beginCutLoad(0);
    bool done = false;
    // The limit turns a load that never ends into a failed test instead of a hang: 20000 rounds of
    // at least 100 microseconds are two seconds or more.
    for (int frame = 0; frame < 20000 && !done; ++frame) {
        // Gives the file manager its turn before the load is polled, as a frame would; the sleep
        // below leaves the worker time to get on.
        ostrel::FileManager::_pInstance->execute();
        done = pack.continueCutLoad();
        if (!done)
            usleep(100);
    }
    ASSERT_TRUE(done) << "the load ends";
    // Called only once the polling has reported the end. The cut it hands over is owned here, like
    // the one from loadCut.
    std::unique_ptr<cDemoCutPack> loaded(pack.endCutLoad());
    ASSERT_TRUE(loaded != nullptr && loaded->hasData());
    // The background buffer may be longer than the direct one, so only the direct one's length is
    // compared. This check has to come first, because std::equal with three iterators would
    // otherwise read past the shorter buffer.
    ASSERT_GE(loaded->buffer.size(), direct->buffer.size());
    EXPECT_TRUE(std::equal(direct->buffer.begin(), direct->buffer.end(), loaded->buffer.begin()));
    EXPECT_TRUE(loaded->check());
}

TEST_F(DemoTalkData, TheContentsSceneNamesItsFiles)
{
    const char* path = cDemoDatabase::buildScenePath(0, cDemoDatabase::pScnInfoTbl[0].content);
    ASSERT_NE(path, nullptr);
    cDemoContents contents;
    ASSERT_TRUE(contents.read(path)) << path;
    ASSERT_EQ(contents.characterCount, 1u);
    EXPECT_STREQ(contents.characterName(0), demogen::kTALK_PLAYER);
    char file[256];
    // One buffer serves all the paths, so each file is opened before the next path overwrites it.
    ASSERT_TRUE(contents.path(contents.characterAnim(0), file, sizeof file));
    cDemoAnimResource anim;
    EXPECT_TRUE(anim.initialize(file)) << file;
    // The animation must be as long as the generated cuts.
    EXPECT_EQ(anim.frameCount, demogen::kTALK_CUT_FRAMES);
    ASSERT_TRUE(contents.path(contents.characterShape(0), file, sizeof file));
    cDemoShapeResource shape;
    EXPECT_TRUE(shape.initialize(file)) << file;
    ASSERT_TRUE(contents.path(contents.name(cDemoContents::kCAMERA_AT), file, sizeof file));
    cDemoCameraResource camera;
    EXPECT_TRUE(camera.initialize(file)) << file;
    // The balloon's name comes from the scene table and not from the contents file, so its path is
    // built the same way as that of the contents file itself.
    const char* balloons = cDemoDatabase::buildScenePath(0, cDemoDatabase::pScnInfoTbl[0].balloon);
    ASSERT_NE(balloons, nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(DEMO::readFile(balloons, cDemoPack::kMAX_FILE_BYTES, &bytes)) << balloons;
    EXPECT_NE(DEMO::getBalloon(DemoBlob(bytes.data(), bytes.size()), 0), nullptr);
}

} // namespace
