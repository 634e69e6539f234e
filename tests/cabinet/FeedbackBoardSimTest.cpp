#include "cabinet/FeedbackBoardSim.h"
#include "cabinet/SerialFrame.h"
#include "cabinet/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace feedback_board_test {

using arcade::FeedbackBoardSim;
using arcade::SerialFrame;
using arcade::SerialFrameReader;
using arcade::SerialPort;

constexpr uint32_t kWAIT_MS = 2000;

// The game's side: the serial port on the simulator's slave, with frame-level helpers.
class FeedbackBoardSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_board.open());
        ASSERT_EQ(_port.open(_board.slaveName(), 38400), SerialPort::RESULT_OK);
    }

    void send(std::initializer_list<SerialFrame> frames)
    {
        for (const SerialFrame& frame : frames) {
            uint8_t bytes[arcade::kSERIAL_FRAME_SIZE];
            ASSERT_TRUE(arcade::encodeSerialFrame(frame, bytes));
            size_t done = 0;
            ASSERT_EQ(_port.write(bytes, sizeof(bytes), 500, &done), SerialPort::RESULT_OK);
        }
    }
    void sendBytes(const std::vector<uint8_t>& bytes)
    {
        size_t done = 0;
        ASSERT_EQ(_port.write(bytes.data(), bytes.size(), 500, &done), SerialPort::RESULT_OK);
    }

    // The frames that come back within the time, until `count` have come.
    std::vector<SerialFrame> receive(size_t count, uint32_t timeoutMs)
    {
        struct Out
        {
            std::vector<SerialFrame> frames;
        } out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.frames.size() < count && std::chrono::steady_clock::now() < deadline) {
            uint8_t buffer[64];
            size_t done = 0;
            if (_port.read(buffer, sizeof(buffer), 20, &done) != SerialPort::RESULT_OK)
                break;
            _replies.feed(
                buffer, done,
                [](void* context, const SerialFrame& frame) {
                    static_cast<Out*>(context)->frames.push_back(frame);
                },
                &out);
        }
        return out.frames;
    }

    FeedbackBoardSim _board;
    SerialPort _port;
    SerialFrameReader _replies;
};

TEST_F(FeedbackBoardSimTest, SlaveIsRawAt38400BeforeTheGameOpensIt)
{
    _port.close();
    int probe = open(_board.slaveName(), O_RDWR | O_NOCTTY);
    ASSERT_GE(probe, 0) << _board.slaveName();
    struct termios line;
    ASSERT_EQ(tcgetattr(probe, &line), 0);
    close(probe);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B38400));
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
}

// The commands of a race start and a few frames of physics arrive decoded and in order.
TEST_F(FeedbackBoardSimTest, CommandsArriveDecodedInOrder)
{
    const std::vector<SerialFrame> sent = {
        {arcade::SERIAL_SERVO_ON, 0, 0},    {arcade::SERIAL_CENTERING, 0, 0},
        {arcade::SERIAL_VISCOSITY, 6, 9},   {arcade::SERIAL_REQUEST, 31, 0},
        {arcade::SERIAL_TORQUE, 0, 36},     {arcade::SERIAL_TORQUE, 1, 100},
        {arcade::SERIAL_VIBRATION, 120, 8},
    };
    for (const SerialFrame& frame : sent)
        send({frame});
    ASSERT_TRUE(_board.waitForCommands(sent.size(), kWAIT_MS));

    std::vector<SerialFrame> taken = _board.commands();
    ASSERT_EQ(taken.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(taken[i].opcode, sent[i].opcode) << i;
        EXPECT_EQ(taken[i].arg1, sent[i].arg1) << i;
        EXPECT_EQ(taken[i].arg2, sent[i].arg2) << i;
    }
    FeedbackBoardSim::State state = _board.state();
    EXPECT_TRUE(state.servoOn);
    EXPECT_EQ(state.centerings, 1u);
    EXPECT_EQ(state.viscosity[0], 6);
    EXPECT_EQ(state.viscosity[1], 9);
    EXPECT_EQ(state.request, 31);
    EXPECT_EQ(state.torque, 100); // the last torque: +100, towards the left
    EXPECT_EQ(state.vibrationLevel, 120);
    EXPECT_EQ(state.vibrationPeriod, 8);
    EXPECT_EQ(_board.droppedBytes(), 0u);

    send({{arcade::SERIAL_TORQUE, 0, 16}});
    ASSERT_TRUE(_board.waitForCommands(sent.size() + 1, kWAIT_MS));
    EXPECT_EQ(_board.state().torque, -16);
    send({{arcade::SERIAL_SERVO_OFF, 0, 0}});
    ASSERT_TRUE(_board.waitForCommands(sent.size() + 2, kWAIT_MS));
    EXPECT_FALSE(_board.state().servoOn);
    EXPECT_EQ(_board.state().torque, 0);
}

TEST_F(FeedbackBoardSimTest, StatusRequestsAreAnswered)
{
    send({{arcade::SERIAL_SERVO_ON, 0, 0}, {arcade::SERIAL_STATUS, 0, 0}});
    std::vector<SerialFrame> replies = receive(1, kWAIT_MS);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].opcode, arcade::SERIAL_STATUS);
    EXPECT_EQ(replies[0].arg1, 0);                              // no fault
    EXPECT_EQ(replies[0].arg2, arcade::SERIAL_SERVO_ON & 0x7F); // the last command taken

    // A fault shows in every later reply.
    _board.setStatus(5);
    send({{arcade::SERIAL_TORQUE, 1, 20},
          {arcade::SERIAL_STATUS, 0, 0},
          {arcade::SERIAL_STATUS, 0, 0}});
    replies = receive(2, kWAIT_MS);
    ASSERT_EQ(replies.size(), 2u);
    for (const SerialFrame& reply : replies) {
        EXPECT_EQ(reply.arg1, 5);
        EXPECT_EQ(reply.arg2, arcade::SERIAL_TORQUE & 0x7F);
    }
    EXPECT_EQ(_board.repliesSent(), 3u);
    EXPECT_EQ(_board.state().statusRequests, 3u);
}

TEST_F(FeedbackBoardSimTest, SilentBoardTakesCommandsButNeverAnswers)
{
    _board.setSilent(true);
    send({{arcade::SERIAL_STATUS, 0, 0}, {arcade::SERIAL_SERVO_ON, 0, 0}});
    ASSERT_TRUE(_board.waitForCommands(2, kWAIT_MS));
    EXPECT_TRUE(receive(1, 150).empty());
    EXPECT_EQ(_board.repliesSent(), 0u);
    EXPECT_TRUE(_board.state().servoOn);

    _board.setSilent(false);
    send({{arcade::SERIAL_STATUS, 0, 0}});
    EXPECT_EQ(receive(1, kWAIT_MS).size(), 1u);
}

// Line damage between commands costs the damaged bytes only.
TEST_F(FeedbackBoardSimTest, GarbageOnTheLineIsDroppedAndCounted)
{
    sendBytes({0x00, 0x7F, 0xFF, 0x83, 0x01}); // noise and a torque frame cut short
    send({{arcade::SERIAL_VISCOSITY, 6, 9}});
    sendBytes({0x85, 0x06, 0x09, 0x00}); // bad sum
    send({{arcade::SERIAL_REQUEST, 31, 0}});
    ASSERT_TRUE(_board.waitForCommands(2, kWAIT_MS));
    std::vector<SerialFrame> taken = _board.commands();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].opcode, arcade::SERIAL_VISCOSITY);
    EXPECT_EQ(taken[1].opcode, arcade::SERIAL_REQUEST);
    EXPECT_EQ(_board.droppedBytes(), 9u);
}

// The game's reader finds the board's reply behind noise the board puts on the line.
TEST_F(FeedbackBoardSimTest, RepliesAreFoundBehindNoise)
{
    const uint8_t noise[] = {0x12, 0xFE, 0x87, 0x00}; // the start of a status frame, cut
    ASSERT_TRUE(_board.sendRaw(noise, sizeof(noise)));
    send({{arcade::SERIAL_STATUS, 0, 0}});
    std::vector<SerialFrame> replies = receive(1, kWAIT_MS);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].opcode, arcade::SERIAL_STATUS);
    EXPECT_EQ(replies[0].arg1, 0);
    EXPECT_GT(_replies.droppedBytes(), 0u);
}

// The force-feedback page closes the port and opens a new one on every entry.
TEST_F(FeedbackBoardSimTest, PortCanBeReopened)
{
    send({{arcade::SERIAL_SERVO_ON, 0, 0}});
    ASSERT_TRUE(_board.waitForCommands(1, kWAIT_MS));
    for (int round = 0; round < 3; ++round) {
        _port.close();
        ASSERT_EQ(_port.open(_board.slaveName(), 38400), SerialPort::RESULT_OK) << round;
        send({{arcade::SERIAL_STATUS, 0, 0}});
        EXPECT_EQ(receive(1, kWAIT_MS).size(), 1u) << round;
    }
    EXPECT_EQ(_board.commandCount(), 4u);
    _board.clearRecord();
    EXPECT_EQ(_board.commandCount(), 0u);
    EXPECT_TRUE(_board.commands().empty());
    EXPECT_EQ(_board.repliesSent(), 0u);
    EXPECT_TRUE(_board.state().servoOn); // the board state outlives the record
}

// A burst far larger than the line's buffer arrives whole and in order; a long run keeps only the
// latest commands in the record, while the count goes on.
TEST_F(FeedbackBoardSimTest, LongRunsStayInOrderAndBounded)
{
    const size_t total = FeedbackBoardSim::kRECORD_LIMIT + 100;
    std::vector<uint8_t> stream;
    stream.reserve(total * arcade::kSERIAL_FRAME_SIZE);
    for (size_t i = 0; i < total; ++i) {
        SerialFrame frame{arcade::SERIAL_TORQUE, static_cast<uint8_t>(i & 1),
                          static_cast<uint8_t>(i % 101)};
        uint8_t bytes[arcade::kSERIAL_FRAME_SIZE];
        ASSERT_TRUE(arcade::encodeSerialFrame(frame, bytes));
        stream.insert(stream.end(), bytes, bytes + sizeof(bytes));
    }
    size_t done = 0;
    ASSERT_EQ(_port.write(stream.data(), stream.size(), 10000, &done), SerialPort::RESULT_OK);
    ASSERT_TRUE(_board.waitForCommands(total, 10000)) << _board.commandCount();

    std::vector<SerialFrame> taken = _board.commands();
    ASSERT_EQ(taken.size(), static_cast<size_t>(FeedbackBoardSim::kRECORD_LIMIT));
    EXPECT_EQ(_board.commandCount(), total);
    EXPECT_EQ(_board.droppedBytes(), 0u);
    const size_t first = total - taken.size();
    for (size_t k = 0; k < taken.size(); ++k) {
        size_t i = first + k;
        if (taken[k].arg1 != (i & 1) || taken[k].arg2 != i % 101) {
            ADD_FAILURE() << "command " << i << " out of order";
            break;
        }
    }
    const size_t last = total - 1;
    int32_t amount = static_cast<int32_t>(last % 101);
    EXPECT_EQ(_board.state().torque, (last & 1) ? amount : -amount);
}

TEST(FeedbackBoardSimLifeTest, CloseAndOpenAgain)
{
    FeedbackBoardSim board;
    EXPECT_FALSE(board.isOpen());
    EXPECT_STREQ(board.slaveName(), "");
    EXPECT_FALSE(board.sendRaw(reinterpret_cast<const uint8_t*>("x"), 1));
    ASSERT_TRUE(board.open());
    std::string first = board.slaveName();
    EXPECT_EQ(first.rfind("/dev/pts/", 0), 0u) << first;
    board.close();
    EXPECT_FALSE(board.isOpen());
    EXPECT_STREQ(board.slaveName(), "");
    ASSERT_TRUE(board.open());

    SerialPort port;
    ASSERT_EQ(port.open(board.slaveName(), 38400), SerialPort::RESULT_OK);
    uint8_t bytes[arcade::kSERIAL_FRAME_SIZE];
    ASSERT_TRUE(arcade::encodeSerialFrame({arcade::SERIAL_CENTERING, 0, 0}, bytes));
    size_t done = 0;
    ASSERT_EQ(port.write(bytes, sizeof(bytes), 500, &done), SerialPort::RESULT_OK);
    ASSERT_TRUE(board.waitForCommands(1, kWAIT_MS));
    EXPECT_EQ(board.state().centerings, 1u);
    // Closing the board while the game holds the port leaves the port failing, never hanging.
    board.close();
    uint8_t buffer[8];
    auto start = std::chrono::steady_clock::now();
    port.read(buffer, sizeof(buffer), 100, &done);
    port.write(bytes, sizeof(bytes), 100, &done);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

} // namespace feedback_board_test
