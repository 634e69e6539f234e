#include "core/morvane/LzwDecoder.h"

#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/ByteOrder.h"

#include <cstring>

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

// Byte k at index k, followed by the 15 bytes a 16-byte block copy of the last one reads.
constexpr auto makeByteStrings()
{
    struct Table
    {
        uint8_t bytes[LzwDecoder::kFIRST_FREE_CODE + 15];
    } table{};
    for (unsigned k = 0; k < LzwDecoder::kFIRST_FREE_CODE; ++k) {
        table.bytes[k] = static_cast<uint8_t>(k);
    }
    return table;
}
constexpr auto kByteStringTable = makeByteStrings();
const uint8_t* const kByteStrings = kByteStringTable.bytes;

} // namespace

static_assert((1u << LzwDecoder::kWIDEST_CODE) - 2 == LzwDecoder::kRESET_CODE,
              "the last width event of a dictionary is its reset");

LzwDecoder::~LzwDecoder()
{
    release();
}

bool LzwDecoder::allocate()
{
    if (_pEntry) {
        return true;
    }
    _pEntry = nuvo::createArray<uint32_t>(kCODE_COUNT);
    _pOutput = nuvo::createArray<uint8_t>(kCODE_COUNT);
    _pWhere = nuvo::createArray<uint64_t>(kCODE_COUNT);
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
    nuvo::destroyArray(_pEntry);
    nuvo::destroyArray(_pOutput);
    nuvo::destroyArray(_pWhere);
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
        // The single bytes lie in no output: the copy takes them from kByteStrings.
        _pWhere[k] = ~uint64_t(0);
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
                            uint8_t* output, unsigned count, unsigned history)
{
    uint8_t* dst = output;
    uint8_t* const dstEnd = output + count;
    const uint8_t* src = input;
    const uint8_t* const srcEnd = input + inputSize;
    // Stream position of output[0]: the pending bytes were decoded before this step.
    const uint64_t base = _decodedTotal - _pendingCount;
    // Stream position of the first byte that can be copied from. The history is taken only
    // when nothing was pending (as from the adapter, whose read ends with any step that leaves
    // bytes pending), so that it surely ends where this step's output begins.
    const uint64_t oldest = history <= base && _pendingCount == 0 ? base - history : base;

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
    // Input bits with the next one at bit 63, at most 64 of them. Below the bitCount bits in
    // use lie zeros or the stream's following bits themselves, so ORing those bytes in again
    // changes nothing.
    unsigned bitCount = _bitCount;
    uint64_t bits = bitCount != 0 ? _bitBuffer << (64 - bitCount) : 0;
    unsigned width = _width;
    // The next code at which the width grows, or, at the widest codes, the dictionary resets.
    unsigned widthEvent = (1u << width) - 2;
    unsigned nextCode = _nextCode;
    unsigned previous = _previousCode;
    unsigned previousLength = entry[previous] >> 20;
    uint64_t previousStart = _previousStart;
    // Stream position of a byte of this step's output: the bytes decoded so far are exactly
    // those before dst, until a string is cut by the end of the step (which ends the loop).
    const uint64_t origin = base - reinterpret_cast<uintptr_t>(output);
    auto positionOf = [origin](const uint8_t* at) {
        return origin + reinterpret_cast<uintptr_t>(at);
    };
    bool firstCode = _firstCodePending;

    while (dst < dstEnd) {
        // Input is taken only when a code needs it, so that what a step leaves untaken does
        // not depend on how the bits are held.
        if (srcEnd - src >= 8) {
            // The next 64 stream bits are ORed in whatever the count, which the buffer's
            // invariant allows; whole bytes up to 63 bits are taken only when the bits in use
            // are fewer than a code. (A branch here beats a select: it keeps the next load off
            // the chain of dependent instructions.)
            const uint64_t next = bitCount < 64 ? nuvo::loadBE<uint64_t>(src) >> bitCount : 0;
            const unsigned take = bitCount < width ? (63 - bitCount) >> 3 : 0;
            bits |= next;
            src += take;
            bitCount += take * 8;
        } else if (bitCount < width) {
            while (bitCount <= 56 && src < srcEnd) {
                bits |= static_cast<uint64_t>(*src++) << (56 - bitCount);
                bitCount += 8;
            }
            if (bitCount < width) {
                break;
            }
        }
        const unsigned code = static_cast<unsigned>(bits >> (64 - width));
        bits <<= width;
        bitCount -= width;

        if (firstCode) {
            // A fresh dictionary holds only the single bytes.
            if (code >= kFIRST_FREE_CODE) {
                fail(STATUS_CORRUPT);
                break;
            }
            previousStart = positionOf(dst);
            *dst++ = static_cast<uint8_t>(code);
            previous = code;
            previousLength = 1;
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
        const unsigned stringLength = known ? entry[code] >> 20 : previousLength + 1u;
        const unsigned room = static_cast<unsigned>(dstEnd - dst);
        // Every string made by the dictionary appeared in the output before; the single bytes
        // lie in kByteStrings, which their position (all bits set) always lets through.
        const uint64_t from = known ? where[code] : previousStart;
        const uint64_t start = positionOf(dst);
        uint8_t first;
        if (room >= stringLength + 15 && from >= oldest) {
            // Copied in 16-byte blocks from where it lies in the output, this step's or the
            // history (their slack must fit the step). The source ends where this string
            // begins at the latest, so each block is loaded whole before it is stored. The
            // source is chosen without a branch: whether a code is a single byte follows no
            // pattern.
            const uintptr_t byteAt = reinterpret_cast<uintptr_t>(kByteStrings) + code;
            const uintptr_t stringAt = static_cast<uintptr_t>(from - origin);
            const uintptr_t isByte = uintptr_t(0) - uintptr_t(code < kFIRST_FREE_CODE);
            const uint8_t* const source =
                reinterpret_cast<const uint8_t*>((byteAt & isByte) | (stringAt & ~isByte));
            first = source[0];
            for (unsigned i = 0; i < stringLength; i += 16) {
                uint8_t block[16];
                std::memcpy(block, source + i, 16);
                std::memcpy(dst + i, block, 16);
            }
            if (!known) {
                dst[stringLength - 1] = first;
            }
            dst += stringLength;
        } else if (room >= stringLength) {
            // Near the end of the step, or a string that lies before what can be copied from:
            // its prefix chain is walked.
            if (code < kFIRST_FREE_CODE) {
                *dst = static_cast<uint8_t>(code);
            } else if (known) {
                writeString(entry, code, dst + stringLength);
            } else {
                writeString(entry, previous, dst + stringLength - 1);
            }
            first = dst[0];
            if (!known) {
                dst[stringLength - 1] = first;
            }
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

        if (nextCode == widthEvent) {
            if (width == kWIDEST_CODE) {
                // At the widest codes the event is kRESET_CODE: the encoder has just emptied
                // its dictionary.
                width = kINITIAL_WIDTH;
                widthEvent = (1u << width) - 2;
                firstCode = true;
                continue;
            }
            // The code about to be made is the last one the current width can name.
            ++width;
            widthEvent = (1u << width) - 2;
        }
        // The new string is the previous one followed by this one's first byte, and so it
        // stands in the output where the previous string starts.
        entry[nextCode] = ((previousLength + 1u) << 20) | (previous << 8) | first;
        where[nextCode] = previousStart;
        ++nextCode;
        previous = code;
        previousLength = stringLength;
        previousStart = start;
    }

    _bitBuffer = bitCount != 0 ? bits >> (64 - bitCount) : 0; // right-aligned again
    _bitCount = bitCount;
    _width = width;
    _nextCode = nextCode;
    _previousCode = previous;
    _previousStart = previousStart;
    _decodedTotal = positionOf(dst) + _pendingCount;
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
