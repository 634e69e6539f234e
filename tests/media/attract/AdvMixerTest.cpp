/*
 * Runs whole mix texts through cAdvMixer and checks what plays when. The Mix helper writes the
 * text to a file, sets the test clock, then calls initialize and start; from there tickAt moves
 * the clock and ticks once. The clock decides when a node is due and how far a fade has come,
 * while clips advance by ticks. Nodes start tasks, held in a linked list, or car players, held in
 * slots of the mixer, so the two are checked separately.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cActionParam.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "media/attract/cAdvMixer.h"
#include "media/attract/cAdvTask.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "tests/media/attract/AttractFiles.h"
#include "tests/media/attract/AttractFixtures.h"

using namespace attracttest;

namespace {

// Six car models that play clips (never created: the mix poses them without drawing).
struct Cars
{
    // The models are built from the addresses of the specs in this object, so it must stay where
    // it was made. specs is declared before models and is therefore destroyed after them.
    Cars()
    {
        for (int i = 0; i < 6; ++i) {
            specs[i] = cCarSpec{};
            specs[i].init();
            models[i] = std::make_unique<cCarModel>(&specs[i]);
            pointers[i] = models[i].get();
        }
    }
    cCarSpec specs[6];
    std::unique_ptr<cCarModel> models[6];
    cCarModel* pointers[6] = {};
};

std::string clipPath()
{
    static const std::string path = writeFile("mixer_clip.bin", carClip(straight(50, 0.5f), 7));
    return path;
}

// A snapshot in list order. A tick may remove tasks, so take a new one after ticking instead of
// keeping these pointers.
std::vector<cPetitTask*> tasksOf(const cAdvMixer& mixer)
{
    std::vector<cPetitTask*> out;
    for (cPetitTask* t = mixer.tasks.head; t != nullptr; t = t->next)
        out.push_back(t);
    return out;
}

struct Mix
{
    explicit Mix(const std::string& text, int32_t featured = -1, int32_t clock = 0)
    {
        // The clock must be set before initialize, which already runs an INITIAL node and so
        // starts its fade at this time.
        clockAt(clock);
        mixer.initialize(writeText("mix.mix", text).c_str(), nullptr, cars.pointers, 6, featured);
        mixer.start();
    }
    void tickAt(int32_t ms)
    {
        clockAt(ms);
        mixer.tick();
    }
    // cars comes before mixer so that the mixer, which was given pointers to the models, is
    // destroyed first.
    Cars cars;
    cAdvMixer mixer;
};

} // namespace

// One node is run per call even when several are due, so the second INITIAL node waits for the
// first tick. Its fade out starts at alpha 0, and cursor is null once no node is left.
TEST(AdvMixer, InitialNodeRunsInInitializeAndASecondOnTheFirstTick)
{
    Mix mix("TIME INITIAL\nFADEIN_BEGIN\nDURATION 5000\nFADEIN_END\n"
            "TIME INITIAL\nFADEOUT_BEGIN\nDURATION 5000\nFADEOUT_END\n");
    EXPECT_EQ(mix.mixer.nodeCount(), 2);
    EXPECT_EQ(tasksOf(mix.mixer).size(), 1u);
    mix.tickAt(0);
    ASSERT_EQ(tasksOf(mix.mixer).size(), 2u);
    EXPECT_EQ(static_cast<cAdvTaskFader*>(tasksOf(mix.mixer)[1])->fromColor.getA(), 0);
    EXPECT_EQ(mix.mixer.cursor, nullptr);
}

TEST(AdvMixer, OneNodePerTickInFileOrder)
{
    Mix mix("TIME 0\nFADEIN_BEGIN\nDURATION 9000\nFADEIN_END\n"
            "time 0 # due together\nFADEOUT_BEGIN\nDURATION 9000\nFADEOUT_END\n"
            "TIME 5000 # five seconds\nCAR1_BEGIN\nRESOURCE " + clipPath() + "\nCAR1_END\n"
            "TIME LATER\nFADEIN_BEGIN\nFADEIN_END\n");
    ASSERT_EQ(mix.mixer.nodeCount(), 4);
    EXPECT_EQ(mix.mixer.firstNode->next->next->identify(), cAdvEntity::ENTITY_TIME);
    EXPECT_EQ(static_cast<cAdvTime*>(mix.mixer.firstNode->next->next)->time, 5000);
    std::vector<size_t> tasks;
    std::vector<bool> car;
    // The second node, due at 0 like the first, starts at 10. The car adds no task at 5000, so the
    // count stays 2, and at 60000 both fades of 9000 are over. The clip has had three ticks of its
    // 50 frames and still plays.
    for (int32_t ms : {0, 10, 20, 4999, 5000, 5010, 60000}) {
        mix.tickAt(ms);
        tasks.push_back(tasksOf(mix.mixer).size());
        car.push_back(mix.mixer.players[0].isPlaying());
    }
    EXPECT_EQ(tasks, (std::vector<size_t>{1, 2, 2, 2, 2, 2, 0}));
    EXPECT_EQ(car, (std::vector<bool>{false, false, false, false, true, true, true})); // ticks, not time, move a clip
    // The "never" node is never reached.
    EXPECT_EQ(mix.mixer.cursor, static_cast<cAdvTime*>(mix.mixer.firstNode->next->next->next));
}

TEST(AdvMixer, BlocksReadByTheReaderRules)
{
    struct Case
    {
        const char* name;
        std::string text;
        // The numbers met here are LOAD 1, SOUND 2, CAR1 4, CAR2 5, CAR4 6, CAR6 7, CAMERA 8 and
        // POLY2D 9. CAR4 is thus 6, and an empty inner list is a node without entities.
        std::vector<std::vector<int32_t>> nodes; // identities of each node's entities, in run order
    } cases[] = {
        {"blocks before the first node are dropped", "FADEIN_BEGIN\nFADEIN_END\nTIME 0\nPOLY2D_BEGIN\nPOLY2D_END\n", {{9}}},
        {"a different end keyword still closes", "TIME 0\nCAR1_BEGIN\nCAMERA_END\n", {{4}}},
        {"entities run last block first", "TIME 0\nSOUND_BEGIN\nSOUND_END\nCAR6_BEGIN\nCAR6_END\nLOAD_BEGIN\nLOAD_END\n", {{1, 7, 2}}},
        {"a block opened inside another replaces it", "TIME 0\nFADEIN_BEGIN\nCAR2_BEGIN\nCAR2_END\n", {{5}}},
        {"a block belongs to the node it is closed in", "TIME 0\nCAR4_BEGIN\nTIME 10\nCAR4_END\n", {{}, {6}}},
        {"a block left open at the end is dropped", "TIME 0\nCAR4_BEGIN\nRESOURCE x\n", {{}}},
        {"keywords in any case", "Time 0\ncamera_begin\nMode custom\nCamera_End\n", {{8}}},
        {"a lone end and unknown lines are ignored", "TIME 0\nPOLY2D_END\nWHATEVER 1 2\nDURATION 4\n", {{}}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        cAdvMixContext context;
        cAdvTime* first = cAdvMixer::readMix(c.text.c_str(), &context);
        std::vector<std::vector<int32_t>> got;
        for (cAdvEntity* n = first; n != nullptr; n = n->next) {
            got.emplace_back();
            for (cAdvEntity* e = n->child; e != nullptr; e = e->next)
                got.back().push_back(e->identify());
        }
        EXPECT_EQ(got, c.nodes) << c.name;
        while (first != nullptr) {
            // The caller owns the nodes readMix returns, so next is read before the node holding
            // it is deleted. The links are typed as entities, but this top list holds time nodes,
            // hence the cast.
            cAdvEntity* n = first->next;
            delete first;
            first = static_cast<cAdvTime*>(n);
        }
    }
}

// CAR2 and CAR4 share the part of the rival: starting one stops the other. Player slots are the
// car number minus one, so these are slots 1 and 3.
TEST(AdvMixer, Car4StopsCar2SoOneRivalPlays)
{
    const std::string clip = clipPath();
    Mix mix("TIME INITIAL\nCAR2_BEGIN\nRESOURCE " + clip + "\nCAR2_END\n"
            "CAR1_BEGIN\nRESOURCE " + clip + "\nSTARTFRAME 10\nFRAMESTEP 2\nHEADLIGHT ON\nCAR1_END\n"
            "TIME 100\nCAR4_BEGIN\nRESOURCE " + clip + "\nCAR4_END\n", 3);
    cAdvMixer& m = mix.mixer;
    EXPECT_TRUE(m.players[0].isPlaying());
    EXPECT_TRUE(m.players[1].isPlaying());
    EXPECT_EQ(m.players[1].pathPoint, 7); // the clip header's start point
    EXPECT_EQ(m.activeRival(), 1);
    EXPECT_EQ(m.players[0].headLight, cAdvCarPlayer::kLIGHT_OVERRIDE | cAdvCarPlayer::kLIGHT_ON);
    mix.tickAt(0);
    // The tick poses frame 10, at 10 * 0.5 = 5, and then advances by the frame step of 2 to 12.
    EXPECT_FLOAT_EQ(m.players[0].carState.position.z, 5.0f); // frame 10 of 0.5 steps
    EXPECT_FLOAT_EQ(m.players[0].position, 12.0f);
    EXPECT_FLOAT_EQ(m.players[1].position, 1.0f);
    EXPECT_TRUE(m.effects[0].enabled);
    EXPECT_TRUE(m.effects[1].enabled);
    mix.tickAt(100);
    EXPECT_FALSE(m.players[1].isPlaying());
    EXPECT_TRUE(m.players[3].isPlaying());
    EXPECT_EQ(m.activeRival(), 3);
    EXPECT_FALSE(m.effects[1].enabled); // player 3 is the featured car
    // The node runs before the players tick, so CAR4 starts and takes its first step in the same
    // tick, while CAR2 is stopped and keeps its 1.
    EXPECT_FLOAT_EQ(m.players[3].position, 1.0f);
    EXPECT_FLOAT_EQ(m.players[1].position, 1.0f); // stopped before it ticked again
}

// The two blocks fail at different points: the start frame that is not a number means never, so
// CAR1 is not started, while CAR6 starts without data and needs the tick to end.
TEST(AdvMixer, CarBlocksThatCannotStartPlayNothing)
{
    Mix mix("TIME INITIAL\nCAR1_BEGIN\nRESOURCE " + clipPath() + "\nSTARTFRAME end\nCAR1_END\n"
            "CAR6_BEGIN\nRESOURCE /no/such/clip\nCAR6_END\n");
    mix.tickAt(0);
    EXPECT_FALSE(mix.mixer.players[0].isPlaying());
    EXPECT_FALSE(mix.mixer.players[5].isPlaying()); // started without data, ended at once
    EXPECT_EQ(mix.mixer.players[5].pathPoint, 0);
}

TEST(AdvMixer, PolygonTakesItsParametersAndOriginPlacesIt)
{
    Mix mix("TIME INITIAL\nPOLY2D_BEGIN\nCOLOR FIX 10 20 30 254\nPOSITION FIX 320 240\n"
            "WIDTH FIX 100\nHEIGHT FIX 50\nORIGIN CENTER_CENTER\nSORTGROUP 7\nALPHABLEND ADD\n"
            "DURATION 800\nPOLY2D_END\n");
    ASSERT_EQ(tasksOf(mix.mixer).size(), 1u);
    auto* poly = static_cast<cAdvTaskPoly2d*>(tasksOf(mix.mixer)[0]);
    EXPECT_EQ(poly->duration, 800);
    EXPECT_EQ(poly->sortGroup, 7);
    EXPECT_EQ(poly->blendMode, 1);
    ASSERT_NE(poly->color, nullptr);
    EXPECT_EQ(poly->color->value.getA(), 254);
    float x0, x1, y0, y1;
    // The centre is at (320, 240) and the size 100 by 50, so the edges lie 50 and 25 to either
    // side: 270 to 370 and 215 to 265.
    poly->calcCoordinate(x0, x1, y0, y1);
    EXPECT_EQ(x0, 270.0f);
    EXPECT_EQ(x1, 370.0f);
    EXPECT_EQ(y0, 215.0f);
    EXPECT_EQ(y1, 265.0f);
    // The entity handed its parameters over: it owns none of them now.
    auto* entity = static_cast<cAdvPoly2d*>(mix.mixer.firstNode->child);
    EXPECT_EQ(entity->color, nullptr);
    EXPECT_EQ(entity->width, nullptr);

    struct Origin
    {
        // Origins 0 to 2 put the given position on the left edge, 3 to 5 on the middle and 6 to 8
        // on the right; within each group the rows go top, middle, bottom. Origin 4 was checked
        // above.
        int32_t origin;
        float x0, x1, y0, y1;
    } origins[] = {
        {0, 320, 420, 240, 290}, {1, 320, 420, 215, 265}, {2, 320, 420, 190, 240},
        {3, 270, 370, 240, 290}, {5, 270, 370, 190, 240}, {6, 220, 320, 240, 290},
        {7, 220, 320, 215, 265}, {8, 220, 320, 190, 240},
    };
    for (const Origin& o : origins) {
        poly->origin = o.origin;
        poly->calcCoordinate(x0, x1, y0, y1);
        EXPECT_EQ(x0, o.x0) << o.origin;
        EXPECT_EQ(x1, o.x1) << o.origin;
        EXPECT_EQ(y0, o.y0) << o.origin;
        EXPECT_EQ(y1, o.y1) << o.origin;
    }
    // Without position and size parameters the four edges are still written, as zeros.
    cAdvTaskPoly2d bare;
    bare.calcCoordinate(x0, x1, y0, y1);
    EXPECT_EQ(x0 + x1 + y0 + y1, 0.0f);
}

TEST(AdvMixer, FadeRunsItsDurationAndIsGoneAfterTheFirstUpdatePastIt)
{
    Mix mix("TIME INITIAL\nFADEIN_BEGIN\nFADEIN_END\n", -1, 1000);
    struct Step
    {
        // The fade starts at 1000 and lasts the default 500. At 1250 alpha is 255 * 250 / 500 =
        // 127.5, cut to 127; at 1400 it is 255 * 100 / 500 = 51. The task still exists at exactly
        // 1500 and is gone at 1501.
        int32_t ms;
        int alpha; // -1: gone
    } steps[] = {{1000, 255}, {1250, 127}, {1400, 51}, {1500, 0}, {1501, -1}};
    for (const Step& s : steps) {
        mix.tickAt(s.ms);
        const auto tasks = tasksOf(mix.mixer);
        if (s.alpha < 0) {
            EXPECT_TRUE(tasks.empty()) << s.ms;
            continue;
        }
        ASSERT_EQ(tasks.size(), 1u) << s.ms;
        EXPECT_EQ(static_cast<cAdvTaskFader*>(tasks[0])->currentColor().getA(), s.alpha) << s.ms;
    }
    cAdvTaskFader out;
    out.initialize(_sSerial::_sColor8(0, 0, 0, 0), _sSerial::_sColor8::black, 500);
    // Both directions cut 127.5 down to 127. Times outside the duration give the end value or the
    // start value, without running on.
    EXPECT_EQ(out.fade(0, 255, 250), 127);
    EXPECT_EQ(out.fade(255, 0, 250), 127);
    EXPECT_EQ(out.fade(255, 0, 900), 0);
    EXPECT_EQ(out.fade(0, 255, -50), 0);
}

// With no time to run, a fade would end before anyone saw it. It therefore waits at its end colour
// until a draw has happened, and the tick after that removes it.
TEST(AdvMixer, DegenerateDurationDrawsTheEndStateOnceAndEnds)
{
    for (const char* duration : {"0", "-20"}) {
        // "-20" is not digit-led for a fade: the default holds, so set it on the task itself.
        Mix mix(std::string("TIME INITIAL\nFADEOUT_BEGIN\nDURATION ") + duration + "\nFADEOUT_END\n");
        ASSERT_EQ(tasksOf(mix.mixer).size(), 1u) << duration;
        auto* fader = static_cast<cAdvTaskFader*>(tasksOf(mix.mixer)[0]);
        // Changed before the first tick, so the task never runs with the duration read from the
        // text.
        fader->duration = std::atoi(duration);
        mix.tickAt(0);
        mix.tickAt(5);
        ASSERT_EQ(tasksOf(mix.mixer).size(), 1u) << duration; // not drawn yet
        EXPECT_EQ(fader->currentColor().getA(), 255) << duration;
        mix.mixer.draw();
        EXPECT_TRUE(fader->drawn);
        mix.tickAt(10);
        EXPECT_TRUE(tasksOf(mix.mixer).empty()) << duration;
    }
}

TEST(AdvMixer, StepsAtMostOncePer34MsOfEngineClock)
{
    Mix mix("TIME 0\nFADEIN_BEGIN\nDURATION 9000\nFADEIN_END\nTIME 0\nFADEIN_BEGIN\nDURATION 9000\nFADEIN_END\n");
    std::vector<bool> ticked;
    // The first call ticks whatever the clock says; after that 34 ms must have passed since the
    // last tick, so 1033 is refused and 1034 accepted. The last pair crosses the 32-bit wrap: 0x12
    // - 0xFFFFFFF0 is 0x22, which is 34.
    for (uint32_t engine : {1000u, 1001u, 1033u, 1034u, 1067u, 1068u, 0xFFFFFFF0u, 0x12u})
        ticked.push_back(mix.mixer.tickPaced(engine));
    EXPECT_EQ(ticked, (std::vector<bool>{true, false, false, true, false, true, true, true}));
    // The test clock stays at 0 while the engine time passed in advances, so neither fade ages and
    // both are still listed.
    EXPECT_EQ(tasksOf(mix.mixer).size(), 2u);
}

TEST(AdvMixer, MusicEndIsReportedOnce)
{
    Mix mix("");
    EXPECT_FALSE(mix.mixer.isEndAll()); // no music: never ends by itself
    _adx_talk talk;
    caPlayADX player;
    player.handle = &talk;
    // The second query is the one that finds the music ended. The setting belongs to the sound
    // kit, not to this test, so it is put back to 0 at the end.
    soundkit::test::setPlayEndAfter(2);
    ADXT_StartFname(&talk, "music.adx");
    mix.mixer.music = &player;
    EXPECT_FALSE(mix.mixer.isEndAll());
    EXPECT_TRUE(mix.mixer.isEndAll());
    EXPECT_FALSE(mix.mixer.isEndAll());
    // Reporting the end clears the pointer, which is why the third query is false again. The
    // player is a local here, and the mixer lets go of it without deleting it.
    EXPECT_EQ(mix.mixer.music, nullptr);
    soundkit::test::setPlayEndAfter(0);
}

TEST(AdvMixer, MissingEndlessOrOddMixSourcesAreEmptyMixes)
{
    const std::string absent = testing::TempDir() + "absent.mix";
    // A file that does not exist, one that never ends and a directory. Reading has to stop by
    // itself on the second, and tick, update and draw have to work with no nodes at all.
    for (const std::string& path : {absent, std::string("/dev/zero"), testing::TempDir()}) {
        Cars cars;
        cAdvMixer mixer;
        clockAt(0);
        mixer.initialize(path.c_str(), nullptr, cars.pointers, 6, -1);
        EXPECT_EQ(mixer.nodeCount(), 0) << path;
        mixer.tick();
        mixer.update();
        mixer.draw();
        EXPECT_FALSE(mixer.isEndAll()) << path;
        // A second initialize keeps no camera of the first.
        mixer.initialize(path.c_str(), nullptr, cars.pointers, 6, -1);
        mixer.terminate();
        EXPECT_EQ(mixer.camera, nullptr);
    }
    // A text longer than the reader takes: the nodes stop at its line limit.
    std::string many;
    // Each line makes one node, so the number of nodes equals the number of lines read: the 50
    // beyond the limit leave no trace.
    for (long i = 0; i < cAdvMixer::kMAX_LINES + 50; ++i)
        many += "TIME 1\n";
    cAdvMixContext context;
    cAdvTime* first = cAdvMixer::readMix(many.c_str(), &context);
    long n = 0;
    while (first != nullptr) {
        cAdvEntity* next = first->next;
        delete first;
        first = static_cast<cAdvTime*>(next);
        ++n;
    }
    EXPECT_EQ(n, cAdvMixer::kMAX_LINES);
}
