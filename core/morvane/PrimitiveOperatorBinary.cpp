#include "core/morvane/PrimitiveOperatorBinary.h"

#include "core/morvane/String.h"

#include <bit>
#include <climits>
#include <cstring>
#include <utility>

namespace morvane {

// -- raw data and raw strings ------------------------------------------------------------------

void PrimitiveOperatorBinary::writeRawData(const void* data, unsigned int size)
{
    // A length that the signed 32-bit field cannot hold, or bytes that are not there, would
    // make the stream unreadable: write an empty block and report it.
    if (size > INT_MAX || (!data && size)) {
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
    const unsigned char low = static_cast<unsigned char>(value);
    const unsigned char high = static_cast<unsigned char>(value >> 8);
    const unsigned char bytes[2] = {BIG ? high : low, BIG ? low : high};
    put(bytes, 2);
}

template <bool BIG>
void PrimitiveOperatorOrdered<BIG>::put32(unsigned int value)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[BIG ? 3 - i : i] = static_cast<unsigned char>(value >> (8 * i));
    put(bytes, 4);
}

template <bool BIG>
bool PrimitiveOperatorOrdered<BIG>::readScalarBlock(void* out, unsigned count, unsigned width)
{
    if ((width != 1 && width != 2 && width != 4) || count > UINT_MAX / width) {
        setError(ERROR_BAD_LENGTH);
        return false;
    }
    if (!get(out, count * width))
        return false;
    if (width == 1 || BIG == (std::endian::native == std::endian::big))
        return true;
    unsigned char* bytes = static_cast<unsigned char*>(out);
    if (width == 2) {
        for (unsigned i = 0; i < count; ++i, bytes += 2)
            std::swap(bytes[0], bytes[1]);
    } else {
        for (unsigned i = 0; i < count; ++i, bytes += 4) {
            std::swap(bytes[0], bytes[3]);
            std::swap(bytes[1], bytes[2]);
        }
    }
    return true;
}

template <bool BIG>
unsigned short PrimitiveOperatorOrdered<BIG>::get16()
{
    unsigned char bytes[2];
    get(bytes, 2);
    const unsigned low = bytes[BIG ? 1 : 0];
    const unsigned high = bytes[BIG ? 0 : 1];
    return static_cast<unsigned short>(low | (high << 8));
}

template <bool BIG>
unsigned int PrimitiveOperatorOrdered<BIG>::get32()
{
    unsigned char bytes[4];
    get(bytes, 4);
    unsigned int value = 0;
    for (int i = 0; i < 4; ++i)
        value |= unsigned(bytes[BIG ? 3 - i : i]) << (8 * i);
    return value;
}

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
    const short length = static_cast<short>(get16());
    if (_bLastReadShort) {
        value.trunc();
        return *this;
    }
    getText(value, length);
    return *this;
}

template class PrimitiveOperatorOrdered<false>;
template class PrimitiveOperatorOrdered<true>;

} // namespace morvane
