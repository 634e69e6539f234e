// The character viewer without a renderer: the automatic face steps, the edge transparency
// ramp's rules, the setting file names it accepts, the character list over a table of the
// test's own, the snapshot commands (nine, one an update, once a press) on the frame clock's
// pacing, and the viewer from the menu on an empty folder leaving timers and cameras as found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cCommandQueue.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/seqCharacterViewer.h"
#include "player/database/cCourseDB.h"
#include "render/characters/cRivalScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "tests/devtools/DevToolWorld.h"

namespace {

using Slot = seqCharacterViewer::sCharacterSlot;

// A slot as a new character leaves it.
Slot createdSlot()
{
    Slot s{};
    // The period is the divisor of the blend weight, so 5 gives the first step weights 0/5 to 5/5,
    // six updates. Later steps run on 6 and take seven.
    s.facePeriod = 5;
    s.currentFace = 1;
    return s;
}

TEST(CharacterViewerFace, FirstStepTakesSixUpdatesThenSevenEachAndHoldsForTen)
{
    Slot slot = createdSlot();
    // With 21 faces the highest index reached here, 8, does not wrap, so the hold and the cycle
    // length show without the modulo.
    const uint32_t n = 21;
    // The first step: face 0 to 1, weights 0, 1/5 ... 1.
    for (uint32_t k = 0; k < 6; ++k) {
        // Each call is one update: it returns the blend pair with its weight and also moves the
        // slot on, so the number of calls is the timing under test.
        const auto face = seqCharacterViewer::stepFace(slot, n);
        EXPECT_EQ(face.to, 1u) << k;
        EXPECT_EQ(face.from, 0u) << k;
        EXPECT_FLOAT_EQ(face.weight, float(k) / 5.0f) << k;
    }
    // Then 17 steps of seven updates: six advancing (to 2 ... 7), ten holding at 7, and the
    // next cycle's first step advancing again (to 8).
    for (uint32_t step = 1; step <= 17; ++step) {
        // Steps 1 to 6 go to faces 2 to 7, steps 7 to 16 stay on 7, and step 17 goes to 8. With
        // the six-update step before them, steps 1 to 16 fill a cycle of 17.
        const uint32_t to = step <= 6 ? step + 1 : (step < 17 ? 7 : 8);
        // During the hold both ends of the blend are face 7, so the changing weight shows nothing.
        // Step 17 also starts from 7, the face that was held.
        const uint32_t from = step <= 6 ? step : (step < 17 ? 7 : 7);
        for (uint32_t k = 0; k < 7; ++k) {
            const auto face = seqCharacterViewer::stepFace(slot, n);
            ASSERT_EQ(face.to, to) << "step " << step << " update " << k;
            ASSERT_EQ(face.from, from) << "step " << step << " update " << k;
            ASSERT_FLOAT_EQ(face.weight, float(k) / 6.0f) << "step " << step;
        }
        // The step counter wraps at 17: it reads 16 after the last holding step and 0 after step
        // 17.
        EXPECT_EQ(slot.faceStep, step % 17);
    }
    EXPECT_EQ(slot.facePeriod, 6u);
}

TEST(CharacterViewerFace, FacesWrapModuloTheExpressionNumber)
{
    Slot slot = createdSlot();
    std::vector<uint32_t> faces;
    // 27 updates are the six of the first step and three further steps of seven, which makes four
    // targets.
    for (int u = 0; u < 6 + 7 * 3; ++u) {
        const auto face = seqCharacterViewer::stepFace(slot, 3);
        // faceFrame is 1 just after the first update of a step, so each step's target is collected
        // once. With three faces the targets 1, 2, 3, 4 come out as 1, 2, 0, 1.
        if (slot.faceFrame == 1)
            faces.push_back(face.to);
    }
    EXPECT_EQ(faces, (std::vector<uint32_t>{1, 2, 0, 1}));
    Slot none = createdSlot();
    // A count of 0 leaves nothing to take a modulo by, so face 0 comes back and the slot must stay
    // untouched.
    const auto face = seqCharacterViewer::stepFace(none, 0);
    EXPECT_EQ(face.to, 0u);
    EXPECT_EQ(none.faceFrame, 0u) << "no faces: nothing moves";
}

TEST(CharacterViewerRamp, SwapsKeepsSizesApartAndGivesSlopeAndOffset)
{
    using R = seqCharacterViewer::sEdgeRamp;
    // Values stand in the order minimum, maximum, minSize, maxSize. The two sizes must differ
    // because the slope divides by their gap. Sizes that do not rise are put in order and the
    // larger gets 0.0001 added: 1 and 1 give 1 and 1.0001, 3 and 1 give 1 and 3.0001. Sizes
    // already rising stay as they are.
    const struct
    {
        const char* name;
        R in;
        R out;
    } cases[] = {
        {"rising kept", {0.2f, 0.8f, 0.5f, 2.0f}, {0.2f, 0.8f, 0.5f, 2.0f}},
        {"max below min swapped", {0.8f, 0.2f, 0.5f, 2.0f}, {0.2f, 0.8f, 0.5f, 2.0f}},
        {"equal sizes", {0.2f, 0.8f, 1.0f, 1.0f}, {0.2f, 0.8f, 1.0f, 1.0001f}},
        {"sizes crossed", {0.2f, 0.8f, 3.0f, 1.0f}, {0.2f, 0.8f, 1.0f, 3.0001f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const R r = seqCharacterViewer::normaliseRamp(c.in);
        EXPECT_FLOAT_EQ(r.minimum, c.out.minimum);
        EXPECT_FLOAT_EQ(r.maximum, c.out.maximum);
        EXPECT_FLOAT_EQ(r.minSize, c.out.minSize);
        EXPECT_FLOAT_EQ(r.maxSize, c.out.maxSize);
    }
    // The slope is (0.8 - 0.2) / (2.0 - 0.5) = 0.4 and the offset 0.2 - 0.4 * 0.5 = 0. The offset
    // needs an absolute tolerance, since EXPECT_FLOAT_EQ allows almost no rounding error around
    // zero.
    const auto m = seqCharacterViewer::modifiersOf({0.2f, 0.8f, 0.5f, 2.0f});
    EXPECT_FLOAT_EQ(m.slope, 0.4f);
    EXPECT_NEAR(m.offset, 0.0f, 1e-6f);
    // The inverse: each size is (limit - offset) / slope, here 0.2 / 0.4 = 0.5 and 0.8 / 0.4 = 2.
    const auto back = seqCharacterViewer::rampOf({0.2f, 0.8f, 0.4f, 0.0f});
    EXPECT_FLOAT_EQ(back.minSize, 0.5f);
    EXPECT_FLOAT_EQ(back.maxSize, 2.0f);
    // A slope of 0 or less loads sizes 0 and 1; the next write makes slope = max - min.
    for (float slope : {0.0f, -1.0f}) {
        const auto flat = seqCharacterViewer::rampOf({0.1f, 0.7f, slope, 0.6f});
        EXPECT_EQ(flat.minSize, 0.0f);
        EXPECT_EQ(flat.maxSize, 1.0f);
        // Sizes 0 and 1 give slope (0.7 - 0.1) / 1 = 0.6 and offset 0.1, so a flat ramp does not
        // survive a load and a write: its old offset 0.6 is replaced.
        const auto again = seqCharacterViewer::modifiersOf(flat);
        EXPECT_FLOAT_EQ(again.slope, 0.6f);
        EXPECT_FLOAT_EQ(again.offset, 0.1f);
    }
}

// Refused are null, the empty name, a leading slash or backslash, a drive letter, and ".." as a
// whole path component with either separator, also at the end. Two dots inside a longer component,
// as in a..b, are an ordinary name.
TEST(CharacterViewerFiles, RecordNamesMustStayInTheDataFolder)
{
    const struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"./data/TEST/VIEWER/COURSE/day_dry/default.sss", true},
        {"data/COURSE/KIRIMI/demo0.sss", true},
        {"./data/a..b/x.sss", true},
        {"/etc/passwd", false},
        {"\\\\server\\share\\x.sss", false},
        {"C:\\x.sss", false},
        {"../x.sss", false},
        {"./data/../../x.sss", false},
        {"./data/..", false},
        {"data\\..\\x", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(seqCharacterViewer::isSafeRecordName(c.name), c.safe) << c.name;
    EXPECT_FALSE(seqCharacterViewer::isSafeRecordName(nullptr));
}

TEST(CharacterViewerFiles, DemoSettingNamesOfBothPoints)
{
    cCourseData record;
    cSimpleCourseViewer::getDefaultCourseData(&record);
    const char* names[4];
    // The default record holds the same names for both points, so this loop cannot tell the two
    // groups of fields apart. The numbered fields below do that.
    for (int point : {0, 1}) {
        seqCharacterViewer::demoSettingNames(record.modelSets[2], point, names);
        EXPECT_STREQ(names[0], "./data/TEST/VIEWER/COURSE/ngt_dry/default.sss") << point;
        EXPECT_STREQ(names[1], "./data/TEST/VIEWER/COURSE/ngt_dry/default.cfs") << point;
        EXPECT_STREQ(names[2], "./data/TEST/VIEWER/COURSE/ngt_dry/default.lss") << point;
        EXPECT_STREQ(names[3], "./data/TEST/VIEWER/COURSE/ngt_dry/default.ess") << point;
    }
    // The slots are the Demo keys': begin 0, end 1, each its own field.
    cCourseModelSet set{};
    for (int i = 0; i < cCourseModelSet::kFIELDS; ++i)
        std::snprintf(set.files[i], sizeof set.files[i], "f%d", i);
    // The names come out as .sss, .cfs, .lss, .ess, while the fields lie in the order .lss, .cfs,
    // .ess, .sss from 23 on. Point 1 uses the same layout four fields later, so .sss moves from 26
    // to 30.
    seqCharacterViewer::demoSettingNames(set, 0, names);
    EXPECT_STREQ(names[0], "f26");
    EXPECT_STREQ(names[1], "f24");
    EXPECT_STREQ(names[2], "f23");
    EXPECT_STREQ(names[3], "f25");
    seqCharacterViewer::demoSettingNames(set, 1, names);
    EXPECT_STREQ(names[0], "f30");
    EXPECT_STREQ(names[1], "f28");
    EXPECT_STREQ(names[2], "f27");
    EXPECT_STREQ(names[3], "f29");
}

// The viewer run from the menu's registry in a folder of the test's own.
class CharacterViewerWorld : public devtest::ToolWorld
{
protected:
    void SetUp() override
    {
        devtest::ToolWorld::SetUp();
        // mkdtemp writes the final name into this buffer, so it has to be a writable array.
        char pattern[] = "/tmp/char_viewer_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        saved = cwd;
        // The viewer looks up its data by relative path, so the working directory decides which
        // table it finds.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // Counted after the base set-up, so that the world's own timers and cameras belong to the
        // baseline.
        timersBefore = usedTimers();
        camerasBefore = usedCameras(cameras->getMainChannel());
    }
    void TearDown() override
    {
        devtest::ToolWorld::TearDown();
        // TearDown also runs after a failed ASSERT in SetUp, when the old directory may not have
        // been stored yet.
        if (!saved.empty()) {
            EXPECT_EQ(chdir(saved.c_str()), 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Call it before start(), so that the table exists when the viewer builds its list. The
    // temporary stream closes at the end of its statement, which puts the text on disk before the
    // return.
    void writeTable(const std::string& text)
    {
        std::filesystem::create_directories(folder + "/data/CHARACTER");
        std::ofstream(folder + "/data/CHARACTER/CHARACTER_DATA.ini") << text;
    }
    // ASSERT macros need a void function, so failures here are only recorded and each test checks
    // the returned pointer itself. The single 34 ms frame is long enough for the first update.
    seqCharacterViewer* start()
    {
        cSequence* made = DevToolRegistry::create(11);
        viewer = dynamic_cast<seqCharacterViewer*>(made);
        EXPECT_NE(viewer, nullptr);
        slot = manager.regist(made, -1);
        EXPECT_GE(slot, 0);
        frame(0, 34);
        return viewer;
    }
    // Ends the viewer the way a user does and checks that its slot is empty and the timer and
    // camera counts are back at the baseline. Commands must not be pending, because an update that
    // runs one ignores input.
    void escape()
    {
        _sSystem::g_ucX11KeyTrgList[0xFF1B] = 1;
        frame(0, 34);
        _sSystem::g_ucX11KeyTrgList[0xFF1B] = 0;
        EXPECT_LE(runUntilGone(slot, 5), 2);
        EXPECT_EQ(manager.get(slot), nullptr);
        EXPECT_EQ(usedTimers(), timersBefore);
        EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore);
    }

    std::string folder, saved;
    seqCharacterViewer* viewer = nullptr;
    int32_t slot = -1;
    int timersBefore = 0, camerasBefore = 0;
};

TEST_F(CharacterViewerWorld, WithoutDataItStartsDoesNothingOnCreateAndLeaves)
{
    seqCharacterViewer* v = start();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore + 2) << "viewer and orbit";
    EXPECT_EQ(cameras->getMainChannel()->currentSlot, int32_t(v->viewerCameraSlot));
    ASSERT_NE(v->selector, nullptr);
    EXPECT_EQ(v->selector->getSize(), 0);
    ASSERT_NE(v->target, nullptr);
    EXPECT_EQ(v->target->getItemNumber(), 5u);
    EXPECT_STREQ(v->target->getItem(4)->text, "SLOT 4");
    EXPECT_STREQ(v->leftHand->getItem(7)->text, "GLASSES");
    for (uint32_t shape = 0; shape < 9; ++shape)
        EXPECT_FALSE(v->leftHand->getItem(shape)->enabled || v->rightHand->getItem(shape)->enabled);
    // Start, gas, up, down and Delete on an empty table do nothing.
    for (uint32_t input : {1u << 0, 1u << 4, 1u << 11, 1u << 12}) {
        frame(input, 34);
        for (const auto& s : v->slots)
            EXPECT_EQ(s.model, nullptr);
    }
    press(devtest::kXK_DELETE);
    EXPECT_EQ(v->selector->getCursor(), 0);
    escape();
}

TEST_F(CharacterViewerWorld, TheListSkipsCharactersWithoutBodyOrFace)
{
    writeTable("[ CharacterOrder ]\nCharacter00 = ANNA\nCharacter01 = BERT\nCharacter02 = CORA\n"
               "Character03 = DAN\n"
               "[ ANNA ]\nBodyModelData = missing_a.efo\nFaceModelData = missing_af.efo\n"
               "[ BERT ]\nBodyModelData = missing_b.efo\n"
               "[ CORA ]\nBodyModelData = missing_c.efo\nFaceModelData = missing_cf.efo\n"
               "[ DAN ]\nFaceModelData = missing_df.efo\n");
    seqCharacterViewer* v = start();
    ASSERT_NE(v, nullptr);
    // Incomplete characters stay in the list as disabled items, so indices still follow the
    // table's order. The enabled flag depends on both names being given, not on the files, which
    // do not exist here.
    ASSERT_EQ(v->selector->getSize(), 4);
    const bool enabled[4] = {true, false, true, false};
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(v->selector->getItem(i)->enable, enabled[i]) << i;
    EXPECT_STREQ(v->selector->getItem(2)->label, "CORA");
    EXPECT_EQ(v->selector->getCursor(), 0);
    const uint32_t down = 1u << 12, up = 1u << 11;
    frame(down, 34);
    EXPECT_EQ(v->selector->getCursor(), 2) << "BERT skipped";
    frame(down, 34);
    EXPECT_EQ(v->selector->getCursor(), 0) << "DAN skipped, wrapped";
    frame(up, 34);
    EXPECT_EQ(v->selector->getCursor(), 2);
    frame(up | down, 34);
    EXPECT_EQ(v->selector->getCursor(), 2) << "up first, then down: back where it was";
    // A character whose files do not load leaves its slot empty.
    frame(1u << 0, 34);
    for (const auto& s : v->slots)
        EXPECT_EQ(s.model, nullptr);
    EXPECT_STREQ(v->target->getItem(0)->text, "SLOT 0");
    escape();
}

TEST_F(CharacterViewerWorld, SnapshotPairIsNineCommandsOneAnUpdateOncePerPress)
{
    seqCharacterViewer* v = start();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->commands, nullptr);
    // Set directly and left on, unlike a press, so that the later frames see the key held.
    _sSystem::g_ucX11KeyTrgList[devtest::kXK_C] = 1;
    frame(0, 34);
    EXPECT_EQ(v->commands->getCommandNumber(), 9u);
    std::vector<uint32_t> ids;
    cCommandQueue::Command c{};
    // The queue's order, read without running it.
    for (uint32_t i = 0; i < 9; ++i) {
        // The queue is a ring: entry i lies at head + i modulo the capacity.
        const cCommandQueue::Command& at =
            v->commands->commands[(uint32_t(v->commands->head) + i) % v->commands->capacity];
        // Each command is packed into one number, id * 1000 + first, so 'B' under id 1 reads 1066.
        // Under id 0 first is a colour, of which only the top byte is kept; the restored colour is
        // compared in full further down.
        ids.push_back(at.id * 1000u + (at.id == 0 ? at.first >> 24 : at.first));
    }
    // The frame pass's colour and clear flag come back after the pair.
    // (Without the renderer's passes: black, not cleared.)
    const _sSceneManager* pass = _sSceneManager::get(12);
    const uint32_t colour = pass ? pass->getBackgroundColor().color : 0u;
    const uint32_t alpha = colour >> 24;
    const uint32_t clear = pass && pass->isEnableClearColor() ? 1 : 0;
    EXPECT_EQ(ids, (std::vector<uint32_t>{3000, 2001, 0x00E6, 1000 + 'B', 0x00E6, 1000 + 'W',
                                          alpha, 2000 + clear, 3001}));
    EXPECT_EQ(v->commands->commands[(uint32_t(v->commands->head) + 6) % v->commands->capacity].first,
              colour);
    // Reading the front command does not take it out: the next frame still runs it and leaves
    // eight.
    ASSERT_TRUE(v->commands->getCommand(c));
    // Held on, C queues nothing more; each update runs one command, the tick then ignores input.
    for (uint32_t left = 8; left > 0; --left) {
        frame(0, 34);
        EXPECT_EQ(v->commands->getCommandNumber(), left);
        if (left == 8) {
            EXPECT_FALSE(v->showCourse) << "the first command hides the course";
        }
    }
    frame(0, 34);
    EXPECT_EQ(v->commands->getCommandNumber(), 0u);
    EXPECT_TRUE(v->showCourse);
    frame(0, 34);
    EXPECT_EQ(v->commands->getCommandNumber(), 0u) << "still held: not queued again";
    // An update has to see the key up before a second press counts.
    _sSystem::g_ucX11KeyTrgList[devtest::kXK_C] = 0;
    frame(0, 34);
    _sSystem::g_ucX11KeyTrgList[devtest::kXK_C] = 1;
    frame(0, 34);
    EXPECT_EQ(v->commands->getCommandNumber(), 9u) << "a new press";
    _sSystem::g_ucX11KeyTrgList[devtest::kXK_C] = 0;
    // On 16 ms frames an update runs once 34 ms have passed: every third frame.
    std::vector<uint32_t> left;
    // Time adds up to 16, 32, 48, so the third frame passes 34 and runs one command. The excess 14
    // is not carried over; otherwise the next would run on the fifth frame instead of the sixth.
    for (int f = 0; f < 6; ++f) {
        frame(0, 16);
        left.push_back(v->commands->getCommandNumber());
    }
    EXPECT_EQ(left, (std::vector<uint32_t>{9, 9, 8, 8, 8, 7}));
    // The queue is emptied first, since Escape would be ignored while commands are still running.
    while (v->commands->getCommandNumber() > 0)
        frame(0, 34);
    escape();
}

TEST_F(CharacterViewerWorld, EdgeRampSlidersAreNormalisedIntoTheModifiers)
{
    seqCharacterViewer* v = start();
    ASSERT_NE(v, nullptr);
    // The rival scene's defaults (0, 1, slope 0, offset 0.6) load the sizes as 0 and 1.
    EXPECT_EQ(v->transparencyMinSize->getValue(), 0.0f);
    EXPECT_EQ(v->transparencyMaxSize->getValue(), 1.0f);
    // Both pairs are wrong on purpose: the limits are crossed and the sizes equal. One update must
    // correct the sliders themselves as well as the values handed to the scene.
    v->transparencyMin->setValue(0.9f);
    v->transparencyMax->setValue(0.3f);
    v->transparencyMinSize->setValue(2.0f);
    v->transparencyMaxSize->setValue(2.0f);
    frame(0, 34);
    EXPECT_FLOAT_EQ(v->transparencyMin->getValue(), 0.3f);
    EXPECT_FLOAT_EQ(v->transparencyMax->getValue(), 0.9f);
    EXPECT_FLOAT_EQ(v->transparencyMinSize->getValue(), 2.0f);
    EXPECT_FLOAT_EQ(v->transparencyMaxSize->getValue(), 2.0001f);
    float mn, mx, sl, of;
    v->rivalScene->getEdgeTransparencyModifier(mn, mx, sl, of);
    EXPECT_FLOAT_EQ(mn, 0.3f);
    EXPECT_FLOAT_EQ(mx, 0.9f);
    // The gap is taken from the sliders because 2.0001 is rounded as a float and the difference is
    // not exactly 0.0001. The slope is near 0.6 / 0.0001 = 6000, hence the loose bound of 5000,
    // and the offset near 0.3 - 6000 * 2.
    const float gap = v->transparencyMaxSize->getValue() - v->transparencyMinSize->getValue();
    EXPECT_FLOAT_EQ(sl, (v->transparencyMax->getValue() - v->transparencyMin->getValue()) / gap);
    EXPECT_GT(sl, 5000.0f);
    EXPECT_FLOAT_EQ(of, v->transparencyMin->getValue() - sl * v->transparencyMinSize->getValue());
    escape();
}

} // namespace
