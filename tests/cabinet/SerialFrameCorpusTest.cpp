// The seeds of the force-feedback line's fuzz target (fuzz/corpus/serial_frame): a race start's
// commands, board replies, and the same streams damaged (noise, cut frames, bad sums), each with
// a piece-size byte in front (see fuzz/SerialFrameFuzz.cpp). The test checks that the checked-in
// seeds are what it makes today; with RC_WRITE_SERIAL_CORPUS set it writes them anew.
#include "cabinet/SerialFrame.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace serial_corpus_test {

using Bytes = std::vector<uint8_t>;

struct Seed
{
    std::string name;
    Bytes bytes;
};

Bytes framesOf(std::initializer_list<arcade::SerialFrame> frames)
{
    Bytes bytes;
    for (const arcade::SerialFrame& frame : frames) {
        uint8_t out[arcade::kSERIAL_FRAME_SIZE];
        EXPECT_TRUE(arcade::encodeSerialFrame(frame, out));
        bytes.insert(bytes.end(), out, out + arcade::kSERIAL_FRAME_SIZE);
    }
    return bytes;
}

Bytes join(uint8_t pieceByte, std::initializer_list<Bytes> parts)
{
    Bytes bytes{pieceByte};
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

std::vector<Seed> makeSeeds()
{
    const Bytes raceStart = framesOf({{arcade::SERIAL_SERVO_ON, 0, 0},
                                      {arcade::SERIAL_CENTERING, 0, 0},
                                      {arcade::SERIAL_VISCOSITY, 6, 9},
                                      {arcade::SERIAL_REQUEST, 31, 0},
                                      {arcade::SERIAL_TORQUE, 0, 100},
                                      {arcade::SERIAL_TORQUE, 1, 36},
                                      {arcade::SERIAL_VIBRATION, 120, 10},
                                      {arcade::SERIAL_STATUS, 0, 0},
                                      {arcade::SERIAL_SERVO_OFF, 0, 0}});
    const Bytes replies = framesOf({{arcade::SERIAL_STATUS, 0, 0x03},
                                    {arcade::SERIAL_STATUS, 5, 0x01},
                                    {arcade::SERIAL_STATUS, 0x7F, 0x7F}});
    const Bytes torque = framesOf({{arcade::SERIAL_TORQUE, 1, 50}});
    return {
        {"race_start_whole", join(0x0F, {raceStart})},
        {"race_start_bytewise", join(0x00, {raceStart})},
        {"race_start_pieces_of_3", join(0x02, {raceStart})},
        {"replies", join(0x03, {replies})},
        {"noise_then_frames", join(0x07, {Bytes{0x00, 0x7F, 0xFF, 0x90, 0x13}, torque, replies})},
        {"cut_frames",
         join(0x01, {Bytes{0x83, 0x01}, torque, Bytes{0x84, 0x10, 0x05}, torque, Bytes{0x87}})},
        {"bad_sums", join(0x05, {Bytes{0x83, 0x01, 0x10, 0x00, 0x80, 0x00, 0x00, 0x81}, torque})},
        {"opcodes_only", join(0x00, {Bytes{0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}})},
    };
}

TEST(SerialFrameCorpusTest, CheckedInSeedsAreCurrent)
{
    corpustest::expectCorpus(corpustest::fuzzCorpus("serial_frame"), makeSeeds(),
                             {.rewriteVariable = "RC_WRITE_SERIAL_CORPUS", .othersAllowed = true});
}

// The seeds mean what their names say: the clean streams decode whole, the damaged ones lose
// only the damage.
TEST(SerialFrameCorpusTest, SeedsDecodeAsNamed)
{
    struct Expect
    {
        const char* name;
        uint64_t frames;
        uint64_t dropped;
    };
    const Expect expects[] = {
        {"race_start_whole", 9, 0},  {"race_start_bytewise", 9, 0}, {"replies", 3, 0},
        {"noise_then_frames", 4, 5}, {"cut_frames", 2, 5},          {"bad_sums", 1, 8},
    };
    const std::vector<Seed> seeds = makeSeeds();
    for (const Expect& expect : expects) {
        const Seed* seed = nullptr;
        for (const Seed& candidate : seeds)
            seed = candidate.name == expect.name ? &candidate : seed;
        ASSERT_NE(seed, nullptr) << expect.name;
        arcade::SerialFrameReader reader;
        reader.feed(seed->bytes.data() + 1, seed->bytes.size() - 1, nullptr, nullptr);
        EXPECT_EQ(reader.framesRead(), expect.frames) << expect.name;
        EXPECT_EQ(reader.droppedBytes(), expect.dropped) << expect.name;
    }
}

} // namespace serial_corpus_test
