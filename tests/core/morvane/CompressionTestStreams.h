#pragma once
// Streams and helpers shared by the LZW and LZSS adapter tests: a source that hands out its
// bytes a few at a time, a sink that stops taking bytes, and compress/decompress round trips
// with the writes and reads cut into pieces of a chosen size.
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Stream.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lztest {

using Bytes = std::vector<uint8_t>;

// Read source delivering at most `step` bytes per _read, so the adapter must refill at every
// possible point of the compressed data.
class TrickleStream : public morvane::Stream
{
public:
    TrickleStream(const Bytes& data, unsigned step) : _data(data), _step(step)
    {
        _mode = STREAM_MODE_READ;
        _state = STREAM_STATE_READY;
    }
    bool isTerminated() const override { return !isAvailable() || _position >= _data.size(); }
    unsigned _read(unsigned char* buffer, unsigned count) override
    {
        const size_t n = std::min<size_t>({count, _step, _data.size() - _position});
        std::copy(_data.begin() + static_cast<long>(_position),
                  _data.begin() + static_cast<long>(_position + n), buffer);
        _position += n;
        ++reads;
        return static_cast<unsigned>(n);
    }
    unsigned _write(const unsigned char*, unsigned) override { return 0; }
    void _flush() override {}

    unsigned reads = 0;

private:
    Bytes _data;
    unsigned _step;
    size_t _position = 0;
};

// Write sink that takes `limit` bytes and then nothing more, as a full disk does.
class LimitedSink : public morvane::Stream
{
public:
    explicit LimitedSink(size_t limit) : _limit(limit)
    {
        _mode = STREAM_MODE_WRITE;
        _state = STREAM_STATE_READY;
    }
    bool isTerminated() const override { return !isAvailable(); }
    unsigned _read(unsigned char*, unsigned) override { return 0; }
    unsigned _write(const unsigned char* data, unsigned count) override
    {
        const size_t n = std::min<size_t>(count, _limit - taken.size());
        taken.insert(taken.end(), data, data + n);
        return static_cast<unsigned>(n);
    }
    void _flush() override { ++flushes; }

    Bytes taken;
    unsigned flushes = 0;

private:
    size_t _limit;
};

inline Bytes writtenBytes(const morvane::MemoryStream& stream)
{
    const auto& buffer = stream.getWriteBuffer();
    const unsigned char* p = buffer.getPtr(0);
    return p ? Bytes(p, p + buffer.getSize()) : Bytes();
}

// Compresses `data` through a new adapter over a memory stream, written in pieces of `chunk`
// bytes (0: one piece), ended by the adapter's destructor.
template <class Adapter>
Bytes compress(const Bytes& data, size_t chunk = 0)
{
    morvane::MemoryStream target;
    target.initializeWriteBuffer(0);
    {
        Adapter adapter;
        adapter.initialize(morvane::Stream::STREAM_MODE_NONE);
        adapter.attach(&target, false);
        adapter.initializeWrite();
        const size_t step = chunk == 0 ? std::max<size_t>(data.size(), 1) : chunk;
        for (size_t at = 0; at < data.size(); at += step) {
            const size_t n = std::min(step, data.size() - at);
            adapter.write(data.data() + at, static_cast<unsigned>(n));
        }
    }
    return writtenBytes(target);
}

struct Decoded
{
    Bytes bytes;
    bool failed = false; // the adapter reported STREAM_STATE_FAILED
    bool refused = false;
    bool terminated = false; // isTerminated after the last read
};

// Reads everything through a new adapter over `source`, in reads of `chunk` bytes, until a read
// delivers nothing.
template <class Adapter>
Decoded decompressFrom(morvane::Stream& source, size_t chunk)
{
    Adapter adapter;
    adapter.initialize(morvane::Stream::STREAM_MODE_NONE);
    adapter.attach(&source, false);
    adapter.initializeRead();
    Decoded result;
    Bytes piece(chunk);
    for (;;) {
        const unsigned got = adapter.read(piece.data(), static_cast<unsigned>(chunk));
        result.bytes.insert(result.bytes.end(), piece.begin(), piece.begin() + got);
        if (got == 0) {
            break;
        }
    }
    result.failed = adapter.getStreamState() == morvane::Stream::STREAM_STATE_FAILED;
    result.refused = adapter.isRefused();
    result.terminated = adapter.isTerminated();
    return result;
}

template <class Adapter>
Decoded decompress(const Bytes& compressed, size_t chunk = 65536)
{
    morvane::MemoryStream source;
    source.initializeReadBuffer(compressed.data(), static_cast<unsigned>(compressed.size()));
    return decompressFrom<Adapter>(source, chunk);
}

// A file of tests/core/morvane/data (written by tools/samples/make_lz_fixtures.py); empty when
// it cannot be read.
inline Bytes readFixture(const char* name)
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1) + "data/" + name;
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline Bytes withHeader(uint8_t format, const Bytes& body)
{
    Bytes out = {0x59, 0x53, format, 0x00};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace lztest
