#pragma once
// A stream over a host file, through the standard I/O functions.
#include "core/morvane/Stream.h"

#include <cstdio>

namespace morvane {

class FileStream : public Stream {
public:
    FileStream();
    ~FileStream() override;

    // Closes any open file first. Read mode opens "rb", write mode "wb"; false (state failed)
    // when the file does not open or the mode is neither.
    bool open(const char* path, STREAM_MODE mode);
    void close();

    bool isTerminated() const override;
    // The size recorded when the file was opened for reading.
    unsigned getStreamSize() const override;
    unsigned _read(unsigned char* buffer, unsigned count) override;
    unsigned _write(const unsigned char* data, unsigned count) override;
    void _flush() override;
    // A regular file opened for reading tells what is left of it, so that readers size blocks
    // once instead of growing them as bytes arrive.
    uint64_t _getRemainingSize() const override;

private:
    FILE* _pFile;
    unsigned _size;
    uint64_t _fileBytes;  // SIZE_UNKNOWN unless a regular file is open for reading
    uint64_t _consumed;
};

} // namespace morvane
