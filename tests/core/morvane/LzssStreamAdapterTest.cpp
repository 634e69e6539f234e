/*
 * Checks the LZSS stream adapter against hand-checked bytes, a second decoder written here and a
 * fixture from another encoder. Data goes through the shared compress and decompress helpers,
 * which cut writes and reads into pieces, and the result must not depend on the cuts. The
 * parameterised suites take their cases from tables, and a body without a header gets one from
 * withHeader first. The remaining tests cover refused headers, cut data, a target that stops
 * taking bytes, the end of the data, and ownership of the target.
 */
#include "core/morvane/LzssDecoder.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/StreamAdapterLZSS.h"
#include "tests/core/morvane/CompressionTestStreams.h"
#include "tools/samples/CompressionSamples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lztest::Bytes;
using morvane::Stream;
using morvane::StreamAdapterLZSS;

// The length comes from the string, so no terminating zero gets into the data.
Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The decoder exactly as the format reads: a 4096-byte ring walked one byte at a time. The
// adapter's decoder keeps a linear history instead, so the two must agree on every input.
Bytes referenceDecode(const Bytes& body)
{
    // The zeros are part of the format: a match may point at places no data has reached yet, and
    // it then yields zeros.
    uint8_t ring[4096] = {};
    // Writing starts at 4096 - 18, where 18 is the longest match (0x0F + 3).
    unsigned r = 4078;
    unsigned flags = 0;
    size_t i = 0;
    Bytes out;
    for (;;) {
        // The 0xFF00 set when a flag byte is loaded counts the items. Bit 8 stays set for seven
        // shifts and is clear after the eighth, when the next flag byte is due. The initial 0
        // forces a load on the first pass.
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            // The input running out ends decoding quietly, whether between items or within one.
            // This decoder reports no failure; the adapter is expected to tell the two apart.
            if (i >= body.size()) {
                break;
            }
            flags = body[i++] | 0xFF00u;
        }
        if (flags & 1) {
            if (i >= body.size()) {
                break;
            }
            out.push_back(body[i]);
            ring[r] = body[i++];
            r = (r + 1) & 4095;
        } else {
            if (i + 1 >= body.size()) {
                break;
            }
            // The low position byte comes first; the second byte holds the top four position bits
            // and the length less 3. For EE F6 the position is 0xEE | 0xF00 = 0xFEE = 4078, and
            // the length is 6 + 3 = 9.
            const unsigned position = body[i] | ((body[i + 1] & 0xF0u) << 4);
            const unsigned length = (body[i + 1] & 0x0Fu) + 3;
            i += 2;
            // Copying byte by byte lets a match read what it has just written, so one literal can
            // become a run. Each byte is read before the ring is written, so a match starting at r
            // itself gets the old contents.
            for (unsigned k = 0; k < length; ++k) {
                const uint8_t c = ring[(position + k) & 4095];
                out.push_back(c);
                ring[r] = c;
                r = (r + 1) & 4095;
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Hand-checked data.

struct GoldenCase
{
    // This becomes part of the gtest test name, so it must be unique in its suite and made of
    // letters and digits.
    const char* name;
    Bytes plain;
    // The whole stream, with the four header bytes that the test skips before it calls the
    // reference decoder.
    Bytes compressed;
};

class LzssGolden : public ::testing::TestWithParam<GoldenCase>
{};

TEST_P(LzssGolden, EncoderWritesAndDecoderReadsTheHandCheckedBytes)
{
    const GoldenCase& c = GetParam();
    EXPECT_EQ(lztest::compress<StreamAdapterLZSS>(c.plain), c.compressed);
    // Single-byte writes must give identical output, so the encoder may not let the end of a write
    // cut a match short.
    EXPECT_EQ(lztest::compress<StreamAdapterLZSS>(c.plain, 1), c.compressed)
        << "written byte by byte";
    const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZSS>(c.compressed);
    EXPECT_EQ(decoded.bytes, c.plain);
    EXPECT_FALSE(decoded.failed);
    EXPECT_TRUE(decoded.terminated);
    EXPECT_EQ(referenceDecode(Bytes(c.compressed.begin() + 4, c.compressed.end())), c.plain);
}

// Each stream opens with the header 59 53 01 00. In HundredZeros r goes 4078, 0, 18, 36, 54, 72,
// so the matches after the first start at 4095, 17, 35, 53 and 71. Five matches of 18 and one of
// 10 make 100 bytes, and the six items fit under a single flag byte of 0.
INSTANTIATE_TEST_SUITE_P(
    Data, LzssGolden,
    ::testing::Values(
        GoldenCase{"Empty", {}, {0x59, 0x53, 0x01, 0x00}},
        GoldenCase{
            "ThreeLiterals", bytesOf("abc"), {0x59, 0x53, 0x01, 0x00, 0x07, 0x61, 0x62, 0x63}},
        // Two full groups: eight literals under flag 0xFF, then two under 0x03.
        GoldenCase{"TenLiterals",
                   bytesOf("abcdefghij"),
                   {0x59, 0x53, 0x01, 0x00, 0xFF, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
                    0x03, 0x69, 0x6A}},
        // Three literals, then 9 bytes from position 4078 (0xFEE), overlapping what they produce.
        GoldenCase{"RepeatedTriple",
                   bytesOf("abcabcabcabc"),
                   {0x59, 0x53, 0x01, 0x00, 0x07, 0x61, 0x62, 0x63, 0xEE, 0xF6}},
        // The zero-filled ring matches at once: 18 bytes from 4060 (the last of the strings put in
        // before the data), then 18 from the position just behind r each time, and 10 at the end.
        GoldenCase{"HundredZeros",
                   Bytes(100, 0),
                   {0x59, 0x53, 0x01, 0x00, 0x00, 0xDC, 0xFF, 0xFF, 0xFF, 0x11, 0x0F, 0x23, 0x0F,
                    0x35, 0x0F, 0x47, 0x07}}),
    [](const ::testing::TestParamInfo<GoldenCase>& row) { return std::string(row.param.name); });

struct HandBodyCase
{
    const char* name;
    // The body starts at the first flag byte; the test puts the header in front.
    Bytes body;
    Bytes plain;
};

class LzssHandBody : public ::testing::TestWithParam<HandBodyCase>
{};

TEST_P(LzssHandBody, DecodesAsTheRingDefines)
{
    const HandBodyCase& c = GetParam();
    // The table is checked against the reference decoder first, so a slip in a case is not taken
    // for an adapter failure.
    ASSERT_EQ(referenceDecode(c.body), c.plain) << "the case itself is wrong";
    // Reads of 1 and 5 end in the middle of matches, so the adapter has to carry the rest of a
    // match into the next read.
    for (size_t chunk : {size_t(1), size_t(5), size_t(4096)}) {
        const lztest::Decoded decoded =
            lztest::decompress<StreamAdapterLZSS>(lztest::withHeader(1, c.body), chunk);
        EXPECT_EQ(decoded.bytes, c.plain) << "reads of " << chunk;
        EXPECT_FALSE(decoded.failed) << "reads of " << chunk;
    }
}

// In MatchAtTheCurrentPosition two literals move r from 4078 to 4080, and F0 F0 means position
// 0xFF0 = 4080, length 3. In MatchAcrossTheRingEnd the 18 literals bring r to 0. FA FF then reads
// 18 bytes from 4090, where "mnopqr" lies, and repeats those six bytes three times.
INSTANTIATE_TEST_SUITE_P(
    Bodies, LzssHandBody,
    ::testing::Values(
        // Position 0 before any data was written there: the ring's initial zeros.
        HandBodyCase{"MatchBeforeTheDataStart", {0x00, 0x00, 0x0F}, Bytes(18, 0)},
        // Position 4080 is r itself: the oldest byte of the ring, still zero.
        HandBodyCase{
            "MatchAtTheCurrentPosition", {0x03, 'a', 'b', 0xF0, 0xF0}, {'a', 'b', 0, 0, 0}},
        // Distance 1: the one literal repeated 18 times.
        HandBodyCase{"RunFromTheLastByte", {0x01, 'a', 0xEE, 0xFF}, Bytes(19, 'a')},
        // Wrapping: 18 literals fill 4078 to 4095, then a match reads 4090 to 4095 and goes on
        // at 0, where it meets the bytes it has just written there.
        HandBodyCase{"MatchAcrossTheRingEnd",
                     {0xFF, 'a', 'b', 'c', 'd', 'e', 'f',  'g', 'h', 0xFF, 'i', 'j',
                      'k',  'l', 'm', 'n', 'o', 'p', 0x03, 'q', 'r', 0xFA, 0xFF},
                     bytesOf("abcdefghijklmnopqr"
                             "mnopqrmnopqrmnopqr")},
        // The missing items of a last group are matches: a 0 flag bit with no bytes is the end.
        HandBodyCase{"LastGroupShort", {0x01, 'z'}, {'z'}}),
    [](const ::testing::TestParamInfo<HandBodyCase>& row) { return std::string(row.param.name); });

TEST(LzssStreamAdapter, DecoderAgreesWithTheRingOnArbitraryBodies)
{
    // Any body is valid data up to its end; the two decoders must produce the same bytes.
    samples::Random random(11);
    // The added 1 keeps the read size above zero, as an empty read would end the helper's loop at
    // once. The failed flag is not checked, because an arbitrary body may well stop inside an
    // item.
    for (int round = 0; round < 300; ++round) {
        Bytes body = samples::makeRandomBytes(random.below(3000), static_cast<uint32_t>(round + 1));
        const Bytes expected = referenceDecode(body);
        const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZSS>(
            lztest::withHeader(1, body), 1 + random.below(600));
        ASSERT_EQ(decoded.bytes, expected) << "round " << round;
    }
}

TEST(LzssStreamAdapter, AgreesWithTheIndependentEncoderOnTheTextFixture)
{
    // Written by the fixture generator's own encoder, not by this one.
    const Bytes plain = lztest::readFixture("lz_text.bin");
    const Bytes compressed = lztest::readFixture("lz_text.lzss");
    // An unreadable fixture comes back empty, so the size check stops the test before it compares
    // nothing with nothing.
    ASSERT_EQ(plain.size(), 60000u) << "fixture missing";
    ASSERT_FALSE(compressed.empty()) << "fixture missing";
    // Equal bytes ask more than equal decoded data: both encoders must pick the same match at each
    // step.
    EXPECT_EQ(lztest::compress<StreamAdapterLZSS>(plain), compressed);
    const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZSS>(compressed, 1000);
    EXPECT_FALSE(decoded.failed);
    EXPECT_EQ(decoded.bytes, plain);
}

// ---------------------------------------------------------------------------------------------
// Round trips in pieces.

struct SampleCase
{
    const char* name;
    Bytes data;
};

// The sizes sit on and around the two limits of the format, the longest match of 18 and the ring
// of 4096, with single bytes and one large piece at the ends.
const size_t kChunks[] = {1, 2, 3, 7, 17, 18, 19, 255, 4095, 4096, 4097, 65536};

class LzssRoundTrip : public ::testing::TestWithParam<SampleCase>
{};

TEST_P(LzssRoundTrip, AnySplitOfWritesGivesTheSameData)
{
    const Bytes& data = GetParam().data;
    // The output of one single write is the yardstick; it is itself checked with the reference
    // decoder before the split writes are compared with it.
    const Bytes whole = lztest::compress<StreamAdapterLZSS>(data);
    EXPECT_EQ(referenceDecode(Bytes(whole.begin() + 4, whole.end())), data);
    for (size_t chunk : kChunks) {
        EXPECT_EQ(lztest::compress<StreamAdapterLZSS>(data, chunk), whole) << "writes of " << chunk;
    }
}

TEST_P(LzssRoundTrip, AnySplitOfReadsGivesTheBytesWritten)
{
    const Bytes& data = GetParam().data;
    const Bytes compressed = lztest::compress<StreamAdapterLZSS>(data);
    for (size_t chunk : kChunks) {
        const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZSS>(compressed, chunk);
        EXPECT_FALSE(decoded.failed) << "reads of " << chunk;
        EXPECT_TRUE(decoded.terminated) << "reads of " << chunk;
        EXPECT_EQ(decoded.bytes, data) << "reads of " << chunk;
    }
}

TEST_P(LzssRoundTrip, TargetDeliveringFewBytesPerReadGivesTheBytesWritten)
{
    const Bytes& data = GetParam().data;
    const Bytes compressed = lztest::compress<StreamAdapterLZSS>(data);
    // Steps of 1 split the header and the two-byte match items, so the adapter has to resume
    // inside them. A source remembers its position, hence a new one for each step.
    for (unsigned step : {1u, 2u, 3u, 4095u}) {
        lztest::TrickleStream source(compressed, step);
        const lztest::Decoded decoded = lztest::decompressFrom<StreamAdapterLZSS>(source, 777);
        EXPECT_FALSE(decoded.failed) << "target steps of " << step;
        EXPECT_EQ(decoded.bytes, data) << "target steps of " << step;
    }
}

// SeventeenBytes stays one byte below the longest match, and Empty leaves a stream of the header
// alone.
INSTANTIATE_TEST_SUITE_P(
    Samples, LzssRoundTrip,
    ::testing::Values(SampleCase{"Empty", {}}, SampleCase{"OneByte", {0xFF}},
                      SampleCase{"SeventeenBytes", bytesOf("seventeen bytes!!")},
                      SampleCase{"Text", samples::makeTextLike(100000, 3)},
                      SampleCase{"MeshFloats", samples::makeMeshLike(70000, 5)},
                      SampleCase{"RandomBytes", samples::makeRandomBytes(30000, 9)},
                      SampleCase{"Zeros", Bytes(50000, 0)}),
    [](const ::testing::TestParamInfo<SampleCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// Refusals and failures.

struct BadHeaderCase
{
    const char* name;
    // The complete stream as the adapter sees it; nothing is put in front of it.
    Bytes stream;
};

class LzssBadHeader : public ::testing::TestWithParam<BadHeaderCase>
{};

TEST_P(LzssBadHeader, IsRefusedAndDeliversNothing)
{
    const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZSS>(GetParam().stream);
    EXPECT_TRUE(decoded.refused);
    EXPECT_TRUE(decoded.terminated);
    // In the last two cases valid items follow the wrong header, so this also shows that none of
    // them are decoded.
    EXPECT_TRUE(decoded.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Headers, LzssBadHeader,
    ::testing::Values(BadHeaderCase{"Nothing", {}}, BadHeaderCase{"TwoBytes", {0x59, 0x53}},
                      BadHeaderCase{"LzwFormat", {0x59, 0x53, 0x02, 0x00, 0x07, 0x61, 0x62, 0x63}},
                      BadHeaderCase{"WrongMagic",
                                    {0x53, 0x59, 0x01, 0x00, 0x07, 0x61, 0x62, 0x63}}),
    [](const ::testing::TestParamInfo<BadHeaderCase>& row) { return std::string(row.param.name); });

struct TruncatedCase
{
    const char* name;
    Bytes body;
    // The bytes of the items that are complete before the cut; they must arrive even though the
    // stream fails afterwards.
    Bytes deliveredFirst;
};

class LzssTruncated : public ::testing::TestWithParam<TruncatedCase>
{};

TEST_P(LzssTruncated, DeliversTheBytesBeforeTheCutAndThenFails)
{
    const TruncatedCase& c = GetParam();
    for (size_t chunk : {size_t(1), size_t(4096)}) {
        const lztest::Decoded decoded =
            lztest::decompress<StreamAdapterLZSS>(lztest::withHeader(1, c.body), chunk);
        EXPECT_EQ(decoded.bytes, c.deliveredFirst) << "reads of " << chunk;
        EXPECT_TRUE(decoded.failed) << "reads of " << chunk;
        EXPECT_TRUE(decoded.terminated) << "reads of " << chunk;
    }
}

// A stream fails when it stops where an item is still due. HalfAMatch has one byte of a two-byte
// match, and 03 'a' promises a second literal. Compare 01 'z' among the hand-made bodies, which
// stops after its literal with zero flag bits left and counts as a proper end.
INSTANTIATE_TEST_SUITE_P(Cuts, LzssTruncated,
                         ::testing::Values(
                             // The encoder writes a group only with at least one item in it.
                             TruncatedCase{"FlagByteAlone", {0x00}, {}},
                             TruncatedCase{"LiteralMissing", {0x01}, {}},
                             TruncatedCase{"SecondLiteralMissing", {0x03, 'a'}, {'a'}},
                             TruncatedCase{"HalfAMatch", {0x01, 'a', 0xEE}, {'a'}},
                             TruncatedCase{"NextGroupWithoutItems",
                                           {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00},
                                           bytesOf("abcdefgh")}),
                         [](const ::testing::TestParamInfo<TruncatedCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(LzssStreamAdapter, EveryCutOfTheDataDeliversOnlyAPrefix)
{
    const Bytes data = samples::makeTextLike(3000, 4);
    const Bytes compressed = lztest::compress<StreamAdapterLZSS>(data);
    size_t failed = 0;
    // Cuts start behind the four header bytes, since a shorter stream would be refused rather than
    // decoded.
    for (size_t length = 4; length < compressed.size(); ++length) {
        const Bytes cut(compressed.begin(), compressed.begin() + static_cast<long>(length));
        const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZSS>(cut, 333);
        ASSERT_LT(decoded.bytes.size(), data.size()) << "cut at " << length << " read as complete";
        ASSERT_TRUE(std::equal(decoded.bytes.begin(), decoded.bytes.end(), data.begin()))
            << "cut at " << length << " delivered bytes that were not written";
        failed += decoded.failed ? 1 : 0;
    }
    // Without a length field a cut after a match item cannot be told from an end; every cut
    // inside an item or before a literal can.
    EXPECT_GT(failed, 0u);
}

TEST(LzssStreamAdapter, TargetTakingTooFewBytesFailsTheWriter)
{
    const Bytes data = samples::makeTextLike(20000, 2);
    lztest::LimitedSink sink(50);
    StreamAdapterLZSS adapter;
    adapter.initialize(Stream::STREAM_MODE_NONE);
    adapter.attach(&sink, false);
    adapter.initializeWrite();
    // The sink takes 50 bytes, of which 4 are the header. The returned count leaves the header
    // out, so 46 remain.
    EXPECT_EQ(adapter.write(data.data(), static_cast<unsigned>(data.size())), 46u);
    EXPECT_EQ(adapter.getStreamState(), Stream::STREAM_STATE_FAILED);
    // A failed writer stays failed and takes nothing more.
    EXPECT_EQ(adapter.write(data.data(), 10), 0u);
}

TEST(LzssStreamAdapter, DataIsEndedOnceAndLaterWritesFail)
{
    morvane::MemoryStream target;
    target.initializeWriteBuffer(0);
    StreamAdapterLZSS adapter;
    adapter.initialize(Stream::STREAM_MODE_NONE);
    adapter.attach(&target, false);
    adapter.initializeWrite();
    // The result counts compressed bytes passed on, not input taken, so 0 is no error here.
    EXPECT_EQ(adapter.write(reinterpret_cast<const unsigned char*>("abc"), 3), 0u)
        << "three bytes are still gathering";
    // Flushing ends the data: the gathered bytes go out as a last short group. A second flush must
    // add nothing, and a later write must fail without touching the target.
    adapter.flush();
    const Bytes ended = lztest::writtenBytes(target);
    EXPECT_EQ(ended, (Bytes{0x59, 0x53, 0x01, 0x00, 0x07, 0x61, 0x62, 0x63}));
    adapter.flush();
    EXPECT_EQ(lztest::writtenBytes(target), ended);
    EXPECT_EQ(adapter.write(reinterpret_cast<const unsigned char*>("d"), 1), 0u);
    EXPECT_EQ(adapter.getStreamState(), Stream::STREAM_STATE_FAILED);
    EXPECT_EQ(lztest::writtenBytes(target), ended);
}

TEST(LzssStreamAdapter, WriteReportsTheCompressedBytesPassedOn)
{
    morvane::MemoryStream target;
    target.initializeWriteBuffer(0);
    StreamAdapterLZSS adapter;
    adapter.initialize(Stream::STREAM_MODE_WRITE); // initialises for writing before attach
    adapter.attach(&target, false);
    const Bytes data = samples::makeTextLike(10000, 6);
    const unsigned passed = adapter.write(data.data(), static_cast<unsigned>(data.size()));
    // The 4 is the header, which the target holds but the count leaves out. There is no flush
    // before the comparison, so input still held by the encoder is in neither figure.
    EXPECT_EQ(passed + 4, lztest::writtenBytes(target).size());
    EXPECT_GT(passed, 0u);
}

TEST(LzssStreamAdapter, OwnedTargetIsDeletedWithTheAdapter)
{
    // An owned LZSS adapter over a memory stream: one delete ends and releases the chain.
    morvane::MemoryStream sink;
    sink.initializeWriteBuffer(0);
    const Bytes data = samples::makeTextLike(5000, 8);
    {
        // The inner adapter has to come from new, because the outer one is attached as its owner
        // and deletes it. The outer destructor must write the end of its data into the inner
        // adapter before that delete, and the inner one then ends its own data in the sink, which
        // outlives both.
        auto* inner = new StreamAdapterLZSS;
        inner->attach(&sink, false);
        inner->initializeWrite();
        StreamAdapterLZSS outer;
        outer.attach(inner, true);
        outer.initializeWrite();
        outer.write(data.data(), static_cast<unsigned>(data.size()));
    }
    const lztest::Decoded once = lztest::decompress<StreamAdapterLZSS>(lztest::writtenBytes(sink));
    ASSERT_FALSE(once.failed);
    // The data was compressed twice, so the first pass yields the outer adapter's stream and the
    // second the original bytes.
    EXPECT_EQ(lztest::decompress<StreamAdapterLZSS>(once.bytes).bytes, data);
}

TEST(LzssStreamAdapter, ReadBoundedByTheRequestedCount)
{
    const Bytes data(5000, 'q');
    const Bytes compressed = lztest::compress<StreamAdapterLZSS>(data);
    morvane::MemoryStream source;
    source.initializeReadBuffer(compressed.data(), static_cast<unsigned>(compressed.size()));
    StreamAdapterLZSS adapter;
    adapter.attach(&source, false);
    adapter.initializeRead();
    // Matches of 18 bytes decode past a read of 5; the rest must wait for the next read.
    Bytes out(16, 0xEE);
    // The buffer is larger than the request and filled with a value other than 'q', so a byte
    // written too far shows up in the loop below.
    EXPECT_EQ(adapter.read(out.data(), 5), 5u);
    for (size_t i = 5; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0xEE) << "byte written past the request at " << i;
    }
    // Decoded bytes that have not been handed out yet keep the adapter from counting as
    // terminated.
    EXPECT_FALSE(adapter.isTerminated());
    Bytes rest(data.size());
    // The second read must deliver the other 4995 bytes, starting with those left from the match
    // that the first read cut.
    EXPECT_EQ(adapter.read(rest.data(), static_cast<unsigned>(rest.size())), data.size() - 5);
    EXPECT_TRUE(adapter.isTerminated());
}

} // namespace
