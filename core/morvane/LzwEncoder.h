#pragma once
// Encoder of the LZW code stream that follows the "YS" 2 header (see LzwDecoder.h for the
// format). It takes input in pieces of any size and gives exactly the same code stream as for
// the whole input in one piece.

#include <cstdint>

namespace morvane {

class LzwEncoder
{
public:
    static constexpr unsigned kCODE_COUNT = 4096;
    static constexpr unsigned kFIRST_FREE_CODE = 256;
    static constexpr unsigned kINITIAL_WIDTH = 9;
    // Bytes one code can complete: fewer than 8 bits wait between codes, plus 12.
    static constexpr unsigned kCODE_BYTES = 2;
    // Bytes the end of the stream can produce: the last code and the padding byte.
    static constexpr unsigned kFINISH_BYTES = 3;

    LzwEncoder() = default;
    ~LzwEncoder();
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    // Allocates the string table when missing; false when the heap is short.
    bool allocate();
    void release();
    bool isAllocated() const { return _pHash != nullptr; }

    // Starts a new code stream.
    void reset();

    // Compresses input from `input`, taking `*consumed` of its `inputSize` bytes, and writes the
    // completed bytes of the code stream to `output`. Stops early only when fewer than
    // kCODE_BYTES bytes of `capacity` are left. Returns the bytes written.
    unsigned encode(const uint8_t* input, unsigned inputSize, unsigned* consumed, uint8_t* output,
                    unsigned capacity);

    // Ends the code stream: the current string's code and the last bits, padded with 0 to a
    // whole byte. `output` has room for kFINISH_BYTES. Returns the bytes written; a second call
    // writes nothing.
    unsigned finish(uint8_t* output);

private:
    void clearTable();
    unsigned putCode(unsigned code, uint8_t* output);

    // Open-addressed table of the strings made so far: (prefix code << 8 | byte) << 12 | code;
    // 0 is free, which no entry can be because every made code is 256 or more.
    uint32_t* _pHash = nullptr;
    uint32_t _bitBuffer = 0; // bits not yet written, right-aligned
    unsigned _bitCount = 0;  // below 8 between codes
    unsigned _width = kINITIAL_WIDTH;
    unsigned _nextCode = kFIRST_FREE_CODE;
    unsigned _current = 0; // code of the longest string matched so far
    bool _firstBytePending = true;
};

} // namespace morvane
