/*
 * Turns typed values into bytes of a fixed order and back. The binary layer handles
 * length-prefixed blocks and texts, sending each length through the virtual typed operators, so
 * that the template below it decides the byte order. Single values go through put16, put32, get16
 * and get32, while the block forms read everything at once and reorder it in place. After reading
 * a length the code tests _bLastReadShort before using it, because the error state may stem from
 * an earlier transfer. Oversized texts are cut on writing, and bad lengths on reading leave the
 * target empty.
 */
#include "core/morvane/PrimitiveOperatorBinary.h"

#include "core/morvane/String.h"
#include "core/nuvoset/ByteOrder.h"

#include <bit>
#include <climits>
#include <cstring>

namespace morvane {

// -- raw data and raw strings ------------------------------------------------------------------

void PrimitiveOperatorBinary::writeRawData(const void* data, unsigned int size)
{
    // A length that the signed 32-bit field cannot hold, or bytes that are not there, would
    // make the stream unreadable: write an empty block and report it.
    if (size > INT_MAX || (!data && size)) {
        // The size test comes first, so a null pointer with a size above INT_MAX reports
        // ERROR_TOO_LONG.
        setError(size > INT_MAX ? ERROR_TOO_LONG : ERROR_BAD_LENGTH);
        size = 0;
    }
    const int length = static_cast<int>(size);
    *this << length;
    if (size)
        put(data, size);
}

void* PrimitiveOperatorBinary::readRawData(unsigned int& size)
{
    // Cleared first and set again only once a whole block is there, so each early return leaves
    // null and 0 together.
    size = 0;
    int length = 0;
    *this >> length;
    if (_bLastReadShort)
        return nullptr;
    if (length < 0) {
        setError(ERROR_BAD_LENGTH);
        return nullptr;
    }
    if (length == 0)
        return nullptr;
    void* block = getBlock(static_cast<unsigned>(length));
    if (block)
        size = static_cast<unsigned>(length);
    return block;
}

void PrimitiveOperatorBinary::writeRawString(const char* text, bool byteLength)
{
    // The limits are the largest values of the signed length fields. A text of 200 characters with
    // byteLength has n = 201, is cut to 127 and goes out as 126 characters and a zero.
    const size_t limit = byteLength ? BYTE_STRING_LIMIT : STRING_LIMIT;
    size_t n = text ? std::strlen(text) + 1 : 0;
    if (n > limit) {
        // Cut to the limit, zero kept, so that the stream stays readable.
        setError(ERROR_TOO_LONG);
        n = limit;
    }
    if (byteLength) {
        const signed char length = static_cast<signed char>(n);
        *this << length;
    } else {
        const short length = static_cast<short>(n);
        *this << length;
    }
    if (n == 0)
        return;
    // The zero is written on its own because a cut text has an ordinary character at that place.
    put(text, static_cast<unsigned>(n - 1));
    const unsigned char zero = 0;
    put(&zero, 1);
}

int PrimitiveOperatorBinary::readRawString(String& out, bool byteLength)
{
    int length = 0;
    if (byteLength) {
        signed char value = 0;
        *this >> value;
        length = value;
    } else {
        short value = 0;
        *this >> value;
        length = value;
    }
    if (_bLastReadShort) {
        out.trunc();
        return 0;
    }
    // A stored length of 0 and a failure both return 0; only the error state tells them apart.
    return getText(out, length) ? length : 0;
}

bool PrimitiveOperatorBinary::getText(String& out, int length)
{
    out.trunc();
    if (length == 0)
        return true;
    if (length < 0) {
        setError(ERROR_BAD_LENGTH);
        return false;
    }
    // Tested before setSize, so that a damaged length cannot make the text grow to a size the
    // input could never fill.
    if (isBeyondInput(static_cast<unsigned>(length)))
        return false;
    out.setSize(static_cast<unsigned>(length));
    if (!get(out.getPtr(0), static_cast<unsigned>(length))) {
        out.trunc();
        return false;
    }
    // Every writer stores the zero; a text without it would run past its buffer when used.
    if (*out.getPtr(static_cast<unsigned>(length) - 1) != '\0') {
        setError(ERROR_BAD_LENGTH);
        out.trunc();
        return false;
    }
    return true;
}

// -- typed transfers ----------------------------------------------------------------------------

template <bool BIG>
void PrimitiveOperatorOrdered<BIG>::put16(unsigned short value)
{
    unsigned char bytes[2];
    // The order is an argument of store, so the stream bytes are the same on every host: 0x1234
    // becomes 12 34 for BIG and 34 12 otherwise.
    nuvo::store<uint16_t>(bytes, value, BIG);
    put(bytes, 2);
}

template <bool BIG>
void PrimitiveOperatorOrdered<BIG>::put32(unsigned int value)
{
    unsigned char bytes[4];
    nuvo::store<uint32_t>(bytes, value, BIG);
    put(bytes, 4);
}

template <bool BIG>
bool PrimitiveOperatorOrdered<BIG>::readScalarBlock(void* out, unsigned count, unsigned width)
{
    // The width is tested first, which also keeps a width of 0 out of the division. The division
    // itself finds products beyond 32 bits: for width 4 the largest count is 1073741823. A refusal
    // here consumes no input and leaves out as it was.
    if ((width != 1 && width != 2 && width != 4) || count > UINT_MAX / width) {
        setError(ERROR_BAD_LENGTH);
        return false;
    }
    if (!get(out, count * width))
        return false;
    // Single bytes have no order, and a stream in host order is already right as read.
    if (width == 1 || BIG == (std::endian::native == std::endian::big))
        return true;
    unsigned char* bytes = static_cast<unsigned char*>(out);
    if (width == 2) {
        for (unsigned i = 0; i < count; ++i, bytes += 2) {
            // The value is loaded in full before its own bytes are overwritten, which makes the
            // change in place possible. Copying with memcpy asks no alignment of out.
            const uint16_t value = nuvo::load<uint16_t>(bytes, BIG);
            std::memcpy(bytes, &value, 2);
        }
    } else {
        for (unsigned i = 0; i < count; ++i, bytes += 4) {
            const uint32_t value = nuvo::load<uint32_t>(bytes, BIG);
            std::memcpy(bytes, &value, 4);
        }
    }
    return true;
}

namespace {

// A stretch of one record: count scalars of width 2 or 4 from byte offset on.
struct ScalarRun
{
    unsigned offset, count, width;
};

// Puts the runs of every record from the order BIG into host order, in place.
template <bool BIG>
void runsToHostOrder(unsigned char* first, unsigned records, unsigned recordBytes,
                     const ScalarRun* runs, unsigned runCount)
{
    // Each scalar may be covered by one run only over all calls for a block, since a second pass
    // would swap it back. Offsets count from the start of the record, so the same runs serve every
    // record, and a runCount of 0 changes nothing.
    unsigned char* record = first;
    for (unsigned r = 0; r < records; ++r, record += recordBytes) {
        for (const ScalarRun* run = runs; run < runs + runCount; ++run) {
            unsigned char* bytes = record + run->offset;
            if (run->width == 2) {
                for (unsigned i = 0; i < run->count; ++i, bytes += 2) {
                    const uint16_t value = nuvo::load<uint16_t>(bytes, BIG);
                    std::memcpy(bytes, &value, 2);
                }
            } else {
                for (unsigned i = 0; i < run->count; ++i, bytes += 4) {
                    const uint32_t value = nuvo::load<uint32_t>(bytes, BIG);
                    std::memcpy(bytes, &value, 4);
                }
            }
        }
    }
}

} // namespace

template <bool BIG>
bool PrimitiveOperatorOrdered<BIG>::readScalarRecords(void* out, unsigned count,
                                                      const unsigned char* widths, unsigned scalars)
{
    // Summed in 64 bits, as many scalars of 4 bytes could exceed 32 bits.
    uint64_t recordBytes = 0;
    for (unsigned i = 0; i < scalars; ++i) {
        if (!widths || (widths[i] != 1 && widths[i] != 2 && widths[i] != 4)) {
            setError(ERROR_BAD_LENGTH);
            return false;
        }
        recordBytes += widths[i];
    }
    // An empty record has a size of 0 and must not reach the division. For other records this
    // bound lets the product below fit the unsigned argument of get; a record larger than UINT_MAX
    // allows only a count of 0.
    if (recordBytes != 0 && count > UINT_MAX / recordBytes) {
        setError(ERROR_BAD_LENGTH);
        return false;
    }
    if (!get(out, static_cast<unsigned>(recordBytes * count)))
        return false;
    if (BIG == (std::endian::native == std::endian::big))
        return true;
    // Scalars of one width side by side make one run, so that the loop over the records does
    // not look at each width again; bytes need no reordering. A record of more runs than the
    // table holds is put in order in one pass over the block per table.
    const unsigned kMaxRuns = 32;
    ScalarRun runs[kMaxRuns];
    // Both live outside the table loop: next is the scalar to look at and at its byte offset in
    // the record. They move together, and a further table picks up where the last one stopped.
    unsigned next = 0;
    unsigned at = 0;
    while (next < scalars) {
        unsigned runCount = 0;
        // Widths 1, 2, 2, 4 lie at offsets 0, 1, 3 and 5. The byte is skipped, the two shorts
        // merge into the run {1, 2, 2}, and the last scalar gives {5, 1, 4}. Each continue still
        // advances at and next.
        for (; next < scalars; at += widths[next++]) {
            const unsigned width = widths[next];
            if (width == 1)
                continue;
            ScalarRun* last = runCount ? &runs[runCount - 1] : nullptr;
            // Equal width is not enough: in 2, 1, 2 the first run ends at offset 2 but the next
            // short starts at 3, so it needs a run of its own.
            if (last && last->width == width && last->offset + last->count * width == at) {
                ++last->count;
                continue;
            }
            // Leaving here does not advance next or at, so the scalar that found no room opens the
            // next table.
            if (runCount == kMaxRuns)
                break;
            runs[runCount++] = {at, 1, width};
        }
        runsToHostOrder<BIG>(static_cast<unsigned char*>(out), count,
                             static_cast<unsigned>(recordBytes), runs, runCount);
    }
    return true;
}

template <bool BIG>
unsigned short PrimitiveOperatorOrdered<BIG>::get16()
{
    // Needs no initial value and no test of the result: a short read zeroes the bytes, which load
    // as 0.
    unsigned char bytes[2];
    get(bytes, 2);
    return nuvo::load<uint16_t>(bytes, BIG);
}

template <bool BIG>
unsigned int PrimitiveOperatorOrdered<BIG>::get32()
{
    unsigned char bytes[4];
    get(bytes, 4);
    return nuvo::load<uint32_t>(bytes, BIG);
}

// The tag is not used; an enumerated value takes the same four bytes as an int.
template <bool BIG>
void PrimitiveOperatorOrdered<BIG>::writeEnum(const EnumTag*, int value)
{
    *this << value;
}

template <bool BIG>
void PrimitiveOperatorOrdered<BIG>::readEnum(const EnumTag*, int& value)
{
    *this >> value;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const int& value)
{
    put32(static_cast<unsigned int>(value));
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(int& value)
{
    // The cast brings back the sign: the bits 0xFFFFFFFE become -2.
    value = static_cast<int>(get32());
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const unsigned int& value)
{
    put32(value);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(unsigned int& value)
{
    value = get32();
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const short& value)
{
    put16(static_cast<unsigned short>(value));
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(short& value)
{
    value = static_cast<short>(get16());
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const unsigned short& value)
{
    put16(value);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(unsigned short& value)
{
    value = get16();
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const signed char& value)
{
    put(&value, 1);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(signed char& value)
{
    get(&value, 1);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const unsigned char& value)
{
    put(&value, 1);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(unsigned char& value)
{
    get(&value, 1);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const float& value)
{
    // The bit pattern travels as a 32-bit integer, so no conversion rounds the value and the byte
    // order is handled by put32.
    unsigned int bits;
    std::memcpy(&bits, &value, sizeof bits);
    put32(bits);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(float& value)
{
    const unsigned int bits = get32();
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const bool& value)
{
    const unsigned char byte = value ? 0xFF : 0x00;
    put(&byte, 1);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(bool& value)
{
    unsigned char byte = 0;
    get(&byte, 1);
    value = byte != 0;
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator<<(const String& value)
{
    // The size includes the terminating zero. Without the cut below, a size of 40000 would be read
    // back as the short -25536 and refused; instead 32766 characters and a zero are written.
    unsigned length = value.getSize();
    if (length > unsigned(STRING_LIMIT)) {
        // Cut to the limit, zero kept, so that the stream stays readable.
        setError(ERROR_TOO_LONG);
        length = STRING_LIMIT;
    }
    put16(static_cast<unsigned short>(length));
    if (length == 0)
        return *this;
    put(value.getPtr(0), length - 1);
    const unsigned char zero = 0;
    put(&zero, 1);
    return *this;
}

template <bool BIG>
PrimitiveOperator& PrimitiveOperatorOrdered<BIG>::operator>>(String& value)
{
    // The length must become signed here, so that 0xFFFF reaches getText as -1 and is refused as
    // negative.
    const short length = static_cast<short>(get16());
    if (_bLastReadShort) {
        value.trunc();
        return *this;
    }
    getText(value, length);
    return *this;
}

// The header declares both instances extern and the template bodies exist only here, so these two
// lines supply the code that users of either byte order link against.
template class PrimitiveOperatorOrdered<false>;
template class PrimitiveOperatorOrdered<true>;

} // namespace morvane
