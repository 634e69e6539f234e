// Value actuators, each driven update by update against the sequence of values it must yield:
// ramps with and without stopping at the end, integer colour fades, there-and-back colours, strips,
// dampers, interpolations and blends with the order their sources are updated in, the shot, and
// the point travelling along a generated path.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/cActionParam.h"
#include "app/cPathUtil.h"
#include "tests/app/PathFiles.h"

namespace actuator_test {
namespace {

using _sSerial::_sColor8;
using _sSerial::_sVector3d;

// Each update comes before its sample, so the first entry is the value after one update, not the
// value the actuator was built with. Value appears only in the return type and can't be deduced,
// so callers name both template arguments.
template <class Actuator, class Value>
std::vector<Value> run(Actuator& actuator, size_t updates)
{
    std::vector<Value> values;
    for (size_t i = 0; i < updates; ++i) {
        actuator.update();
        values.push_back(actuator.value);
    }
    return values;
}

// Update number n, counted from 0, yields start + (end - start) * n / duration: from 0 to 8 over 4
// that is 0, 2, 4, 6, 8. With stop unset the same line continues to 10 and 12. A duration of 0
// gives the end value from the first update.
std::unique_ptr<cActFloatLinear> floatRamp(int32_t duration, float start, float end, bool stop)
{
    auto a = std::make_unique<cActFloatLinear>();
    a->duration = duration;
    a->start = start;
    a->end = end;
    a->stopAtEnd = stop;
    a->value = start;
    return a;
}

// A source that holds still: updating it leaves the value as set here, so a composite's result can
// be worked out from its own arithmetic alone.
std::unique_ptr<cActFloatFix> floatFix(float v)
{
    auto a = std::make_unique<cActFloatFix>();
    a->value = v;
    return a;
}

std::unique_ptr<cActVectorFix> vectorFix(const _sVector3d& v)
{
    auto a = std::make_unique<cActVectorFix>();
    a->value = v;
    return a;
}

std::unique_ptr<cActFloatStrip> strip(const std::vector<cActFloatStrip::Node>& nodes)
{
    auto a = std::make_unique<cActFloatStrip>();
    // The node array must be sized before it is filled, because setNode ignores an index outside
    // the current count.
    a->create(int32_t(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i)
        a->setNode(int32_t(i), nodes[i].frame, nodes[i].value);
    return a;
}

// Holds a factory rather than an actuator, so a case starts from a fresh object with its frame
// counter at the beginning. The length of the expected list also sets how many updates are run.
struct FloatCase
{
    const char* name;
    std::function<std::unique_ptr<cActFloat>()> make;
    std::vector<float> expected;
};

TEST(FloatActuators, YieldTheirSequences)
{
    const FloatCase cases[] = {
        {"ramp_stops_at_end", [] { return floatRamp(4, 0, 8, true); }, {0, 2, 4, 6, 8, 8, 8}},
        {"ramp_runs_on", [] { return floatRamp(4, 0, 8, false); }, {0, 2, 4, 6, 8, 10, 12}},
        {"ramp_without_duration_holds_end", [] { return floatRamp(0, 3, 5, true); }, {5, 5}},
        {"fixed_value_stays", [] { return floatFix(2.5f); }, {2.5f, 2.5f}},
        {"homing_settles_at_once",
         [] {
             // The step is taken from start, not from the previous value: 2 + (10 - 2) * 0.25 = 4
             // on every update. Stepping from the last value would give 5.5 on the second one.
             auto a = std::make_unique<cActFloatRationalHoming>();
             a->start = 2;
             a->target = 10;
             a->rate = 0.25f;
             return a;
         },
         {4, 4, 4}},
        {"strip_between_two_nodes",
         [] {
             return strip({{0, 0.0f}, {10, 1.0f}});
         },
         {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f, 1.0f}},
        // Frames 0 and 1 lie before every pair; frame 2 meets the pair on one frame first.
        {"strip_waits_then_takes_the_later_of_two_nodes_on_one_frame",
         [] {
             // The value of -1 shows that nothing is written before the first node's frame. The
             // pair on frame 2 has no length to divide by and gives its later value, 4; from there
             // the strip climbs to 8 over four frames, 1 per update, and holds.
             auto a = strip({{2, 2.0f}, {2, 4.0f}, {6, 8.0f}});
             a->value = -1;
             return a;
         },
         {-1, -1, 4, 5, 6, 7, 8, 8}},
        {"strip_of_one_node_keeps_its_value",
         [] {
             // Interpolation needs a pair of nodes. With a single one its 9 is not taken up, and
             // the 3 set beforehand stays.
             auto a = strip({{0, 9.0f}});
             a->value = 3;
             return a;
         },
         {3, 3}},
        {"damper_factor_one_copies",
         [] {
             // The factor is left at its default, which closes the whole gap. The second result is
             // already 2, the source's own second value, so the damper updates its source before
             // reading it; reading first would lag by one update.
             auto a = std::make_unique<cActFloatDamper>();
             a->source = floatRamp(4, 0, 8, true);
             return a;
         },
         {0, 2, 4, 6, 8, 8}},
        {"damper_half_halves_the_gap",
         [] {
             // The source yields 0 and then 16 for good. Half of the remaining gap is added on
             // each update: 0, 0 + 8 = 8, 8 + 4 = 12, 12 + 2 = 14, 14 + 1 = 15.
             auto a = std::make_unique<cActFloatDamper>();
             a->source = floatRamp(1, 0, 16, true);
             a->factor = 0.5f;
             return a;
         },
         {0, 8, 12, 14, 15}},
        {"damper_without_source_keeps_its_value",
         [] {
             auto a = std::make_unique<cActFloatDamper>();
             a->value = 7;
             return a;
         },
         {7, 7}},
        {"interpolate_between_fixed",
         [] {
             auto a = std::make_unique<cActFloatInterpolate>();
             a->from = floatFix(0);
             a->to = floatFix(10);
             a->duration = 5;
             return a;
         },
         {0, 2, 4, 6, 8, 10, 10}},
        // Both sources move on every update, the from-source included.
        {"interpolate_between_moving",
         [] {
             // On the second update the weight is 1/2, the from-ramp has reached 1 and the result
             // is 1 + (10 - 1) / 2 = 5.5. A from-source left standing at 0 would give 5.
             auto a = std::make_unique<cActFloatInterpolate>();
             a->from = floatRamp(4, 0, 4, true);
             a->to = floatFix(10);
             a->duration = 2;
             return a;
         },
         {0, 5.5f, 10, 10}},
        {"interpolate_without_duration_follows_to",
         [] {
             // The duration keeps its default, so there is no span to divide by and the to-source
             // is followed from the first update. The 100 is there to show up if the from-source
             // had any weight.
             auto a = std::make_unique<cActFloatInterpolate>();
             a->from = floatFix(100);
             a->to = floatRamp(4, 0, 8, true);
             return a;
         },
         {0, 2, 4}},
        {"interpolate_missing_source_keeps_its_value",
         [] {
             // Only the to-source is set. One missing end is enough to leave the value alone, so
             // the 1 stays instead of moving toward 10.
             auto a = std::make_unique<cActFloatInterpolate>();
             a->to = floatFix(10);
             a->value = 1;
             a->duration = 2;
             return a;
         },
         {1, 1}},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cActFloat> a = c.make();
        const std::vector<float> got = run<cActFloat, float>(*a, c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6f) << "update " << i;
    }
}

TEST(FloatActuators, StripNodesAreBoundedAndRecreated)
{
    cActFloatStrip a;
    a.create(2);
    a.setNode(0, 0, 1.0f);
    a.setNode(1, 4, 5.0f);
    a.setNode(2, 0, 99.0f); // past the nodes: ignored
    a.setNode(-1, 0, 99.0f);
    EXPECT_EQ(a.nodeCount, 2);
    // The first update evaluates frame 0, which is node 0's frame, so the result is 1. It also
    // shows that neither out-of-range call put its 99 there.
    a.update();
    EXPECT_EQ(a.value, 1.0f);
    a.create(3); // zeroed nodes in place of the old ones
    EXPECT_EQ(a.nodeCount, 3);
    // Node 1 held frame 4 and value 5 before the second create, so anything carried over from the
    // old array would show here.
    EXPECT_EQ(a.nodes[1].frame, 0);
    EXPECT_EQ(a.nodes[1].value, 0.0f);
    a.destroy();
    EXPECT_EQ(a.nodeCount, 0);
    EXPECT_EQ(a.nodes, nullptr);
    // Set after destroy, so that the next update has a known value to keep when there are no
    // nodes.
    a.value = 6;
    a.update();
    EXPECT_EQ(a.value, 6.0f);
    // A negative count is taken as an empty strip.
    a.create(-5);
    EXPECT_EQ(a.nodeCount, 0);
}

// A ramp left running for ever saturates its frame counter instead of overflowing it.
TEST(FloatActuators, AFrameCounterNearItsLimitSaturates)
{
    cActFloatLinear a;
    a.duration = 1;
    a.start = 0;
    a.end = 1;
    // The first update brings the counter to INT32_MAX. The next two would pass it, and signed
    // overflow is undefined behaviour in C++, so the counter has to be held there.
    a.frame = INT32_MAX - 1;
    a.update();
    a.update();
    a.update();
    EXPECT_EQ(a.frame, INT32_MAX);
    // The ramp climbs 1 per frame and does not stop at its end, so value and frame agree. A float
    // can't tell INT32_MAX from INT32_MAX - 1, since both round to 2147483648, so the exact check
    // is the one on the frame above.
    EXPECT_EQ(a.value, float(INT32_MAX));
}

struct VectorCase
{
    const char* name;
    std::function<std::unique_ptr<cActVector>()> make;
    std::vector<_sVector3d> expected;
};

TEST(VectorActuators, YieldTheirSequences)
{
    const VectorCase cases[] = {
        {"ramp_stops_at_end",
         [] {
             auto a = std::make_unique<cActVectorLinear>();
             a->duration = 2;
             a->start = {0, 10, -4};
             a->end = {4, 0, 4};
             a->stopAtEnd = true;
             return a;
         },
         {{0, 10, -4}, {2, 5, 0}, {4, 0, 4}, {4, 0, 4}}},
        {"ramp_runs_on",
         [] {
             auto a = std::make_unique<cActVectorLinear>();
             a->duration = 2;
             a->end = {2, 0, 0};
             return a;
         },
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"damper_half",
         [] {
             auto a = std::make_unique<cActVectorDamper>();
             a->factor = 0.5f;
             // Configured through a local of the concrete type because the damper's member points
             // to the base class, which is how duration and end stay reachable. The move below
             // hands over ownership, and the local is empty afterwards.
             auto source = std::make_unique<cActVectorLinear>();
             source->duration = 1;
             source->end = {8, -8, 16};
             source->stopAtEnd = true;
             a->source = std::move(source);
             return a;
         },
         {{0, 0, 0}, {4, -4, 8}, {6, -6, 12}}},
        {"interpolate",
         [] {
             auto a = std::make_unique<cActVectorInterpolate>();
             a->from = vectorFix({0, 0, 0});
             a->to = vectorFix({4, 8, -4});
             a->duration = 4;
             return a;
         },
         {{0, 0, 0}, {1, 2, -1}, {2, 4, -2}, {3, 6, -3}, {4, 8, -4}, {4, 8, -4}}},
        {"blend_default_half",
         [] {
             auto a = std::make_unique<cActVectorBlend>();
             a->first = vectorFix({0, 0, 0});
             a->second = vectorFix({10, 20, 30});
             return a;
         },
         {{5, 10, 15}}},
        {"blend_quarter_of_moving_sources",
         [] {
             // The factor weighs the second source: first + (second - first) * 0.25. With first at
             // {4, 0, 0} x is 4 + 4 * 0.25 = 5; one update later first is at the origin and x is 8
             // * 0.25 = 2.
             auto a = std::make_unique<cActVectorBlend>();
             a->factor = 0.25f;
             auto first = std::make_unique<cActVectorLinear>();
             first->duration = 1;
             first->start = {4, 0, 0};
             first->end = {0, 0, 0};
             first->stopAtEnd = true;
             a->first = std::move(first);
             a->second = vectorFix({8, 4, 0});
             return a;
         },
         {{5, 1, 0}, {2, 1, 0}}},
        {"shot_slows_down",
         [] {
             auto a = std::make_unique<cActVectorShoot>();
             // The arguments are the start (1, 2, 3), a point to aim at (4, 6, 3), the speed and
             // the factor applied to it after each step. The unit direction is (0.6, 0.8, 0) and
             // the steps are 10, 5 and 2.5 long. The aim point gives only the direction: the first
             // step already goes beyond it.
             a->initialize(1, 2, 3, 4, 6, 3, 10, 0.5f); // toward +(3, 4, 0)
             return a;
         },
         {{7, 10, 3}, {10, 14, 3}, {11.5f, 16, 3}}},
        {"shot_at_its_start_stays",
         [] {
             auto a = std::make_unique<cActVectorShoot>();
             // Start and aim point coincide, so there is no direction to normalise; the shot must
             // stay put rather than divide by a zero length.
             a->initialize(1, 2, 3, 1, 2, 3, 10, 0.5f);
             return a;
         },
         {{1, 2, 3}, {1, 2, 3}}},
    };
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cActVector> a = c.make();
        const std::vector<_sVector3d> got = run<cActVector, _sVector3d>(*a, c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-5f) << "update " << i;
            EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-5f) << "update " << i;
            EXPECT_NEAR(got[i].z, c.expected[i].z, 1e-5f) << "update " << i;
        }
    }
}

// Deleting a composite deletes its sources (the leak checker of the test build sees any left).
TEST(VectorActuators, CompositesOwnTheirSources)
{
    int deleted = 0;
    // Counts its own destructions through a pointer to a counter that outlives it. Marking the
    // destructor as override makes the compiler insist on a virtual one in cActVector, which
    // deletion through a base pointer needs.
    struct Counted : cActVector
    {
        explicit Counted(int* n) : count(n) {}
        ~Counted() override { ++*count; }
        void update() override {}
        int* count;
    };
    {
        auto blend = std::make_unique<cActVectorBlend>();
        blend->first = std::make_unique<Counted>(&deleted);
        auto damper = std::make_unique<cActVectorDamper>();
        damper->source = std::make_unique<Counted>(&deleted);
        // Nesting the damper checks ownership through two levels: the blend deletes the damper,
        // which in turn deletes its own source.
        blend->second = std::move(damper);
    }
    // Read after the inner scope has closed and the blend is gone: one source was held directly
    // and one through the damper.
    EXPECT_EQ(deleted, 2);
}

// The product is divided before it is added to the start, and the quotient is cut toward zero.
// Fading 255 to 0 at frame 1 of 2 gives 255 + (-255 / 2) = 255 - 127 = 128, where rounding down
// would give 127. Past the end, 0 + 255 * 5 / 2 = 637 is clamped to 255.
TEST(ColourActuators, FadeDividesTowardZeroAndClamps)
{
    struct Row
    {
        const char* name;
        int32_t from, to, frame, duration, expected;
    };
    const Row rows[] = {
        {"half_way_up", 0, 255, 1, 2, 127},
        {"half_way_down", 255, 0, 1, 2, 128},
        {"start", 40, 200, 0, 5, 40},
        {"end", 40, 200, 5, 5, 200},
        {"past_the_end_clamps_high", 0, 255, 5, 2, 255},
        {"past_the_end_clamps_low", 100, 0, 3, 2, 0},
        {"long_ramp_in_64_bits", 0, 255, 2000000000, 2000000000, 255},
        {"no_duration_is_the_end", 10, 90, 3, 0, 90},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cActColor8Linear::fade(r.from, r.to, r.frame, r.duration), r.expected);
    }
    EXPECT_EQ(cActColor8::clampStimulus(-4), 0);
    EXPECT_EQ(cActColor8::clampStimulus(300), 255);
    EXPECT_EQ(cActColor8::clampStimulus(77), 77);
}

struct ColourCase
{
    const char* name;
    bool thereAndBack;
    int32_t duration;
    // The four-number form used in the cases takes red, green, blue, alpha, while the packed form
    // has alpha on top: {0, 200, 10, 255} is 0xFF00C80A.
    _sColor8 start, end;
    std::vector<uint32_t> expected; // 0xAARRGGBB
};

TEST(ColourActuators, YieldTheirSequences)
{
    // All four channels are equal, alpha included, so an expected word repeats one byte: 0x64 is
    // 100 and the half-way 0x32 is 50.
    const _sColor8 black{0x00000000u}, grey100{0x64646464u};
    const ColourCase cases[] = {
        {"ramp_over_two_frames",
         false,
         2,
         black,
         _sColor8{0xFFFFFFFFu},
         {0x00000000u, 0x7F7F7F7Fu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        // Each channel on its own: alpha, red and green fall or rise, blue stays.
        {"ramp_channels_apart",
         false,
         4,
         _sColor8{0, 200, 10, 255},
         _sColor8{100, 0, 10, 55},
         {0xFF00C80Au, 0xCD19960Au, 0x9B32640Au, 0x694B320Au, 0x3764000Au, 0x3764000Au}},
        {"ramp_without_duration_is_the_end", false, 0, black, grey100, {0x64646464u}},
        {"there_and_back",
         true,
         4,
         black,
         grey100,
         {0x00000000u, 0x32323232u, 0x64646464u, 0x32323232u, 0x00000000u, 0x00000000u}},
        // Half of 5 is 2: at frame 5 the way back overshoots and clamps at 0.
        {"there_and_back_odd",
         true,
         5,
         black,
         grey100,
         {0x00000000u, 0x32323232u, 0x64646464u, 0x32323232u, 0x00000000u, 0x00000000u,
          0x00000000u}},
        // Half of 1 is 0: no frame to go there and back in, the end colour stays.
        {"there_and_back_of_one_frame", true, 1, black, grey100, {0x64646464u, 0x64646464u}},
        {"there_and_back_without_duration", true, 0, black, grey100, {0x64646464u}},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The there-and-back class derives from the plain ramp, so both fit one pointer type and
        // the same three fields set them up. The value is not seeded; the first update writes it.
        std::unique_ptr<cActColor8Linear> a = c.thereAndBack ? std::make_unique<cActColor8Linear2>()
                                                             : std::make_unique<cActColor8Linear>();
        a->duration = c.duration;
        a->startColor = c.start;
        a->endColor = c.end;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            a->update();
            EXPECT_EQ(a->value.color, c.expected[i]) << "update " << i;
        }
    }
}

// ---- Along a path ----

// Six points 10 apart along +x at height 0: every point of the path lies on the line.
class PathActuator : public ::testing::Test
{
protected:
    // The path is built as a file image in memory and goes through the real loader. A failed
    // assertion here makes the test framework skip the test body, so the tests can rely on a
    // loaded path.
    void SetUp() override
    {
        std::vector<PATH_VERTEX> records;
        for (int i = 0; i < 6; ++i)
            records.push_back(path_files::vertex(10.0f * float(i), 0, 0));
        const path_files::Bytes bytes = path_files::pathFile(cPathUtil::kKIND_POINT, records);
        ASSERT_TRUE(m_path.loadFromMemory(bytes.data(), bytes.size()));
    }

    // The actuators hold a plain pointer to this path. They are locals of the test bodies and so
    // are gone before the fixture destroys it.
    cPathUtil m_path;
};

TEST_F(PathActuator, TravelsWithItsOffsetsAndStopsAtTheLastPoint)
{
    cActVectorPath a;
    a.path = &m_path;
    // Positions count points, so 1 is x = 10. The value is taken before the position advances, and
    // the step left at its default moves one point per update.
    a.position = 1.0f;
    a.offset = {2, 3, 0}; // side, up, along
    // Heading +x, the side axis is (-T.z, 0, T.x) = +z.
    const std::vector<_sVector3d> expected = {{10, 3, 2}, {20, 3, 2}, {30, 3, 2},
                                              {40, 3, 2}, {50, 3, 2}, {50, 3, 2}};
    for (size_t i = 0; i < expected.size(); ++i) {
        a.update();
        EXPECT_NEAR(a.value.x, expected[i].x, 1e-4f) << "update " << i;
        EXPECT_NEAR(a.value.y, expected[i].y, 1e-4f) << "update " << i;
        EXPECT_NEAR(a.value.z, expected[i].z, 1e-4f) << "update " << i;
    }
    // The index of the last of the six points; the final update repeats x = 50 instead of running
    // off the path.
    EXPECT_EQ(a.position, 5.0f);
}

TEST_F(PathActuator, ANegativeStepLooksBackAndStopsAtPositionZero)
{
    cActVectorPath a;
    a.path = &m_path;
    a.position = 2.0f;
    a.step = -1.0f;
    // With "along" pointing to -x, 5 is taken from x: 20 - 5 = 15, 10 - 5 = 5, 0 - 5 = -5. The
    // heading still holds at position 0, where no earlier point is left to look back to.
    a.offset = {2, 0, 5};
    // Looking toward -x: the side axis is -z and "along" points to -x.
    const std::vector<_sVector3d> expected = {{15, 0, -2}, {5, 0, -2}, {-5, 0, -2}, {-5, 0, -2}};
    for (size_t i = 0; i < expected.size(); ++i) {
        a.update();
        EXPECT_NEAR(a.value.x, expected[i].x, 1e-4f) << "update " << i;
        EXPECT_NEAR(a.value.z, expected[i].z, 1e-4f) << "update " << i;
    }
    EXPECT_EQ(a.position, 0.0f);
}

TEST_F(PathActuator, NoPathOrTooFewPointsMoveNothingAndDoubledPointsNoOffset)
{
    cActVectorPath none;
    none.value = {1, 2, 3};
    none.update();
    EXPECT_EQ(none.value, _sVector3d(1, 2, 3));
    // The position was not set above, so this is its initial value: without a path the update does
    // not step it either.
    EXPECT_EQ(none.position, 50.0f);

    cPathUtil empty;
    cActVectorPath unloaded;
    unloaded.path = &empty;
    unloaded.value = {1, 2, 3};
    unloaded.update();
    EXPECT_EQ(unloaded.value, _sVector3d(1, 2, 3));

    // Every point on one spot: no tangent, so only the upward offset applies (no NaN).
    std::vector<PATH_VERTEX> records(4, path_files::vertex(7, 8, 9));
    const path_files::Bytes bytes = path_files::pathFile(cPathUtil::kKIND_POINT, records);
    cPathUtil spot;
    ASSERT_TRUE(spot.loadFromMemory(bytes.data(), bytes.size()));
    cActVectorPath still;
    still.path = &spot;
    still.position = 1.0f;
    still.offset = {2, 3, 5};
    still.update();
    // Only 3 is added to the height, 8 + 3 = 11. The side offset 2 and the along offset 5 need a
    // heading and are dropped. A NaN from normalising a zero tangent would fail this, as it
    // compares unequal to everything.
    EXPECT_EQ(still.value, _sVector3d(7, 11, 9));
}

} // namespace
} // namespace actuator_test
