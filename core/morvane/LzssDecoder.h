#pragma once
// Decoder of the LZSS data that follows the "YS" 1 header: groups of one flag byte (bit 0
// first; 1 a literal byte, 0 a two-byte match) and up to 8 items; a match names an absolute
// position in a 4096-byte ring that starts all zero with the first data byte at 4078, and a
// length of 3 to 18. There is no terminator: the data ends with its input.
//
// The ring is kept as the last 4096 bytes of a linear history, so a match is a short forward
// copy instead of a wrapping walk. Input is handed in as it arrives and output is taken in steps
// of any size; the decoder never writes more than a step asks for.

#include <cstdint>

namespace morvane {

class LzssDecoder
{
public:
    enum STATUS : uint32_t {
        STATUS_OK = 0,
        STATUS_TRUNCATED = 2, // the input ended inside a group
        STATUS_NO_MEMORY = 3,
    };

    static constexpr unsigned kWINDOW_SIZE = 4096;
    static constexpr unsigned kLONGEST_MATCH = 18;
    static constexpr unsigned kFIRST_POSITION = kWINDOW_SIZE - kLONGEST_MATCH; // 4078
    // Bytes a single item needs at most: a match's two.
    static constexpr unsigned kITEM_BYTES = 2;

    LzssDecoder() = default;
    ~LzssDecoder();
    LzssDecoder(const LzssDecoder&) = delete;
    LzssDecoder& operator=(const LzssDecoder&) = delete;

    bool allocate();
    void release();
    bool isAllocated() const { return _pHistory != nullptr; }

    // Starts new data: zero ring, position 4078, no group, nothing pending.
    void reset();

    // Decodes up to `count` bytes into `output` from the `inputSize` bytes at `input`, of which
    // `*consumed` are taken. An item is taken whole or not at all, so fewer than kITEM_BYTES
    // bytes may be left over; the caller hands them in again in front of the next input.
    unsigned decode(const uint8_t* input, unsigned inputSize, unsigned* consumed, uint8_t* output,
                    unsigned count);

    // Tells the decoder that no more input follows, after decode() stopped for want of it with
    // `leftover` bytes not taken. The data ended cleanly when nothing is left over and the group
    // in progress lacks only match items (the encoder leaves the flag bits of missing items 0)
    // and holds at least one item. Returns true for a clean end.
    bool endOfInput(unsigned leftover);

    STATUS getStatus() const { return _status; }
    bool isFailed() const { return _status != STATUS_OK; }
    unsigned getPendingCount() const { return _current - _delivered; }
    // True while decode() can produce bytes without further input.
    bool hasDecodableData() const { return _status == STATUS_OK && _current != _delivered; }

private:
    // Linear history: the 4096 bytes before _current are the ring, the bytes from _delivered
    // to _current are decoded but not yet delivered. Slack behind the end lets a match copy a
    // fixed 18 bytes.
    uint8_t* _pHistory = nullptr;
    unsigned _current = 0;
    unsigned _delivered = 0;
    unsigned _ringPosition = kFIRST_POSITION; // ring position of _current
    // Flag register: bit 0 describes the next item; bits from 8 up mark the items left in the
    // group, so bit 8 is 0 when the next flag byte is due.
    uint32_t _flags = 0;
    STATUS _status = STATUS_OK;
};

} // namespace morvane
