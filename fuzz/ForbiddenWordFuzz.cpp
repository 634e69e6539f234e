// Fuzz target: the forbidden-word checker over any name and any two list files. An input is the
// name's length byte, the full list's length byte, then the name, the full list and the partial
// list (lengths cut to what the input holds). The name sits in a block of exactly its size.
//
// Checked: no scan reads or writes past a terminator; the folding steps never lengthen a text;
// the answer does not change between two calls; and a name whose folded form (made here by the
// same public steps) fits one list line is caught by a list holding just that form, full or
// partial.
#include "app/cNGWordChecker.h"
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzsupport::check;

const std::string& folder()
{
    static const std::string root = [] {
        const std::string made = fuzzsupport::scratchFolder("ngword_fuzz");
        return made.empty() ? std::string("/tmp") : made;
    }();
    return root;
}

std::string writeList(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = folder() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

std::vector<char> exact(const char* text)
{
    return std::vector<char>(text, text + std::strlen(text) + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    size_t rest = size - 2;
    const size_t nameLength = data[0] < rest ? data[0] : rest;
    rest -= nameLength;
    const size_t fullLength = data[1] < rest ? data[1] : rest;
    rest -= fullLength;
    const uint8_t* nameBytes = data + 2;
    const std::string full = writeList("full.txt", nameBytes + nameLength, fullLength);
    const std::string partial = writeList("partial.txt", nameBytes + nameLength + fullLength, rest);

    std::vector<char> name(nameBytes, nameBytes + nameLength);
    name.push_back(0);
    const bool first = cNGWordChecker::hasNGWord(full.c_str(), partial.c_str(), name.data());
    check(cNGWordChecker::hasNGWord(full.c_str(), partial.c_str(), name.data()) == first);

    // The steps on blocks of exactly the text's size.
    const long valid = cNGWordChecker::getValidCharacterNumber(name.data());
    check(valid >= 0 && size_t(valid) * 2 <= std::strlen(name.data()));
    std::vector<char> folded(size_t(valid) * 2 + 1, 0);
    cNGWordChecker::getValidCharacter(name.data(), folded.data());
    check(folded.back() == 0);
    cNGWordChecker::replace(cNGWordChecker::s_szHiragana, cNGWordChecker::s_szKatakana,
                            folded.data());
    cNGWordChecker::replace(cNGWordChecker::s_szSmallKana, cNGWordChecker::s_szLargeKana,
                            folded.data());
    cNGWordChecker::replace(cNGWordChecker::s_szUppercaseLetter,
                            cNGWordChecker::s_szLowercaseLetter, folded.data());
    cNGWordChecker::encodeToHalf(folded.data());
    const size_t foldedLength = std::strlen(folded.data());
    check(foldedLength <= size_t(valid) * 2);

    // The raw name through every scan: arbitrary bytes, lead bytes before the terminator.
    std::vector<char> raw = exact(name.data());
    cNGWordChecker::replace(cNGWordChecker::s_szHiragana, cNGWordChecker::s_szKatakana, raw.data());
    cNGWordChecker::encodeToHalf(raw.data());
    check(std::strlen(raw.data()) <= nameLength);
    cNGWordChecker::removeControlCode(raw.data());
    const std::vector<char> word = exact(raw.data());
    const char* at = cNGWordChecker::findString(name.data(), word.data());
    check(!at || (at >= name.data() && at < name.data() + name.size()));

    if (foldedLength > 0 && foldedLength <= 31) {
        std::string line(folded.data(), foldedLength);
        line += "\n";
        const std::string oracle =
            writeList("oracle.txt", reinterpret_cast<const uint8_t*>(line.data()), line.size());
        const std::string none = folder() + "/none.txt";
        check(cNGWordChecker::hasNGWord(oracle.c_str(), none.c_str(), name.data()));
        check(cNGWordChecker::hasNGWord(none.c_str(), oracle.c_str(), name.data()));
    }
    return 0;
}
