#pragma once
// Byte order of stored data: swaps, and loads and stores of 16-, 32- and 64-bit values in little
// or big endian from bytes at any address. Every stored format reads its values through these,
// so a file reads the same on a host of either order.
//
//     uint32_t size = nuvo::loadLE<uint32_t>(header + 8);
//     nuvo::store<uint16_t>(out, count, bigEndian);   // the order a header picked at run time
#include <cstdint>
#include <cstring>

namespace nuvo {

constexpr uint16_t swap16(uint16_t value)
{
    return __builtin_bswap16(value);
}

constexpr uint32_t swap32(uint32_t value)
{
    return __builtin_bswap32(value);
}

constexpr uint64_t swap64(uint64_t value)
{
    return __builtin_bswap64(value);
}

namespace byteorder_detail {

constexpr bool kHostIsBig = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

template <class T>
struct Exactly
{
    using type = T;
};

} // namespace byteorder_detail

// The bytes of a uint16_t, uint32_t or uint64_t in the other order.
template <class T>
constexpr T swap(T value)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "a 16-, 32- or 64-bit word");
    if constexpr (sizeof(T) == 2)
        return swap16(value);
    else if constexpr (sizeof(T) == 4)
        return swap32(value);
    else
        return swap64(value);
}

// A value stored in the given order, read from any address: memcpy, so that an unaligned
// address is never dereferenced as a wider type.
template <class T>
inline T load(const void* bytes, bool bigEndian)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return bigEndian == byteorder_detail::kHostIsBig ? value : swap(value);
}

// The stored width is named, never deduced from the value.
template <class T>
using Stored = typename byteorder_detail::Exactly<T>::type;

template <class T>
inline void store(void* bytes, Stored<T> value, bool bigEndian)
{
    const T stored = bigEndian == byteorder_detail::kHostIsBig ? value : swap(value);
    std::memcpy(bytes, &stored, sizeof stored);
}

// Fixed orders, for formats that have one.
template <class T>
inline T loadLE(const void* bytes)
{
    return load<T>(bytes, false);
}
template <class T>
inline T loadBE(const void* bytes)
{
    return load<T>(bytes, true);
}
template <class T>
inline void storeLE(void* bytes, Stored<T> value)
{
    store<T>(bytes, value, false);
}
template <class T>
inline void storeBE(void* bytes, Stored<T> value)
{
    store<T>(bytes, value, true);
}

} // namespace nuvo
