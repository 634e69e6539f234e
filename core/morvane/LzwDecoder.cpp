#include "core/morvane/LzwDecoder.h"

#include <cstring>
#include <new>

namespace morvane {

namespace {

// Writes the string of `code` backwards from `end`, walking its prefix chain once. The lengths
// kept beside the dictionary put the string's first byte exactly at end - length(code).
inline void writeString(const uint32_t* entry, unsigned code, uint8_t* end)
{
    while (code >= LzwDecoder::kFIRST_FREE_CODE) {
        const uint32_t e = entry[code];
        *--end = static_cast<uint8_t>(e);
        code = (e >> 8) & 0xFFF;
    }
    *--end = static_cast<uint8_t>(code);
}

inline uint64_t loadBigEndian64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

} // namespace

LzwDecoder::~LzwDecoder()
{
    release();
}

bool LzwDecoder::allocate()
{
    if (_pEntry) {
        return true;
    }
    _pEntry = new (std::nothrow) uint32_t[kCODE_COUNT];
    _pOutput = new (std::nothrow) uint8_t[kCODE_COUNT];
    _pWhere = new (std::nothrow) uint64_t[kCODE_COUNT];
    if (!_pEntry || !_pOutput || !_pWhere) {
        release();
        _status = STATUS_NO_MEMORY;
        return false;
    }
    reset();
    return true;
}

void LzwDecoder::release()
{
    delete[] _pEntry;
    delete[] _pOutput;
    delete[] _pWhere;
    _pWhere = nullptr;
    _pEntry = nullptr;
    _pOutput = nullptr;
    _pendingCount = 0;
}

void LzwDecoder::reset()
{
    _bitBuffer = 0;
    _bitCount = 0;
    _width = kINITIAL_WIDTH;
    _nextCode = kFIRST_FREE_CODE;
    _previousCode = 0;
    _previousStart = 0;
    _decodedTotal = 0;
    _pendingPosition = 0;
    _pendingCount = 0;
    _firstCodePending = true;
    if (!_pEntry) {
        _status = STATUS_NO_MEMORY;
        return;
    }
    _status = STATUS_OK;
    for (unsigned k = 0; k < kFIRST_FREE_CODE; ++k) {
        _pEntry[k] = (1u << 20) | k;
    }
    // Entries from 256 up are written before they can be read (a code is accepted only below
    // the next free code), so they need no clearing.
}

void LzwDecoder::fail(STATUS status)
{
    _status = status;
    _pendingCount = 0;
}

unsigned LzwDecoder::decode(const uint8_t* input, unsigned inputSize, unsigned* consumed,
                            uint8_t* output, unsigned count)
{
    uint8_t* dst = output;
    uint8_t* const dstEnd = output + count;
    const uint8_t* src = input;
    const uint8_t* const srcEnd = input + inputSize;
    // Stream position of output[0]: the pending bytes were decoded before this step.
    const uint64_t base = _decodedTotal - _pendingCount;

    if (_pendingCount != 0) {
        const unsigned n = _pendingCount < count ? _pendingCount : count;
        std::memcpy(dst, _pOutput + _pendingPosition, n);
        dst += n;
        _pendingPosition += n;
        _pendingCount -= n;
    }
    if (_status != STATUS_OK) {
        *consumed = 0;
        return static_cast<unsigned>(dst - output);
    }

    // The hot state lives in locals for the loop and is stored back once.
    uint32_t* const entry = _pEntry;
    uint64_t* const where = _pWhere;
    uint64_t bits = _bitBuffer;
    unsigned bitCount = _bitCount;
    unsigned width = _width;
    unsigned nextCode = _nextCode;
    unsigned previous = _previousCode;
    uint64_t previousStart = _previousStart;
    uint64_t total = _decodedTotal;
    bool firstCode = _firstCodePending;

    while (dst < dstEnd) {
        if (bitCount < width) {
            if (srcEnd - src >= 8) {
                // Whole bytes only, and never more than 63 bits, so no shift reaches 64.
                const unsigned take = (63 - bitCount) >> 3;
                bits = (bits << (take * 8)) | (loadBigEndian64(src) >> (64 - take * 8));
                src += take;
                bitCount += take * 8;
            } else {
                while (bitCount <= 56 && src < srcEnd) {
                    bits = (bits << 8) | *src++;
                    bitCount += 8;
                }
                if (bitCount < width) {
                    break;
                }
            }
        }
        bitCount -= width;
        const unsigned code = static_cast<unsigned>(bits >> bitCount) & ((1u << width) - 1);

        if (firstCode) {
            // A fresh dictionary holds only the single bytes.
            if (code >= kFIRST_FREE_CODE) {
                fail(STATUS_CORRUPT);
                break;
            }
            *dst++ = static_cast<uint8_t>(code);
            previous = code;
            previousStart = total;
            ++total;
            nextCode = kFIRST_FREE_CODE;
            firstCode = false;
            continue;
        }
        if (code > nextCode) {
            fail(STATUS_CORRUPT);
            break;
        }

        // code == nextCode is the string the encoder made from the previous string and its own
        // first byte, before this decoder could know it.
        const bool known = code < nextCode;
        const unsigned stringLength = known ? entry[code] >> 20 : (entry[previous] >> 20) + 1u;
        const unsigned room = static_cast<unsigned>(dstEnd - dst);
        uint8_t first;
        if (room >= stringLength) {
            if (code < kFIRST_FREE_CODE) {
                *dst = static_cast<uint8_t>(code);
            } else {
                // Every string made by the dictionary appeared in the output before: where it
                // still lies in this step's output, it is copied from there in 16-byte blocks
                // (their slack must fit the step), otherwise its prefix chain is walked.
                const uint64_t from = known ? where[code] : previousStart;
                const unsigned copyLength = known ? stringLength : stringLength - 1;
                if (from >= base && room >= copyLength + 15) {
                    // The source ends where this string begins at the latest, so each block is
                    // loaded whole before it is stored.
                    const uint8_t* const source = output + (from - base);
                    for (unsigned i = 0; i < copyLength; i += 16) {
                        uint8_t block[16];
                        std::memcpy(block, source + i, 16);
                        std::memcpy(dst + i, block, 16);
                    }
                } else {
                    writeString(entry, known ? code : previous, dst + copyLength);
                }
                if (!known) {
                    dst[stringLength - 1] = dst[0];
                }
            }
            first = dst[0];
            dst += stringLength;
        } else {
            if (known) {
                writeString(entry, code, _pOutput + stringLength);
            } else {
                writeString(entry, previous, _pOutput + stringLength - 1);
                _pOutput[stringLength - 1] = _pOutput[0];
            }
            first = _pOutput[0];
            std::memcpy(dst, _pOutput, room);
            dst += room;
            _pendingPosition = room;
            _pendingCount = stringLength - room;
        }
        const uint64_t start = total;
        total += stringLength;

        if (nextCode == kRESET_CODE) {
            width = kINITIAL_WIDTH;
            firstCode = true;
            continue;
        }
        // The new string is the previous one followed by this one's first byte, and so it
        // stands in the output where the previous string starts.
        entry[nextCode] = (((entry[previous] >> 20) + 1u) << 20) | (previous << 8) | first;
        where[nextCode] = previousStart;
        ++nextCode;
        if (nextCode + 1 == (1u << width)) {
            ++width;
        }
        previous = code;
        previousStart = start;
    }

    _bitBuffer = bits;
    _bitCount = bitCount;
    _width = width;
    _nextCode = nextCode;
    _previousCode = previous;
    _previousStart = previousStart;
    _decodedTotal = total;
    _firstCodePending = firstCode;
    *consumed = static_cast<unsigned>(src - input);
    return static_cast<unsigned>(dst - output);
}

bool LzwDecoder::endOfInput()
{
    if (_status != STATUS_OK) {
        return false;
    }
    const uint64_t padding = _bitCount < 8 ? (_bitBuffer & ((1u << _bitCount) - 1)) : 1;
    if (padding != 0) {
        fail(STATUS_TRUNCATED);
        return false;
    }
    return true;
}

} // namespace morvane
