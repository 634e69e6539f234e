#include "core/morvane/FileStream.h"

#include "core/nuvoset/Platform.h"

#include <cstring>

namespace morvane {

FileStream::FileStream()
    : _size(0), _fileBytes(SIZE_UNKNOWN), _consumed(0), _bEnd(false), _blockStart(0), _blockEnd(0)
{}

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
    bool opened = false;
    if (mode == STREAM_MODE_READ) {
        opened = _file.open(path, nuvo::HostFile::MODE_READ) == nuvo::HostFile::RESULT_OK;
        _size = nuvo::Platform::getFileSize(path);
        uint64_t bytes = 0;
        if (opened && _file.isRegular() && _file.size(&bytes) == nuvo::HostFile::RESULT_OK)
            _fileBytes = bytes;
    } else {
        opened = _file.open(path, nuvo::HostFile::MODE_WRITE) == nuvo::HostFile::RESULT_OK;
    }
    _state = opened ? STREAM_STATE_READY : STREAM_STATE_FAILED;
    return opened;
}

void FileStream::close()
{
    _file.close();
    _fileBytes = SIZE_UNKNOWN;
    _consumed = 0;
    _bEnd = false;
    _blockStart = 0;
    _blockEnd = 0;
    _mode = STREAM_MODE_NONE;
    _state = STREAM_STATE_IDLE;
}

bool FileStream::isTerminated() const
{
    return !isAvailable() || (_bEnd && _blockStart == _blockEnd);
}

unsigned FileStream::getStreamSize() const
{
    return _size;
}

unsigned FileStream::_read(unsigned char* buffer, unsigned count)
{
    if (!_file.isOpen() || _mode != STREAM_MODE_READ)
        return 0;
    unsigned delivered = 0;
    while (delivered < count) {
        if (_blockStart == _blockEnd) {
            if (_bEnd)
                break;
            const unsigned wanted = count - delivered;
            size_t got = 0;
            // A request of a block or more goes straight into the caller's buffer.
            const bool direct = wanted >= kREAD_BLOCK;
            unsigned char* into = direct ? buffer + delivered : _block;
            const nuvo::HostFile::Result result =
                _file.read(into, direct ? wanted : kREAD_BLOCK, &got);
            if (direct) {
                delivered += static_cast<unsigned>(got);
                if (result == nuvo::HostFile::RESULT_OK && got < wanted)
                    _bEnd = true;
                break;
            }
            _blockStart = 0;
            _blockEnd = static_cast<unsigned>(got);
            if (got == 0) {
                // An error of the medium is not the end of the file: a later read may still work.
                _bEnd = result == nuvo::HostFile::RESULT_OK;
                break;
            }
        }
        const unsigned available = _blockEnd - _blockStart;
        const unsigned take = available < count - delivered ? available : count - delivered;
        std::memcpy(buffer + delivered, _block + _blockStart, take);
        _blockStart += take;
        delivered += take;
    }
    _consumed += delivered;
    return delivered;
}

uint64_t FileStream::_getRemainingSize() const
{
    if (!_file.isOpen() || _mode != STREAM_MODE_READ || _fileBytes == SIZE_UNKNOWN)
        return SIZE_UNKNOWN;
    return _consumed < _fileBytes ? _fileBytes - _consumed : 0;
}

unsigned FileStream::_write(const unsigned char* data, unsigned count)
{
    if (!_file.isOpen() || _mode != STREAM_MODE_WRITE)
        return 0;
    size_t done = 0;
    _file.write(data, count, &done);
    return static_cast<unsigned>(done);
}

void FileStream::_flush() {}

} // namespace morvane
