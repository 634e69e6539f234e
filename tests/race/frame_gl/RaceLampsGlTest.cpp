// The street lamps of the game's first course in the race's whole frame (tools/coursegen's
// scenery, as the data command writes it): from the chase camera 30 m before the first of the
// lit stretch's lamps, their heads glow warm white in a night race (twice their glass's colour,
// lifted by the frame's glare and gamma) and not by day, when the glass is a pale grey.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/race/frame_gl/RaceGlRig.h"

namespace race_lamps {

class RaceLampsGl : public race_gl::RaceGlRig
{
public:
    static void SetUpTestSuite()
    {
        s_gameScenery = true;
        RaceGlRig::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        RaceGlRig::TearDownTestSuite();
        s_gameScenery = false;
    }

protected:
    // Pixels of the frame's upper half (where the lamps stand, over the road ahead) in a lit
    // lamp's warm white: red and green near full, blue clearly below red. The day's sky and
    // road are bluish or grey, its concrete white but not warm, the night's headlit road grey.
    int warmWhitePixels()
    {
        int n = 0;
        for (int y = 0; y < int(gltest::kWindowHeight) / 2; ++y)
            for (int x = 0; x < int(gltest::kWindowWidth); ++x) {
                const uint32_t c = gltest::readPixelTopLeft(x, y);
                const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                n += r >= 245 && g >= 240 && b <= r - 10 ? 1 : 0;
            }
        return n;
    }
};

} // namespace race_lamps

using race_lamps::RaceLampsGl;

TEST_F(RaceLampsGl, TheLampsAheadGlowAtNightAndNotByDay)
{
    const coursegen::Course course = coursegen::buildCourse(
        gamedbgen::makeModel(gamedbgen::SetSize::Full).courses[0]);
    ASSERT_FALSE(course.lights.empty());
    const float first = float(course.lights.front().pathPoint);
    const struct
    {
        const char* name;
        bool night;
    } kTIMES[] = {{"by day", false}, {"at night", true}};
    int glowing[2] = {0, 0};
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(kTIMES[t].name);
        night = kTIMES[t].night;
        // 15 centre points (30 m) before the first lamp; the other car behind the camera.
        ASSERT_NO_FATAL_FAILURE(makeRace(first - 15.0f, first - 40.0f));
        ready(-3016);
        step();
        jumpTo(0);
        for (int i = 0; i < 70; ++i)
            step(i > 66);
        glowing[t] = warmWhitePixels();
        // The lamps' heads are what glows: hidden with the course, nothing does.
        showCourse(false);
        step();
        EXPECT_EQ(warmWhitePixels(), 0);
        showCourse(true);
        session.destroyRace();
        race = nullptr;
    }
    EXPECT_EQ(glowing[0], 0) << "by day";
    // Some lamps' heads of a few pixels' height each (measured: 54 pixels; with the heads
    // drawn as the course's other colours at night, none).
    EXPECT_GT(glowing[1], 20) << "at night";
}
