#include "cabinet/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace arcade {

namespace {

// The baud rates offered, by their numbers.
const struct
{
    uint32_t baud;
    speed_t speed;
} kSpeeds[] = {
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

bool speedOf(uint32_t baud, speed_t* speed)
{
    for (const auto& row : kSpeeds) {
        if (row.baud == baud) {
            *speed = row.speed;
            return true;
        }
    }
    return false;
}

SerialPort::Result resultOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return SerialPort::RESULT_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return SerialPort::RESULT_DENIED;
    default:
        return SerialPort::RESULT_IO_ERROR;
    }
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, at least 0.
int remainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::makeRaw(int descriptor, uint32_t baud)
{
    speed_t speed;
    if (!speedOf(baud, &speed))
        return false;
    struct termios line;
    if (tcgetattr(descriptor, &line) != 0)
        return false;
    cfmakeraw(&line);
    line.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Reads are shaped with poll; the line itself never waits.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0)
        return false;
    return tcsetattr(descriptor, TCSANOW, &line) == 0;
}

SerialPort::Result SerialPort::open(const char* device, uint32_t baud)
{
    close();
    if (!device || device[0] == '\0')
        return RESULT_INVALID;
    speed_t speed;
    if (!speedOf(baud, &speed))
        return RESULT_BAD_SPEED;
    // O_NONBLOCK: a line without carrier must not hold the open; O_NOCTTY: the port never
    // becomes the process's controlling terminal.
    int descriptor = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return resultOf(errno);
    if (!isatty(descriptor)) {
        ::close(descriptor);
        return RESULT_NOT_A_TTY;
    }
    if (!makeRaw(descriptor, baud)) {
        ::close(descriptor);
        return RESULT_IO_ERROR;
    }
    tcflush(descriptor, TCIOFLUSH);
    _descriptor = descriptor;
    return RESULT_OK;
}

void SerialPort::close()
{
    if (_descriptor >= 0)
        ::close(_descriptor);
    _descriptor = -1;
}

SerialPort::Result SerialPort::write(const void* data, size_t count, uint32_t timeoutMs,
                                     size_t* done)
{
    size_t written = 0;
    if (done)
        *done = 0;
    if (_descriptor < 0 || (!data && count > 0))
        return RESULT_INVALID;
    const auto* bytes = static_cast<const uint8_t*>(data);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Result result = RESULT_OK;
    while (written < count) {
        ssize_t n = ::write(_descriptor, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            result = RESULT_IO_ERROR;
            break;
        }
        int left = remainingMs(deadline);
        if (left == 0) {
            result = RESULT_TIMEOUT;
            break;
        }
        struct pollfd wait = {_descriptor, POLLOUT, 0};
        int ready = poll(&wait, 1, left);
        if (ready < 0 && errno != EINTR) {
            result = RESULT_IO_ERROR;
            break;
        }
        if (ready > 0 && (wait.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            result = RESULT_IO_ERROR;
            break;
        }
    }
    if (done)
        *done = written;
    return result;
}

SerialPort::Result SerialPort::read(void* destination, size_t capacity, uint32_t timeoutMs,
                                    size_t* done)
{
    if (done)
        *done = 0;
    if (_descriptor < 0 || !destination || !done)
        return RESULT_INVALID;
    if (capacity == 0)
        return RESULT_OK;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ssize_t n = ::read(_descriptor, destination, capacity);
        if (n > 0) {
            *done = static_cast<size_t>(n);
            return RESULT_OK;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return RESULT_IO_ERROR;
        int left = remainingMs(deadline);
        if (left == 0)
            return RESULT_OK;
        struct pollfd wait = {_descriptor, POLLIN, 0};
        int ready = poll(&wait, 1, left);
        if (ready < 0 && errno != EINTR)
            return RESULT_IO_ERROR;
        if (ready > 0 && !(wait.revents & POLLIN)
            && (wait.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return RESULT_IO_ERROR;
    }
}

void SerialPort::discardInput()
{
    if (_descriptor >= 0)
        tcflush(_descriptor, TCIFLUSH);
}

} // namespace arcade
