#include "platform/baseboard/bcSwitchFeed.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/baseboard/bcCmd.h"

namespace {

// The words a line may name, with their bits in the BC_CMD_PUSHSW_READ value.
struct SwitchWord
{
    const char* word;
    uint32_t bit;
};
const SwitchWord kSwitchWords[] = {
    {"TEST", 1u << 0},
    {"SERVICE", 1u << 1},
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The next word of [at, end): its start and size; `at` moves past it.
void nextWord(const char*& at, const char* end, const char** word, size_t* size)
{
    while (at < end && isBlank(*at))
        ++at;
    *word = at;
    while (at < end && !isBlank(*at))
        ++at;
    *size = size_t(at - *word);
}

bool sameWord(const char* word, size_t size, const char* text)
{
    return std::strlen(text) == size && std::memcmp(word, text, size) == 0;
}

} // namespace

bcSwitchFeed::~bcSwitchFeed()
{
    close();
}

bcSwitchFeed::Open bcSwitchFeed::open(const char* path)
{
    close();
    if (!path || !*path)
        return Open::CannotOpen;
    // Looked at before it is opened, since opening some devices does something; and again once
    // open, in case the name was changed in between.
    struct stat info;
    if (::stat(path, &info) != 0)
        return Open::CannotOpen;
    if (!S_ISFIFO(info.st_mode))
        return Open::NotAFifo;
    // Without O_NONBLOCK opening a FIFO would wait for its first writer.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Open::CannotOpen;
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        ::close(fd);
        return Open::NotAFifo;
    }
    mFd = fd;
    return Open::OK;
}

void bcSwitchFeed::close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mCount = 0;
    mDiscarding = false;
    mRefused = 0;
}

bool bcSwitchFeed::isOpen() const
{
    return mFd >= 0;
}

uint32_t bcSwitchFeed::refused() const
{
    return mRefused;
}

bool bcSwitchFeed::parseLine(const char* line, size_t size, uint32_t bits, uint32_t* result)
{
    const char* at = line;
    const char* end = line + size;
    const char* name;
    const char* value;
    const char* rest;
    size_t nameSize, valueSize, restSize;
    nextWord(at, end, &name, &nameSize);
    nextWord(at, end, &value, &valueSize);
    nextWord(at, end, &rest, &restSize);
    if (nameSize == 0) {
        *result = bits; // a blank line
        return true;
    }
    if (valueSize != 1 || (*value != '0' && *value != '1') || restSize != 0)
        return false;
    for (const SwitchWord& entry : kSwitchWords) {
        if (!sameWord(name, nameSize, entry.word))
            continue;
        *result = *value == '1' ? bits | entry.bit : bits & ~entry.bit;
        return true;
    }
    return false;
}

bool bcSwitchFeed::poll(bcBaseboard& baseboard)
{
    if (mFd < 0)
        return false;
    // A read only when no whole line waits: what is held stays bounded by the buffer, however
    // fast a writer writes. A partial line left over is at most kMAX_LINE bytes, so there is room.
    if (!std::memchr(mBuffer, '\n', mCount)) {
        ssize_t got;
        do {
            got = ::read(mFd, mBuffer + mCount, sizeof mBuffer - mCount);
        } while (got < 0 && errno == EINTR);
        // 0: no writer at the moment, which is no end for a FIFO; a later writer is read then.
        if (got > 0)
            mCount += size_t(got);
    }

    const uint32_t before = baseboard.pushSwitches();
    uint32_t bits = before;
    size_t start = 0;
    while (bits == before) {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(mBuffer + start, '\n', mCount - start));
        if (!lineEnd)
            break;
        const size_t size = size_t(lineEnd - (mBuffer + start));
        if (mDiscarding) {
            mDiscarding = false; // its refusal was counted when it grew too long
        } else if (size > kMAX_LINE || !parseLine(mBuffer + start, size, bits, &bits)) {
            ++mRefused;
        }
        start += size + 1;
    }
    if (mCount - start > kMAX_LINE && !std::memchr(mBuffer + start, '\n', mCount - start)) {
        // Too long without its end yet: dropped up to the end that is still to come.
        if (!mDiscarding)
            ++mRefused;
        mDiscarding = true;
        start = mCount;
    }
    std::memmove(mBuffer, mBuffer + start, mCount - start);
    mCount -= start;
    if (bits == before)
        return false;
    baseboard.setPushSwitches(bits);
    return true;
}
