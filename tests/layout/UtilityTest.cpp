// The modules' shared helpers: the random table and its automatic counters, clamping and
// wrapping, colour clipping, the sine of 16-bit angles, directions to angles, frame-buffer
// texture coordinates, and the debug picture of a key spline as it lands in the engine's queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrInterpolation.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrUtility.h"

namespace utilitytest {
namespace {

// ---- Random source ----

TEST(EasyRandom, TheTableIsAPermutationAndIndexesWrapAtItsLength)
{
    // A set drops duplicates, so a repeated table entry would leave fewer than 256 members here.
    std::set<int> seen(std::begin(effrndtable), std::end(effrndtable));
    EXPECT_EQ(seen.size(), 256u) << "every value 0 to 255 once";
    struct Row
    {
        unsigned long index;
        long value;
    };
    // The last three rows go past the table's 256 entries and fold back by the low eight bits: 256
    // reads entry 0 (6), 257 entry 1 (128), and 0x1234FF entry 255 (32).
    const Row rows[] = {{0, 6},     {1, 128},  {15, 73}, {16, 196},  {127, 100},    {128, 83},
                        {213, 241}, {255, 32}, {256, 6}, {257, 128}, {0x1234FF, 32}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(_vlkGetEasyRndInteger(r.index), r.value);
        // The float form is the same entry over 256, not 255, so the largest entry gives 255/256
        // and the result stays below 1.
        EXPECT_FLOAT_EQ(_vlkGetEasyRndFloat(r.index), float(r.value) / 256.0f);
    }
}

TEST(EasyRandom, TheAutomaticCountersAreIndependentAndWrapAfter256Calls)
{
    // The counters are globals that outlive a test, so the expected entries below hold only from a
    // known start of 0.
    _gVlkEasyRndIntegerCounter = 0;
    _gVlkEasyRndFloatCounter = 0;
    EXPECT_EQ(_vlkGetEasyRndIntegerAuto(), 128) << "the counter advances first";
    EXPECT_EQ(_vlkGetEasyRndFloatAuto(), 0.5f) << "its own counter, also at entry 1";
    EXPECT_EQ(_vlkGetEasyRndIntegerAuto(), 80);
    long last = -1;
    // Two integer calls were made above, so the loop starts at call 3; call 256 brings the counter
    // round to entry 0.
    for (int call = 3; call <= 256; ++call)
        last = _vlkGetEasyRndIntegerAuto();
    EXPECT_EQ(last, 6) << "the 256th call gives entry 0";
    EXPECT_EQ(_vlkGetEasyRndIntegerAuto(), 128) << "the 257th entry 1 again";
    // This is only the second float call, so it reads entry 2 (80), although the integer counter
    // has gone right round the table in between.
    EXPECT_EQ(_vlkGetEasyRndFloatAuto(), 80.0f / 256.0f) << "untouched by the other counter";
    // Both go back to 0 so that code run later in the same process does not start from this test's
    // counts.
    _gVlkEasyRndIntegerCounter = 0;
    _gVlkEasyRndFloatCounter = 0;
}

// ---- Clamping ----

TEST(Clamp, ClampsWrapsOrLeavesTheValueByMode)
{
    struct Row
    {
        float value, low, high;
        int mode;
        float want;
    };
    // Mode 1 clamps, mode 2 wraps, and other modes return the value as it is. Wrapping above the
    // range adds the remainder to low: 3.5 in 1..3 is 2.5 past low, 2.5 mod 2 = 0.5, giving 1.5.
    // Wrapping below takes the remainder from high: -23 in 0..10 leaves 3, giving 7. An exact
    // multiple below therefore lands on high, not low: -10 gives 10.
    const Row rows[] = {
        {5, 0, 10, 1, 5},
        {12, 0, 10, 1, 10},
        {-3, 0, 10, 1, 0},
        {0, 0, 10, 1, 0},
        {5, 0, 10, 2, 5},
        {12, 0, 10, 2, 2},
        {-3, 0, 10, 2, 7},
        {-10, 0, 10, 2, 10},
        {25, 0, 10, 2, 5},
        {-23, 0, 10, 2, 7},
        {3.5f, 1, 3, 2, 1.5f},
        {-1, 1, 3, 2, 3},
        {-1.5f, 1, 3, 2, 2.5f},
        {12, 0, 10, 3, 12},
        {12, 0, 10, 0, 12},
        {-3, 0, 10, -1, -3},
        // A zero-width range has nothing to wrap around in.
        {7, 4, 4, 2, 4},
        {1, 4, 4, 2, 4},
        {4, 4, 4, 2, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << r.value << " in " << r.low << ".." << r.high << " mode " << r.mode);
        // The cast lets the table pass mode numbers such as -1 and 0 that must fall through to the
        // unchanged value.
        EXPECT_FLOAT_EQ(_vlkClampF32(r.value, r.low, r.high, VLK_CLAMP(r.mode)), r.want);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, so the result is tested with isnan rather than in the
    // table above.
    EXPECT_TRUE(std::isnan(_vlkClampF32(nan, 0, 10, VLK_CLAMP_WRAP)));
    EXPECT_TRUE(std::isnan(_vlkClampF32(nan, 0, 10, VLK_CLAMP_CLAMP)));
}

TEST(Clamp, ColourClippingKeepsChannelsWithinTheirRanges)
{
    struct Row
    {
        OvColorReal in, clip, underZero;
    };
    // The first function limits channels to -1..1 and the second to 0..1, so they differ only for
    // negative input: -2 becomes -1 in one and 0 in the other.
    const Row rows[] = {
        {{-0.5f, 0.25f, 1.5f, -2.0f}, {-0.5f, 0.25f, 1.0f, -1.0f}, {0.0f, 0.25f, 1.0f, 0.0f}},
        {{1.0f, -1.0f, 0.0f, 3.0f}, {1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Row& r : rows) {
        // Both functions write in place, so each gets its own copy of the input.
        OvColorReal a = r.in;
        OvColorReal b = r.in;
        _vlkColorRealClip(&a);
        _vlkColorRealClipUnderZero(&b);
        // The inner loop steps from r through four floats, which relies on the colour's channels
        // lying next to each other in memory.
        const float* got[2] = {&a.r, &b.r};
        const float* want[2] = {&r.clip.r, &r.underZero.r};
        for (int k = 0; k < 2; ++k)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(got[k][c], want[k][c]) << "function " << k << " channel " << c;
    }
    // A null colour must be accepted; these calls pass simply by returning.
    _vlkColorRealClip(nullptr);
    _vlkColorRealClipUnderZero(nullptr);
}

TEST(Clamp, UnitChannelsBecomeTruncatedSaturatedBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        float channel;
        uint32_t byte;
    };
    // trunc(channel x 255) into 0..255: below 1/255 and not a number 0, from 1 on 255.
    const Row rows[] = {
        {0.0f, 0},   {0.5f / 255.0f, 0}, {0.01f, 2}, {0.5f, 127},    {0.999f, 254},
        {1.0f, 255}, {1.5f, 255},        {-0.001f, 0}, {-3.0f, 0},   {nan, 0},
        {inf, 255},  {-inf, 0},          {1e20f, 255}, {-1e20f, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(_vlkUnitToByte(r.channel), r.byte) << r.channel;
    // Red, green, blue and alpha go in, and alpha lands in the top byte: 0.2 x 255 = 51 = 0x33,
    // then 0xFF for red, 127 = 0x7F for green, and 0 for the NaN blue.
    EXPECT_EQ(_vlkPackColorUnit(1.0f, 0.5f, nan, 0.2f), 0x33FF7F00u);
    // Whole values: truncated toward zero, saturated at both ends.
    EXPECT_EQ(_vlkSaturateByte(254.99f), 254u);
    EXPECT_EQ(_vlkSaturateByte(255.0f), 255u);
    EXPECT_EQ(_vlkSaturateByte(0.99f), 0u);
    EXPECT_EQ(_vlkSaturateByte(-0.99f), 0u);
    // 3e9 does not fit a signed 32-bit integer, so the limit has to be applied before any
    // conversion to one.
    EXPECT_EQ(_vlkSaturateByte(3e9f), 255u);
}

// ---- Angles ----

TEST(Angles, SineOfTimeOverPeriodPlusPhase)
{
    struct Row
    {
        unsigned long period;
        long phase;
        float amplitude, offset;
        unsigned long time;
        float want;
    };
    // A full turn is 65536. The angle is time x 65536 / period + phase, and the result is sine x
    // amplitude + offset: at time 45 of 60 the sine is -1, so -1 x 3 + 1 = -2.
    const Row rows[] = {
        {60, 0, 1, 0, 15, 1.0f},                 // 983040 / 60 = 16384: a quarter turn
        {60, 0, 2, 0.5f, 30, 0.5f},              // half a turn
        {60, 0, 3, 1, 45, -2.0f},                // three quarters
        {60, 0, 1, 0, 60, 0.0f},                 // a whole turn wraps to 0
        {60, 16384, 1, 0, 0, 1.0f},              // the phase alone
        {60, -16384, 1, 0, 0, -1.0f},            // a negative angle keeps its sign
        {60, -81920, 1, 0, 0, -1.0f},            // -(81920 mod 65536) = -16384
        {0, 0, 5, 0.25f, 15, 0.25f},             // period 0: the offset
        {0x100000000ul, 0, 5, 0.75f, 15, 0.75f}, // a period of 0 in its 32 bits
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "period " << r.period << " phase " << r.phase << " time " << r.time);
        // A tolerance is needed because a floating-point sine at half a turn is not exactly 0.
        EXPECT_NEAR(_vlkSinValue(r.period, r.phase, r.amplitude, r.offset, r.time), r.want, 1e-5f);
    }
}

TEST(Angles, DirectionsBecomeAnglesAboutYThenX)
{
    struct Row
    {
        float x, y, z;
        int32_t ax, ay;
    };
    // Angles count 65536 to a turn, so 8192 is 45 degrees. The turn about Y goes from +z toward
    // +x, and the one about X is negative for directions pointing up. Straight back is +32768,
    // which needs more than 16 signed bits, and the zero vector gives no rotation.
    const Row rows[] = {
        {0, 0, 1, 0, 0},      {1, 0, 0, 0, 16384},  {-1, 0, 0, 0, -16384},
        {0, 1, 0, -16384, 0}, {0, -1, 0, 16384, 0}, {0, 0, -1, 0, 32768},
        {1, 0, 1, 0, 8192},   {0, 1, 1, -8192, 0},  {0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.x << ", " << r.y << ", " << r.z);
        // The 7s make an output that is never written show up as a failure, z included.
        ZrRotation out = {7, 7, 7};
        _vlkVectorToRotation(&out, r.x, r.y, r.z);
        EXPECT_EQ(out.x, r.ax);
        EXPECT_EQ(out.y, r.ay);
        EXPECT_EQ(out.z, 0);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ZrRotation out = {7, 7, 7};
    // One NaN component clears all three angles, even though y and z alone would give a direction.
    _vlkVectorToRotation(&out, nan, 1, 1);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
    const float inf = std::numeric_limits<float>::infinity();
    _vlkVectorToRotation(&out, inf, 0, 1);
    EXPECT_EQ(out.y, 16384) << "an infinite component stays within a turn";
    _vlkVectorToRotation(nullptr, 1, 2, 3);
}

// ---- Other ----

TEST(FrameBuffer, CoordinatesCoverTheAreaOfTextureZero)
{
    _sSerial::_sSceneDatabase* db = _sSerial::_sSceneDatabase::_create();
    _sSerial::_sTexture* surface = _sSerial::_sTexture::_create();
    surface->width = 1024;
    surface->height = 512;
    // This must come before the unlink: from then on the database's link keeps the surface alive,
    // and the test still changes its width further down.
    db->addTexture(surface);
    surface->unlink(); // the database holds its own link
    OvTexture texture(db, false);
    float u = -1.0f;
    float v = -1.0f;
    // 640 / 1024 = 0.625 and 480 / 512 = 0.9375: the area's size over the size of the database's
    // first texture.
    _vlkGetFrameBufferUVParam(&texture, &u, &v, 640.0f, 480.0f);
    EXPECT_FLOAT_EQ(u, 0.625f);
    EXPECT_FLOAT_EQ(v, 0.9375f);
    // Either output may be null; the other is still written, here 128 / 512 = 0.25.
    _vlkGetFrameBufferUVParam(&texture, nullptr, &v, 256.0f, 128.0f);
    EXPECT_FLOAT_EQ(v, 0.25f);

    // Without a whole size to divide by, both become 0.
    surface->width = 0;
    // Only the width is 0, yet v is cleared too, although the height of 512 could still be divided
    // by.
    _vlkGetFrameBufferUVParam(&texture, &u, &v, 640.0f, 480.0f);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    OvTexture empty(nullptr, false);
    // Both already hold 0 from the previous case, so they are set to -1 to prove that the call
    // writes them.
    u = v = -1.0f;
    _vlkGetFrameBufferUVParam(&empty, &u, &v, 640.0f, 480.0f);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    u = v = -1.0f;
    _vlkGetFrameBufferUVParam(nullptr, &u, &v, 640.0f, 480.0f);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    db->unlink();
}

TEST(NodeWorldPosition, IsTheZeroVector)
{
    // The non-zero input shows that the result is not a copy of the position passed in.
    TzVector position = {1, 2, 3, 4};
    const TzVector got = _vlkGetNodeWorldPos(nullptr, 3, &position);
    EXPECT_EQ(got.x, 0.0f);
    EXPECT_EQ(got.y, 0.0f);
    EXPECT_EQ(got.z, 0.0f);
    EXPECT_EQ(position.x, 1.0f) << "the argument is not written";
}

// ---- Debug spline ----

std::vector<std::string> g_diagnoses;
// The handler is a plain function without a context argument, so it collects into a
// namespace-level list. A null message is stored as an empty string, since building a string from
// null is undefined, and it still counts as a diagnosis.
void recordDiagnosis(nuvo::ErrorLevel, const char* message)
{
    g_diagnoses.push_back(message ? message : "");
}

// Sets up enough of the engine for a spline to be queued without a window: primitive work buffer,
// packet list, container and a current environment on the scene. Tests then read the queued
// packets back instead of pixels.
class DebugSpline : public ::testing::Test
{
protected:
    static constexpr uint32_t kSceneId = 6;

    void SetUp() override
    {
        // Installed first so that messages raised during the rest of the set-up are caught as
        // well; the old handler is kept for TearDown.
        m_previousHandler = nuvo::Platform::setDiagnosisHandler(recordDiagnosis);
        g_diagnoses.clear();
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        scenePacket::rewind();
        OvContainer::Init(16);
        ASSERT_TRUE(m_scene.initialize(kSceneId));
        ASSERT_TRUE(m_scene.createPacketList(64));
        m_scene.beginPacketList();
        OvEnv::createOvEnv(&m_scene, false, 0);
        // The environment is selected by scene id, so this must be the id the scene was
        // initialised with, and it must follow the creation above.
        OvEnv::setCurrent(kSceneId);
        ASSERT_NE(g_pEnv, nullptr);
        // Two keys: the origin at time 0 and (10, 20, 30) at time 10. The tests' length of 10 and
        // their end values come from these.
        ZrInterpolationKBSpline::Key keys[2];
        ZrInterpolationKBSpline::SetKey(keys[0], 0, 0, 0, 0, 0, 0, 0, 0, 0);
        ZrInterpolationKBSpline::SetKey(keys[1], 10, 10, 20, 30, 0, 0, 0, 0, 0);
        ASSERT_EQ(m_spline.Create(keys, 2), 1);
    }

    // Undoes the set-up, ending the environment before the scene it was created on. The shared
    // engine state is reset for later tests, and the diagnosis handler goes back last.
    void TearDown() override
    {
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        m_scene.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        _sMatrixStack::initialize();
        nuvo::Platform::setDiagnosisHandler(m_previousHandler);
    }

    // Gives the nth queued packet's vertices as packed x, y, z floats, or null if there is no such
    // packet, so a test can assert before reading.
    const float* queuedPoints(uint32_t n) const
    {
        if (n >= m_scene.getPacketNumber())
            return nullptr;
        return static_cast<const float*>(m_scene.getPacketList()[n]->pVertexData);
    }
    uint32_t queuedVertexCount(uint32_t n) const
    {
        return n < m_scene.getPacketNumber() ? m_scene.getPacketList()[n]->ulVertexCount : 0;
    }

    _sSceneManager m_scene;
    ZrInterpolationKBSpline m_spline;
    nuvo::DiagnosisHandler m_previousHandler = nullptr;
};

TEST_F(DebugSpline, SamplesFromZeroToTheLengthAsOneLineStrip)
{
    _sSerial::_sColor8 colour = {};
    for (unsigned long count : {2ul, 5ul}) {
        SCOPED_TRACE(count);
        // Packets pile up across the loop's rounds, so the count before the call is also the index
        // of the packet it adds.
        const uint32_t before = m_scene.getPacketNumber();
        _vlkDebugDrawKBSpline(&m_spline, 10.0f, nullptr, count, colour);
        ASSERT_EQ(m_scene.getPacketNumber(), before + 1);
        EXPECT_EQ(queuedVertexCount(before), count);
        const float* p = queuedPoints(before);
        ASSERT_NE(p, nullptr);
        for (unsigned long i = 0; i < count; ++i) {
            float x, y, z;
            // Samples are spaced length / (count - 1) apart so that both ends are included: five
            // points over 10 fall at 0, 2.5, 5, 7.5 and 10.
            m_spline.GetPosition(x, y, z, 10.0f * float(i) / float(count - 1));
            EXPECT_NEAR(p[i * 3 + 0], x, 1e-3f) << i;
            EXPECT_NEAR(p[i * 3 + 1], y, 1e-3f) << i;
            EXPECT_NEAR(p[i * 3 + 2], z, 1e-3f) << i;
        }
        EXPECT_NEAR(p[0], 0.0f, 1e-6f) << "the first sample is at time 0";
        EXPECT_NEAR(p[(count - 1) * 3 + 1], 20.0f, 1e-2f) << "the last at the length";
    }
}

TEST_F(DebugSpline, AMatrixIsAppliedAndTheStackRestored)
{
    ZrMatrix* current = g_pEnv->GetCurrentMatrix();
    ASSERT_NE(current, nullptr);
    // Copied by value, because the pointer refers to live stack storage that the draw may change.
    const ZrMatrix before = *current;
    ZrMatrix m = _sSerial::_sMatrix44::unit;
    // Element [0][3] is the x translation, so the matrix moves the curve by 100 along x.
    m.m[0][3] = 100.0f;
    _vlkDebugDrawKBSpline(&m_spline, 10.0f, &m, 2, _sSerial::_sColor8{});
    const float* p = queuedPoints(0);
    ASSERT_NE(p, nullptr);
    // The queued vertices are already transformed: 0 + 100 for the first point and, at index 3, 10
    // + 100 for the x of the second.
    EXPECT_NEAR(p[0], 100.0f, 1e-3f);
    EXPECT_NEAR(p[3], 110.0f, 1e-2f);
    const ZrMatrix* after = g_pEnv->GetCurrentMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(after->m[r][c], before.m[r][c]) << r << "," << c;
}

TEST_F(DebugSpline, DrawsNothingForTooFewOrTooManyPointsOrAnEmptySpline)
{
    ZrInterpolationKBSpline empty;
    struct Row
    {
        const char* name;
        ZrInterpolationKBSpline* spline;
        unsigned long count;
        bool diagnosed;
    };
    // Too few points or no usable spline is skipped silently, while too many is also reported.
    // 0x100000002 cut to 32 bits would be 2, a drawable count, so the limit must be checked on the
    // full value.
    const Row rows[] = {
        {"no point", &m_spline, 0, false},
        {"one point", &m_spline, 1, false},
        {"no spline", nullptr, 4, false},
        {"an empty spline", &empty, 4, false},
        {"more than a frame takes", &m_spline, kVLK_DEBUG_SPLINE_MAX_POINTS + 1, true},
        {"a count beyond 32 bits", &m_spline, 0x100000002ul, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared for each row, so a message from an earlier row cannot count for this one.
        g_diagnoses.clear();
        _vlkDebugDrawKBSpline(r.spline, 10.0f, nullptr, r.count, _sSerial::_sColor8{});
        EXPECT_EQ(m_scene.getPacketNumber(), 0u);
        EXPECT_EQ(!g_diagnoses.empty(), r.diagnosed);
    }
    // The spline and count here are drawable, so only the null environment can keep the queue
    // empty.
    g_pEnv = nullptr;
    _vlkDebugDrawKBSpline(&m_spline, 10.0f, nullptr, 4, _sSerial::_sColor8{});
    EXPECT_EQ(m_scene.getPacketNumber(), 0u) << "no current environment";
}

} // namespace
} // namespace utilitytest
