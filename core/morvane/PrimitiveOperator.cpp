/*
 * Moves raw bytes for the typed operators and knows nothing of their byte order. Writes pile up in
 * the output buffer through put, while reads pull from the input stream, get filling memory the
 * caller owns and getBlock allocating its own. Lengths taken from the input are held against what
 * the stream says is left before they size an allocation. Bad data ends in setError and a defined
 * result, whereas running out of memory ends the process.
 */
#include "core/morvane/PrimitiveOperator.h"

#include "core/morvane/Image.h"
#include "core/morvane/Stream.h"

#include <cstdlib>
#include <cstring>

namespace morvane {

namespace {

// First allocation for a block whose length the input cannot vouch for; it doubles as the
// bytes actually arrive.
const unsigned kFirstBlock = 64 * 1024;

void* allocateOrDie(void* old, size_t bytes)
{
    void* block = old ? nuvo::Platform::raw_realloc(old, bytes) : nuvo::Platform::raw_malloc(bytes);
    if (!block) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL, "out of memory: block of %zu bytes.\n", bytes);
        std::abort();
    }
    return block;
}

} // namespace

PrimitiveOperator::PrimitiveOperator()
    : _error(ERROR_NONE), _pStream(nullptr), _pDatabase(nullptr), _bLastReadShort(false)
{}

PrimitiveOperator::~PrimitiveOperator() = default;

void PrimitiveOperator::setError(int error)
{
    if (_error == ERROR_NONE)
        _error = error;
}

bool PrimitiveOperator::checkArrayCount(int count, unsigned int bytesPerElement)
{
    if (count < 0) {
        setError(ERROR_BAD_LENGTH);
        return false;
    }
    // The product is formed in 64 bits so that it cannot wrap: 1073741824 elements of 4 bytes give
    // 4294967296, one more than UINT32_MAX, and are refused instead of passing as 0.
    const uint64_t bytes = uint64_t(unsigned(count)) * bytesPerElement;
    if (bytes > UINT32_MAX) {
        setError(ERROR_BAD_LENGTH);
        return false;
    }
    return !isBeyondInput(bytes);
}

void PrimitiveOperator::put(const void* bytes, unsigned count)
{
    _buffer.append(static_cast<const unsigned char*>(bytes), count);
}

bool PrimitiveOperator::readScalarBlock(void*, unsigned, unsigned)
{
    setError(ERROR_SHORT_READ);
    return false;
}

bool PrimitiveOperator::readScalarRecords(void*, unsigned, const unsigned char*, unsigned)
{
    setError(ERROR_SHORT_READ);
    return false;
}

bool PrimitiveOperator::get(void* bytes, unsigned count)
{
    unsigned char* out = static_cast<unsigned char*>(bytes);
    unsigned done = 0;
    if (_pStream) {
        while (done < count) {
            // One read may deliver less than asked for, so the loop goes on until count is
            // reached; only a result of 0 counts as the end.
            const unsigned n = _pStream->read(out + done, count - done);
            if (n == 0)
                break;
            done += n;
        }
    }
    // Set anew by each call, unlike _error, which keeps an older failure. Callers that need to
    // know about this one read must test this flag.
    _bLastReadShort = done < count;
    if (_bLastReadShort) {
        std::memset(out, 0, count);
        setError(ERROR_SHORT_READ);
    }
    return !_bLastReadShort;
}

bool PrimitiveOperator::isBeyondInput(uint64_t length)
{
    if (!_pStream)
        return false;
    const uint64_t remaining = _pStream->getRemainingSize();
    // A stream of unknown size passes here; a length that is too large then shows up as a short
    // read.
    if (remaining == Stream::SIZE_UNKNOWN || length <= remaining)
        return false;
    setError(ERROR_BAD_LENGTH);
    return true;
}

void* PrimitiveOperator::getBlock(unsigned length)
{
    if (length == 0)
        return nullptr;
    if (!_pStream) {
        setError(ERROR_SHORT_READ);
        return nullptr;
    }
    if (isBeyondInput(length))
        return nullptr;
    const bool known = _pStream->getRemainingSize() != Stream::SIZE_UNKNOWN;
    // With the size known, one allocation is enough. Otherwise a length of 200000 grows through
    // 65536 and 131072 to 200000, each step only once the block is full.
    unsigned capacity = known || length <= kFirstBlock ? length : kFirstBlock;
    unsigned char* block = static_cast<unsigned char*>(allocateOrDie(nullptr, capacity));
    unsigned filled = 0;
    while (filled < length) {
        if (filled == capacity) {
            // Doubling in 64 bits keeps a capacity of 2 GB or more from wrapping to a small
            // number.
            const uint64_t doubled = uint64_t(capacity) * 2;
            capacity = doubled < length ? static_cast<unsigned>(doubled) : length;
            block = static_cast<unsigned char*>(allocateOrDie(block, capacity));
        }
        const unsigned n = _pStream->read(block + filled, capacity - filled);
        if (n == 0)
            break;
        filled += n;
    }
    if (filled < length) {
        nuvo::Platform::raw_free(block);
        setError(ERROR_SHORT_READ);
        return nullptr;
    }
    return block;
}

PrimitiveOperator& operator<<(PrimitiveOperator& op, const Image& image)
{
    op.writeRawData(image.getData(), image.getSize());
    return op;
}

PrimitiveOperator& operator>>(PrimitiveOperator& op, Image& image)
{
    image.clear();
    unsigned int size = 0;
    void* block = op.readRawData(size);
    // On failure readRawData returns null with size 0, so the pair handed over always matches.
    image.adopt(block, size);
    return op;
}

} // namespace morvane
