#pragma once
// The rival comments of the time attack's result: one spoken line per speaker of a scene (its
// character, the five files of its talk, voice and loop, the balloon's two lines in each language
// and the speaker's place on the stage), the 36 scenes, and per course the six scenes by rank
// and rival variant. Plain data and no engine: the data generator names the same files.
//
// Scene number of a course entry c, variant v and rank r: 6c + 3v + 3 - r (each course owns six
// consecutive scenes; within a variant the rank-2 comment comes first).
#include <cstdint>
#include <string>

namespace ta_comment {

constexpr int kCOURSES = 6;
constexpr int kSCENES = 36;
constexpr int kLINES = 39;
constexpr const char* kFOLDER = "./data/DEMO/TIMEATTACK/";
constexpr const char* kVOICE_PREFIX = "VC:TIMEATTACK:";

struct Line
{
    std::string character; // the character scene's name of the speaker
    std::string talkAnim;
    std::string talkFace;
    std::string voice;
    std::string loopAnim;
    std::string loopFace;
    const char* japanese[2]; // UTF-8; a second line may be empty
    const char* english[2];
    float x, y, z;
    float yaw; // radians
};

struct Scene
{
    int number; // 1 to 36
    const Line* first;
    const Line* second; // null with one speaker
};

struct CourseEntry
{
    const char* sectionName; // as in the course database
    const char* courseId;    // in the file names
    const Scene* scenes[6];  // rank 0 v0, rank 0 v1, rank 1 v0, rank 1 v1, rank 2 v0, rank 2 v1
};

// The tables, built once on first use.
const Line* lines();         // kLINES records, in scene order
const Scene* scenes();       // kSCENES records, scene n at n - 1
const CourseEntry* defTbl(); // kCOURSES entries in course order

inline int sceneNumber(int course, int variant, int rank)
{
    return 6 * course + 3 * variant + 3 - rank;
}
// The course entry of a section name, or null.
const CourseEntry* courseOf(const char* sectionName);
// The scene of a course entry for a rank (0 to 2) and variant (0 or 1); null outside them.
const Scene* sceneOf(const CourseEntry& entry, int rank, int variant);

// A line's file stem below the folder: "TA003_KIRIMI_RIVAL_00".
std::string stem(int scene, const char* courseId, const std::string& character);

} // namespace ta_comment
