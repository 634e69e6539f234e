#include "core/morvane/FileStream.h"

#include "core/nuvoset/Platform.h"

#include <sys/stat.h>

namespace morvane {

FileStream::FileStream() : _pFile(nullptr), _size(0), _fileBytes(SIZE_UNKNOWN), _consumed(0)
{
}

FileStream::~FileStream()
{
    close();
}

bool FileStream::open(const char* path, STREAM_MODE mode)
{
    close();
    if (mode != STREAM_MODE_READ && mode != STREAM_MODE_WRITE) {
        _mode = STREAM_MODE_NONE;
        _state = STREAM_STATE_FAILED;
        return false;
    }
    _mode = mode;
    _fileBytes = SIZE_UNKNOWN;
    _consumed = 0;
    if (mode == STREAM_MODE_READ) {
        _pFile = path ? std::fopen(path, "rb") : nullptr;
        _size = nuvo::Platform::getFileSize(path);
        struct stat info;
        if (_pFile && fstat(fileno(_pFile), &info) == 0 && S_ISREG(info.st_mode))
            _fileBytes = static_cast<uint64_t>(info.st_size);
    } else {
        _pFile = path ? std::fopen(path, "wb") : nullptr;
    }
    _state = _pFile ? STREAM_STATE_READY : STREAM_STATE_FAILED;
    return _pFile != nullptr;
}

void FileStream::close()
{
    if (_pFile)
        std::fclose(_pFile);
    _pFile = nullptr;
    _fileBytes = SIZE_UNKNOWN;
    _consumed = 0;
    _mode = STREAM_MODE_NONE;
    _state = STREAM_STATE_IDLE;
}

bool FileStream::isTerminated() const
{
    return !isAvailable() || std::feof(_pFile) != 0;
}

unsigned FileStream::getStreamSize() const
{
    return _size;
}

unsigned FileStream::_read(unsigned char* buffer, unsigned count)
{
    if (!_pFile)
        return 0;
    const unsigned n = static_cast<unsigned>(std::fread(buffer, 1, count, _pFile));
    _consumed += n;
    return n;
}

uint64_t FileStream::_getRemainingSize() const
{
    if (!_pFile || _mode != STREAM_MODE_READ || _fileBytes == SIZE_UNKNOWN)
        return SIZE_UNKNOWN;
    return _consumed < _fileBytes ? _fileBytes - _consumed : 0;
}

unsigned FileStream::_write(const unsigned char* data, unsigned count)
{
    if (!_pFile)
        return 0;
    return static_cast<unsigned>(std::fwrite(data, 1, count, _pFile));
}

void FileStream::_flush()
{
    if (_pFile)
        std::fflush(_pFile);
}

} // namespace morvane
