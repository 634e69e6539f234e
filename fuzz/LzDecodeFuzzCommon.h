#pragma once
// The body of the LZ stream adapter fuzz targets: the adapter reads a compressed stream (header
// included) from a memory stream, in reads of changing sizes. A read never delivers more than
// asked nor touches the bytes behind its request; a broken stream ends in the failed state; and
// what a stream decodes to without failing compresses and decodes back to the same bytes.
#include "core/morvane/CodecStreamAdapter.h"
#include "core/morvane/MemoryStream.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace lzfuzz {

// Makes a fresh adapter of the codec under test.
using MakeAdapter = morvane::CodecStreamAdapter* (*)();

using fuzzsupport::check;

// Far more than a small input decodes to with either codec (LZSS expands at most 9-fold, two
// bytes to 18; every LZW code of a small input may be a long string), so decoding never stops
// early.
constexpr size_t kOUTPUT_LIMIT = 16u << 20;
constexpr unsigned kREAD_SIZES[] = {1, 7, 300, 4096, 65536};
constexpr unsigned kGUARD = 32;

struct Result
{
    std::vector<uint8_t> bytes;
    bool failed;
};

inline Result decode(MakeAdapter make, const uint8_t* data, size_t size)
{
    morvane::MemoryStream* source = new morvane::MemoryStream;
    source->initializeReadBuffer(data, static_cast<unsigned>(size));
    const std::unique_ptr<morvane::CodecStreamAdapter> adapter(make());
    adapter->initializeRead();
    adapter->attach(source, true);

    Result result{{}, false};
    std::vector<uint8_t> buffer(65536 + kGUARD);
    for (size_t round = 0; result.bytes.size() < kOUTPUT_LIMIT; ++round) {
        const unsigned want = kREAD_SIZES[round % (sizeof kREAD_SIZES / sizeof kREAD_SIZES[0])];
        std::memset(buffer.data() + want, 0xA5, kGUARD);
        const unsigned got = adapter->read(buffer.data(), want);
        check(got <= want);
        for (unsigned i = 0; i < kGUARD; ++i) {
            check(buffer[want + i] == 0xA5);
        }
        result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + got);
        if (got < want) {
            // The source holds the whole stream: a short read is its end or its failure.
            check(adapter->isTerminated());
            check(adapter->read(buffer.data(), 1) == 0);
            break;
        }
    }
    result.failed = adapter->getStreamState() == morvane::Stream::STREAM_STATE_FAILED;
    if (result.failed || adapter->isRefused()) {
        check(adapter->isTerminated());
        check(adapter->read(buffer.data(), 16) == 0);
    }
    return result;
}

inline std::vector<uint8_t> encode(MakeAdapter make, const std::vector<uint8_t>& plain)
{
    morvane::MemoryStream target;
    target.initializeWriteBuffer(0);
    {
        const std::unique_ptr<morvane::CodecStreamAdapter> adapter(make());
        adapter->attach(&target, false);
        adapter->initializeWrite();
        adapter->write(plain.data(), static_cast<unsigned>(plain.size()));
    }
    const auto& written = target.getWriteBuffer();
    const uint8_t* p = written.getPtr(0);
    return std::vector<uint8_t>(p, p + written.getSize());
}

// What LLVMFuzzerTestOneInput returns.
inline int run(MakeAdapter make, const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const Result first = decode(make, data, size);
    if (!first.failed && first.bytes.size() < kOUTPUT_LIMIT && first.bytes.size() <= (1u << 20)) {
        const std::vector<uint8_t> again = encode(make, first.bytes);
        const Result second = decode(make, again.data(), again.size());
        check(!second.failed);
        check(second.bytes == first.bytes);
    }
    return 0;
}

} // namespace lzfuzz
