// The rain's ripples on a wet course: made with the course's core, ticked with the race (no
// camera headless: each tick counts and shows nothing), freed with the race; none when dry.
#include <gtest/gtest.h>

#include "course/model/cCourseRain.h"
#include "tests/race/frame/RaceHarness.h"

TEST(RaceRain, AWetCourseTicksItsRainEveryFrameAndADryOneHasNone)
{
    struct Case
    {
        const char* label;
        uint32_t codeBits;
        bool rain;
    };
    const Case cases[] = {
        {"dry day", 0u, false},
        {"wet day", 1u << 24, true},
        {"wet night", (1u << 24) | (1u << 20), true},
    };
    for (const Case& c : cases) {
        race_harness::Sound sound;
        race_harness::Options o;
        o.codeBits = c.codeBits;
        race_harness::Rig rig(o);
        ASSERT_NE(rig.race, nullptr) << c.label;
        cCourseRain* rain = rig.race->getCourseRain();
        ASSERT_EQ(rain != nullptr, c.rain) << c.label;
        if (rain == nullptr)
            continue;
        EXPECT_EQ(rain->pCourse, rig.race->getCourse()) << c.label;
        const int32_t before = rain->iCounter;
        rig.startRace();
        for (int i = 0; i < 10; ++i)
            rig.frame();
        EXPECT_GT(rain->iCounter, before + 10) << c.label << ": the countdown and the race tick it";
        EXPECT_FALSE(rain->isVisible()) << c.label << ": no camera, no ripples";
    }
}
