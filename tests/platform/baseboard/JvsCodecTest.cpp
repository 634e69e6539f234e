// JVS framing: round trips with framing bytes anywhere in a frame, and every refusal counted
// without a byte read or written outside its buffer.
#include "platform/baseboard/amJvs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes encodeFrame(uint8_t node, const Bytes& data)
{
    Bytes wire(kAM_JVS_MAX_FRAME);
    const int n = amJvsEncode(node, data.data(), data.size(), wire.data(), wire.size());
    EXPECT_GT(n, 0);
    wire.resize(size_t(std::max(n, 0)));
    return wire;
}

// Data whose sum (with node 1) comes out as the wanted byte.
Bytes dataWithSum(uint8_t wanted)
{
    Bytes data = {0x01, 0x02, 0x00};
    data.back() = uint8_t(wanted - amJvsSum(1, data.data(), data.size()));
    return data;
}

// Decodes one whole frame, which must be good and carry node and data.
void expectFrame(const Bytes& wire, uint8_t node, const Bytes& data)
{
    amJvsFrame frame;
    size_t used = 0;
    amJvsCounters counters;
    ASSERT_EQ(amJvsDecode(wire.data(), wire.size(), &frame, &used, &counters), AM_JVS_DECODE_OK);
    EXPECT_EQ(used, wire.size());
    EXPECT_EQ(frame.node, node);
    EXPECT_EQ(Bytes(frame.data, frame.data + frame.count), data);
    EXPECT_EQ(counters.frames, 1u);
    EXPECT_EQ(counters.badEscape, 0u);
}

struct RoundTrip
{
    const char* name;
    uint8_t node;
    Bytes data;
};

TEST(JvsCodec, RoundTripsEveryFrameIncludingFramingBytesInside)
{
    const RoundTrip cases[] = {
        {"plain", 1, {0x20, 0x02, 0x02}},
        {"sync_in_data", 1, {0xE0, 0x11, 0xE0}},
        {"escape_in_data", 1, {0xD0, 0xD0, 0x33}},
        {"escaped_forms_in_data", 1, {0xDF, 0xCF, 0xD0, 0xE0}},
        {"sync_as_node", 0xE0, {0x10}},
        {"escape_as_node", 0xD0, {0x10}},
        {"sum_is_sync", 1, dataWithSum(0xE0)},
        {"sum_is_escape", 1, dataWithSum(0xD0)},
        {"length_is_escape", 1, Bytes(0xD0 - 1, 0x42)}, // length byte 0xD0
        {"length_is_sync", 1, Bytes(0xE0 - 1, 0x42)},   // length byte 0xE0
        {"longest_all_syncs", 1, Bytes(kAM_JVS_MAX_DATA, 0xE0)},
        {"single_byte", kAM_JVS_NODE_BROADCAST, {0xF0}},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes wire = encodeFrame(c.node, c.data);
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire[0], kAM_JVS_SYNC);
        EXPECT_EQ(std::count(wire.begin(), wire.end(), kAM_JVS_SYNC), 1)
            << "a sync inside the frame would start a new one";
        expectFrame(wire, c.node, c.data);
    }
}

// Any byte may be escaped: D0 followed by b stands for b + 1 (FF for 0x00), in every field of
// the frame, though our writer escapes only E0 and D0. Only a sync after the escape is refused.
TEST(JvsCodec, EveryEscapedByteStandsForTheByteAfterIt)
{
    for (unsigned b = 0; b <= 0xFF; ++b) {
        if (b == kAM_JVS_SYNC)
            continue;
        SCOPED_TRACE(b);
        const uint8_t value = uint8_t(b + 1);
        const Bytes data = {0x20, value};
        const uint8_t sum = amJvsSum(value, data.data(), data.size());
        // Node, the data byte and the sum escaped (the sum E1 cannot be: D0 E0 is a sync);
        // length 3 as it stands.
        Bytes wire = {kAM_JVS_SYNC, kAM_JVS_ESCAPE, uint8_t(b), 0x03,
                      0x20,         kAM_JVS_ESCAPE, uint8_t(b)};
        if (sum == kAM_JVS_SYNC + 1)
            wire.push_back(sum);
        else
            wire.insert(wire.end(), {kAM_JVS_ESCAPE, uint8_t(sum - 1)});
        expectFrame(wire, value, data);
        // The writer's form of the same frame escapes only the framing bytes.
        const Bytes written = encodeFrame(value, data);
        const size_t escapes = size_t(std::count(written.begin(), written.end(), kAM_JVS_ESCAPE));
        const size_t framing = size_t(value == kAM_JVS_SYNC || value == kAM_JVS_ESCAPE) * 2
                               + size_t(sum == kAM_JVS_SYNC || sum == kAM_JVS_ESCAPE);
        EXPECT_EQ(escapes, framing);
    }
    // An escaped length byte: D0 02 is length 3.
    expectFrame({kAM_JVS_SYNC, 0x01, kAM_JVS_ESCAPE, 0x02, 0x11, 0x22, 0x37}, 0x01, {0x11, 0x22});
}

TEST(JvsCodec, EncodeRefusesBadCountsAndNeverWritesPastCapacity)
{
    uint8_t data[kAM_JVS_MAX_DATA + 1] = {};
    uint8_t out[kAM_JVS_MAX_FRAME];
    EXPECT_EQ(amJvsEncode(1, data, 0, out, sizeof out), -1) << "empty frame";
    EXPECT_EQ(amJvsEncode(1, data, kAM_JVS_MAX_DATA + 1, out, sizeof out), -1)
        << "length byte overflows";

    const Bytes payload = {0xE0, 0xD0, 0x01};
    const Bytes whole = encodeFrame(1, payload);
    for (size_t capacity = 0; capacity < whole.size(); ++capacity) {
        Bytes guarded(capacity + 4, 0xAA);
        EXPECT_EQ(amJvsEncode(1, payload.data(), payload.size(), guarded.data(), capacity), -1)
            << "capacity " << capacity;
        EXPECT_TRUE(std::all_of(guarded.begin() + long(capacity), guarded.end(),
                                [](uint8_t b) { return b == 0xAA; }))
            << "wrote past capacity " << capacity;
    }
}

TEST(JvsCodec, EveryCutOfAFrameIsRefusedAsTruncated)
{
    const Bytes wire = encodeFrame(1, {0x01, 0xE0, 0xD0, 0x55});
    for (size_t cut = 1; cut < wire.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A copy of exactly the cut size, so that the sanitizer sees any read past it.
        const Bytes part(wire.begin(), wire.begin() + long(cut));
        amJvsFrame frame;
        size_t used = 0;
        amJvsCounters counters;
        EXPECT_EQ(amJvsDecode(part.data(), part.size(), &frame, &used, &counters),
                  AM_JVS_DECODE_TRUNCATED);
        EXPECT_EQ(used, part.size());
        EXPECT_EQ(counters.truncated, 1u);
        EXPECT_EQ(counters.frames, 0u);
    }
}

struct Refusal
{
    const char* name;
    Bytes wire;
    amJvsDecodeResult result;
    uint32_t amJvsCounters::*counter;
    size_t consumed;
};

TEST(JvsCodec, DamagedFramesAreRefusedAndCounted)
{
    Bytes badSum = encodeFrame(1, {0x01, 0x02});
    badSum.back() ^= 0x01;
    const Refusal cases[] = {
        {"bad_sum", badSum, AM_JVS_DECODE_BAD_SUM, &amJvsCounters::badSum, badSum.size()},
        {"zero_length",
         {0xE0, 0x01, 0x00, 0x01, 0x02},
         AM_JVS_DECODE_BAD_LENGTH,
         &amJvsCounters::badLength,
         5},
        {"zero_length_then_sync",
         {0xE0, 0x01, 0x00, 0x05, 0xE0, 0x01},
         AM_JVS_DECODE_BAD_LENGTH,
         &amJvsCounters::badLength,
         4},
        {"escape_then_sync",
         {0xE0, 0x01, 0x03, 0xD0, 0xE0, 0x01, 0x02},
         AM_JVS_DECODE_BAD_ESCAPE,
         &amJvsCounters::badEscape,
         4},
        {"escape_at_end",
         {0xE0, 0x01, 0x03, 0xD0},
         AM_JVS_DECODE_TRUNCATED,
         &amJvsCounters::truncated,
         4},
        {"cut_by_new_sync",
         {0xE0, 0x01, 0x05, 0x10, 0xE0, 0x01, 0x02, 0x11, 0x14},
         AM_JVS_DECODE_TRUNCATED,
         &amJvsCounters::truncated,
         4},
        {"length_beyond_bytes",
         {0xE0, 0x01, 0xFF, 0x01},
         AM_JVS_DECODE_TRUNCATED,
         &amJvsCounters::truncated,
         4},
        {"no_sync", {0x01, 0x02, 0x03}, AM_JVS_DECODE_NO_FRAME, &amJvsCounters::noise, 3},
        {"empty", {}, AM_JVS_DECODE_NO_FRAME, &amJvsCounters::frames, 0},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        amJvsFrame frame;
        frame.count = 0x77;
        size_t used = 99;
        amJvsCounters counters;
        EXPECT_EQ(amJvsDecode(c.wire.data(), c.wire.size(), &frame, &used, &counters), c.result);
        EXPECT_EQ(used, c.consumed);
        EXPECT_EQ(frame.count, 0x77) << "a refused frame leaves the output alone";
        EXPECT_EQ(counters.frames, 0u);
        if (c.result != AM_JVS_DECODE_NO_FRAME || !c.wire.empty()) {
            EXPECT_GE(counters.*c.counter, 1u);
        }
    }
}

TEST(JvsCodec, StreamResynchronisesOnTheNextSyncAfterNoiseAndDamage)
{
    Bytes stream = {0x11, 0x22}; // noise
    const Bytes first = encodeFrame(1, {0xE0, 0x01});
    Bytes cut(first.begin(), first.begin() + 3); // cut short by the next frame's sync
    const Bytes second = encodeFrame(2, {0xD0});
    Bytes damaged = encodeFrame(3, {0x05, 0x06});
    damaged[3] ^= 0x08; // bad sum
    const Bytes third = encodeFrame(4, {0x07});
    for (const Bytes* part : std::initializer_list<const Bytes*>{&cut, &second, &damaged, &third})
        stream.insert(stream.end(), part->begin(), part->end());

    amJvsCounters counters;
    std::vector<uint8_t> nodes;
    size_t at = 0;
    while (at < stream.size()) {
        amJvsFrame frame;
        size_t used = 0;
        if (amJvsDecode(stream.data() + at, stream.size() - at, &frame, &used, &counters)
            == AM_JVS_DECODE_OK)
            nodes.push_back(frame.node);
        ASSERT_GT(used, 0u);
        at += used;
    }
    EXPECT_EQ(nodes, (std::vector<uint8_t>{2, 4}));
    EXPECT_EQ(counters.noise, 2u);
    EXPECT_EQ(counters.truncated, 1u);
    EXPECT_EQ(counters.badSum, 1u);
    EXPECT_EQ(counters.frames, 2u);
}

} // namespace
