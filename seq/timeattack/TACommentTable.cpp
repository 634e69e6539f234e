/*
 * Builds the rival comment data once, on first use, and hands out read-only pointers into it. The
 * Tables constructor fills the lines scene by scene through makeLine, then points the scenes at
 * their lines, then points the course entries at their scenes, and each pass needs the one before
 * it. The accessors and courseOf read that single static object, so their pointers stay good for
 * the rest of the normal program run.
 */
#include "seq/timeattack/TACommentTable.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace ta_comment {
namespace {

constexpr float kDEGREE = 0.017453292f;

// The position in this array is the course index, which sets the scene numbers and the numbers in
// the rival names. Reordering the sections would therefore change the file names makeLine builds.
const char* const kSECTIONS[kCOURSES] = {"KIRIMI",    "SORAGATA", "TSUKIHARA",
                                         "HOSHIKAWA", "MINEOKA",  "YUKISAWA"};

// Comments by rank: 0 marvels, 1 grudgingly allows, 2 teases. Two phrasings a rank, taken in
// turn over the courses and variants.
struct Words
{
    const char* japanese[2];
    const char* english[2];
};
const Words kCOMMENTS[3][2] = {
    {{{"すごい…車ってあんなふうに走れるんだ！", "人生観が変わったよ！"},
      {"Unreal... I didn't know cars could be driven like that!",
       "My whole perspective on life has changed!"}},
     {{"信じられない…このコースをあの速さで？", "今日のことは忘れないよ。"},
      {"I can't believe it... that fast, on this road?", "I won't forget today."}}},
    {{{"悪くないね。", "でも、まだ上があるよ。"},
      {"Not bad at all.", "But this road has seen faster."}},
     {{"なかなかやるじゃない。", "次はもっと攻めてみなよ。"},
      {"You've got something there.", "Push a little harder next time."}}},
    {{{"免許取りたてって感じだね、へへへ。", ""},
      {"Looks like someone just got their driver's license, hehehe.", ""}},
     {{"それ、ドライブ？それとも観光？", "道が待ちくたびれてたよ。"},
      {"Was that a drive or a sightseeing tour?", "The road got tired of waiting."}}},
};
// The second speaker of the pair's scenes (course 0, variant 1), by rank.
const Words kPAIR_REPLIES[3] = {
    {{"ほんとに…見とれちゃった。", ""}, {"Really... I couldn't look away.", ""}},
    {{"うん、いい走りだったよ。", ""}, {"Yes, that was a good run.", ""}},
    {{"そんなこと言わないの…", "気にしてるみたいだよ。"},
     {"Don't say that...", "You can tell it's upsetting them."}},
};

// Gives each course a block of eight numbers: course 0 uses RIVAL_00 to RIVAL_02, and course 5
// with offset 1 gives RIVAL_41. Offsets must stay below 8, or two courses would share a character.
std::string rivalOf(int course, int offset)
{
    char name[16];
    std::snprintf(name, sizeof name, "RIVAL_%02d", 8 * course + offset);
    return name;
}

// Derives the five file names from one base, so scene 3 talks with
// TA003_KIRIMI_RIVAL_00_RIVAL_00.anm and loops with TA003_KIRIMI_RIVAL_00_LOOP_RIVAL_00.anm. The
// texts are kept as pointers, which holds because the word tables consist of string literals.
Line makeLine(int scene, int course, const std::string& character, const Words& words, float x,
              float y, float z, float yawDegrees)
{
    const std::string base = std::string(kFOLDER) + stem(scene, kSECTIONS[course], character);
    // The model is the character's own: the generated cast has no course-specific models.
    const std::string& model = character;
    Line line;
    line.character = character;
    line.talkAnim = base + "_" + model + ".anm";
    line.talkFace = base + "_m_" + model + "_face.shp";
    line.voice = base + ".adc";
    line.loopAnim = base + "_LOOP_" + model + ".anm";
    line.loopFace = base + "_LOOP_m_" + model + "_face.shp";
    line.japanese[0] = words.japanese[0];
    line.japanese[1] = words.japanese[1];
    line.english[0] = words.english[0];
    line.english[1] = words.english[1];
    line.x = x;
    line.y = y;
    line.z = z;
    line.yaw = yawDegrees * kDEGREE;
    return line;
}

// Points into itself: scenes refer to elements of lines, and courses refer to scenes. A copy would
// still point into the original, and lines must not grow once the scenes are set.
struct Tables
{
    std::vector<Line> lines;
    Scene scenes[kSCENES];
    CourseEntry courses[kCOURSES];

    Tables()
    {
        lines.reserve(kLINES);
        int firstLine[kSCENES + 1] = {};
        for (int c = 0; c < kCOURSES; ++c)
            for (int v = 0; v < 2; ++v)
                for (int r = 2; r >= 0; --r) {
                    // Counting the rank down makes n run 1, 2, 3 and on without a gap, which is
                    // what puts the lines in scene order.
                    const int n = sceneNumber(c, v, r);
                    const int k = c + v; // the phrasing and the place vary over the courses
                    firstLine[n] = int(lines.size());
                    if (c == 0 && v == 1) {
                        const Words& first = r == 2 ? kCOMMENTS[2][0] : kCOMMENTS[r][1];
                        lines.push_back(
                            makeLine(n, c, rivalOf(c, 1), first, 0.40f, -0.62f, -0.76f, -62.0f));
                        // The reply has to follow its first speaker directly, because the scene
                        // finds it as the next element.
                        lines.push_back(makeLine(n, c, rivalOf(c, 2), kPAIR_REPLIES[r], 0.30f,
                                                 -0.68f, -1.07f, 15.0f));
                        continue;
                    }
                    // The phrasing alternates with course plus variant: course 1 takes phrasing 1
                    // for variant 0 and phrasing 0 for variant 1.
                    const Words& words = kCOMMENTS[r][(c == 0 && v == 0) ? 0 : k % 2];
                    // The place ignores the rank, so a rival stands in the same spot for all three
                    // comments. Course 1 variant 0 gives x 0.36, y -0.61, z -0.72 and -74 degrees.
                    lines.push_back(makeLine(n, c, rivalOf(c, v), words,
                                             0.34f + 0.01f * float((2 * c + v) % 7),
                                             -0.60f - 0.01f * float((c + v) % 7),
                                             -0.70f - 0.02f * float((c + 2 * v) % 6),
                                             -50.0f - 8.0f * float((3 * c + v) % 6)));
                }
        for (int n = 1; n <= kSCENES; ++n) {
            // Has to name the same scenes as the branch for course 0 variant 1 above, where 3 + 3
            // - r gives 4 to 6. Otherwise a scene would get the next scene's line as its second
            // speaker.
            const bool pair = n >= 4 && n <= 6;
            scenes[n - 1] = {n, &lines[size_t(firstLine[n])],
                             pair ? &lines[size_t(firstLine[n]) + 1] : nullptr};
        }
        for (int c = 0; c < kCOURSES; ++c) {
            CourseEntry& entry = courses[c];
            entry.sectionName = kSECTIONS[c];
            entry.courseId = kSECTIONS[c];
            for (int r = 0; r < 3; ++r)
                for (int v = 0; v < 2; ++v)
                    entry.scenes[2 * r + v] = &scenes[sceneNumber(c, v, r) - 1];
        }
    }
};

const Tables& tables()
{
    static const Tables built;
    return built;
}

} // namespace

const Line* lines()
{
    return tables().lines.data();
}

const Scene* scenes()
{
    return tables().scenes;
}

const CourseEntry* defTbl()
{
    return tables().courses;
}

const CourseEntry* courseOf(const char* sectionName)
{
    if (!sectionName)
        return nullptr;
    // The comparison is exact, including case.
    for (int c = 0; c < kCOURSES; ++c)
        if (std::strcmp(defTbl()[c].sectionName, sectionName) == 0)
            return &defTbl()[c];
    return nullptr;
}

const Scene* sceneOf(const CourseEntry& entry, int rank, int variant)
{
    if (rank < 0 || rank > 2 || variant < 0 || variant > 1)
        return nullptr;
    return entry.scenes[2 * rank + variant];
}

std::string stem(int scene, const char* courseId, const std::string& character)
{
    char number[8];
    std::snprintf(number, sizeof number, "%03d", scene);
    return std::string("TA") + number + "_" + courseId + "_" + character;
}

} // namespace ta_comment
