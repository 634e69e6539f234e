#include "cabinet/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace serial_port_test {

using arcade::SerialPort;

// A bare pseudo-terminal pair: the test holds the master and reads or ignores what the port writes.
class PtyPair
{
public:
    PtyPair()
    {
        _master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        char name[64];
        if (_master >= 0 && grantpt(_master) == 0 && unlockpt(_master) == 0
            && ptsname_r(_master, name, sizeof(name)) == 0)
            _slave = name;
    }
    ~PtyPair()
    {
        if (_master >= 0)
            close(_master);
    }
    int master() const { return _master; }
    const std::string& slave() const { return _slave; }

    // Everything the master side can read within the time.
    std::vector<uint8_t> drain(size_t expected, int timeoutMs) const
    {
        std::vector<uint8_t> bytes;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (bytes.size() < expected && std::chrono::steady_clock::now() < deadline) {
            uint8_t buffer[256];
            ssize_t n = read(_master, buffer, sizeof(buffer));
            if (n > 0)
                bytes.insert(bytes.end(), buffer, buffer + n);
            else
                usleep(1000);
        }
        return bytes;
    }

private:
    int _master = -1;
    std::string _slave;
};

TEST(SerialPortTest, RefusesWhatIsNoSerialLine)
{
    char pattern[] = "/tmp/rc_serial_XXXXXX";
    int descriptor = mkstemp(pattern);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, "data", 4), 4);
    close(descriptor);

    struct Case
    {
        const char* name;
        const char* device;
        uint32_t baud;
        SerialPort::Result expected;
    };
    const Case cases[] = {
        {"null name", nullptr, 38400, SerialPort::RESULT_INVALID},
        {"empty name", "", 38400, SerialPort::RESULT_INVALID},
        {"missing device", "/dev/rc_no_such_serial_port", 38400, SerialPort::RESULT_NOT_FOUND},
        {"a regular file", pattern, 38400, SerialPort::RESULT_NOT_A_TTY},
        {"a folder", "/tmp", 38400, SerialPort::RESULT_IO_ERROR},
        {"unoffered baud rate", pattern, 38401, SerialPort::RESULT_BAD_SPEED},
    };
    for (const Case& c : cases) {
        SerialPort port;
        EXPECT_EQ(port.open(c.device, c.baud), c.expected) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
        size_t done = 99;
        EXPECT_EQ(port.write("x", 1, 10, &done), SerialPort::RESULT_INVALID) << c.name;
        EXPECT_EQ(done, 0u);
    }
    // The regular file was never written to.
    struct stat info;
    ASSERT_EQ(stat(pattern, &info), 0);
    EXPECT_EQ(info.st_size, 4);
    unlink(pattern);
}

TEST(SerialPortTest, OpensRawAt38400)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slave().empty());
    SerialPort port;
    ASSERT_EQ(port.open(pty.slave().c_str(), 38400), SerialPort::RESULT_OK);
    ASSERT_TRUE(port.isOpen());

    int probe = open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(probe, 0);
    struct termios line;
    ASSERT_EQ(tcgetattr(probe, &line), 0);
    close(probe);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B38400));
    EXPECT_EQ(cfgetispeed(&line), static_cast<speed_t>(B38400));
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IXON | ISTRIP), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
}

// Raw: every byte value passes both ways unchanged, line ends and control characters included.
TEST(SerialPortTest, EveryByteValuePassesUnchanged)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.open(pty.slave().c_str(), 38400), SerialPort::RESULT_OK);
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);

    size_t done = 0;
    ASSERT_EQ(port.write(all.data(), all.size(), 1000, &done), SerialPort::RESULT_OK);
    EXPECT_EQ(done, all.size());
    EXPECT_EQ(pty.drain(all.size(), 2000), all);

    ASSERT_EQ(write(pty.master(), all.data(), all.size()), 256);
    std::vector<uint8_t> received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (received.size() < all.size() && std::chrono::steady_clock::now() < deadline) {
        uint8_t buffer[64];
        ASSERT_EQ(port.read(buffer, sizeof(buffer), 100, &done), SerialPort::RESULT_OK);
        received.insert(received.end(), buffer, buffer + done);
    }
    EXPECT_EQ(received, all);
}

TEST(SerialPortTest, ReadWithNothingThereReturnsWithinItsTime)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.open(pty.slave().c_str(), 38400), SerialPort::RESULT_OK);
    uint8_t buffer[8];
    size_t done = 99;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.read(buffer, sizeof(buffer), 0, &done), SerialPort::RESULT_OK);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(port.read(buffer, sizeof(buffer), 50, &done), SerialPort::RESULT_OK);
    EXPECT_EQ(done, 0u);
    auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_GE(spent, std::chrono::milliseconds(45));
    EXPECT_LT(spent, std::chrono::seconds(2));
    EXPECT_EQ(port.read(nullptr, 8, 0, &done), SerialPort::RESULT_INVALID);
}

// Nobody reads the other side: the line fills, and the write gives up in time instead of
// hanging the caller, saying how much went out.
TEST(SerialPortTest, WriteToAStalledLineTimesOut)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.open(pty.slave().c_str(), 38400), SerialPort::RESULT_OK);
    std::vector<uint8_t> flood(1 << 20, 0x55);
    size_t done = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.write(flood.data(), flood.size(), 100, &done), SerialPort::RESULT_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_GT(done, 0u);
    EXPECT_LT(done, flood.size());
}

TEST(SerialPortTest, DiscardInputDropsWhatArrived)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.open(pty.slave().c_str(), 38400), SerialPort::RESULT_OK);
    ASSERT_EQ(write(pty.master(), "stale", 5), 5);
    usleep(20 * 1000);
    port.discardInput();
    uint8_t buffer[8];
    size_t done = 99;
    EXPECT_EQ(port.read(buffer, sizeof(buffer), 20, &done), SerialPort::RESULT_OK);
    EXPECT_EQ(done, 0u);
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.read(buffer, sizeof(buffer), 0, &done), SerialPort::RESULT_INVALID);
}

} // namespace serial_port_test
