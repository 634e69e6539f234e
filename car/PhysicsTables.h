#pragma once
// The physics car's tuning tables: constants compiled in, one table per name, read-only.
// Indexing: `cd` course direction = course index x 2 + 1 forward / + 0 reverse (0..11, the order
// of the guide path files, FileTableH); `course` 0..7 (0..5 used); `car` 0..31 from the car id
// through CarIndexTbl; setting values where said. Callers bound their index first (the lookups
// below do so), so a table read never leaves its table.
#include <cstdint>

// Courses with tables of their own (0..5); a higher course index takes course 0.
inline constexpr int32_t kPHYSICS_COURSES = 6;
inline constexpr int32_t kPHYSICS_COURSE_DIRECTIONS = 12;
inline constexpr int32_t kPHYSICS_CARS = 32;

// ---- Car index: ((car id >> 8) & 7) x 16 + (car id & 15); unused cells read car 0 ----
inline constexpr int32_t CarIndexTbl[8 * 16] = {
    0,  1,  2,  3,  4,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // maker 0
    5,  6,  7,  8,  9,  10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // maker 1
    11, 12, 13, 14, 15, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // maker 2
    16, 17, 18, 19, 0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // maker 3
    20, 21, 22, 0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // maker 4
    23, 24, 25, 0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // maker 5
    26, 0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // maker 6
    27, 0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // maker 7
};

// ---- Per course direction, cd 0..11 ----
//                                           cd: 0     1     2     3     4     5     6     7     8     9     10    11
inline constexpr float SetMaxV[12]            = {265,  265,  242,  245,  217,  220,  217,  220,  217,  220,  220,  220}; // top speed, km/h
inline constexpr float Boost_a[12]            = {1,    1,    2,    2,    3.7f, 3.7f, 1,    1,    1,    1,    2.5f, 2.5f}; // catch-up difference gain
inline constexpr float Boost_b[12]            = {0.7f, 0.7f, 0.65f,0.65f,0.5f, 0.5f, 1,    1,    1,    1,    1,    1};   // catch-up base boost
inline constexpr float Boost_acc[12]          = {1.7f, 1.7f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f}; // catch-up approach
inline constexpr int32_t BancyoID[12]         = {21,   25,   5,    11,   17,   16,   20,   0,    23,   3,    6,    14};  // car index with +1 km/h
inline constexpr int32_t FukuBancyoID[12]     = {10,   7,    10,   27,   16,   8,    17,   1,    24,   26,   13,   12};  // car index with +0.5 km/h
inline constexpr float ForcePenaUnderStart[12]= {6.1f, 6.1f, 6.1f, 6.1f, 6.1f, 6.1f, 6.1f, 6.1f, 6.1f, 6.1f, 6.1f, 6.1f}; // slide level where grip falls
inline constexpr float SetddFai[12]           = {0.9f, 0.9f, 0.8f, 0.8f, 0.7f, 0.7f, 0.8f, 0.8f, 0.85f,0.85f,0.7f, 0.7f}; // slide damping by counter-steer
inline constexpr float HandlePathLimit[12]    = {0.22f,0.22f,0.32f,0.32f,0.41f,0.41f,0.41f,0.41f,0.41f,0.41f,0.41f,0.41f}; // path pull limit
inline constexpr float Rule1Sec[12]           = {1,    1,    1,    1,    1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}; // wall rule time, s
inline constexpr float ForcePenaCourner[12]   = {1.5f, 1.5f, 1,    1,    0.93f,0.93f,1,    1,    1.5f, 1.4f, 1.2f, 1.2f}; // cornering penalty angle share
inline constexpr float ForcePenaVRate[12]     = {1.9f, 1.9f, 1.3f, 1.3f, 1.1f, 1.1f, 1.18f,1.18f,0.82f,0.82f,1.2f, 1.2f}; // cornering penalty speed share
inline constexpr float WallMinimumRate[12]    = {3,    3,    2,    2,    2,    2,    1.5f, 1.5f, 2,    2,    2.75f,2.75f}; // wall scrub limit
inline constexpr float SpeedPenaFirst[12]     = {1,    1,    0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.2f, 0.2f}; // cornering penalty speed loss
inline constexpr float SpeedPenaSecond[12]    = {1,    1,    1,    1,    1,    1,    1.15f,1.15f,1,    1,    1,    1};   // cornering penalty slide

// ---- Per course, course 0..7 ----
//                                           course: 0  1      2      3      4       5      6  7
inline constexpr float CourseSettrg[8]        = {1,     1,     1,     1,     0.83f,  1,     1, 1}; // throttle kick
inline constexpr float MakikomiVal[8]         = {0,     0.4f,  0.7f,  0.7f,  0.3f,   0.75f, 1, 1}; // slide kick
inline constexpr float CourseSetcounter[8]    = {1,     0.6f,  0.6f,  0.6f,  0.44f,  0.6f,  1, 1}; // counter-steer kick
inline constexpr float CourseSetddry[8]       = {1,     1.05f, 1.05f, 1.05f, 1.463f, 1.05f, 1, 1}; // yaw rate
inline constexpr float CourseSetddfai[8]      = {1,     1.06f, 1.06f, 1.06f, 1.12f,  1.06f, 1, 1}; // slide rate

// ---- Per car, car 0..31 (eight to a row) ----
inline constexpr float SetMaxVCyousei[32] = { // top speed offset, km/h
    -0.08f, -0.15f, -1.0f, 0.0f,  0.0f, 0.2f, 0.3f, -0.1f,  // 0-7
    0.0f,   -0.1f,  -0.1f, -0.5f, -0.2f, -0.2f, -0.2f, 0.0f, // 8-15
    -0.2f,  -0.2f,  -0.28f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f,  // 16-23
    0.0f,   0.0f,   -1.7f, -0.1f, 0.0f, 0.0f, 0.0f, 0.0f,  // 24-31
};
inline constexpr float CarSettrg[32] = { // throttle kick
    0.9f, 0.9f, 0.8f, 1, 1, 1, 1, 1,     // 0-7
    1,    1,    1,    1, 1, 1, 1, 1,     // 8-15
    1.05f, 1.05f, 1,  1, 1, 1, 1, 1,     // 16-23
    1,    1,    1,    1, 1, 1, 1, 1,     // 24-31
};
inline constexpr float CarSetXX2AccelLimit[32] = { // throttle kick limit
    0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.6f, 0.6f, 0.7f, // 0-7
    0.7f, 0.7f, 0.7f, 0.1f, 0.1f, 0.1f, 0.7f, 0.7f, // 8-15
    0.7f, 0.7f, 0.7f, 0.7f, 0.6f, 0.6f, 0.6f, 0.6f, // 16-23
    0.6f, 0.6f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, // 24-31
};
inline constexpr float CarSetBrake[32] = { // brake and slide kicks
    1.1f, 1.1f, 1.1f, 1, 1, 1, 1, 1.02f, // 0-7
    1,    1,    1,    1, 1, 1, 1, 1,     // 8-15
    1.05f, 1.06f, 1,  1, 1, 1, 1, 1,     // 16-23
    1,    1,    1,    1, 1, 1, 1, 1,     // 24-31
};
inline constexpr float CarSetcounter[32] = { // counter-steer kick
    1, 1, 1, 1, 1, 1, 1, 1,          // 0-7
    1, 1, 1, 1, 1, 1, 1, 1,          // 8-15
    1, 1, 1, 1, 1, 1, 1, 1.1f,       // 16-23
    1.1f, 1, 1, 1, 1, 1, 1, 1,       // 24-31
};
inline constexpr float CarSetSteerDelay[32] = { // steering filter divisor
    1.5f, 1.5f, 1.5f, 2, 2.5f, 4, 4.2f, 1, // 0-7
    3,    1,    1,    1, 1,    2, 1,    1, // 8-15
    1,    1,    1.2f, 2.7f, 1, 3, 3,    2.8f, // 16-23
    2.6f, 2.4f, 1,    1, 1,    1, 1,    1, // 24-31
};
inline constexpr float CarSetddry[32] = { // yaw rate
    1.1f, 1.1f, 1.1f, 1, 1, 1, 1, 1,    // 0-7
    1,    1,    1,    0.8f, 1, 1, 1, 1, // 8-15
    0.9f, 0.9f, 1,    1, 1, 1, 1, 1,    // 16-23
    1,    1,    1,    1, 1, 1, 1, 1,    // 24-31
};
inline constexpr float CarSetddfai[32] = { // slide rate
    0.95f, 0.95f, 0.95f, 1, 1, 1, 1, 1,    // 0-7
    1,     1,     1,     1.12f, 1, 1, 1, 1, // 8-15
    1.05f, 1.05f, 1,     1, 1, 1, 1, 1,    // 16-23
    1,     1,     1,     1, 1, 1, 1, 1,    // 24-31
};
inline constexpr float CarSetTachoOffset[32] = { // tacho scale
    1.2319f,  1.2319f,  0.9894f,  1.03887f, 1.06855f, 1.06855f, 1.02403f, 1.03887f, // 0-7
    1.03887f, 1.03887f, 1.10813f, 1.02403f, 1.08834f, 1.08834f, 1.13781f, 1.13781f, // 8-15
    1.00919f, 1.07845f, 1.1576f,  1.06855f, 1.10813f, 1.02403f, 1.13781f, 0.9894f,  // 16-23
    0.9894f,  0.9894f,  1.08834f, 1.06855f, 1.0f,     1.0f,     1.0f,     1.0f,     // 24-31
};

// ---- Tune speed bonus, m/s, by tune level 0..7 (8..15 repeat level 7), steps of 1/26 ----
inline constexpr float kTUNE_STEP = 1.0f / 26.0f;
//                                      level: 0  1           2           3           4           5           6           7           8..15 = 7
inline constexpr float TuneEngine[16]     = {0, 1 * kTUNE_STEP, 2 * kTUNE_STEP, 3 * kTUNE_STEP, 4 * kTUNE_STEP, 6 * kTUNE_STEP, 8 * kTUNE_STEP, 10 * kTUNE_STEP,
                                             10 * kTUNE_STEP, 10 * kTUNE_STEP, 10 * kTUNE_STEP, 10 * kTUNE_STEP, 10 * kTUNE_STEP, 10 * kTUNE_STEP, 10 * kTUNE_STEP, 10 * kTUNE_STEP};
inline constexpr float TuneBody[16]       = {0, 1 * kTUNE_STEP, 2 * kTUNE_STEP, 3 * kTUNE_STEP, 4 * kTUNE_STEP, 5 * kTUNE_STEP, 6 * kTUNE_STEP, 7 * kTUNE_STEP,
                                             7 * kTUNE_STEP, 7 * kTUNE_STEP, 7 * kTUNE_STEP, 7 * kTUNE_STEP, 7 * kTUNE_STEP, 7 * kTUNE_STEP, 7 * kTUNE_STEP, 7 * kTUNE_STEP};
inline constexpr float TuneSus[16]        = {0, 0, 1 * kTUNE_STEP, 1 * kTUNE_STEP, 2 * kTUNE_STEP, 3 * kTUNE_STEP, 4 * kTUNE_STEP, 5 * kTUNE_STEP,
                                             5 * kTUNE_STEP, 5 * kTUNE_STEP, 5 * kTUNE_STEP, 5 * kTUNE_STEP, 5 * kTUNE_STEP, 5 * kTUNE_STEP, 5 * kTUNE_STEP, 5 * kTUNE_STEP};
inline constexpr float TuneExhaust[16]    = {0, 1 * kTUNE_STEP, 2 * kTUNE_STEP, 4 * kTUNE_STEP, 5 * kTUNE_STEP, 6 * kTUNE_STEP, 7 * kTUNE_STEP, 8 * kTUNE_STEP,
                                             8 * kTUNE_STEP, 8 * kTUNE_STEP, 8 * kTUNE_STEP, 8 * kTUNE_STEP, 8 * kTUNE_STEP, 8 * kTUNE_STEP, 8 * kTUNE_STEP, 8 * kTUNE_STEP};
inline constexpr float TuneElectrical[16] = {0, 1 * kTUNE_STEP, 2 * kTUNE_STEP, 3 * kTUNE_STEP, 5 * kTUNE_STEP, 6 * kTUNE_STEP, 7 * kTUNE_STEP, 9 * kTUNE_STEP,
                                             9 * kTUNE_STEP, 9 * kTUNE_STEP, 9 * kTUNE_STEP, 9 * kTUNE_STEP, 9 * kTUNE_STEP, 9 * kTUNE_STEP, 9 * kTUNE_STEP, 9 * kTUNE_STEP};

// ---- Force feedback: torque limit by strength index 0..10 ----
inline constexpr float KickBackForce[11] = {5, 10, 20, 30, 40, 45, 50, 55, 60, 65, 72};

// ---- Gearbox, by car index (rows 32..35 are never looked up) ----
struct sShiftRow
{
    int32_t gearSet;   // 0 or 1: the SetGear record of the course
    int32_t gearCount; // 5 or 6
    float unused0;     // 8000, not read by the physics car
    float turboRevs;   // turbo sound onset
    float redline;     // v of the engine step
    float unused1;     // 2.0, not read by the physics car
};
static_assert(sizeof(sShiftRow) == 24);
#define RC_SHIFT5 {0, 5, 8000.0f, 4000.0f, 6500.0f, 2.0f}
#define RC_SHIFT6 {1, 6, 8000.0f, 4000.0f, 6500.0f, 2.0f}
inline constexpr sShiftRow ShiftTbl[36] = {
    RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, RC_SHIFT6, RC_SHIFT5, RC_SHIFT6, RC_SHIFT5, // 0-7
    RC_SHIFT5, RC_SHIFT6, RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, RC_SHIFT6, RC_SHIFT5, // 8-15
    RC_SHIFT5, RC_SHIFT5, RC_SHIFT6, RC_SHIFT5, RC_SHIFT5, RC_SHIFT6, RC_SHIFT5, RC_SHIFT5, // 16-23
    RC_SHIFT5, RC_SHIFT6, RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, // 24-31
    RC_SHIFT5, RC_SHIFT5, RC_SHIFT5, RC_SHIFT5,                                             // 32-35
};
#undef RC_SHIFT5
#undef RC_SHIFT6

// ---- Gear ratios: record = course x 2 + gear set (courses 0..5) ----
// R[0] shift scale; R[1 + g] share of top speed at 10,000 revs in gear g (0 neutral); R[8 + g]
// revs rise rate; R[15 + g] revs fall rate.
inline constexpr float SetGear[12][22] = {
    // R0     R[1..7]                               R[8..14]                              R[15..21]
    {0.795f, 0, 0.1f, 0.45f, 0.6f, 0.88f, 1, 0,     820, 2010, 444, 320, 95, 18, 0,       820, 2010, 454, 330, 96, 19, 0},          // course 0 set 0
    {0.795f, 0, 0.1f, 0.275f, 0.45f, 0.6f, 0.88f, 1, 820, 2010, 730, 444, 320, 95, 18,    820, 2010, 740, 454, 330, 96, 19},        // course 0 set 1
    {0.795f, 0, 0.1f, 0.45f, 0.75f, 0.85f, 1, 0,    820, 2010, 444, 130, 95, 35, 0,       820, 2010, 450, 140, 91, 36, 0},          // course 1 set 0
    {0.795f, 0, 0.1f, 0.275f, 0.45f, 0.75f, 0.85f, 1, 820, 2010, 730, 444, 130, 95, 35,   820, 2010, 740, 450, 140, 91, 36},        // course 1 set 1
    {0.795f, 0, 0.1f, 0.45f, 0.65f, 0.8f, 1, 0,     820, 2300, 506, 145, 85, 35, 0,       820, 2400, 516, 155, 95, 45, 0},          // course 2 set 0
    {0.795f, 0, 0.1f, 0.25f, 0.45f, 0.65f, 0.8f, 1, 820, 2300, 913, 506, 145, 85, 35,     820, 2400, 923, 516, 155, 95, 45},        // course 2 set 1
    {0.795f, 0, 0.1f, 0.45f, 0.69f, 0.8f, 0.98f, 0, 820, 2300, 506, 166, 98, 45, 0,       820, 2400, 516, 176, 108, 55, 0},         // course 3 set 0
    {0.795f, 0, 0.1f, 0.25f, 0.45f, 0.69f, 0.8f, 0.98f, 820, 2300, 913, 506, 166, 98, 45, 820, 2400, 923, 516, 176, 108, 55},       // course 3 set 1
    {0.795f, 0, 0.1f, 0.35f, 0.58f, 0.81f, 1, 0,    820, 2300, 657, 310, 90, 30, 0,       820, 2400, 800, 600, 360, 150, 0},        // course 4 set 0
    {0.795f, 0, 0.1f, 0.175f, 0.35f, 0.58f, 0.81f, 1, 820, 2300, 1314, 657, 310, 90, 30,  820, 2400, 1350, 800, 600, 360, 150},     // course 4 set 1
    {0.795f, 0, 0.1f, 0.45f, 0.65f, 0.82f, 1, 0,    820, 2300, 500, 153, 100, 30, 0,      820, 2400, 510, 163, 110, 40, 0},         // course 5 set 0
    {0.795f, 0, 0.1f, 0.25f, 0.45f, 0.65f, 0.82f, 1, 820, 2300, 913, 500, 153, 100, 30,   820, 2400, 923, 510, 163, 110, 40},       // course 5 set 1
};

// ---- Look-ahead patches: (cd, start, length), ended by the row with cd -1 ----
struct sPathPatch
{
    int32_t cd;
    float start;
    float length;
};
static_assert(sizeof(sPathPatch) == 12);
inline constexpr sPathPatch PathPatch[30] = {
    {4, 7785, 100}, {4, 9661, 100},                                                   // rows 0-1
    {5, 7646, 100},                                                                   // row 2
    {6, 14016, 100},                                                                  // row 3
    {7, 3307, 100}, {7, 4102, 100},                                                   // rows 4-5
    {9, 2754, 100}, {9, 3332, 100}, {9, 4475, 100}, {9, 4901, 100}, {9, 5533, 100},   // rows 6-10
    {9, 5942, 100}, {9, 6452, 100}, {9, 6852, 100}, {9, 7358, 100}, {9, 7878, 100},   // rows 11-15
    {9, 8400, 100}, {9, 8908, 100}, {9, 9631, 100}, {9, 10049, 100}, {9, 10337, 100}, // rows 16-20
    {9, 11732, 100}, {9, 12629, 100}, {9, 12802, 100}, {9, 13123, 100}, {9, 13422, 100}, // rows 21-25
    {9, 13652, 100}, {9, 14182, 100}, {9, 14465, 100},                                // rows 26-28
    {-1, 0, 0},                                                                       // row 29: the end
};

// ---- Road noise by gear & 7: rise start, peak, fall end of the revs ratio ----
inline constexpr float RoadNoiseTbl5[8][3] = { // cars with 5 gears
    {0.5f, 0.6f, 0.99f},   {0.5f, 0.6f, 0.99f},   {0.52f, 0.62f, 0.99f}, {0.54f, 0.64f, 0.99f}, // 0-3
    {0.56f, 0.66f, 0.99f}, {0.58f, 0.68f, 0.99f}, {0.58f, 0.68f, 0.99f}, {0.58f, 0.68f, 0.99f}, // 4-7
};
inline constexpr float RoadNoiseTbl6[8][3] = { // all other cars
    {0.5f, 0.6f, 0.99f},   {0.5f, 0.6f, 0.99f},   {0.51f, 0.61f, 0.99f}, {0.52f, 0.62f, 0.99f}, // 0-3
    {0.54f, 0.64f, 0.99f}, {0.56f, 0.66f, 0.99f}, {0.58f, 0.68f, 0.99f}, {0.58f, 0.68f, 0.99f}, // 4-7
};

// ---- Bounded lookups ----

// The car index of a car id (any id reads a cell of the table).
constexpr int32_t carIndexOf(uint32_t carId)
{
    return CarIndexTbl[((carId >> 8) & 7) * 16 + (carId & 15)];
}

// The gearbox row of a car index, bounded to the looked-up rows 0..31.
constexpr const sShiftRow& shiftRowOf(int32_t carIndex)
{
    return ShiftTbl[carIndex < 0 || carIndex >= kPHYSICS_CARS ? 0 : carIndex];
}

// The gear record of a course (0..5, others course 0) and gear set (0 or 1, others 0).
constexpr const float* gearRecordOf(int32_t course, int32_t gearSet)
{
    const int32_t c = course < 0 || course >= kPHYSICS_COURSES ? 0 : course;
    return SetGear[c * 2 + (gearSet == 1 ? 1 : 0)];
}

// The look-ahead index L of course direction cd after the patches: the first row of cd with
// start < L < start + length moves L to the span's end. The scan stops at the end row.
constexpr float patchLookAhead(int32_t cd, float lookAhead)
{
    for (const sPathPatch& row : PathPatch) {
        if (row.cd == -1)
            break;
        if (row.cd == cd && row.start < lookAhead && lookAhead < row.start + row.length)
            return row.start + row.length;
    }
    return lookAhead;
}
