#pragma once
// The body of the character-code conversion fuzz targets. An input is one control byte and the
// source: the control byte is the capacity less one (capacity conversions) or the destination
// size in bytes (UTF-8 operations); a byte source is terminated behind the input's bytes (a
// zero inside ends it earlier), a UCS-2 source is the following bytes as little-endian units.
//
// Sources sit in blocks of exactly their size and destinations in blocks with a guard behind
// them. Checked: nothing is written past the capacity or size; a capacity conversion writes a
// terminated, contiguous prefix of what a roomy destination receives, returns that conversion's
// count when it fits and -1, having filled the room up to its last whole character, when it does
// not; the UTF-8 operations write a prefix of a roomy run and survive a round trip.
#include "fuzz/FuzzSupport.h"
#include "text/CodeUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace codefuzz {

using fuzzsupport::check;

constexpr size_t kINPUT_LIMIT = 1u << 16;
constexpr size_t kGUARD = 16;

// An input of the targets: control byte first.
inline std::vector<uint8_t> seed(uint8_t control, const std::vector<uint8_t>& source)
{
    std::vector<uint8_t> input{control};
    input.insert(input.end(), source.begin(), source.end());
    return input;
}

inline std::vector<char> byteSource(const uint8_t* data, size_t size)
{
    std::vector<char> source(data, data + size);
    source.push_back(0);
    return source;
}

inline std::vector<uint16_t> unitSource(const uint8_t* data, size_t size, bool terminate)
{
    std::vector<uint16_t> source;
    for (size_t i = 0; i + 1 < size; i += 2)
        source.push_back(uint16_t(data[i] | data[i + 1] << 8));
    if (terminate)
        source.push_back(0);
    return source;
}

// A destination of `room` elements with a guard behind, filled with `fill`.
template <typename Out>
struct Destination
{
    Destination(size_t size, Out fill) : elements(size + kGUARD, fill), room(size) {}

    Out* data() { return elements.data(); }
    void checkGuard(Out fill) const
    {
        for (size_t i = room; i < elements.size(); ++i)
            check(elements[i] == fill);
    }

    std::vector<Out> elements;
    size_t room;
};

// A capacity conversion of `source` (terminated) with the given capacity, against a roomy run.
// `widest`: the most elements one character writes.
template <typename Out, typename Src>
void checkCapacity(int (*convert)(Out*, const Src*, int), const std::vector<Src>& source,
                   int capacity, int widest)
{
    // Every conversion writes at most two elements per source element.
    const int roomy = int(2 * source.size() + 8);
    Destination<Out> full(size_t(roomy), Out(0x5A));
    const int fullCount = convert(full.data(), source.data(), roomy);
    full.checkGuard(Out(0x5A));
    check(fullCount >= 0 && fullCount < roomy && full.elements[size_t(fullCount)] == 0);

    // Two runs with different fills tell written elements from untouched ones.
    Destination<Out> first(size_t(capacity), Out(0x11));
    Destination<Out> second(size_t(capacity), Out(0x77));
    const int count = convert(first.data(), source.data(), capacity);
    check(convert(second.data(), source.data(), capacity) == count);
    first.checkGuard(Out(0x11));
    second.checkGuard(Out(0x77));
    size_t written = 0;
    while (written < size_t(capacity) && first.elements[written] == second.elements[written])
        ++written;
    for (size_t i = written; i < size_t(capacity); ++i)
        check(first.elements[i] != second.elements[i]);
    // Terminated, and the same as the roomy run in front of the terminator.
    check(written >= 1 && first.elements[written - 1] == 0);
    const size_t end = written - 1;
    check(std::equal(first.elements.begin(), first.elements.begin() + end, full.elements.begin()));
    if (fullCount < capacity) {
        check(count == fullCount && end == size_t(fullCount));
    } else {
        check(count == -1 && end <= size_t(fullCount));
        check(end + size_t(widest) >= size_t(capacity));
    }
}

// The UTF-8 decoder over exactly `length` bytes into `destBytes`.
inline std::vector<uint16_t> decodeUtf8(const uint8_t* data, size_t length, uint32_t destBytes)
{
    const std::vector<char> source(data, data + length);
    const size_t units = destBytes / 2;
    Destination<uint16_t> dest(units, 0xA5A5);
    const uint32_t bytes = sarith::CodeUtils::decodeStrUTF8toUCS2(
        dest.data(), source.empty() ? "" : source.data(), uint32_t(length), destBytes);
    dest.checkGuard(0xA5A5);
    check(bytes % 2 == 0 && bytes / 2 <= units);
    return std::vector<uint16_t>(dest.elements.begin(), dest.elements.begin() + bytes / 2);
}

inline std::vector<uint8_t> encodeUtf8(const std::vector<uint16_t>& units, uint32_t destBytes)
{
    Destination<uint8_t> dest(destBytes, 0xA5);
    const uint32_t bytes = sarith::CodeUtils::encodeStrUCS2toUTF8(
        reinterpret_cast<char*>(dest.data()), units.data(), uint32_t(units.size()), destBytes);
    dest.checkGuard(0xA5);
    check(bytes <= destBytes);
    return std::vector<uint8_t>(dest.elements.begin(), dest.elements.begin() + bytes);
}

template <typename T>
bool isPrefix(const std::vector<T>& part, const std::vector<T>& whole)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Units the encoder takes in whole: all but a high surrogate at the very end.
inline std::vector<uint16_t> encodable(std::vector<uint16_t> units)
{
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF)
        units.pop_back();
    return units;
}

} // namespace codefuzz
