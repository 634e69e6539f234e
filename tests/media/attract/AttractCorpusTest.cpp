// The seeds of the attract_mix fuzz target: mix texts and car clips that reach every block kind,
// the actuator builders and the clip reader's refusals. The checked-in corpus must hold them
// (RC_WRITE_ATTRACT_CORPUS=1 writes them anew).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/CorpusCheck.h"
#include "tests/media/attract/AttractFixtures.h"

using namespace attracttest;

namespace {

struct Seed
{
    std::string name;
    std::string bytes;
};

std::string clipBytes(const std::vector<uint8_t>& clip)
{
    return std::string(clip.begin(), clip.end());
}

// One NUL ends the mix text and the clip's bytes follow it. It is built by count because a "\0"
// literal would append nothing. The text_only seed skips this helper, so it has no NUL and no
// clip.
std::string seed(const std::string& text, const std::vector<uint8_t>& clip)
{
    return text + std::string(1, '\0') + clipBytes(clip);
}

std::vector<Seed> seeds()
{
    // Each frame goes 0.6 forward and 0.3 sideways while its rotation stays unit, so frame 2 sits
    // at x 0.6, z 1.2: the car moves at an angle to its heading.
    std::vector<ClipFrame> sliding = straight(24, 0.6f);
    for (size_t i = 0; i < sliding.size(); ++i)
        sliding[i].body.m[0][3] = 0.3f * float(i);
    sliding[3].flags = 3;
    // All-zero matrices, unlike the unit default, leave the bodies without any axes.
    std::vector<ClipFrame> zero(4);
    for (ClipFrame& f : zero)
        f.body = _sSerial::_sMatrix34::zero;
    // Six frames make 76 + 244 * 6 = 1540 bytes. Cutting 100 leaves the header's count at 6 but
    // only 144 of the last frame's 244 bytes.
    std::vector<uint8_t> truncated = carClip(straight(6, 0.5f));
    truncated.resize(truncated.size() - 100);

    const std::string everything =
        "TIME 0\nFADEIN_BEGIN\nDURATION 340\nFADEIN_END\nSOUND_BEGIN\nPLAYBGM attract_music\nSOUND_END\n"
        "TIME 68\nCAMERA_BEGIN\nMODE CUSTOM\nPOSITION DAMPINGOP 0.5 CAR1 0 2 -6\n"
        "INTEREST BLENDOP 0.5 FIX 0 0 0 SHOOT\nFOV STRIP 3 0:40 5:60 10:30\nROLL LINEAR 0 10 4 STOP\n"
        "CAMERA_END\n"
        "TIME 136 # rivals\nCAR4_BEGIN\nRESOURCE missing.clip\nSTARTFRAME 3\nHEADLIGHT OFF\nCAR4_END\n"
        "POLY2D_BEGIN\nCOLOR LINEAR2 0 0 0 0 255\nPOSITION FIX 320 240\nWIDTH FIX 100\nHEIGHT FIX 50\n"
        "ORIGIN CENTER_CENTER\nALPHABLEND ADD\nSORTGROUP 3\nTEXEFO none.efo\nTEXCOORD_UL FIX 0 0\n"
        "DURATION 0\nPOLY2D_END\n"
        "TIME 204\nCAMERA_BEGIN\nMODE ANIMATION\nRESOURCE missing.cam\nSTARTFRAME x\nCAMERA_END\n"
        "CAMERA_BEGIN\nMODE BACKVIEW_CAR2\nCAMERA_END\n"
        "TIME 272\nFADEOUT_BEGIN\nDURATION 1000\nFADEOUT_END\nLOAD_BEGIN\nCAR1 somecar\nLOAD_END\n";
    // Covers nested operators, a repeated TIME 34, a TIME that is no number and a frame step of
    // 1e30.
    const std::string operators =
        "TIME INITIAL\nCAMERA_BEGIN\nMODE custom\nFOV INTERPOLATEOP 5 FIX 30 RATIONAL 10 80 0.5\n"
        "POSITION PATH CENTER 10 2 0 1 0\nINTEREST INTERPOLATEOP 3 FIX 1 2 3 FIX 4\n"
        "ROLL DAMPINGOP 0.25 LINEAR 0 90 8\nCAMERA_END\n"
        "TIME 34\nCAR6_BEGIN\nSTARTFRAME 0\nFRAMESTEP 1e30\nCAR6_END\n"
        "TIME 34\nCAR2_BEGIN\nCAR2_END\nTIME never\nCAR1_BEGIN\nCAR1_END\n";
    // The names identify the seeds in the checked-in corpus. In huge_count the header claims
    // 0x7FFFFFFF frames while one follows, 320 bytes in all; mixed_ends opens a block before any
    // TIME and closes blocks with another kind's END.
    return {
        {"every_block", seed(everything, carClip(sliding, 12))},
        {"operators", seed(operators, carClip(straight(3, 2.5f)))},
        {"degenerate_bodies", seed("TIME 0\nCAR1_BEGIN\nCAR1_END\n", carClip(zero))},
        {"truncated_clip", seed("TIME 0\nFADEIN_BEGIN\nFADEIN_END\n", truncated)},
        {"huge_count", seed("", carClip(straight(1, 0.5f), 0, 0x7FFFFFFF))},
        {"text_only", "TIME 0\nPOLY2D_BEGIN\nCOLOR FIX 1 2 3 255\nPOLY2D_END\nCAR1_BEGIN\n"},
        {"mixed_ends", seed("FADEIN_BEGIN\nTIME 0\nCAR1_BEGIN\nCAMERA_END\nCAR2_BEGIN\nPOLY2D_BEGIN\n"
                            "SOUND_END\n", carClip(straight(2, 0.1f)))},
    };
}

TEST(AttractCorpus, CheckedInSeedsAreWhatTheTestsMake)
{
    const corpustest::Keeping keeping{.rewriteVariable = "RC_WRITE_ATTRACT_CORPUS"};
    corpustest::expectCorpus(corpustest::fuzzCorpus("attract_mix"), seeds(), keeping);
}

} // namespace
