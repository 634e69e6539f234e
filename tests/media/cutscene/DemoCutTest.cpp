// A cut without people (they need a drawing context): its file in one go and step by step, the
// camera's channel slot, validity, fades and the frame it plays.
#include "media/cutscene/cDemoCut.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cSettingFile.h"
#include "media/cutscene/cDemoCamera.h"
#include "media/cutscene/cDemoContents.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoPack.h"
#include "race/camera/cCameraInterface.h"
#include "tests/media/cutscene/DemoCutFixtures.h"
#include "tests/media/cutscene/DemoFixtures.h"
#include "tests/race/camera/CameraTestSupport.h"

namespace {

using demogen::CutSpec;

// Wraps raw cut bytes in a fresh pack for setCutPack, which takes the pack by unique_ptr. The
// bytes are copied into the pack's buffer, so the caller's DemoBytes stays usable for a further
// cut.
std::unique_ptr<cDemoCutPack> cutPackOf(const DemoBytes& bytes)
{
    auto pack = std::make_unique<cDemoCutPack>();
    pack->buffer = bytes.b;
    return pack;
}

// Glare firing on frame 3, concentration lines on every frame, over `frames` frames.
DemoBytes layoutTrack(int32_t frames)
{
    // The header is four 4-byte words: the frame count, the number of effects (2), and the offset
    // of each effect's block. The first block follows the header directly, at 16. The second
    // offset depends on the frame count, so it is written as 0 and patched later.
    DemoBytes d;
    d.i32(frames).i32(2).u32(16).u32(0);
    d.i32(0);
    for (int32_t f = 0; f < frames; ++f)
        d.floats({0, 0, 0, 0, 0, 0, 1, 1, 1, 1}).u32(f == 3 ? 1 : 0);
    // Word 12 gets the place where the second block begins. Each glare record takes 44 bytes (ten
    // floats and the firing word) after the block's 4-byte kind, so for 100 frames the offset is
    // 16 + 4 + 4400 = 4420.
    d.patch(12, d.here());
    d.i32(2);
    for (int32_t f = 0; f < frames; ++f)
        d.u32(1);
    return d;
}

// Takes one cut object through a good file, a file with a person and a row of damaged files,
// without setting it up anew in between. Each setCutPack has to replace what the one before left,
// so the order of the sections is part of the test.
TEST(DemoCutTest, CutFileInOneGoSetsTheLengthAndValidity)
{
    // Declared before the cut so that it is destroyed after it; the cut is handed this object's
    // address in initialize.
    cDemoCharacterPreloader preloader;
    cDemoCut cut;
    cut.initialize(nullptr, &preloader, 0.5f);
    EXPECT_EQ(cut.cameraSlot, -1) << "no camera channel: the cut keeps its camera itself";
    ASSERT_NE(cut.camera, nullptr);
    EXPECT_EQ(cut.previousFrame, -1);
    EXPECT_EQ(cut.groundHeight, 0.5f);
    EXPECT_EQ(cut.getFadeRate(), 255) << "no fade runs";

    CutSpec spec;
    spec.cameraFrames = 100;
    spec.layouts = {layoutTrack(100)};
    cut.setCutPack(cutPackOf(demogen::cutFileOf(spec)), false);
    EXPECT_EQ(cut.getFrameCount(), 100);
    ASSERT_EQ(cut.layouts.size(), 1u);
    cut.activate();
    EXPECT_TRUE(cut.isValid());
    cut.play(0);
    EXPECT_EQ(cut.previousFrame, 0);
    // The camera takes its record at the frame it is set to.
    cut.play(40);
    // The position is read only after an update, because play sets the frame and the camera works
    // out its position from it when updated. At frame 40 the expected z is 5.0 - 0.4 = 4.6.
    cut.camera->update(true);
    EXPECT_FLOAT_EQ(cut.camera->position.z, 5.0f - 0.4f);
    cut.draw();
    std::vector<int32_t> washes;
    bool lines = false;
    cut.layouts[0]->draw(&washes, &lines);
    EXPECT_TRUE(lines) << "frame 40 is frame 0 of its eight";

    // People that no preloader holds are left out of the cut, never given a null model.
    CutSpec withPeople = spec;
    // The preloader is there but holds nobody. The person still gets an entry in characters, with
    // a null model, so code that walks the list must allow for that. Playing a frame with such an
    // entry must work, and the length still comes from the camera track.
    withPeople.people = {{"RIVAL_A", demofixtures::animTrack(0), demofixtures::shapeTrack()}};
    cut.setCutPack(cutPackOf(demogen::cutFileOf(withPeople)), false);
    ASSERT_EQ(cut.characters.size(), 1u);
    EXPECT_EQ(cut.characters[0]->model, nullptr);
    cut.play(1);
    EXPECT_EQ(cut.getFrameCount(), 100);

    // Each row is a file the cut must refuse. The last one starts as a well-formed file and has a
    // single word, at byte 8, overwritten with 1000, so that it points beyond the few bytes that
    // follow.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } invalid[] = {
        {"no data", {}},
        {"no camera", demogen::cutFileOf(CutSpec{}).b},
        {"header only", std::vector<uint8_t>(100, 0)},
        {"people past the file",
         [] {
             DemoBytes d = demogen::cutFileOf(CutSpec{});
             d.patch(8, 1000);
             return d.b;
         }()},
    };
    // The cut enters this loop with 100 frames and one character. Zero frames and an empty list
    // therefore also show that a refused file clears the earlier cut instead of leaving parts of
    // it behind.
    for (const auto& c : invalid) {
        DemoBytes bytes;
        bytes.b = c.bytes;
        cut.setCutPack(cutPackOf(bytes), false);
        cut.activate();
        EXPECT_FALSE(cut.isValid()) << c.name;
        EXPECT_EQ(cut.getFrameCount(), 0) << c.name;
        EXPECT_TRUE(cut.characters.empty()) << c.name;
        // Callers may go on playing a cut that turned out invalid; this must do nothing harmful
        // even though there are no tracks.
        cut.play(5);
    }
    cut.terminate();
    EXPECT_EQ(cut.camera, nullptr);
}

// The rule works on path components, not on characters: ".." is refused only when it is a whole
// component, so "a..b.efo" passes while "props/.." fails. Backslashes count as separators too, and
// a leading separator of either kind is refused, as are an empty name and null.
TEST(DemoCutTest, ExtraModelNamesStayInTheirFolder)
{
    const struct
    {
        const char* name;
        bool local;
    } names[] = {{"door.efo", true},       {"props/door.efo", true},
                 {"a..b.efo", true},       {"", false},
                 {"/etc/door.efo", false}, {"../door.efo", false},
                 {"props/../../x", false}, {"props/..", false},
                 {"\\share\\x", false},    {"props\\..\\x", false}};
    for (const auto& n : names)
        EXPECT_EQ(cDemoCut::isFolderFileName(n.name), n.local) << n.name;
    EXPECT_FALSE(cDemoCut::isFolderFileName(nullptr));
}

// Follows a contents file from its raw names, through the path check, to a loaded cut, first by
// handing the contents over directly and then through the scene table of a profile. Damaged
// contents files come last.
TEST(DemoCutTest, ContentsFileNamesTheTracksOfItsFolder)
{
    demofixtures::WorkFolder folder;
    ASSERT_TRUE(folder.ok);
    folder.write("t01/cam.dcm", demogen::cameraTrack(70).b);
    folder.write("t01/glare.dvl", layoutTrack(70).b);
    // This file is a readable camera track placed one level above the scene's folder. Its 500
    // frames differ from the 70 of the right one, so a name that escaped the folder would show up
    // in the frame count.
    folder.write("outside.dcm", demogen::cameraTrack(500).b);
    demogen::ContentsSpec spec;
    spec.camera = "cam.dcm";
    // No file of this name is written. The cut must still become valid below, since a missing car
    // track alone does not spoil it.
    spec.car = "nothing.dca";
    spec.layouts = {"glare.dvl", "../outside.dcm", ""};
    spec.people = {{"RIVAL_A", "a.dan", "a.dsh"}};
    folder.write("t01/t01.dsc", demogen::contentsFileOf(spec).b);

    cDemoContents contents;
    ASSERT_TRUE(contents.read("t01/t01.dsc"));
    EXPECT_STREQ(contents.folder, "t01");
    EXPECT_STREQ(contents.name(cDemoContents::kCAMERA_AT), "cam.dcm");
    EXPECT_STREQ(contents.characterName(0), "RIVAL_A");
    EXPECT_STREQ(contents.characterShape(0), "a.dsh");
    EXPECT_EQ(contents.characterName(1), nullptr);
    // layoutName gives the name just as the file has it, even one that leaves the folder. The
    // check sits in path, so a name must go through path before it is opened.
    EXPECT_STREQ(contents.layoutName(1), "../outside.dcm");
    char path[256];
    EXPECT_TRUE(contents.path("cam.dcm", path, sizeof path));
    EXPECT_STREQ(path, "t01/cam.dcm");
    // A refusal also empties the output buffer, which still holds "t01/cam.dcm" from the call
    // before. A caller that ignored the result would otherwise open the previous file.
    for (const char* refused : {"../outside.dcm", "/etc/passwd", ""}) {
        EXPECT_FALSE(contents.path(refused, path, sizeof path)) << refused;
        EXPECT_STREQ(path, "");
    }

    cDemoCut cut;
    cut.initialize(nullptr, nullptr, 0.0f);
    cut.loadContents(contents);
    EXPECT_EQ(cut.getFrameCount(), 70) << "the camera's file, not the one outside the folder";
    // Names that cannot be loaded keep their place in the list as invalid layouts, so an index
    // into layouts matches the index in the contents file.
    EXPECT_EQ(cut.layouts.size(), 3u);
    EXPECT_TRUE(cut.layouts[0]->isValid());
    EXPECT_FALSE(cut.layouts[1]->isValid()) << "a name leaving the folder reads nothing";
    EXPECT_TRUE(cut.characters.empty()) << "no preloader holds RIVAL_A";
    cut.activate();
    EXPECT_TRUE(cut.isValid());
    cut.play(3);

    // Through the profile's scene table.
    cSettingFile profile;
    // DemoPath is the working folder's full path, and Dir and Content are joined to it, giving
    // <root>/t01/t01.dsc for Talk01. Talk02 is a proper table entry whose file does not exist.
    const std::string text = "[ Common ]\nDemoPath = " + folder.root
                             + "\n[ Talk01 ]\nDir = t01\nContent = t01.dsc\n"
                               "[ Talk02 ]\nDir = t02\nContent = none.dsc\n";
    profile.loadFromMemory(text.data(), text.size());
    cDemoDatabase::loadProfile(profile);
    const int32_t talk = cDemoDatabase::getSceneInfoHandle("Talk01");
    ASSERT_GE(talk, 0);
    EXPECT_TRUE(cut.load(talk, false));
    EXPECT_EQ(cut.getFrameCount(), 70);
    // The failed load must also drop the 70 frames of Talk01, not just return false. Handle 99
    // then covers an index beyond the two scenes of the table.
    EXPECT_FALSE(cut.load(cDemoDatabase::getSceneInfoHandle("Talk02"), false));
    EXPECT_EQ(cut.getFrameCount(), 0);
    EXPECT_FALSE(cut.load(99, false));
    cDemoDatabase::unloadProfile();
    cut.terminate();

    // Each row overwrites one count in the header of a contents file that is otherwise good: the
    // spec has one person, no extra objects and three layouts. The count 0x40000000 is a special
    // case: times an entry size divisible by four it wraps to 0 in 32-bit arithmetic, so a size
    // check done that way would let it through.
    const struct
    {
        const char* name;
        size_t at;
        uint32_t value;
    } damaged[] = {{"people past the file", 0, 2},
                   {"layouts past the file", 8, 0x40000000},
                   {"extra objects past the file", 4, 1}};
    for (const auto& d : damaged) {
        DemoBytes bad = demogen::contentsFileOf(spec);
        bad.patch(d.at, d.value);
        cDemoContents c;
        EXPECT_FALSE(c.initialize(bad.b, "t01")) << d.name;
        EXPECT_FALSE(c.hasData()) << d.name;
        EXPECT_EQ(c.layoutName(0), nullptr) << d.name;
    }
    DemoBytes unterminated = demogen::contentsFileOf(spec);
    // Fills all 128 bytes of the camera name, leaving no room for the closing zero. Reading it as
    // a C string would run on into the next field.
    std::fill(unterminated.b.begin() + cDemoContents::kCAMERA_AT,
              unterminated.b.begin() + cDemoContents::kCAMERA_AT + 128, uint8_t('x'));
    cDemoContents c;
    EXPECT_FALSE(c.initialize(unterminated.b, "t01")) << "a name must end in its field";
    EXPECT_FALSE(c.initialize(std::vector<uint8_t>(783, 0), "t01")) << "short header";
    EXPECT_FALSE(c.read("t01/missing.dsc"));
}

// Two separate fades are followed here. The balloon file's fade has an opacity that climbs from 0
// to 255, while the cut's own fade has a rate that falls from 255. Both move one step with each
// call of play, whatever frame it is given.
TEST(DemoCutTest, FadesOfTheBalloonFileRunOneStepAPlay)
{
    cDemoCut cut;
    cut.initialize(nullptr, nullptr, 0.0f);
    CutSpec spec;
    spec.cameraFrames = 60;
    cut.setCutPack(cutPackOf(demogen::cutFileOf(spec)), false);
    // A 20-tick fade out from frame 5; a fade in from frame 30 that the play jumps over.
    ASSERT_TRUE(cut.balloons.create(
        demogen::balloonFileOf({}, {{5, 24, cDemoFade::kOUT}, {30, 39, cDemoFade::kIN}}).b));
    std::vector<int> opacity;
    for (int f = 0; f < 28; ++f) {
        cut.play(f);
        // The extra call makes two steps on frame 5, so after frame f the fade has made f - 3
        // steps: frame 5 gives 2 * 255 / 20 = 25, and frame 23 gives the full 20 steps and 255.
        // Only one value is stored per frame, so the index into opacity is still the frame number.
        if (f == 5)
            cut.play(5); // a frame played twice starts its fade once, but steps it again
        opacity.push_back(cut.balloons.fade.opacity());
    }
    EXPECT_EQ(opacity[4], 0);
    EXPECT_EQ(opacity[5], 2 * 255 / 20) << "two steps on frame 5";
    EXPECT_EQ(opacity[23], 255) << "the 20th step reaches opaque";
    EXPECT_EQ(opacity[27], 255) << "and stays";
    // The picture is fully covered by the balloon file's fade at this point, yet the rate is still
    // 255: it does not reflect that fade.
    EXPECT_EQ(cut.getFadeRate(), 255);
    // The jump from frame 27 to 35 passes over frame 30. A fade starts only when its start frame
    // itself is played, so the screen stays opaque until clearFade.
    cut.play(35);
    EXPECT_EQ(cut.balloons.fade.opacity(), 255) << "a skipped start frame starts no fade";
    cut.clearFade();
    EXPECT_EQ(cut.balloons.fade.opacity(), 0);
    cut.startFadeOut(20);
    EXPECT_EQ(cut.getFadeRate(), 255);
    cut.play(36);
    // One step of twenty is done: 19 * 255 / 20 = 242 in whole numbers.
    EXPECT_EQ(cut.getFadeRate(), 19 * 255 / 20);
    cut.terminate();
}

// Drives the load of a cut from a pack's current box. Each doBgLoad call does one piece of work
// and returns the step reached, so the recorded list shows both the order of the steps and how
// many calls the load needs.
TEST(DemoCutTest, BackgroundLoadTakesOneStepACall)
{
    demofixtures::WorkFolder folder;
    ASSERT_TRUE(folder.ok);
    const std::vector<uint8_t> packBytes = demogen::packFile({{"1st_before", {{"001", {1, 2}}}}});
    cDemoPack pack;
    ASSERT_TRUE(pack.attachData("TESTPACK", packBytes.data(), packBytes.size()));
    // The box must be chosen before beginBgLoad, which is given only the pack and a cut index.
    // Index 0 is the cut numbered 001 in the file name and index 1 is 002.
    pack.setCurrentBox("TESTPACK_1st_before_001");
    ASSERT_NE(pack.currentBox, nullptr);
    CutSpec spec;
    spec.cameraFrames = 90;
    spec.layouts = {layoutTrack(90), layoutTrack(90)};
    folder.write("DEMO/TESTPACK/TESTPACK_1st_before_001___001.dpc", demogen::cutFileOf(spec).b);
    // Cut 002 has no file.

    const struct
    {
        int32_t cutIndex;
        std::vector<int32_t> steps;
        bool valid;
        // A missing file ends the load at once: the second row goes from 17 straight to 31 and
        // leaves an empty, invalid cut.
        int32_t frames;
    } loads[] = {
        {0, {17, 18, 20, 22, 23, 23, 24, 25, 26, 28, 30, 31}, true, 90},
        {1, {17, 31}, false, 0},
    };
    for (const auto& load : loads) {
        cDemoCut cut;
        cut.initialize(nullptr, nullptr, 0.0f);
        EXPECT_EQ(cut.getBgLoadStatus(), -1);
        cut.beginBgLoad(&pack, load.cutIndex);
        EXPECT_EQ(cut.getBgLoadStatus(), cDemoCut::kBG_PACK_INIT);
        std::vector<int32_t> steps;
        // The limit of 40 calls keeps a load that never finishes from hanging the test; the
        // comparison of the lists then fails instead.
        for (int i = 0; i < 40 && cut.getBgLoadStatus() != cDemoCut::kBG_PACK_END; ++i)
            steps.push_back(cut.doBgLoad());
        EXPECT_EQ(steps, load.steps) << "cut " << load.cutIndex;
        cut.endBgLoad();
        EXPECT_EQ(cut.getBgLoadStatus(), -1);
        cut.activate();
        EXPECT_EQ(cut.isValid(), load.valid) << "cut " << load.cutIndex;
        EXPECT_EQ(cut.getFrameCount(), load.frames);
        cut.terminate();
    }
}

// The counterpart for scenes of the profile's table. Steps that have nothing to load are either
// passed in one call or skipped, so each row's list depends on what its contents file names. After
// the table, one cut loads two scenes in turn to check the clip names.
TEST(DemoCutTest, ContentsLoadInTheBackgroundTakesOneStepACall)
{
    demofixtures::WorkFolder folder;
    ASSERT_TRUE(folder.ok);
    folder.write("t01/cam.dcm", demogen::cameraTrack(70).b);
    folder.write("t01/glare.dvl", layoutTrack(70).b);
    folder.write("t01/voice.dvc", demogen::audioTrack({{0, "V_A01.aif"}, {9, "V_B02.aif"}}).b);
    folder.write("t01/sound.dvc", demogen::audioTrack({{3, "SE_A.aif"}}).b);
    folder.write("t01/t01.bln",
                 demogen::balloonFileOf({}, {{5, 24, cDemoFade::kOUT}},
                                        {demogen::balloonRecordOf(0, 40, "BLN_A", 10.0f, 20.0f)})
                     .b);
    demogen::ContentsSpec tracks;
    tracks.camera = "cam.dcm";
    tracks.layouts = {"glare.dvl", "glare.dvl"};
    tracks.voice = "voice.dvc";
    folder.write("t01/t01.dsc", demogen::contentsFileOf(tracks).b);
    // Two people (no preloader holds them), the effects and nothing else.
    demogen::ContentsSpec people;
    people.camera = "cam.dcm";
    people.people = {{"RIVAL_A", "a.dan", "a.dsh"}, {"RIVAL_B", "b.dan", "b.dsh"}};
    people.music = "sound.dvc";
    folder.write("t01/people.dsc", demogen::contentsFileOf(people).b);

    cSettingFile profile;
    const std::string text = "[ Common ]\nDemoPath = " + folder.root
                             + "\nVoicePath = VC_\nBGMSEPath = SE_\n"
                               "[ Tracks ]\nDir = t01\nContent = t01.dsc\nBalloon = t01.bln\n"
                               "[ People ]\nDir = t01\nContent = people.dsc\n"
                               "[ Missing ]\nDir = t02\nContent = none.dsc\n";
    profile.loadFromMemory(text.data(), text.size());
    cDemoDatabase::loadProfile(profile);

    // Unlike a pack load, a scene that cannot be read does not jump to the end. The last two rows
    // walk the same steps as a scene with nothing in it, and the cut comes out with no frames.
    const struct
    {
        const char* name;
        int32_t scene;
        std::vector<int32_t> steps;
        int32_t frames;
        size_t people, layouts, balloons;
    } loads[] = {
        // Camera, light, no people (3 skips to 5), no extra objects (6 takes one call), two
        // layout effects (8 one a call), car, balloons, the voice's two clips (12 takes four
        // calls), no music.
        {"tracks",
         cDemoDatabase::getSceneInfoHandle("Tracks"),
         {1, 2, 3, 5, 6, 7, 8, 8, 9, 10, 11, 12, 12, 12, 12, 13, 15},
         70,
         0,
         2,
         1},
        // Two calls a person; no voice (11 skips to 13); the music's one clip.
        {"people",
         cDemoDatabase::getSceneInfoHandle("People"),
         {1, 2, 3, 4, 4, 4, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 14, 14, 15},
         70,
         2,
         0,
         0},
        {"an unreadable contents file",
         cDemoDatabase::getSceneInfoHandle("Missing"),
         {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 15},
         0,
         0,
         0,
         0},
        {"a handle past the table", 99, {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 15}, 0, 0, 0, 0},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.name);
        cDemoCut cut;
        cut.initialize(nullptr, nullptr, 0.0f);
        // What an earlier load left is unloaded by step 0.
        CutSpec old;
        old.cameraFrames = 500;
        old.layouts = {layoutTrack(500)};
        cut.setCutPack(cutPackOf(demogen::cutFileOf(old)), false);
        cut.beginBgLoad(load.scene);
        EXPECT_EQ(cut.getBgLoadStatus(), cDemoCut::kBG_INIT);
        EXPECT_EQ(cut.getBgLoadSubMode(), 0);
        EXPECT_EQ(cut.bgLoad->pack, nullptr);
        EXPECT_EQ(cut.bgLoad->sceneHandle, load.scene);
        std::vector<int32_t> steps;
        std::vector<int32_t> subSteps;
        for (int i = 0; i < 40 && cut.getBgLoadStatus() != cDemoCut::kBG_END; ++i) {
            steps.push_back(cut.doBgLoad());
            subSteps.push_back(cut.getBgLoadSubMode());
        }
        EXPECT_EQ(steps, load.steps);
        // The sub mode is read after each call. The fourth call enters step 4, the fifth loads the
        // first person's model (1), the sixth the person's files (0), and the seventh and eighth
        // do the same for the second. That makes entries 4 to 7 of the list 1, 0, 1, 0.
        if (load.people > 0)
            EXPECT_EQ(std::vector<int32_t>(subSteps.begin() + 4, subSteps.begin() + 8),
                      (std::vector<int32_t>{1, 0, 1, 0}))
                << "the model, then the files of each person";
        EXPECT_EQ(cut.doBgLoad(), cDemoCut::kBG_END) << "the finished state stays";
        cut.stopBgLoad();
        cut.endBgLoad();
        EXPECT_EQ(cut.getBgLoadStatus(), -1);
        EXPECT_EQ(cut.getBgLoadSubMode(), -1);
        cut.activate();
        EXPECT_EQ(cut.isValid(), load.frames > 0);
        EXPECT_EQ(cut.getFrameCount(), load.frames);
        EXPECT_EQ(cut.characters.size(), load.people);
        EXPECT_EQ(cut.layouts.size(), load.layouts);
        for (const auto& layout : cut.layouts)
            EXPECT_TRUE(layout->isValid());
        EXPECT_EQ(cut.balloons.balloons.size(), load.balloons);
        // The one balloon file holds one balloon and one fade, so a single column of the table
        // serves both checks.
        EXPECT_EQ(cut.balloons.fades.size(), load.balloons);
        cut.play(1);
        cut.terminate();
    }

    // The players' clips carry the profile's prefixes.
    cDemoCut cut;
    cut.initialize(nullptr, nullptr, 0.0f);
    const int32_t scenes[2] = {cDemoDatabase::getSceneInfoHandle("Tracks"),
                               cDemoDatabase::getSceneInfoHandle("People")};
    cut.beginBgLoad(scenes[0]);
    while (cut.doBgLoad() != cDemoCut::kBG_END) {
    }
    cut.endBgLoad();
    ASSERT_EQ(cut.voicePlayer.sounds.size(), 2u);
    EXPECT_STREQ(cut.voicePlayer.sounds[1]->cueName, "VC_V_B02");
    EXPECT_TRUE(cut.musicPlayer.sounds.empty());
    // The second scene goes into the same cut without a terminate. It has music but neither voice
    // nor balloons, so the first scene's voice clips and balloon must be gone afterwards.
    cut.beginBgLoad(scenes[1]);
    while (cut.doBgLoad() != cDemoCut::kBG_END) {
    }
    cut.endBgLoad();
    EXPECT_TRUE(cut.voicePlayer.sounds.empty());
    ASSERT_EQ(cut.musicPlayer.sounds.size(), 1u);
    EXPECT_STREQ(cut.musicPlayer.sounds[0]->cueName, "SE_SE_A");
    EXPECT_TRUE(cut.balloons.balloons.empty()) << "the scene names no balloon file";
    cut.terminate();
    cDemoDatabase::unloadProfile();
}

// An update carries a whole balloon record as raw bytes plus the index of the balloon it replaces.
// The index must lie within the loaded file; the file has one balloon, so -1 and 1 are the nearest
// values on either side that must be refused.
TEST(DemoCutTest, ABalloonUpdateReachesTheCutsBalloonFile)
{
    cDemoCut cut;
    cut.initialize(nullptr, nullptr, 0.0f);
    ASSERT_TRUE(cut.balloons.create(
        demogen::balloonFileOf({}, {}, {demogen::balloonRecordOf(0, 40, "BLN_A", 10.0f, 20.0f)})
            .b));
    cDemoCut::BALLOON_UPDATE update{};
    const DemoBytes moved = demogen::balloonRecordOf(3, 9, "BLN_B", 70.0f, 80.0f);
    std::memcpy(update.balloon, moved.b.data(), sizeof update.balloon);
    update.index = 0;
    ASSERT_TRUE(cut.updateBalloon(update));
    ASSERT_EQ(cut.balloons.balloons.size(), 1u);
    EXPECT_EQ(cut.balloons.balloons[0]->getStartFrame(), 3);
    EXPECT_STREQ(cut.balloons.balloons[0]->pictureName(), "BLN_B");
    // A copy of the whole file is compared, so a refused update that wrote even one byte anywhere
    // in it is noticed.
    const std::vector<uint8_t> before = cut.balloons.file;
    for (int32_t index : {-1, 1}) {
        update.index = index;
        EXPECT_FALSE(cut.updateBalloon(update)) << index;
        EXPECT_EQ(cut.balloons.file, before) << index;
    }
    cut.destroyBalloon();
    update.index = 0;
    EXPECT_FALSE(cut.updateBalloon(update)) << "no balloon file";
    cut.terminate();
}

// Creates more cuts than the camera channel has room for. With 16 slots, two of them taken, 14
// cuts get a slot and the other two keep their camera in ownCamera.
TEST(DemoCutTest, EachCutTakesACameraSlotWhileOneIsFree)
{
    cameratest::GameClock clock;
    cameratest::EngineView view{12};
    ASSERT_TRUE(view.registered);
    auto cameras = std::make_unique<cCameraInterface>();
    // The cuts find the channel through this global pointer. It must be set before they are
    // created and cleared at the end, before the local interface it points to is destroyed.
    cCameraInterface::_pInstance = cameras.get();
    ASSERT_GE(cameras->attachMainChannel(), 0);
    cCameraChannel* channel = cameras->getMainChannel();
    {
        // The inner block ends the life of the cuts and preloaders while the camera interface
        // still exists, since the cuts' cameras have to leave its channel.
        cDemoCharacterPreloader preloaders[2];
        cDemoCutArray cuts;
        cuts.create(16, nullptr, preloaders, 0.25f);
        ASSERT_EQ(cuts.count, 16);
        EXPECT_EQ(cuts.get(0)->preloader, &preloaders[0]);
        EXPECT_EQ(cuts.get(1)->preloader, &preloaders[1]);
        EXPECT_EQ(cuts.get(16), nullptr);
        // The default and blend cameras hold two of the 16 slots.
        int withSlot = 0;
        for (int i = 0; i < 16; ++i) {
            cDemoCut* cut = cuts.get(i);
            EXPECT_EQ(cut->groundHeight, 0.25f);
            if (cut->cameraSlot >= 0) {
                ++withSlot;
                EXPECT_EQ(channel->getCamera(cut->cameraSlot), cut->camera);
            } else {
                EXPECT_NE(cut->ownCamera, nullptr) << i;
            }
        }
        EXPECT_EQ(withSlot, 14);
        cDemoCut* first = cuts.get(0);
        CutSpec spec;
        spec.cameraFrames = 10;
        first->setCutPack(cutPackOf(demogen::cutFileOf(spec)), false);
        first->activate();
        // Activating a cut that has a slot puts its camera on screen by making that slot the
        // channel's current one.
        EXPECT_EQ(channel->currentSlot, first->cameraSlot);
        EXPECT_TRUE(first->isValid());
        // A cut without a slot keeps the current camera on screen, yet plays its tracks.
        cDemoCut* last = cuts.get(15);
        last->setCutPack(cutPackOf(demogen::cutFileOf(spec)), false);
        last->activate();
        EXPECT_EQ(channel->currentSlot, first->cameraSlot);
        EXPECT_TRUE(last->isValid());
        cuts.destroy();
        EXPECT_EQ(cuts.count, 0);
        EXPECT_EQ(cuts.current, -1);
    }
    // Every cut's camera left its slot: the slots are free again.
    auto probe = std::make_unique<cDemoCamera>();
    EXPECT_GE(channel->add(probe.get()), 0);
    // The channel still holds this pointer. Without the release, probe would delete the camera
    // first, as locals are destroyed in reverse order, and leave the channel with a dangling
    // pointer.
    probe.release();
    cCameraInterface::_pInstance = nullptr;
}

} // namespace
