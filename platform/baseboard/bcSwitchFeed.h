#pragma once
// The baseboard's push switches (TEST, SERVICE) pressed from outside the process: lines written
// into a FIFO, read without waiting once a frame. Every in-process set-up has the baseboard, so a
// script can drive the operator's menus whatever the settings file says about the keyboard or the
// I/O board. Only these words are understood, and nothing read is ever executed:
//
//     TEST 1       closes TEST          TEST 0       opens it
//     SERVICE 1    closes SERVICE       SERVICE 0    opens it
//
// One command a line of at most kMAX_LINE bytes; blanks around the words and a carriage return
// before the line's end are allowed, and blank lines change nothing. Any other line is counted
// and passed over. At most one change of the switches is taken per poll, so every state written
// is seen by one frame's read at least, even when a press and its release arrive together.
#include <cstddef>
#include <cstdint>

class bcBaseboard;

class bcSwitchFeed
{
public:
    enum class Open { OK, CannotOpen, NotAFifo };
    enum : size_t { kMAX_LINE = 64, kBUFFER = 512 };

    bcSwitchFeed() = default;
    ~bcSwitchFeed();
    bcSwitchFeed(const bcSwitchFeed&) = delete;
    bcSwitchFeed& operator=(const bcSwitchFeed&) = delete;

    // Opens the FIFO for reading without waiting for a writer; anything else is refused (a
    // regular file or a device would be read as a stream it is not).
    Open open(const char* path);
    void close();
    bool isOpen() const;

    // Takes what has arrived, never waiting, and sets the baseboard's push switches from it.
    // True when a line changed them.
    bool poll(bcBaseboard& baseboard);

    // Lines passed over since the feed was opened: unknown words, values other than 0 and 1,
    // lines too long.
    uint32_t refused() const;

    // The push switches after one line (without its end) applied to `bits`; false when the line
    // is not a command.
    static bool parseLine(const char* line, size_t size, uint32_t bits, uint32_t* result);

private:
    int mFd = -1;
    char mBuffer[kBUFFER];
    size_t mCount = 0;
    bool mDiscarding = false; // inside a line that was too long, until its end
    uint32_t mRefused = 0;
};
