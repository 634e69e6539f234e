// The seeds of the camera_clip and replay_director fuzz targets: the tests make them and check
// that the checked-in corpus holds them (RC_WRITE_RACE_VIEW_CORPUS=1 writes them anew), and that
// the clip reader takes the good ones and refuses the damaged ones.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "media/clip/cAdvCameraClip.h"
#include "tests/CorpusCheck.h"
#include "tests/race/view/ClipFiles.h"
#include "tools/coursegen/CourseGen.h"

namespace {

// Builds two sets of named byte strings, one for the clip reader and one for the replay director,
// and compares each with its checked-in folder. Clip seeds also go through clipReads, whose answer
// must match the seed's reads flag; director seeds are only compared, so that flag keeps its
// default there. A director seed is joined in a fixed order: a flag byte, a sized corner block,
// the left and right side paths as sized blocks, then frame records up to the end of the string.
struct Seed
{
    std::string name;
    std::string bytes;
    bool reads = true; // the clip reader takes it
};

std::vector<Seed> clipSeeds()
{
    const std::string good = clipfiles::clipFile(clipfiles::pan(5));
    std::vector<clipfiles::Frame> flat = clipfiles::pan(3);
    // A zero up vector gives no usable camera basis, yet the clip is expected to read: the reader
    // does not judge the vectors.
    for (clipfiles::Frame& f : flat)
        f.up[0] = f.up[1] = f.up[2] = 0.0f;
    std::vector<clipfiles::Frame> wild = clipfiles::pan(3);
    // NaN fails every ordered comparison, and 1e38 is finite but overflows a float once squared.
    // Both are expected to pass the reader, so whoever uses the frames meets them.
    wild[1].position[1] = std::numeric_limits<float>::quiet_NaN();
    wild[2].target[0] = 1e38f;
    // Passing a second argument to clipFile states a frame count that differs from the frames
    // given, for example 3 for two frames. 0x7FFFFFFF is the largest 32-bit count, so a byte size
    // worked out from it in 32 bits would overflow.
    return {
        {"pan", good},
        {"zero_up", clipfiles::clipFile(flat)},
        {"one_frame", clipfiles::clipFile(clipfiles::pan(1))},
        {"wild_values", clipfiles::clipFile(wild)},
        {"trailing_bytes", good + "tail"},
        {"empty", "", false},
        {"short_header", good.substr(0, 5), false},
        {"count_negative", clipfiles::clipFile(clipfiles::pan(2), -2), false},
        {"count_beyond_frames", clipfiles::clipFile(clipfiles::pan(2), 3), false},
        {"frame_truncated", good.substr(0, good.size() - 3), false},
        {"count_huge", clipfiles::clipFile(clipfiles::pan(1), 0x7FFFFFFF), false},
    };
}

// ---- replay_director: see fuzz/ReplayDirectorFuzz.cpp for the layout ----

constexpr int kFUZZ_POINTS = 300;

// Puts a little-endian 16-bit length before the bytes: 300 bytes get the prefix 2C 01. The content
// must stay below 65536 bytes, or the stored length wraps. Empty content still yields the two
// length bytes.
std::string block(const std::string& bytes)
{
    std::string out(2, '\0');
    nuvo::storeLE<uint16_t>(&out[0], uint16_t(bytes.size()));
    return out + bytes;
}

std::string ringPath(double offset)
{
    // The circumference is 600 units for 300 points, so neighbours lie about 2 units apart on a
    // radius of about 95.5. An offset of 5.5 gives the outer ring at about 101, and -5.5 the inner
    // one at about 90.
    const double radius = 2.0 * kFUZZ_POINTS / 6.283185307179586 + offset;
    std::vector<PATH_POINT> points;
    for (int i = 0; i < kFUZZ_POINTS; ++i) {
        const double a = 6.283185307179586 * i / kFUZZ_POINTS;
        points.push_back({float(radius * std::cos(a)), 0.0f, float(radius * std::sin(a)), 0.0f});
    }
    return coursegen::pathFile(points);
}

void putFloat(std::string& out, float v)
{
    char b[4];
    // Going through the bit pattern keeps NaN and huge values exact and fixes the byte order
    // whatever the host's.
    nuvo::storeLE<uint32_t>(b, std::bit_cast<uint32_t>(v));
    out.append(b, 4);
}

// Frames of two cars going round the fuzz course's ring at a speed in points a frame, the race
// state stepping from before the start to past the end.
std::string frames(int count, float speed, bool wild)
{
    // The same radius as ringPath with no offset, so the cars run midway between the two side
    // paths.
    const double radius = 2.0 * kFUZZ_POINTS / 6.283185307179586;
    std::string out;
    for (int f = 0; f < count; ++f) {
        // With 300 frames the state is 0 for frames 0-9, 2 for 10-19, 3 for 20-39, 4 for 40-289
        // and 6 for the last ten.
        const int state = f < 10 ? 0 : f < 20 ? 2 : f < 40 ? 3 : f < count - 10 ? 4 : 6;
        out.push_back(char(state));
        out.push_back(char(f % 97 == 50 ? 1 : f % 113 == 60 ? 4 : 0));
        out.push_back(char(f / 30 % 9));
        out.push_back(char(f % 60 < 30 ? 0x4 : 0x11));
        // Both cars are written whatever the flag byte says, so a frame is 4 bytes plus two poses
        // of 16, 36 in all.
        for (int car = 0; car < 2; ++car) {
            const double p = 5.0 + speed * f - 3.0 * car;
            const double a = 6.283185307179586 * p / kFUZZ_POINTS;
            float x = float(radius * std::cos(a)), z = float(radius * std::sin(a));
            // Heading of increasing p, measured from +z towards +x: at a = 0 the tangent is (0, 1)
            // and the yaw is 0.
            const float yaw = float(std::atan2(-std::sin(a), std::cos(a)));
            if (wild && f % 17 == 3)
                x = std::numeric_limits<float>::quiet_NaN();
            if (wild && f % 23 == 5)
                z = 3e38f;
            putFloat(out, x);
            putFloat(out, 0.0f);
            putFloat(out, z);
            putFloat(out, yaw);
        }
    }
    return out;
}

std::vector<Seed> directorSeeds()
{
    std::vector<coursegen::Corner> corners = {
        {0, 40, 70, 55}, {1, 100, 112, 106}, {0, 150, 181, 165}, {1, 200, 232, 216},
    };
    std::vector<coursegen::Corner> bad = corners;
    bad.push_back({2, 10, 20, 15});   // no such side
    bad.push_back({0, 60, 50, 55});   // start after end
    bad.push_back({0, 280, 320, 300}); // beyond the path
    bad.push_back({1, -5, 10, 0});    // before it
    bad.push_back({0, 20, 30, 31});   // apex outside
    const std::string cornerFile = coursegen::cornerFile(corners);
    const std::string left = ringPath(5.5), right = ringPath(-5.5);
    const std::string paths = block(left) + block(right);
    std::vector<Seed> out;
    // flags: bit 0 reverse, bit 1 two cars, bits 2-3 the name, bit 4 laps.
    out.push_back({"wenrozaka_two_cars", "\x12" + block(cornerFile) + paths + frames(300, 0.8f, false)});
    // 0x07 sets reverse, two cars and name 1; the negative speed moves the cars down the path's
    // numbering.
    out.push_back({"borunlake_reverse", std::string(1, char(0x07)) + block(cornerFile) + paths
                                            + frames(300, -0.8f, false)});
    // 0x1E sets two cars, name 3 and laps. 300 frames at 1.5 points cover about 450 points, one
    // and a half rounds, so the cars cross the path's end.
    out.push_back({"unnamed_course_laps", std::string(1, char(0x1E)) + block(cornerFile) + paths
                                              + frames(300, 1.5f, false)});
    out.push_back({"bad_corners", "\x0A" + block(coursegen::cornerFile(bad)) + paths
                                      + frames(200, 0.8f, false)});
    out.push_back({"no_side_paths", "\x02" + block(cornerFile) + block("") + block("")
                                        + frames(200, 0.8f, false)});
    // The length prefix is that of the cut bytes, so the right path and the frames still start
    // where a reader looks for them; only the left path's own content is damaged.
    out.push_back({"truncated_side_path", "\x02" + block(cornerFile)
                                              + block(left.substr(0, left.size() / 2)) + block(right)
                                              + frames(120, 0.8f, false)});
    out.push_back({"wild_poses", "\x13" + block(cornerFile) + paths + frames(250, 0.8f, true)});
    out.push_back({"header_only", "\x03"});
    return out;
}

bool clipReads(const std::string& bytes)
{
    // A new clip for each seed, so nothing left by an earlier load can affect the answer.
    cAdvCameraClip clip;
    return clip.loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(RaceViewCorpus, CheckedInSeedsAreWhatTheTestsMake)
{
    const corpustest::Keeping keeping{.rewriteVariable = "RC_WRITE_RACE_VIEW_CORPUS"};
    const std::vector<Seed> clips = clipSeeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("camera_clip"), clips, keeping);
    for (const Seed& s : clips)
        EXPECT_EQ(clipReads(s.bytes), s.reads) << s.name;
    corpustest::expectCorpus(corpustest::fuzzCorpus("replay_director"), directorSeeds(), keeping);
}

} // namespace
