/*
 * Checks the LZW stream adapter and its decoder against each other and against code streams the
 * tests build or store themselves. BitWriter packs codes and BitReader unpacks them at the widths
 * widthOfCode predicts, so a mistake shared by encoder and decoder still shows up. Round trips
 * then vary the write size, the read size and the number of bytes the target delivers, and expect
 * the same result each time. The last tests cover refused headers, corrupt or cut code streams,
 * full targets, and the order of flush, later writes and deletion.
 */
#include "core/morvane/LzwDecoder.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/StreamAdapterLZW.h"
#include "tests/core/morvane/CompressionTestStreams.h"
#include "tools/samples/CompressionSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using lztest::Bytes;
using morvane::Stream;
using morvane::StreamAdapterLZW;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Independent MSB-first bit packing, so the tests do not trust the coder's own.
class BitWriter
{
public:
    // Appends the low `width` bits of `code`, highest bit first. Higher bits of `code` are dropped
    // silently, so the caller must pass a width that holds the code.
    void put(unsigned code, unsigned width)
    {
        for (unsigned bit = width; bit-- > 0;) {
            _bits.push_back(((code >> bit) & 1) != 0);
        }
    }
    // Rounds up to whole bytes and leaves the unused low bits of the last byte 0, which is the
    // padding the format expects. Two 9-bit codes make 18 bits, so 3 bytes with 6 padding bits.
    Bytes bytes() const
    {
        Bytes out((_bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < _bits.size(); ++i) {
            if (_bits[i]) {
                // Bit 0 of the stream is the top bit of byte 0; bit 9 becomes 0x40 in byte 1.
                out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
            }
        }
        return out;
    }

private:
    std::vector<bool> _bits;
};

class BitReader
{
public:
    explicit BitReader(const Bytes& data, size_t byteOffset) : _data(data), _bit(byteOffset * 8) {}
    // Returns false when fewer than `width` bits are left, without moving the position or touching
    // `*code`. Padding counts as readable bits, so the caller must know how many codes to expect.
    bool get(unsigned width, unsigned* code)
    {
        if (_bit + width > _data.size() * 8) {
            return false;
        }
        unsigned value = 0;
        for (unsigned i = 0; i < width; ++i, ++_bit) {
            // The first bit read ends up as the highest of the code. Bit 33, for example, is taken
            // from byte 4 with a shift of 6.
            value = (value << 1) | ((_data[_bit / 8] >> (7 - _bit % 8)) & 1u);
        }
        *code = value;
        return true;
    }

private:
    // Held by reference: the bytes must outlive the reader, so a temporary must not be passed in.
    const Bytes& _data;
    // Counted in bits from the start of the data, with the skipped bytes included: byte offset 4
    // starts at bit 32.
    size_t _bit;
};

// Width of the k-th code (1-based) of a stream: 9 bits for the first 256 codes of a dictionary,
// then 10, 11 and 12 as codes 511, 1023 and 2047 are assigned; a new dictionary every 3840.
unsigned widthOfCode(size_t k)
{
    // Position within the current dictionary, 1 to 3840. Code k completes entry 255 + k, so code
    // 256 assigns 511 and code 257 is the first at 10 bits; code 3840 assigns 4095, and code 3841
    // maps back to position 1.
    const size_t inDictionary = (k - 1) % 3840 + 1;
    if (inDictionary <= 256) {
        return 9;
    }
    if (inDictionary <= 768) {
        return 10;
    }
    return inDictionary <= 1792 ? 11 : 12;
}

// Bytes of which no two neighbours repeat a pair seen before, so every byte is a code of its own.
Bytes noRepeatedPairs(size_t count)
{
    // The fixed seed keeps the data the same from run to run, so a failure at code k can be
    // reproduced.
    samples::Random random(7);
    // One flag per ordered pair, indexed by first byte * 256 + second byte: 0x12 followed by 0x34
    // is entry 0x1234.
    std::vector<bool> used(65536, false);
    Bytes out = {0};
    while (out.size() < count) {
        unsigned b;
        // Draws again until the pair is new. This ends only while the last byte still has an
        // unused successor among its 256, so `count` has to stay far below the 65536 possible
        // pairs; the tests ask for at most 7980 bytes.
        do {
            b = random.below(256);
        } while (used[out.back() * 256u + b]);
        used[out.back() * 256u + b] = true;
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Hand-checked code streams.

struct GoldenCase
{
    // Becomes part of the test name, so it must be unique within the suite and hold only letters
    // and digits.
    const char* name;
    Bytes plain;
    Bytes compressed;
};

class LzwGolden : public ::testing::TestWithParam<GoldenCase>
{};

// Compares each direction with the fixed bytes, because a round trip alone would also pass if
// encoder and decoder deviated from the format in the same way.
TEST_P(LzwGolden, EncoderWritesAndDecoderReadsTheHandCheckedBytes)
{
    const GoldenCase& c = GetParam();
    EXPECT_EQ(lztest::compress<StreamAdapterLZW>(c.plain), c.compressed);
    const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZW>(c.compressed);
    EXPECT_EQ(decoded.bytes, c.plain);
    EXPECT_FALSE(decoded.failed);
    EXPECT_TRUE(decoded.terminated);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzwGolden,
    ::testing::Values(
        GoldenCase{"Empty", {}, {0x59, 0x53, 0x02, 0x00}},
        // 0x041 in 9 bits, then seven 0 bits of padding.
        GoldenCase{"SingleByte", {0x41}, {0x59, 0x53, 0x02, 0x00, 0x20, 0x80}},
        // 0x041, then 0x100 for the string "AA" made by the first code.
        GoldenCase{
            "ThreeEqualBytes", {0x41, 0x41, 0x41}, {0x59, 0x53, 0x02, 0x00, 0x20, 0xC0, 0x00}},
        // 0x041 0x042 0x100 0x102: 0x102 ("ABA") is the code the decoder has not made yet.
        GoldenCase{"Alternating",
                   bytesOf("ABABABA"),
                   {0x59, 0x53, 0x02, 0x00, 0x20, 0x90, 0xA0, 0x10, 0x20}}),
    [](const ::testing::TestParamInfo<GoldenCase>& row) { return std::string(row.param.name); });

TEST(LzwStreamAdapter, CodesWidenAtTheDictionaryThresholdsAndStartAt9BitsAfterTheReset)
{
    // Every byte is one code here, so code k must be byte k at the width the format gives it:
    // code 257 is the first at 10 bits, code 3841 the first of a new dictionary at 9 bits.
    const Bytes plain = noRepeatedPairs(3840 * 2 + 300);
    const Bytes compressed = lztest::compress<StreamAdapterLZW>(plain);
    // Starts behind the 4 header bytes; the first code begins on a byte boundary.
    BitReader reader(compressed, 4);
    // The 7980 codes fill two dictionaries and go 300 codes into a third, so the return to 9 bits
    // is checked at codes 3841 and 7681, and the step to 10 bits three times.
    for (size_t k = 1; k <= plain.size(); ++k) {
        unsigned code = 0;
        // Has to stop the test on failure: one code read at the wrong width shifts all later ones
        // and would report thousands of follow-on errors.
        ASSERT_TRUE(reader.get(widthOfCode(k), &code)) << "stream ends before code " << k;
        ASSERT_EQ(code, plain[k - 1]) << "code " << k << " at width " << widthOfCode(k);
    }
    EXPECT_EQ(lztest::decompress<StreamAdapterLZW>(compressed).bytes, plain);
}

TEST(LzwStreamAdapter, DecoderFollowsAnIndependentlyPackedStreamOverTheReset)
{
    // Packed by the test itself: 3840 single-byte codes fill the first dictionary, then the new
    // dictionary starts with 'x' and the not-yet-made code 256 ("xx") at 9 bits.
    const Bytes singles = noRepeatedPairs(3840);
    BitWriter writer;
    for (size_t k = 1; k <= singles.size(); ++k) {
        writer.put(singles[k - 1], widthOfCode(k));
    }
    writer.put('x', 9);
    // A code equal to the next free entry stands for the previous string plus that string's own
    // first byte, here 'x' + 'x'. It is valid only if the reset really emptied the old dictionary.
    writer.put(0x100, 9);
    Bytes expected = singles;
    // One 'x' comes from the literal and two from code 256.
    expected.insert(expected.end(), {'x', 'x', 'x'});

    const lztest::Decoded decoded =
        lztest::decompress<StreamAdapterLZW>(lztest::withHeader(2, writer.bytes()));
    EXPECT_EQ(decoded.bytes, expected);
    EXPECT_FALSE(decoded.failed);
}

// Code k of a dictionary stands for k zeros, so a full dictionary covers 3840 * 3841 / 2 = 7374720
// bytes. The 8388608 bytes used here pass that once and end within the second dictionary.
TEST(LzwStreamAdapter, LongestStringsOfRepeatedBytesCrossTheReset)
{
    // Zeros make strings one byte longer per code, up to 3840 bytes; 8 MiB crosses one reset.
    const Bytes zeros(8u << 20, 0);
    const Bytes compressed = lztest::compress<StreamAdapterLZW>(zeros);
    // Reads of 1000 bytes are shorter than the longest strings, so the decoder must keep the rest
    // of a string for later reads.
    const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZW>(compressed, 1000);
    EXPECT_FALSE(decoded.failed);
    ASSERT_EQ(decoded.bytes.size(), zeros.size());
    EXPECT_EQ(decoded.bytes, zeros);
}

TEST(LzwStreamAdapter, AgreesWithTheIndependentEncoderOnTheTextFixture)
{
    // Written by the fixture generator's own encoder, not by this one.
    const Bytes plain = lztest::readFixture("lz_text.bin");
    const Bytes compressed = lztest::readFixture("lz_text.lzw");
    // The size checks come first so that an absent fixture is reported as such and not as a coding
    // error.
    ASSERT_EQ(plain.size(), 60000u) << "fixture missing";
    ASSERT_FALSE(compressed.empty()) << "fixture missing";
    // Byte equality is stricter than a round trip: it also fixes which strings the encoder picks,
    // where widths change and how the end is padded.
    EXPECT_EQ(lztest::compress<StreamAdapterLZW>(plain), compressed);
    const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZW>(compressed, 1000);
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

Bytes textSample(size_t size)
{
    return samples::makeTextLike(size, 3);
}

class LzwRoundTrip : public ::testing::TestWithParam<SampleCase>
{};

// Write and read sizes that cut items, codes and the adapter's own 4096-byte buffers.
const size_t kChunks[] = {1, 2, 3, 7, 18, 255, 4095, 4096, 4097, 65536};

// The string being matched and the bits not yet filling a byte must survive from one write to the
// next. If the encoder ended a string at the end of a write, small chunks would give a different
// and longer stream.
TEST_P(LzwRoundTrip, AnySplitOfWritesGivesTheSameCodeStream)
{
    const Bytes& data = GetParam().data;
    const Bytes whole = lztest::compress<StreamAdapterLZW>(data);
    for (size_t chunk : kChunks) {
        EXPECT_EQ(lztest::compress<StreamAdapterLZW>(data, chunk), whole) << "writes of " << chunk;
    }
}

TEST_P(LzwRoundTrip, AnySplitOfReadsGivesTheBytesWritten)
{
    const Bytes& data = GetParam().data;
    const Bytes compressed = lztest::compress<StreamAdapterLZW>(data);
    for (size_t chunk : kChunks) {
        const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZW>(compressed, chunk);
        EXPECT_FALSE(decoded.failed) << "reads of " << chunk;
        EXPECT_TRUE(decoded.terminated) << "reads of " << chunk;
        EXPECT_EQ(decoded.bytes, data) << "reads of " << chunk;
    }
}

// A short read from the target is not the end of its data. An adapter that took it as such would
// stop early or report a cut stream, above all with steps of 1, where even the header comes in
// parts.
TEST_P(LzwRoundTrip, TargetDeliveringFewBytesPerReadGivesTheBytesWritten)
{
    const Bytes& data = GetParam().data;
    const Bytes compressed = lztest::compress<StreamAdapterLZW>(data);
    for (unsigned step : {1u, 2u, 5u, 4095u}) {
        lztest::TrickleStream source(compressed, step);
        const lztest::Decoded decoded = lztest::decompressFrom<StreamAdapterLZW>(source, 777);
        EXPECT_FALSE(decoded.failed) << "target steps of " << step;
        EXPECT_EQ(decoded.bytes, data) << "target steps of " << step;
    }
}

// The 50000 zeros need only 316 codes (316 * 317 / 2 = 50086), so they reach 10-bit codes but no
// reset; text and random bytes supply the resets.
INSTANTIATE_TEST_SUITE_P(
    Samples, LzwRoundTrip,
    ::testing::Values(SampleCase{"Empty", {}}, SampleCase{"OneByte", {0xFF}},
                      SampleCase{"TextAcrossResets", textSample(120000)},
                      SampleCase{"MeshFloats", samples::makeMeshLike(90000, 5)},
                      // Incompressible: a new dictionary every 3840 bytes or so.
                      SampleCase{"RandomBytes", samples::makeRandomBytes(40000, 9)},
                      SampleCase{"Zeros", Bytes(50000, 0)}),
    [](const ::testing::TestParamInfo<SampleCase>& row) { return std::string(row.param.name); });

// Decodes the code stream after the header into one buffer, the input handed in `inputPiece`
// bytes at a time and the output taken in steps of `step` bytes; within a step each call tells
// the decoder the step's earlier output as its history when `withHistory`.
Bytes decodeInPieces(const Bytes& stream, size_t inputPiece, size_t step, bool withHistory)
{
    morvane::LzwDecoder decoder;
    EXPECT_TRUE(decoder.allocate());
    // Fixed upper bound for the decoded size. The largest sample is 150000 bytes, and a longer one
    // must still stay below this bound for the loop to end by a short step.
    Bytes out(4u << 20);
    size_t total = 0;
    size_t at = 4; // after "YS", 2, 0
    for (;;) {
        const size_t want = std::min(step, out.size() - total);
        size_t produced = 0;
        // One call may stop because its input piece is used up, not because the step is full, so
        // calls repeat until the step is filled or nothing more can come.
        while (produced < want && !decoder.isFailed()) {
            // Becomes 0 once the input is used up. The call is still made, because the decoder may
            // hold output from a string cut by the previous step.
            const unsigned piece = static_cast<unsigned>(std::min(inputPiece, stream.size() - at));
            unsigned consumed = 0;
            // The history length counts only bytes directly before the output pointer that belong
            // to this step. It starts again at 0 with each step, as for a caller that hands over a
            // new buffer each time.
            produced +=
                decoder.decode(stream.data() + at, piece, &consumed, out.data() + total + produced,
                               static_cast<unsigned>(want - produced),
                               withHistory ? static_cast<unsigned>(produced) : 0u);
            at += consumed;
            // All three conditions are needed: with the input gone the decoder can still hold
            // bytes. With "ABABABA" and steps of 5, the last code "ABA" gives one byte to the
            // first step and two to the second.
            if (at == stream.size() && produced < want && !decoder.hasDecodableData()) {
                break;
            }
        }
        total += produced;
        // A short step marks the end. If the data ends exactly on a step boundary, a further step
        // yields 0 bytes and ends the loop here.
        if (produced < want || decoder.isFailed()) {
            break;
        }
    }
    // Asked only after all input was handed over; it confirms that what remains behind the last
    // code is acceptable padding and not a cut code.
    EXPECT_TRUE(decoder.endOfInput());
    out.resize(total);
    return out;
}

TEST(LzwDecoder, CopyingFromTheCallersHistoryGivesTheSameBytes)
{
    struct Row
    {
        const char* name;
        Bytes data;
    };
    const Row rows[] = {
        {"TextAcrossResets", textSample(150000)},
        {"MeshFloats", samples::makeMeshLike(120000, 7)},
        // Runs make codes that stand for the string being made (code == next free code).
        {"LongRuns", Bytes(70000, 0x41)},
        {"RandomBytes", samples::makeRandomBytes(30000, 4)},
    };
    // A step of 204800 takes each sample in one go and a piece of 1 MiB holds the whole stream, so
    // the plain case is covered beside the cut ones. Both history modes must agree with the
    // original data, not just with each other.
    for (const Row& row : rows) {
        const Bytes compressed = lztest::compress<StreamAdapterLZW>(row.data);
        // Steps of 5 bytes cut strings and leave bytes pending for the next step.
        for (size_t step : {size_t(5), size_t(4097), size_t(204800)}) {
            for (size_t piece : {size_t(3), size_t(100), size_t(1) << 20}) {
                EXPECT_EQ(decodeInPieces(compressed, piece, step, true), row.data)
                    << row.name << ": steps of " << step << ", input pieces of " << piece;
                EXPECT_EQ(decodeInPieces(compressed, piece, step, false), row.data)
                    << row.name << ": steps of " << step << ", input pieces of " << piece;
            }
        }
    }
}

TEST(LzwStreamAdapter, StepwiseReadsLikeTheFileSystemFillTheDestinationExactly)
{
    // The file system's decoder reads fixed-size steps into output + total until a short read.
    const Bytes data = textSample(3 * 4096 - 100);
    const Bytes compressed = lztest::compress<StreamAdapterLZW>(data);
    // Created with new because attach below passes ownership to the adapter, which deletes it;
    // deleting it here as well would free it twice.
    morvane::MemoryStream* source = new morvane::MemoryStream;
    source->initializeReadBuffer(compressed.data(), static_cast<unsigned>(compressed.size()));
    StreamAdapterLZW adapter;
    adapter.initializeRead(); // before attach, as that decoder does
    adapter.attach(source, true);

    // The 16 extra bytes of 0xEE reveal a decoder that copies a whole string past the requested
    // length.
    Bytes output(data.size() + 16, 0xEE);
    const unsigned limit = 4096;
    unsigned total = 0;
    unsigned steps = 0;
    for (;;) {
        // Asks for no more than the destination still holds. The 12188 bytes come as 4096, 4096
        // and 3996, and the last, being short, ends the loop after three steps.
        const unsigned got = adapter.read(
            output.data() + total,
            limit < data.size() - total ? limit : static_cast<unsigned>(data.size() - total));
        total += got;
        ++steps;
        if (got < limit) {
            break;
        }
    }
    EXPECT_EQ(steps, 3u);
    ASSERT_EQ(total, data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), output.begin()));
    for (size_t i = data.size(); i < output.size(); ++i) {
        ASSERT_EQ(output[i], 0xEE) << "byte written past the destination at " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Refusals and failures.

struct BadHeaderCase
{
    const char* name;
    Bytes stream;
};

class LzwBadHeader : public ::testing::TestWithParam<BadHeaderCase>
{};

// A refused stream must also count as terminated, or a caller that reads until the end would wait
// for data that never comes.
TEST_P(LzwBadHeader, IsRefusedAndDeliversNothing)
{
    const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZW>(GetParam().stream);
    EXPECT_TRUE(decoded.refused);
    EXPECT_TRUE(decoded.terminated);
    EXPECT_TRUE(decoded.bytes.empty());
}

// Each row breaks one condition: no bytes, one byte short of the header, format byte 1 in place of
// 2, a wrong second letter, and "ys" in lower case. The last three carry a valid code, so only the
// header can cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Headers, LzwBadHeader,
    ::testing::Values(BadHeaderCase{"Nothing", {}}, BadHeaderCase{"ThreeBytes", {0x59, 0x53, 0x02}},
                      BadHeaderCase{"LzssFormat", {0x59, 0x53, 0x01, 0x00, 0x20, 0x80}},
                      BadHeaderCase{"WrongMagic", {0x59, 0x54, 0x02, 0x00, 0x20, 0x80}},
                      BadHeaderCase{"LowerCaseMagic", {0x79, 0x73, 0x02, 0x00, 0x20, 0x80}}),
    [](const ::testing::TestParamInfo<BadHeaderCase>& row) { return std::string(row.param.name); });

TEST(LzwStreamAdapter, FourthHeaderByteIsIgnored)
{
    // The code behind the header is the single byte 0x41 from the golden cases, so any influence
    // of 0x7F would show in the output.
    EXPECT_EQ(lztest::decompress<StreamAdapterLZW>({0x59, 0x53, 0x02, 0x7F, 0x20, 0x80}).bytes,
              Bytes{0x41});
}

TEST(LzwStreamAdapter, TargetMissingOrNotReadyIsRefused)
{
    StreamAdapterLZW detached;
    detached.initialize(Stream::STREAM_MODE_NONE);
    detached.attach(nullptr, false);
    EXPECT_TRUE(detached.isRefused());
    unsigned char cell = 0;
    EXPECT_EQ(detached.read(&cell, 1), 0u);
    EXPECT_TRUE(detached.isTerminated());

    morvane::MemoryStream idle; // never initialised: state idle
    StreamAdapterLZW adapter;
    // Attached before initializeRead, the reverse of the order in the stepwise read test; the
    // adapter has to cope with both.
    adapter.attach(&idle, false);
    adapter.initializeRead();
    EXPECT_TRUE(adapter.isRefused());
    EXPECT_FALSE(adapter.isAvailable());
    EXPECT_EQ(adapter.read(&cell, 1), 0u);
}

struct BrokenStreamCase
{
    const char* name;
    Bytes stream;
    // What must still arrive from the intact codes before the fault.
    Bytes deliveredFirst;
    morvane::LzwDecoder::STATUS status;
};

// Takes the width with each code, since these streams break the rules on purpose and widthOfCode
// covers only well-formed ones. The codes are packed in list order behind a format 2 header.
BrokenStreamCase brokenCodes(const char* name,
                             std::initializer_list<std::pair<unsigned, unsigned>> codes,
                             Bytes deliveredFirst, morvane::LzwDecoder::STATUS status)
{
    BitWriter writer;
    for (const auto& [code, width] : codes) {
        writer.put(code, width);
    }
    return {name, lztest::withHeader(2, writer.bytes()), std::move(deliveredFirst), status};
}

class LzwBrokenStream : public ::testing::TestWithParam<BrokenStreamCase>
{};

TEST_P(LzwBrokenStream, DeliversTheBytesBeforeTheFaultAndThenFails)
{
    const BrokenStreamCase& c = GetParam();
    // With reads of 1 byte the fault is met in a call of its own; with 4096 it falls into the same
    // call as the good bytes, which must still be returned.
    for (size_t chunk : {size_t(1), size_t(4096)}) {
        morvane::MemoryStream source;
        source.initializeReadBuffer(c.stream.data(), static_cast<unsigned>(c.stream.size()));
        // A new adapter for each read size, because the failed state lasts.
        StreamAdapterLZW adapter;
        adapter.attach(&source, false);
        adapter.initializeRead();
        Bytes got;
        Bytes piece(chunk);
        unsigned n;
        // A read that meets the fault may return fewer bytes than asked, so only a 0 ends the
        // loop.
        while ((n = adapter.read(piece.data(), static_cast<unsigned>(chunk))) != 0) {
            got.insert(got.end(), piece.begin(), piece.begin() + n);
        }
        EXPECT_EQ(got, c.deliveredFirst) << "reads of " << chunk;
        EXPECT_EQ(adapter.getStreamState(), Stream::STREAM_STATE_FAILED) << "reads of " << chunk;
        EXPECT_EQ(adapter.getDecoderStatus(), c.status);
        EXPECT_TRUE(adapter.isTerminated());
        EXPECT_FALSE(adapter.isAvailable());
        EXPECT_EQ(adapter.read(piece.data(), 1), 0u) << "a failed stream delivers nothing more";
    }
}

// The highest valid code grows by one per code read: the first must be below 0x100, the second may
// be at most 0x100, the third at most 0x101. So 0x101 directly after 'A' is already corrupt, while
// 0x100 there would mean "AA".
INSTANTIATE_TEST_SUITE_P(
    Streams, LzwBrokenStream,
    ::testing::Values(
        brokenCodes("FirstCodeIsNotAByte", {{0x100, 9}}, {}, morvane::LzwDecoder::STATUS_CORRUPT),
        brokenCodes("CodeBeyondTheDictionary", {{'A', 9}, {'B', 9}, {0x1FF, 9}}, bytesOf("AB"),
                    morvane::LzwDecoder::STATUS_CORRUPT),
        // More input behind the bad code must not make the failed stream look unfinished.
        brokenCodes("CodeBeyondTheDictionaryWithInputLeft",
                    {{'A', 9}, {0x1FF, 9}, {'C', 9}, {'D', 9}, {'E', 9}, {'F', 9}}, bytesOf("A"),
                    morvane::LzwDecoder::STATUS_CORRUPT),
        brokenCodes("CodeOneBeyondTheNextFree", {{'A', 9}, {0x101, 9}}, bytesOf("A"),
                    morvane::LzwDecoder::STATUS_CORRUPT),
        // "ABABABA" without its last byte: the cut code leaves 5 bits that are not padding.
        BrokenStreamCase{"CutInsideACode",
                         {0x59, 0x53, 0x02, 0x00, 0x20, 0x90, 0xA0, 0x10},
                         bytesOf("ABAB"),
                         morvane::LzwDecoder::STATUS_TRUNCATED},
        // Eight 9-bit codes fill 9 bytes; a whole byte after them cannot be padding.
        brokenCodes("ByteAfterTheLastCode",
                    {{'A', 9},
                     {'B', 9},
                     {'C', 9},
                     {'D', 9},
                     {'E', 9},
                     {'F', 9},
                     {'G', 9},
                     {'H', 9},
                     {0, 8}},
                    bytesOf("ABCDEFGH"), morvane::LzwDecoder::STATUS_TRUNCATED)),
    [](const ::testing::TestParamInfo<BrokenStreamCase>& row) {
        return std::string(row.param.name);
    });

TEST(LzwStreamAdapter, EveryCutOfAStreamDeliversOnlyAPrefixAndMostCutsFail)
{
    const Bytes data = textSample(6000);
    const Bytes compressed = lztest::compress<StreamAdapterLZW>(data);
    size_t failed = 0;
    size_t cuts = 0;
    // Starts at 4 because shorter cuts have no complete header and would be refused. A cut at 4 is
    // a valid empty stream and does not count as failed.
    for (size_t length = 4; length < compressed.size(); ++length) {
        const Bytes cut(compressed.begin(), compressed.begin() + static_cast<long>(length));
        const lztest::Decoded decoded = lztest::decompress<StreamAdapterLZW>(cut, 1000);
        // Must come before the comparison below, which reads as many bytes from `data` as were
        // decoded and relies on there being enough.
        ASSERT_LT(decoded.bytes.size(), data.size()) << "cut at " << length << " read as complete";
        ASSERT_TRUE(std::equal(decoded.bytes.begin(), decoded.bytes.end(), data.begin()))
            << "cut at " << length << " delivered bytes that were not written";
        ++cuts;
        failed += decoded.failed ? 1 : 0;
    }
    // A cut goes unnoticed only where the bits left over happen to be fewer than 8 zeros.
    EXPECT_GT(failed * 10, cuts * 7) << failed << " of " << cuts << " cuts failed";
}

TEST(LzwStreamAdapter, TargetTakingTooFewBytesFailsTheWriter)
{
    const Bytes data = textSample(20000);
    lztest::LimitedSink sink(100);
    StreamAdapterLZW adapter;
    adapter.attach(&sink, false);
    adapter.initializeWrite();
    const unsigned passed = adapter.write(data.data(), static_cast<unsigned>(data.size()));
    // write returns compressed bytes the target accepted, not input bytes consumed, so 100 - 4
    // remain for the code stream.
    EXPECT_EQ(passed, 96u) << "the header took 4 of the 100 bytes";
    EXPECT_EQ(adapter.getStreamState(), Stream::STREAM_STATE_FAILED);
    EXPECT_FALSE(adapter.isAvailable());
    EXPECT_EQ(adapter.write(data.data(), 10), 0u);
}

TEST(LzwStreamAdapter, CodeStreamIsEndedOnceAndLaterWritesFail)
{
    morvane::MemoryStream target;
    target.initializeWriteBuffer(0);
    StreamAdapterLZW adapter;
    adapter.attach(&target, false);
    adapter.initializeWrite();
    const unsigned char a = 0x41;
    // The encoder holds 0x41 back, since the next byte could extend it to a longer string; flush
    // writes it out with its padding.
    EXPECT_EQ(adapter.write(&a, 1), 0u) << "one byte completes no code yet";
    adapter.flush();
    const Bytes ended = lztest::writtenBytes(target);
    EXPECT_EQ(ended, (Bytes{0x59, 0x53, 0x02, 0x00, 0x20, 0x80}));
    adapter.flush();
    EXPECT_EQ(lztest::writtenBytes(target), ended) << "a second flush adds nothing";
    // Padding already closes the code stream, so a code after it could not be decoded. The write
    // is refused and the target stays as it was.
    EXPECT_EQ(adapter.write(&a, 1), 0u);
    EXPECT_EQ(adapter.getStreamState(), Stream::STREAM_STATE_FAILED);
    EXPECT_EQ(lztest::writtenBytes(target), ended);
}

TEST(LzwStreamAdapter, WriteReportsTheCompressedBytesPassedOn)
{
    morvane::MemoryStream target;
    target.initializeWriteBuffer(0);
    StreamAdapterLZW adapter;
    adapter.attach(&target, false);
    adapter.initializeWrite();
    const Bytes data = textSample(10000);
    const unsigned passed = adapter.write(data.data(), static_cast<unsigned>(data.size()));
    // Bytes still held inside the adapter appear in neither number, so this holds without a flush.
    // Only the 4 header bytes are in the target but not in the return value.
    EXPECT_EQ(passed + 4, lztest::writtenBytes(target).size());
    EXPECT_EQ(adapter.write(data.data(), 0), 0u);
}

TEST(LzwStreamAdapter, DeletingTheAdapterEndsTheStreamAndDeletesAnOwnedTarget)
{
    // The owned target is a further adapter over a memory stream: one delete ends the whole chain.
    morvane::MemoryStream sink;
    sink.initializeWriteBuffer(0);
    const Bytes data = textSample(5000);
    {
        // Lives on the heap because `outer` takes ownership. `sink` is declared outside the block,
        // as it must outlive both adapters.
        auto* inner = new StreamAdapterLZW;
        inner->attach(&sink, false);
        inner->initializeWrite();
        StreamAdapterLZW outer;
        outer.attach(inner, true);
        outer.initializeWrite();
        // No flush follows: leaving the block destroys `outer`, which must first write its last
        // code into `inner` and only then delete it, so that `inner` can end its own stream into
        // `sink`.
        outer.write(data.data(), static_cast<unsigned>(data.size()));
    }
    // The first pass undoes `inner` and gives the complete stream of `outer`, header included; the
    // second gives the text.
    const lztest::Decoded once = lztest::decompress<StreamAdapterLZW>(lztest::writtenBytes(sink));
    ASSERT_FALSE(once.failed);
    EXPECT_EQ(lztest::decompress<StreamAdapterLZW>(once.bytes).bytes, data);
}

TEST(LzwStreamAdapter, IsTerminatedOnlyAfterTheLastByteWasDelivered)
{
    const Bytes data = textSample(3000);
    const Bytes compressed = lztest::compress<StreamAdapterLZW>(data);
    morvane::MemoryStream source;
    source.initializeReadBuffer(compressed.data(), static_cast<unsigned>(compressed.size()));
    StreamAdapterLZW adapter;
    adapter.attach(&source, false);
    adapter.initializeRead();
    // One byte short of the data, so the first read is filled completely while a byte is still
    // due. By then the adapter may have taken all its input, which must not count as the end.
    Bytes out(data.size() - 1);
    ASSERT_EQ(adapter.read(out.data(), static_cast<unsigned>(out.size())), out.size());
    EXPECT_FALSE(adapter.isTerminated());
    unsigned char last[4] = {};
    // Asks for 4 bytes with only 1 left: a short read at the regular end is no failure, and it
    // already sets the terminated state without a further read that returns 0.
    EXPECT_EQ(adapter.read(last, 4), 1u);
    EXPECT_EQ(last[0], data.back());
    EXPECT_TRUE(adapter.isTerminated());
    EXPECT_NE(adapter.getStreamState(), Stream::STREAM_STATE_FAILED);
}

} // namespace
