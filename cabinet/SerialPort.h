#pragma once
// A serial line of the host, opened by device name: raw bytes (no line editing, no echo, no
// translation), 8 data bits, no parity, one stop bit, no flow control, at a fixed baud rate.
// Reads never wait unless asked to; writes wait for the line only up to a time limit, so a board
// that stopped reading can never hang the frame.
#include <cstddef>
#include <cstdint>

namespace arcade {

class SerialPort
{
public:
    enum Result {
        RESULT_OK = 0,
        RESULT_NOT_FOUND, // no such device
        RESULT_DENIED,    // the host refuses the access
        RESULT_NOT_A_TTY, // the name is not a terminal device; nothing was written to it
        RESULT_BAD_SPEED, // a baud rate this layer does not offer
        RESULT_INVALID,   // a null or empty name, or the port is not open
        RESULT_TIMEOUT,   // the line did not take every byte in time (*done tells how many)
        RESULT_IO_ERROR,  // any other failure, or the line was hung up
    };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device and sets the raw line at the baud rate (38,400, 19,200, 9,600, 57,600 or
    // 115,200). Closes an open port first. The device must be a terminal: a setting that names a
    // regular file is refused before any byte is written.
    Result open(const char* device, uint32_t baud);
    void close();
    bool isOpen() const { return _descriptor >= 0; }

    // Writes all count bytes, waiting up to timeoutMs in all for the line to take them.
    Result write(const void* data, size_t count, uint32_t timeoutMs, size_t* done);
    // Reads what has arrived, up to capacity bytes, waiting up to timeoutMs for the first byte
    // (0: no wait). *done is 0 when nothing arrived in time, with RESULT_OK.
    Result read(void* destination, size_t capacity, uint32_t timeoutMs, size_t* done);
    // Drops whatever arrived and was not read yet.
    void discardInput();

    // Sets a descriptor of a terminal raw at the baud rate; shared with the board simulator,
    // which holds the other side of a pseudo-terminal. False when it is no terminal or the rate
    // is not offered.
    static bool makeRaw(int descriptor, uint32_t baud);

private:
    int _descriptor = -1;
};

} // namespace arcade
