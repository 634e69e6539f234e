// rankgen: writes app/RankingTables.cpp, the constants of the web ranking code and of the card
// number shuffle, drawn from a fixed seed. The table was made once and is checked in; the web
// service holds the same values, so the seed and the order of the draws below never change.
//
// Usage:
//     rankgen OUT.cpp            write the table
//     rankgen --check FILE.cpp   fail (status 1) when FILE differs from what this program writes
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// splitmix64: a fixed, portable sequence (the standard library's distributions are not).
class Random
{
public:
    explicit Random(uint64_t seed) : _state(seed) {}

    uint64_t next()
    {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound) without modulo bias.
    uint32_t below(uint32_t bound)
    {
        const uint64_t limit = (~uint64_t(0) / bound) * bound;
        uint64_t value;
        do {
            value = next();
        } while (value >= limit);
        return uint32_t(value % bound);
    }
    template <class T>
    void shuffle(std::vector<T>& items)
    {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[below(uint32_t(i))]);
    }

private:
    uint64_t _state;
};

std::vector<int> permutation(Random& random, int count)
{
    std::vector<int> items(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        items[size_t(i)] = i;
    random.shuffle(items);
    return items;
}

std::vector<int> inverse(const std::vector<int>& items)
{
    std::vector<int> out(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i)
        out[size_t(items[i])] = int(i);
    return out;
}

struct NameChar
{
    char single;
    unsigned wide;
};

// Full-width forms in Shift-JIS: digits 0x824F.., capitals 0x8260..; the signs one by one.
const NameChar kSIGNS[] = {
    {'!', 0x8149}, {'?', 0x8148}, {'-', 0x817C}, {'.', 0x8144}, {',', 0x8143}, {'&', 0x8195},
    {'#', 0x8194}, {'$', 0x8190}, {'%', 0x8193}, {'*', 0x8196}, {'+', 0x817B}, {'/', 0x815E},
    {'@', 0x8197}, {':', 0x8146}, {'=', 0x8181}, {'(', 0x8169}, {')', 0x816A},
};
// Symbols a player reads off a screen and types: no 0/O, 1/I, 2/Z, 5/S, 6/G, 8/B look-alikes.
const char kSYMBOL_SET[] = "ACDEFHJKLMNPQRTUVWXY3479";

std::string hexByte(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", unsigned(value) & 0xFFu);
    return text;
}

// A brace list of bytes, `perLine` to a line, indented for a member.
std::string byteList(const std::vector<int>& values, size_t perLine)
{
    std::string out = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % perLine == 0)
            out += "\n        ";
        out += hexByte(values[i]);
        out += i + 1 < values.size() ? (i % perLine == perLine - 1 ? "," : ", ") : "";
    }
    return out + ",\n    }";
}

std::string makeTable()
{
    Random random(0x72616E6B2D636F64ull);

    // Display codes: zero stays code 0, the other 52 characters take codes 1 to 52.
    std::vector<NameChar> others;
    for (char c = '1'; c <= '9'; ++c)
        others.push_back({c, 0x824Fu + unsigned(c - '0')});
    for (char c = 'A'; c <= 'Z'; ++c)
        others.push_back({c, 0x8260u + unsigned(c - 'A')});
    for (const NameChar& sign : kSIGNS)
        others.push_back(sign);
    random.shuffle(others);
    std::vector<NameChar> names = {{'0', 0x824F}};
    names.insert(names.end(), others.begin(), others.end());

    std::vector<char> symbols(kSYMBOL_SET, kSYMBOL_SET + sizeof kSYMBOL_SET - 1);
    random.shuffle(symbols);
    const std::vector<int> digitSubst = permutation(random, 24);
    const std::vector<int> placement = permutation(random, 14);
    const std::vector<int> bitPerm0 = permutation(random, 32);
    const std::vector<int> bitPerm1 = permutation(random, 32);
    const std::vector<int> byteSubst = permutation(random, 256);

    // Half the bits exchanged each round.
    std::vector<int> maskBits = permutation(random, 32);
    uint32_t mask = 0;
    for (size_t i = 0; i < 16; ++i)
        mask |= 1u << maskBits[i];

    const int fixedByte = int(random.below(256));
    const int nameXor = int(random.below(256));
    const int nameMul = int(random.below(128)) * 2 + 1;
    const uint32_t keyMul = (random.below(1u << 19) << 1) | 1u;
    const uint32_t keyAdd = random.below(1u << 20);
    std::vector<int> checkWeights;
    for (int i = 0; i < 7; ++i)
        checkWeights.push_back(int(random.below(128)) * 2 + 1);
    const int checkInit = int(random.below(256));

    const std::vector<int> groupPerm = permutation(random, 11);
    // Weights 1 to 7 drawn until three times their sum stays below 256.
    std::vector<int> groupWeights;
    int weightSum = 0;
    do {
        groupWeights.clear();
        weightSum = 0;
        for (int i = 0; i < 11; ++i) {
            groupWeights.push_back(int(random.below(7)) + 1);
            weightSum += groupWeights.back();
        }
    } while (3 * weightSum > 255);

    std::ostringstream out;
    out << "// Written by tools/rankgen; do not edit. See app/RankingTables.h.\n"
           "#include \"app/RankingTables.h\"\n\n"
           "// clang-format off\n"
           "const sRankingTables kRankingTables = {\n";
    out << "    // nameChars: display code -> 1-byte and 2-byte form\n    {";
    for (size_t i = 0; i < names.size(); ++i) {
        char text[48];
        const char single = names[i].single;
        std::snprintf(text, sizeof text, "%s{'%s%c', 0x%04X},", i % 4 == 0 ? "\n        " : " ",
                      single == '\'' || single == '\\' ? "\\" : "", single, names[i].wide);
        out << text;
    }
    out << "\n    },\n";
    out << "    // symbols\n    {";
    for (size_t i = 0; i < symbols.size(); ++i)
        out << (i % 12 == 0 ? "\n        " : " ") << "'" << symbols[i] << "',";
    out << "\n    },\n";
    out << "    // digitSubst\n    " << byteList(digitSubst, 12) << ",\n";
    out << "    // digitSubstInv\n    " << byteList(inverse(digitSubst), 12) << ",\n";
    out << "    // placement\n    " << byteList(placement, 14) << ",\n";
    out << "    // bitPerm0\n    " << byteList(bitPerm0, 12) << ",\n";
    out << "    // bitPerm1\n    " << byteList(bitPerm1, 12) << ",\n";
    out << "    // byteSubst\n    " << byteList(byteSubst, 12) << ",\n";
    out << "    // byteSubstInv\n    " << byteList(inverse(byteSubst), 12) << ",\n";
    char text[160];
    std::snprintf(text, sizeof text,
                  "    0x%08XU, // exchangeMask\n    %s, // fixedByte\n    %s, // nameXor\n"
                  "    %s, // nameMul\n",
                  mask, hexByte(fixedByte).c_str(), hexByte(nameXor).c_str(),
                  hexByte(nameMul).c_str());
    out << text;
    std::snprintf(text, sizeof text, "    0x%05XU, // keyMul\n    0x%05XU, // keyAdd\n", keyMul,
                  keyAdd);
    out << text;
    out << "    // checkWeights\n    " << byteList(checkWeights, 7) << ",\n";
    out << "    " << hexByte(checkInit) << ", // checkInit\n";
    out << "    // groupPerm\n    " << byteList(groupPerm, 11) << ",\n";
    out << "    // groupWeights\n    " << byteList(groupWeights, 11) << ",\n";
    out << "};\n// clang-format on\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string table = makeTable();
    if (argc == 3 && std::string(argv[1]) == "--check") {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string onDisk((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        if (onDisk == table)
            return 0;
        std::fprintf(stderr, "rankgen: %s differs from the generator's table\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: rankgen OUT.cpp | rankgen --check FILE.cpp\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << table;
    return out.good() ? 0 : 1;
}
