#pragma once
// Decoder of the LZW code stream that follows the "YS" 2 header: codes of 9 to 12 bits packed
// most significant bit first, a dictionary of 4096 codes whose first 256 are the single bytes,
// no clear code and no end code; the dictionary starts afresh after its 3840th new string.
//
// Input is handed in as it arrives and output is taken in steps of any size, so one decoder
// serves the LZW stream adapter and, through it, the file system's stepwise decompression. The
// decoder writes nothing outside the bytes a step hands it; what a code decodes to beyond them
// stays pending for the next step.

#include <cstdint>

namespace morvane {

class LzwDecoder
{
public:
    enum STATUS : uint32_t {
        STATUS_OK = 0,        // decoding, or ended cleanly
        STATUS_CORRUPT = 1,   // a code that no dictionary of the format can hold
        STATUS_TRUNCATED = 2, // the input ended inside a code
        STATUS_NO_MEMORY = 3, // the tables could not be allocated
    };

    static constexpr unsigned kCODE_COUNT = 4096;
    static constexpr unsigned kFIRST_FREE_CODE = 256;
    static constexpr unsigned kINITIAL_WIDTH = 9;
    static constexpr unsigned kWIDEST_CODE = 12;
    // The encoder empties its dictionary when it assigns code 4095; the decoder, one code
    // behind, sees that when its own next code reaches 4094.
    static constexpr unsigned kRESET_CODE = 4094;
    // Longest string a dictionary can hold: entry 256 + i is at most i + 2 bytes long.
    static constexpr unsigned kLONGEST_STRING = 3840;

    LzwDecoder() = default;
    ~LzwDecoder();
    LzwDecoder(const LzwDecoder&) = delete;
    LzwDecoder& operator=(const LzwDecoder&) = delete;

    // Allocates the tables when missing; false (and STATUS_NO_MEMORY) when the heap is short.
    bool allocate();
    void release();
    bool isAllocated() const { return _pEntry != nullptr; }

    // Starts a new code stream: single-byte dictionary, 9-bit codes, nothing pending.
    void reset();

    // Decodes up to `count` bytes into `output` from the `inputSize` bytes at `input`, of which
    // `*consumed` are taken (they are never needed again). Returns the bytes written. Fewer than
    // `count` means the input ran out (more may follow) or the stream is broken (status).
    // `history` tells that the bytes just before `output` hold the last ones decoded before this
    // call, that many of them, intact: strings found there are copied instead of rebuilt. The
    // output is the same either way.
    unsigned decode(const uint8_t* input, unsigned inputSize, unsigned* consumed, uint8_t* output,
                    unsigned count, unsigned history = 0);

    // Tells the decoder that no more input follows, after decode() stopped for want of it.
    // A clean end leaves fewer than 8 bits, all 0 (the encoder's padding); anything else is a
    // truncated stream. Returns true for a clean end.
    bool endOfInput();

    STATUS getStatus() const { return _status; }
    bool isFailed() const { return _status != STATUS_OK; }
    unsigned getPendingCount() const { return _pendingCount; }
    // True while decode() can produce bytes without further input.
    bool hasDecodableData() const
    {
        return _status == STATUS_OK && (_pendingCount != 0 || _bitCount >= _width);
    }

private:
    void fail(STATUS status);

    // Dictionary entry k: string length in bits 20 to 31 (at most 3840), prefix code in bits 8
    // to 19 (entries from 256 up), last byte in bits 0 to 7.
    uint32_t* _pEntry = nullptr;
    uint8_t* _pOutput = nullptr; // decoded bytes that did not fit the caller's step
    uint64_t* _pWhere = nullptr; // stream position where each made string stands
    uint64_t _decodedTotal = 0;  // bytes decoded so far, pending ones included
    uint64_t _previousStart = 0; // stream position of the previous code's string
    uint64_t _bitBuffer = 0;     // input bits not yet used, right-aligned
    unsigned _bitCount = 0;
    unsigned _width = kINITIAL_WIDTH;
    unsigned _nextCode = kFIRST_FREE_CODE;
    unsigned _previousCode = 0;
    unsigned _pendingPosition = 0;
    unsigned _pendingCount = 0;
    bool _firstCodePending = true;
    STATUS _status = STATUS_OK;
};

} // namespace morvane
