// The courses in code: one description each. Rows are centre-point indices (kSTEP metres apart).
#include "tools/coursegen/CourseGen.h"

#include <cmath>

#include "course/RoadFile.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace coursegen {
namespace {

constexpr float kPIF = 3.14159265358979f;

float arc(float radius, float degrees)
{
    return radius * kPIF * std::fabs(degrees) / 180.0f;
}

constexpr uint16_t attribute(int kind, int surface)
{
    return uint16_t(kind << 4 | surface);
}

} // namespace

// About 1.2 km up a mountain side: two hairpins 30 m apart, then a loop whose exit passes over
// its own approach on a bridge (the approach runs 30 m on from the corner before the loop, so the
// crossing is square), then open bends up to the top.
CourseDescription mountainRoad(int points)
{
    CourseDescription d;
    d.name = "mountain";
    d.points = points;
    d.closed = false;
    d.plan = {
        {60.0f, 0.0f},
        {arc(15.0f, 180.0f), 180.0f}, // hairpin 1, rows 30 to 53
        {100.0f, 0.0f},
        {arc(15.0f, 180.0f), -180.0f}, // hairpin 2, rows 104 to 127
        {40.0f, 0.0f},
        {arc(30.0f, 90.0f), 90.0f},
        {60.0f, 0.0f}, // the approach, passed over at its middle (row 186)
        {arc(30.0f, 270.0f), -270.0f}, // the loop, rows 201 to 271
        {120.0f, 0.0f},                // over the bridge at row 286
        {arc(30.0f, 90.0f), -90.0f},
        {80.0f, 0.0f},
        {arc(60.0f, 45.0f), 45.0f},
        {60.0f, 0.0f},
        {arc(50.0f, 60.0f), -60.0f},
        {80.0f, 0.0f},
        {arc(80.0f, 30.0f), 30.0f},
        {0.0f, 0.0f}, // filled up to the path's length
    };
    d.profile = Profile::Climb;
    d.climb = 60.0f;
    d.clearance = 6.0f;
    d.maxBank = 0.04f;
    const int kApronL = 1, kLanesL = 3, kLanesR = 6, kApronR = 8;
    d.attributes = {
        {{60, 90}, kLanesL, kLanesR, attribute(roadfile::kKIND_ROAD, 2)},    // dead leaves
        {{214, 224}, 5, kLanesR, attribute(roadfile::kKIND_ROAD, 8)},        // a puddle
        {{340, 346}, kLanesL, kLanesR, attribute(roadfile::kKIND_ROAD, 5)},  // bumps
        {{278, 295}, kLanesL, kLanesR, attribute(roadfile::kKIND_ROAD, 14)}, // the bridge deck
        {{400, 450}, kApronL, kApronL, attribute(roadfile::kKIND_APRON, 10)},
        {{400, 450}, kApronR, kApronR, attribute(roadfile::kKIND_APRON, 10)},
        {{470, 476}, kLanesL, kLanesR, attribute(roadfile::kKIND_ROAD, 15)},
        // One-way: the left apron here stops forward runs, the right one reverse runs.
        {{440, 470}, kApronL, kApronL, attribute(roadfile::kKIND_TOP, 9)},
        {{490, 520}, kApronR, kApronR, attribute(roadfile::kKIND_BTM, 9)},
    };
    d.guardRailLeft = {{98, 133}, {276, 297}}; // outside hairpin 2; the bridge
    d.guardRailRight = {{276, 297}};
    d.modelStretch = 60;
    d.lightSpacing = 20;
    d.lightRows = {180, 300};
    return d;
}

// A rounded rectangle of four left corners of different radii, the line on its first straight.
CourseDescription circuit(int points)
{
    const float radius[4] = {30.0f, 20.0f, 40.0f, 25.0f};
    const float total = float(points) * kSTEP;
    float corners = 0.0f;
    for (float r : radius)
        corners += arc(r, 90.0f);
    // Closing the rectangle: a2 = a1 + r1 - r2 - r3 + r4, b2 = b1 + r1 + r2 - r3 - r4.
    const float b1 = 100.0f;
    const float da = radius[0] - radius[1] - radius[2] + radius[3];
    const float db = radius[0] + radius[1] - radius[2] - radius[3];
    const float a1 = (total - corners - 2.0f * b1 - da - db) / 2.0f;
    CourseDescription d;
    d.name = "circuit";
    d.points = points;
    d.closed = true;
    d.plan = {
        {a1 / 2.0f, 0.0f},
        {arc(radius[0], 90.0f), 90.0f},
        {b1, 0.0f},
        {arc(radius[1], 90.0f), 90.0f},
        {a1 + da, 0.0f},
        {arc(radius[2], 90.0f), 90.0f},
        {b1 + db, 0.0f},
        {arc(radius[3], 90.0f), 90.0f},
        {a1 / 2.0f, 0.0f},
    };
    d.profile = Profile::Waves;
    d.climb = 4.0f;
    d.maxBank = 0.03f;
    // Level at the middle of the first corner (and, half a lap on, of the third), so that the
    // bank's cross slope and the grade never add up under one wheel; the second wave's crest
    // carries the jump.
    namespace m = circuit_marks;
    d.waveTrough = (m::kBANK.first + m::kBANK.last + 1) / 2;
    d.banks = {{m::kBANK, m::kBANK_DEGREES, m::kBANK_TAPER}};
    d.bumps = {m::kJUMP};
    const int kLanesL = 3, kLanesR = 6, kWallR = 8;
    d.attributes = {
        {{150, 170}, kLanesL, kLanesR, attribute(roadfile::kKIND_ROAD, 14)},
        {{200, 215}, 1, 1, attribute(roadfile::kKIND_APRON, 10)},
        {{300, 310}, kLanesL, kLanesR, attribute(roadfile::kKIND_ROAD, 8)},
        // Off the road before the right wall: wide enough for a car's four wheels.
        {{m::kOFF_ROAD.first, m::kOFF_ROAD.last + 1}, m::kOFF_ROAD_FIRST_STRIP, kWallR,
         uint16_t(m::kOFF_ROAD_CODE)},
        {{m::kJUMP_CODE.first, m::kJUMP_CODE.last + 1}, kLanesL, kLanesR, uint16_t(m::kJUMP_SURFACE)},
        {{m::kROUGH.first, m::kROUGH.last + 1}, kLanesL, 4, uint16_t(m::kROUGH_LEFT)},
        {{m::kROUGH.first, m::kROUGH.last + 1}, 5, kLanesR, uint16_t(m::kROUGH_RIGHT)},
        {{m::kSHAKE.first, m::kSHAKE.last + 1}, kLanesL, kLanesR, uint16_t(m::kSHAKE_SURFACE)},
    };
    d.guardRailRight = {{250, 285}}; // outside the third corner
    d.modelStretch = 50;
    d.lightSpacing = 50;
    d.lightRows = {0, points - 1};
    return d;
}

CourseDescription describe(const gamedbgen::CourseModel& record)
{
    return record.courseType == 3 ? circuit(record.pathPoints) : mountainRoad(record.pathPoints);
}

} // namespace coursegen
