#pragma once
// A stream over a host file, through the platform layer's host files.
#include "core/morvane/Stream.h"
#include "core/nuvoset/HostFile.h"

namespace morvane {

class FileStream : public Stream
{
public:
    FileStream();
    ~FileStream() override;

    // Closes any open file first. Read mode opens an existing file, write mode creates or empties
    // one; false (state failed) when the file does not open or the mode is neither.
    bool open(const char* path, STREAM_MODE mode);
    void close();

    // True once a read has run into the end of the file.
    bool isTerminated() const override;
    // The size recorded when the file was opened for reading.
    unsigned getStreamSize() const override;
    unsigned _read(unsigned char* buffer, unsigned count) override;
    // Writes go straight to the host, so that the count returned is what reached the file.
    unsigned _write(const unsigned char* data, unsigned count) override;
    void _flush() override;
    // A regular file opened for reading tells what is left of it, so that readers size blocks
    // once instead of growing them as bytes arrive.
    uint64_t _getRemainingSize() const override;

private:
    // Readers take a few bytes at a time; the host is asked for blocks of this size.
    static constexpr unsigned kREAD_BLOCK = 8192;

    nuvo::HostFile _file;
    unsigned _size;
    uint64_t _fileBytes; // SIZE_UNKNOWN unless a regular file is open for reading
    uint64_t _consumed;
    bool _bEnd; // a read found no more bytes in the file
    unsigned _blockStart;
    unsigned _blockEnd;
    unsigned char _block[kREAD_BLOCK];
};

} // namespace morvane
