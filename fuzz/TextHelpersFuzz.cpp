// Fuzz target: the game's text conversions over any text. An input is urlEncode's capacity less
// one, the field delimiter, then the text (terminated behind the input; a zero inside ends it).
// Every source and destination sits in a block of exactly its size.
//
// Checked: sjis2euc keeps the length, euc2sjis never grows it, and both give the same in place;
// urlEncode writes a terminated prefix of a roomy run within its capacity and returns its
// length, or -1 when cut; urlDecode of a roomy encoding gives the text back with blanks as "+";
// urlDecode of the raw text stays within the text's size; processCommaString splits the text
// into fields that rebuild it up to the line's end.
#include "app/TextHelpers.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzsupport::check;

using Block = std::vector<unsigned char>;

const char* chars(const Block& b)
{
    return reinterpret_cast<const char*>(b.data());
}

void checkCodeConversion(const Block& text, int (*convert)(unsigned char*, const unsigned char*),
                         bool sameLength)
{
    const size_t length = std::strlen(chars(text));
    Block out(length + 1, 0xA5);
    check(convert(out.data(), text.data()) == 0);
    const size_t outLength = strnlen(chars(out), out.size());
    check(outLength < out.size());
    check(sameLength ? outLength == length : outLength <= length);
    Block inPlace(text.begin(), text.begin() + long(length) + 1);
    convert(inPlace.data(), nullptr);
    check(std::strcmp(chars(inPlace), chars(out)) == 0);
}

void checkUrl(const Block& text, size_t capacity)
{
    const size_t length = std::strlen(chars(text));
    Block roomy(length * 3 + 1, 0xA5);
    const long full = urlEncode(roomy.data(), text.data(), roomy.size());
    check(full >= 0 && size_t(full) == std::strlen(chars(roomy)));

    Block cut(capacity, 0xA5);
    const long part = urlEncode(cut.data(), text.data(), capacity);
    const size_t partLength = strnlen(chars(cut), cut.size());
    check(partLength < cut.size());
    check(std::memcmp(cut.data(), roomy.data(), partLength) == 0);
    if (size_t(full) < capacity)
        check(part == full);
    else
        check(part == -1 && partLength + 3 >= capacity);

    std::vector<char> back(size_t(full) + 1, 0);
    check(urlDecode(back.data(), chars(roomy)) == 0);
    std::string expected(chars(text), length);
    for (char& c : expected)
        if (c == ' ')
            c = '+';
    check(std::string(back.data(), length) == expected && back[length] == 0);

    std::vector<char> raw(length + 1, 0);
    urlDecode(raw.data(), chars(text));
    check(raw[length] == 0);
}

void checkFields(const Block& text, char delimiter)
{
    const size_t length = std::strlen(chars(text));
    std::vector<char> line(text.begin(), text.begin() + long(length) + 1);
    // The line ends at the first terminator, line feed or carriage return that is not the
    // delimiter.
    size_t end = 0;
    while (end < length && (line[end] == delimiter || (line[end] != '\n' && line[end] != '\r')))
        ++end;
    std::string rebuilt;
    char* cursor = line.data();
    size_t fields = 0;
    while (cursor) {
        check(cursor >= line.data() && cursor <= line.data() + length);
        const char* field = processCommaString(&cursor, delimiter);
        check(field != nullptr);
        if (fields++ > 0)
            rebuilt.push_back(delimiter);
        rebuilt += field;
        check(fields <= length + 1);
    }
    check(rebuilt == std::string(chars(text), end));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1u << 16)
        return 0;
    Block text(data + 2, data + size);
    text.push_back(0);
    text.resize(std::strlen(chars(text)) + 1);
    checkCodeConversion(text, sjis2euc, true);
    checkCodeConversion(text, euc2sjis, false);
    checkUrl(text, size_t(data[0]) + 1);
    if (data[1] != 0)
        checkFields(text, char(data[1]));
    checkFields(text, '\0');
    return 0;
}
