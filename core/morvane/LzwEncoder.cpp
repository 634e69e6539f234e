/*
 * Turns bytes into LZW codes by growing the current string one byte at a time and looking up each
 * extension in a hash table. When an extension is unknown, the code of the current string goes
 * out, the extension gets the next code, and the unknown byte starts a new string. All progress
 * lives in the members, so input may arrive in pieces. allocate() must succeed before encode()
 * takes input, and reset() starts each further stream.
 */
#include "core/morvane/LzwEncoder.h"

#include "core/nuvoset/Allocate.h"

#include <cstring>

namespace morvane {

namespace {

// Twice the 3840 strings one dictionary makes, so probe runs stay short.
constexpr unsigned kHASH_BITS = 13;
constexpr unsigned kHASH_SIZE = 1u << kHASH_BITS;

inline unsigned hashSlot(uint32_t key)
{
    return (key * 2654435761u) >> (32 - kHASH_BITS);
}

} // namespace

LzwEncoder::~LzwEncoder()
{
    release();
}

bool LzwEncoder::allocate()
{
    if (!_pHash) {
        _pHash = nuvo::createArray<uint32_t>(kHASH_SIZE);
        if (!_pHash) {
            return false;
        }
    }
    reset();
    return true;
}

void LzwEncoder::release()
{
    nuvo::destroyArray(_pHash);
    _pHash = nullptr;
}

void LzwEncoder::clearTable()
{
    std::memset(_pHash, 0, kHASH_SIZE * sizeof(uint32_t));
    _nextCode = kFIRST_FREE_CODE;
    _width = kINITIAL_WIDTH;
}

void LzwEncoder::reset()
{
    _bitBuffer = 0;
    _bitCount = 0;
    _current = 0;
    _firstBytePending = true;
    _nextCode = kFIRST_FREE_CODE;
    _width = kINITIAL_WIDTH;
    if (_pHash) {
        clearTable();
    }
}

unsigned LzwEncoder::putCode(unsigned code, uint8_t* output)
{
    // Bits already written stay in the upper part and drop off the top with later shifts; the byte
    // cast masks them out. At most 7 + 12 = 19 bits wait here, so one call writes at most two
    // bytes.
    _bitBuffer = (_bitBuffer << _width) | code;
    _bitCount += _width;
    unsigned written = 0;
    while (_bitCount >= 8) {
        _bitCount -= 8;
        output[written++] = static_cast<uint8_t>(_bitBuffer >> _bitCount);
    }
    return written;
}

unsigned LzwEncoder::encode(const uint8_t* input, unsigned inputSize, unsigned* consumed,
                            uint8_t* output, unsigned capacity)
{
    unsigned taken = 0;
    unsigned written = 0;
    if (!_pHash) {
        *consumed = 0;
        return 0;
    }
    if (_firstBytePending && inputSize != 0) {
        _current = input[0];
        _firstBytePending = false;
        taken = 1;
    }
    uint32_t* const hash = _pHash;
    while (taken < inputSize) {
        const unsigned c = input[taken];
        const uint32_t key = (static_cast<uint32_t>(_current) << 8) | c;
        unsigned slot = hashSlot(key);
        uint32_t e;
        // Probing wraps around at the table's end. It must reach either the key or a free slot,
        // because at most 3840 of the 8192 slots are taken.
        while ((e = hash[slot]) != 0 && (e >> 12) != key) {
            slot = (slot + 1) & (kHASH_SIZE - 1);
        }
        if (e != 0) {
            _current = e & 0xFFF;
            ++taken;
            continue;
        }
        // Checked before any state changes: c is not taken and _current stays, so the next call
        // repeats this lookup with fresh room.
        if (capacity - written < kCODE_BYTES) {
            break;
        }
        written += putCode(_current, output + written);

        // The string just written followed by c becomes the next code.
        hash[slot] = (key << 12) | _nextCode;
        ++_nextCode;
        // Making code 511 moves _nextCode to 512, so the next code is written with 10 bits.
        if (_nextCode == (1u << _width)) {
            ++_width;
        }
        // No code announces the restart. The width has just stepped to 13 and clearTable() takes
        // it back to 9, so this test must follow the one above.
        if (_nextCode == kCODE_COUNT) {
            clearTable();
        }
        _current = c;
        ++taken;
    }
    *consumed = taken;
    return written;
}

unsigned LzwEncoder::finish(uint8_t* output)
{
    unsigned written = 0;
    if (!_firstBytePending) {
        written += putCode(_current, output);
        _firstBytePending = true;
    }
    if (_bitCount != 0) {
        // With 3 bits left they move up by 5, leaving five zero bits below them.
        output[written++] = static_cast<uint8_t>(_bitBuffer << (8 - _bitCount));
        _bitBuffer = 0;
        _bitCount = 0;
    }
    return written;
}

} // namespace morvane
