/*
 * Checks the four-byte serial frames, an opcode, two arguments and a sum, first one at a time
 * through encode and decode and then as a byte stream through SerialFrameReader. The stream tests
 * build their input with bytesOf, feed it to a reader and gather what comes out through
 * Collected::sink. A reader keeps an unfinished frame and its counters from one feed to the next,
 * so each stream gets a new reader. Frames found and bytes dropped are checked together, which
 * shows both that good frames survive damage and that the damage is counted.
 */
#include "cabinet/SerialFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace serial_frame_test {

using arcade::SerialFrame;
using arcade::SerialFrameReader;

// Encodes the frames back to back with nothing between them. EXPECT is used because ASSERT cannot
// leave a function that returns a value.
std::vector<uint8_t> bytesOf(std::initializer_list<SerialFrame> frames)
{
    std::vector<uint8_t> bytes;
    for (const SerialFrame& frame : frames) {
        uint8_t out[arcade::kSERIAL_FRAME_SIZE];
        EXPECT_TRUE(arcade::encodeSerialFrame(frame, out));
        bytes.insert(bytes.end(), out, out + arcade::kSERIAL_FRAME_SIZE);
    }
    return bytes;
}

// The reader takes a plain function and a context pointer. sink is static to fit that, and gets
// its object back from the context, so feed must be given the address of a Collected along with
// it.
struct Collected
{
    std::vector<SerialFrame> frames;
    static void sink(void* context, const SerialFrame& frame)
    {
        static_cast<Collected*>(context)->frames.push_back(frame);
    }
};

bool sameFrame(const SerialFrame& a, const SerialFrame& b)
{
    return a.opcode == b.opcode && a.arg1 == b.arg1 && a.arg2 == b.arg2;
}

TEST(SerialFrameTest, EveryCommandRoundTrips)
{
    const SerialFrame frames[] = {
        {arcade::SERIAL_SERVO_OFF, 0, 0},    {arcade::SERIAL_SERVO_ON, 0, 0},
        {arcade::SERIAL_CENTERING, 0, 0},    {arcade::SERIAL_TORQUE, 0, 100},
        {arcade::SERIAL_TORQUE, 1, 36},      {arcade::SERIAL_VIBRATION, 120, 10},
        {arcade::SERIAL_VISCOSITY, 6, 9},    {arcade::SERIAL_REQUEST, 31, 0},
        {arcade::SERIAL_STATUS, 0x7F, 0x7F}, {arcade::SERIAL_STATUS, 0, 0},
    };
    for (const SerialFrame& frame : frames) {
        uint8_t bytes[arcade::kSERIAL_FRAME_SIZE];
        ASSERT_TRUE(arcade::encodeSerialFrame(frame, bytes));
        EXPECT_EQ(bytes[0], frame.opcode);
        // The sum is worked out as int and cut to its low eight bits. Opcodes start at 0x80, so
        // two arguments of 0x7F bring it to at least 0x17E, and the carry has to go.
        EXPECT_EQ(bytes[3], static_cast<uint8_t>(frame.opcode + frame.arg1 + frame.arg2));
        SerialFrame decoded;
        ASSERT_TRUE(arcade::decodeSerialFrame(bytes, &decoded));
        EXPECT_TRUE(sameFrame(decoded, frame)) << int(frame.opcode);
    }
}

TEST(SerialFrameTest, OutOfRangeFramesAreNotEncoded)
{
    const SerialFrame bad[] = {
        {0x7F, 0, 0},                     // below the opcodes
        {0x88, 0, 0},                     // past the opcodes
        {arcade::SERIAL_TORQUE, 0x80, 0}, // argument with bit 7
        {arcade::SERIAL_VIBRATION, 0, 0xFF},
    };
    for (const SerialFrame& frame : bad) {
        // The marks 1 to 4 show that a refused frame leaves the output buffer as it was.
        uint8_t bytes[arcade::kSERIAL_FRAME_SIZE] = {1, 2, 3, 4};
        EXPECT_FALSE(arcade::encodeSerialFrame(frame, bytes));
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[3], 4);
    }
}

TEST(SerialFrameTest, BadFramesAreNotDecoded)
{
    struct Case
    {
        const char* name;
        uint8_t bytes[arcade::kSERIAL_FRAME_SIZE];
    };
    // Apart from the first two rows the sums are right, so something else must refuse the frame:
    // 0x83 + 0x81 is 0x104, which gives 0x04. For the second row the right sum would be 0x94.
    const Case cases[] = {
        {"bad sum", {0x83, 0x01, 0x10, 0x00}},
        {"sum off by one", {0x83, 0x01, 0x10, 0x95}},
        {"unknown opcode", {0x90, 0x00, 0x00, 0x90}},
        {"argument with bit 7", {0x83, 0x81, 0x00, 0x04}},
        {"second argument with bit 7", {0x84, 0x00, 0x80, 0x04}},
        {"all zero", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Preset values show that a failed decode does not touch the caller's frame.
        SerialFrame frame{1, 2, 3};
        EXPECT_FALSE(arcade::decodeSerialFrame(c.bytes, &frame)) << c.name;
        EXPECT_EQ(frame.opcode, 1) << c.name;
    }
}

// A stream cut into pieces at every possible point gives the same frames.
TEST(SerialFrameTest, ReaderJoinsPiecesAtEveryCut)
{
    const std::vector<uint8_t> stream = bytesOf({{arcade::SERIAL_SERVO_ON, 0, 0},
                                                 {arcade::SERIAL_TORQUE, 1, 50},
                                                 {arcade::SERIAL_STATUS, 0, 0}});
    // The three frames are 12 bytes, so the pieces run from single bytes to the whole stream at
    // once.
    for (size_t piece = 1; piece <= stream.size(); ++piece) {
        SerialFrameReader reader;
        Collected out;
        for (size_t at = 0; at < stream.size(); at += piece) {
            // The last piece may be shorter: pieces of 5 come as 5, 5 and 2.
            size_t count = std::min(piece, stream.size() - at);
            reader.feed(stream.data() + at, count, &Collected::sink, &out);
        }
        // This is an ASSERT because the lines below index the three frames.
        ASSERT_EQ(out.frames.size(), 3u) << "pieces of " << piece;
        EXPECT_EQ(out.frames[0].opcode, arcade::SERIAL_SERVO_ON);
        EXPECT_TRUE(sameFrame(out.frames[1], {arcade::SERIAL_TORQUE, 1, 50}));
        EXPECT_EQ(out.frames[2].opcode, arcade::SERIAL_STATUS);
        EXPECT_EQ(reader.droppedBytes(), 0u);
        EXPECT_EQ(reader.framesRead(), 3u);
    }
}

// Damage in the stream costs the damaged frame only; the reader finds the next one.
TEST(SerialFrameTest, ReaderResynchronises)
{
    const std::vector<uint8_t> good = bytesOf({{arcade::SERIAL_VISCOSITY, 6, 9}});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> prefix;
        uint64_t dropped;
    };
    // Opcodes have bit 7 set and arguments have it clear, which is how a frame start can be told
    // inside damage. In {0x83, 0x01, 0x84} the last byte cannot be an argument, and the good
    // opcode behind it cannot be one either, so all three bytes are dropped.
    const Case cases[] = {
        {"line noise", {0x00, 0x13, 0x7F}, 3},
        {"unknown opcodes", {0xFF, 0x90, 0x88}, 3},
        {"frame missing its last byte", {0x81, 0x00, 0x00}, 3},
        {"frame missing an argument", {0x83, 0x01, 0x84}, 3},
        {"bad sum", {0x83, 0x01, 0x10, 0x00}, 4},
        // The wrong sum byte is itself an opcode value, which starts the next try.
        {"bad sum that looks like an opcode", {0x80, 0x00, 0x00, 0x81}, 4},
        {"two opcodes in a row", {0x86, 0x86}, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> stream = c.prefix;
        // The good frame follows twice: the first shows that the damage does not swallow its
        // neighbour, the second that the reader is in step again.
        stream.insert(stream.end(), good.begin(), good.end());
        stream.insert(stream.end(), good.begin(), good.end());
        SerialFrameReader reader;
        Collected out;
        // feed returns the number of frames completed in this call, which for a new reader is the
        // whole count.
        EXPECT_EQ(reader.feed(stream.data(), stream.size(), &Collected::sink, &out), 2u) << c.name;
        ASSERT_EQ(out.frames.size(), 2u) << c.name;
        EXPECT_TRUE(sameFrame(out.frames[0], {arcade::SERIAL_VISCOSITY, 6, 9})) << c.name;
        EXPECT_EQ(reader.droppedBytes(), c.dropped) << c.name;
    }
}

// Every byte sequence is safe; whatever comes out is a valid frame.
TEST(SerialFrameTest, ReaderTakesAnyBytes)
{
    // A fixed seed gives the same noise on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits, and the byte is taken from bit 16 up because the low bits of
    // such a generator repeat quickly.
    uint32_t seed = 12345;
    std::vector<uint8_t> noise(4096);
    for (uint8_t& byte : noise) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    SerialFrameReader reader;
    Collected out;
    reader.feed(noise.data(), noise.size(), &Collected::sink, &out);
    for (const SerialFrame& frame : out.frames) {
        uint8_t bytes[arcade::kSERIAL_FRAME_SIZE];
        // Encoding refuses an opcode or argument out of range, so a success shows that the reader
        // let none through.
        EXPECT_TRUE(arcade::encodeSerialFrame(frame, bytes));
    }
    EXPECT_EQ(out.frames.size(), reader.framesRead());
    // The two sides need not be equal: a frame begun at the end of the noise may still be held,
    // its bytes counted neither as read nor as dropped.
    EXPECT_LE(reader.framesRead() * arcade::kSERIAL_FRAME_SIZE + reader.droppedBytes(),
              noise.size());
    // An empty feed may come with null data and no sink, and completes no frame.
    EXPECT_EQ(reader.feed(nullptr, 0, nullptr, nullptr), 0u);
}

} // namespace serial_frame_test
