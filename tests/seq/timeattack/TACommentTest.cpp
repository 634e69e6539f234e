// The time attack result's rival comments: the scene tables by course, rank and variant, the
// lines' file names and places, the comment's clock (late talk start, first loop, looped), and
// the files tools/demogen writes for every line, read back through the cut-scene track readers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "media/cutscene/cDemoAudioPlayer.h"
#include "media/cutscene/cDemoResource.h"
#include "seq/timeattack/TACommentTable.h"
#include "seq/timeattack/seqTAResult.h"
#include "tools/demogen/DemoGen.h"

namespace ta_comment_test {

using namespace ta_comment;

// A scene's place follows from its course, variant and rank, and lookups hand out pointers into
// the tables, never copies. An unknown or null course, or a rank or variant out of range, gives
// null.
TEST(TACommentTable, CoursesInGeneratedOrderOwnSixConsecutiveScenes)
{
    const char* const order[kCOURSES] = {"KIRIMI",    "SORAGATA", "TSUKIHARA",
                                         "HOSHIKAWA", "MINEOKA",  "YUKISAWA"};
    for (int c = 0; c < kCOURSES; ++c) {
        SCOPED_TRACE(c);
        const CourseEntry* entry = courseOf(order[c]);
        // Compared by address: the lookup must return the table's own entry at the position of the
        // generated order.
        ASSERT_EQ(entry, &defTbl()[c]);
        EXPECT_STREQ(entry->courseId, order[c]);
        for (int v = 0; v < 2; ++v)
            for (int r = 0; r < 3; ++r) {
                const Scene* scene = sceneOf(*entry, r, v);
                ASSERT_NE(scene, nullptr);
                // Numbers run from 1 and fall as the rank index rises. Course 0, variant 0 gives
                // 3, 2, 1 for ranks 0, 1, 2, and the last course's variant 1 ends at 6 * 5 + 3 + 3
                // = 36. The array counts from 0, hence the minus one below.
                EXPECT_EQ(scene->number, 6 * c + 3 * v + 3 - r);
                EXPECT_EQ(scene, &scenes()[scene->number - 1]);
                // Two speakers appear just in the first course's second variant, scenes 4 to 6.
                const bool pair = c == 0 && v == 1;
                EXPECT_EQ(scene->second != nullptr, pair) << "scene " << scene->number;
            }
    }
    EXPECT_EQ(courseOf("KAZEMORI"), nullptr);
    EXPECT_EQ(courseOf(nullptr), nullptr);
    EXPECT_EQ(sceneOf(defTbl()[0], 3, 0), nullptr);
    EXPECT_EQ(sceneOf(defTbl()[0], 0, 2), nullptr);
    EXPECT_EQ(sceneOf(defTbl()[0], -1, 0), nullptr);
    // Rank 0, variant 0 of the first course, then the next variant's pair.
    EXPECT_EQ(sceneOf(defTbl()[0], 0, 0)->number, 3);
    EXPECT_EQ(sceneOf(defTbl()[0], 0, 1)->number, 6);
}

TEST(TACommentTable, LinesNameTheirFilesAndStandOnTheStage)
{
    // 39 lines: one a scene, two in TA004 to TA006; all distinct.
    std::set<const Line*> seen;
    for (int n = 1; n <= kSCENES; ++n) {
        seen.insert(scenes()[n - 1].first);
        if (scenes()[n - 1].second)
            seen.insert(scenes()[n - 1].second);
    }
    EXPECT_EQ(seen.size(), size_t(kLINES));

    // Index 2 is scene 3. Its file names share one stem: the animations add the character, the
    // faces add "m_", the character and "_face", the loops put "LOOP" after the stem, and the
    // voice is the bare stem.
    const Line& ta003 = *scenes()[2].first;
    EXPECT_EQ(ta003.character, "RIVAL_00");
    EXPECT_EQ(ta003.talkAnim, "./data/DEMO/TIMEATTACK/TA003_KIRIMI_RIVAL_00_RIVAL_00.anm");
    EXPECT_EQ(ta003.talkFace, "./data/DEMO/TIMEATTACK/TA003_KIRIMI_RIVAL_00_m_RIVAL_00_face.shp");
    EXPECT_EQ(ta003.voice, "./data/DEMO/TIMEATTACK/TA003_KIRIMI_RIVAL_00.adc");
    EXPECT_EQ(ta003.loopAnim, "./data/DEMO/TIMEATTACK/TA003_KIRIMI_RIVAL_00_LOOP_RIVAL_00.anm");
    EXPECT_EQ(ta003.loopFace,
              "./data/DEMO/TIMEATTACK/TA003_KIRIMI_RIVAL_00_LOOP_m_RIVAL_00_face.shp");
    EXPECT_STREQ(ta003.english[0], "Unreal... I didn't know cars could be driven like that!");
    EXPECT_STREQ(ta003.english[1], "My whole perspective on life has changed!");

    const Scene& ta004 = scenes()[3];
    EXPECT_STREQ(ta004.first->english[0],
                 "Looks like someone just got their driver's license, hehehe.");
    EXPECT_STREQ(ta004.second->english[0], "Don't say that...");
    EXPECT_STREQ(ta004.second->english[1], "You can tell it's upsetting them.");
    // Degrees to radians: the tables hold the yaw in radians, while the expected angles are
    // written in degrees.
    const float kDEG = 0.017453292f;
    EXPECT_FLOAT_EQ(ta004.first->x, 0.40f);
    EXPECT_FLOAT_EQ(ta004.first->y, -0.62f);
    EXPECT_FLOAT_EQ(ta004.first->z, -0.76f);
    EXPECT_FLOAT_EQ(ta004.first->yaw, -62.0f * kDEG);
    EXPECT_FLOAT_EQ(ta004.second->x, 0.30f);
    EXPECT_FLOAT_EQ(ta004.second->y, -0.68f);
    EXPECT_FLOAT_EQ(ta004.second->z, -1.07f);
    EXPECT_FLOAT_EQ(ta004.second->yaw, 15.0f * kDEG);
    EXPECT_EQ(ta004.first->character, "RIVAL_01");
    EXPECT_EQ(ta004.second->character, "RIVAL_02");

    // Single speakers stand in the stage's corner and face the car; one rival speaks all three
    // ranks of a variant.
    for (int n = 1; n <= kSCENES; ++n) {
        SCOPED_TRACE(n);
        const Scene& scene = scenes()[n - 1];
        // Integer division finds the first scene of the group of three: scene 5 gives (5 - 1) / 3
        // * 3 = 3, the index of scene 4.
        EXPECT_EQ(scene.first->character, scenes()[(n - 1) / 3 * 3].first->character);
        EXPECT_NE(scene.first->english[0][0], '\0');
        EXPECT_NE(scene.first->japanese[0][0], '\0');
        // The pairs have places of their own outside the ranges below; the second speaker of scene
        // 4, for one, stands at z -1.07 with a yaw of 15 degrees.
        if (scene.second)
            continue;
        const Line& l = *scene.first;
        // The small margins absorb float rounding for lines that stand exactly on a bound.
        EXPECT_GE(l.x, 0.34f - 1e-6f);
        EXPECT_LE(l.x, 0.40f + 1e-6f);
        EXPECT_LE(l.y, -0.60f + 1e-6f);
        EXPECT_GE(l.y, -0.66f - 1e-6f);
        EXPECT_LE(l.z, -0.70f + 1e-6f);
        EXPECT_GE(l.z, -0.80f - 1e-6f);
        EXPECT_LE(l.yaw, -50.0f * kDEG + 1e-6f);
        EXPECT_GE(l.yaw, -96.0f * kDEG - 1e-6f);
    }
}

// Steps the comment's clock without a screen. The counter starts below zero and holds frame 0
// until it reaches zero, then the talk plays once and the loop repeats.
TEST(TACommentClock, TalkStartsThirtyTicksLateThenLoops)
{
    // A talk of 4 frames, then a loop of 3 frames.
    int32_t counter = -seqTAResult::kDEMO_LEAD_TICKS;
    int32_t phase = seqTAResult::DEMO_TALK;
    int32_t count = 4;
    std::string trace;
    // 30 ticks of lead, 4 of talk and two rounds of the 3-frame loop make 40 ticks. The trace
    // keeps the last twelve, from tick 28 on.
    for (int tick = 0; tick < 30 + 4 + 3 + 3; ++tick) {
        int32_t shown = -1;
        const seqTAResult::DemoStep step = seqTAResult::stepDemoClock(counter, count, phase, shown);
        if (tick >= 28)
            trace += std::to_string(shown) + (step == seqTAResult::DEMO_STEP_TALK_ENDED ? "T" : "")
                     + (step == seqTAResult::DEMO_STEP_LOOP_ENDED ? "L" : "") + " ";
        // The clock gets the length from its caller, so the caller has to swap in the loop's
        // length on the very tick the talk ends; otherwise the loop would run over the talk's 4
        // frames.
        if (step == seqTAResult::DEMO_STEP_TALK_ENDED)
            count = 3;
        // The talk's last frame is shown on tick 33 (30 + 3), so the phase must not change before
        // that tick.
        if (tick < 33) {
            EXPECT_EQ(phase, seqTAResult::DEMO_TALK) << tick;
        }
    }
    // Ticks 28 and 29 still show frame 0 of the late start; the talk's last frame ends it.
    EXPECT_EQ(trace, "0 0 0 1 2 3T 0 1 2L 0 1 2L ");
    EXPECT_EQ(phase, seqTAResult::DEMO_LOOPED);
}

TEST(TACommentFiles, EveryLinesFilesAreWrittenAndRead)
{
    std::map<std::string, std::string> files;
    // The generator's names are relative to the data folder, while the tables hold the path with
    // "./data/" in front.
    for (const demogen::NamedBytes& f : demogen::commentFiles())
        files[std::string("./data/") + f.name] = f.bytes;
    // The map merges equal names, so the exact size also proves that no two lines share a file.
    EXPECT_EQ(files.size(), size_t(5 * kLINES)) << "five files a line, no others";
    for (int i = 0; i < kLINES; ++i) {
        const Line& line = lines()[i];
        SCOPED_TRACE(line.talkAnim);
        // This check has to come before the reads below: files[name] would quietly insert an empty
        // entry for a missing name.
        for (const std::string* name :
             {&line.talkAnim, &line.talkFace, &line.voice, &line.loopAnim, &line.loopFace})
            ASSERT_EQ(files.count(*name), 1u) << *name;
        // Points into the strings held by the map, which stay in place while the resources read
        // them.
        const auto bytes = [&](const std::string& name) {
            return reinterpret_cast<const uint8_t*>(files[name].data());
        };
        cDemoAnimResource talk, loop;
        ASSERT_TRUE(talk.initialize(bytes(line.talkAnim), files[line.talkAnim].size()));
        ASSERT_TRUE(loop.initialize(bytes(line.loopAnim), files[line.loopAnim].size()));
        EXPECT_EQ(talk.frameCount, demogen::kTALK_FRAMES);
        EXPECT_EQ(loop.frameCount, demogen::kLOOP_FRAMES);
        cDemoShapeResource talkFace, loopFace;
        EXPECT_TRUE(talkFace.initialize(bytes(line.talkFace), files[line.talkFace].size()));
        EXPECT_TRUE(loopFace.initialize(bytes(line.loopFace), files[line.loopFace].size()));
        cDemoAudioResource voice;
        ASSERT_TRUE(voice.initialize(bytes(line.voice), files[line.voice].size()));
        // The voice holds a single clip that starts with the talk's frame 0.
        ASSERT_EQ(voice.clipCount, 1);
        EXPECT_EQ(voice.getStartFrame(0), 0);
        char cue[cDemoAudioPlayer::kPATH_BYTES];
        ASSERT_TRUE(
            cDemoAudioPlayer::cueName(kVOICE_PREFIX, voice.getClipName(0), cue, sizeof cue));
        // Drops the folder and the four characters of ".adc"; for scene 3 the cue must be
        // "VC:TIMEATTACK:TA003_KIRIMI_RIVAL_00". This ties the clip name inside the file to the
        // file's own name.
        const std::string file = line.voice.substr(line.voice.rfind('/') + 1);
        EXPECT_EQ(std::string(cue),
                  std::string("VC:TIMEATTACK:") + file.substr(0, file.size() - 4));
    }
}

} // namespace ta_comment_test
