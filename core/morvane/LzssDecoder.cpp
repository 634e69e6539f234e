#include "core/morvane/LzssDecoder.h"

#include "core/nuvoset/Allocate.h"

#include <cstring>

namespace morvane {

namespace {

// Bytes decoded between two moves of the ring to the front of the history.
constexpr unsigned kSPAN = 32768;
constexpr unsigned kHISTORY_SIZE = LzssDecoder::kWINDOW_SIZE + kSPAN;
constexpr unsigned kRING_MASK = LzssDecoder::kWINDOW_SIZE - 1;

} // namespace

LzssDecoder::~LzssDecoder()
{
    release();
}

bool LzssDecoder::allocate()
{
    if (!_pHistory) {
        _pHistory = nuvo::createArray<uint8_t>(kHISTORY_SIZE);
        if (!_pHistory) {
            _status = STATUS_NO_MEMORY;
            return false;
        }
    }
    reset();
    return true;
}

void LzssDecoder::release()
{
    nuvo::destroyArray(_pHistory);
    _pHistory = nullptr;
    _current = 0;
    _delivered = 0;
}

void LzssDecoder::reset()
{
    _flags = 0;
    _ringPosition = kFIRST_POSITION;
    if (!_pHistory) {
        _current = 0;
        _delivered = 0;
        _status = STATUS_NO_MEMORY;
        return;
    }
    // The ring starts all zero; every position of it lies in the 4096 bytes before _current.
    std::memset(_pHistory, 0, kWINDOW_SIZE);
    _current = kWINDOW_SIZE;
    _delivered = kWINDOW_SIZE;
    _status = STATUS_OK;
}

unsigned LzssDecoder::decode(const uint8_t* input, unsigned inputSize, unsigned* consumed,
                             uint8_t* output, unsigned count)
{
    uint8_t* dst = output;
    uint8_t* const dstEnd = output + count;
    const uint8_t* src = input;
    const uint8_t* const srcEnd = input + inputSize;
    uint8_t* const history = _pHistory;
    bool starved = _status != STATUS_OK;

    for (;;) {
        const unsigned pending = _current - _delivered;
        if (pending != 0) {
            const unsigned room = static_cast<unsigned>(dstEnd - dst);
            const unsigned n = pending < room ? pending : room;
            std::memcpy(dst, history + _delivered, n);
            dst += n;
            _delivered += n;
        }
        if (dst == dstEnd || starved) {
            break;
        }
        // Everything is delivered; keep the ring and make room behind it.
        if (_current + kLONGEST_MATCH > kHISTORY_SIZE) {
            std::memmove(history, history + _current - kWINDOW_SIZE, kWINDOW_SIZE);
            _current = kWINDOW_SIZE;
            _delivered = kWINDOW_SIZE;
        }

        // Decode what the rest of the step needs (the last item may overshoot it), while an
        // item of the longest length still fits the history.
        const unsigned want = static_cast<unsigned>(dstEnd - dst);
        const unsigned goal = want < kHISTORY_SIZE - _current ? _current + want : kHISTORY_SIZE;
        const unsigned last = kHISTORY_SIZE - kLONGEST_MATCH;
        unsigned current = _current;
        unsigned ring = _ringPosition;
        uint32_t flags = _flags;
        while (current < goal && current <= last) {
            if ((flags & 0x100) == 0) {
                if (src == srcEnd) {
                    starved = true;
                    break;
                }
                flags = *src++ | 0xFF00u;
            }
            if (flags & 1) {
                if (src == srcEnd) {
                    starved = true;
                    break;
                }
                history[current++] = *src++;
                ring = (ring + 1) & kRING_MASK;
            } else {
                if (srcEnd - src < 2) {
                    starved = true;
                    break;
                }
                const unsigned position = src[0] | ((src[1] & 0xF0u) << 4);
                const unsigned length = (src[1] & 0x0Fu) + 3;
                src += 2;
                // Distance back to where the ring position was last written: 1 to 4096.
                const unsigned distance = ((ring - position - 1) & kRING_MASK) + 1;
                uint8_t* const to = history + current;
                const uint8_t* const from = to - distance;
                if (distance >= kLONGEST_MATCH) {
                    std::memcpy(to, from, kLONGEST_MATCH); // no overlap; the excess is rewritten
                } else {
                    for (unsigned i = 0; i < length; ++i) {
                        to[i] = from[i]; // overlapping: repeats the bytes being produced
                    }
                }
                current += length;
                ring = (ring + length) & kRING_MASK;
            }
            flags >>= 1;
        }
        _current = current;
        _ringPosition = ring;
        _flags = flags;
    }

    *consumed = static_cast<unsigned>(src - input);
    return static_cast<unsigned>(dst - output);
}

bool LzssDecoder::endOfInput(unsigned leftover)
{
    if (_status != STATUS_OK) {
        return false;
    }
    bool clean = leftover == 0;
    if (clean && (_flags & 0x100) != 0) {
        const unsigned itemsLeft = static_cast<unsigned>(__builtin_popcount(_flags >> 8));
        clean = itemsLeft < 8 && (_flags & ((1u << itemsLeft) - 1)) == 0;
    }
    if (!clean) {
        _status = STATUS_TRUNCATED;
    }
    return clean;
}

} // namespace morvane
