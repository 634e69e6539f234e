// Fuzz target: decodePassword on arbitrary codes, short strings, names and day numbers, and the
// name conversions on arbitrary names. Checked: the result is a kind or one of the failures; a
// success gives fields within their ranges and, where the encoder could have written the block
// (kind 1, flag 5 clear), encodes back to the same symbols; names give codes of the alphabet and
// full-width names within their room.
#include "fuzz/FuzzSupport.h"
#include "fuzz/RankingCodeFuzz.h"

#include <cstring>
#include <vector>

#include "app/RankingTables.h"
#include "app/cWebRankPasswd.h"

namespace {

using fuzzsupport::check;

// The decoded car index as its own id, so that a decoded entry can be encoded again.
int sameIndex(unsigned short carId)
{
    return carId;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const rankfuzz::Input in = rankfuzz::parse(data, size);
    const unsigned char* name = reinterpret_cast<const unsigned char*>(in.name.c_str());

    sWebRankCode out{};
    const long result = cWebRankPasswd::decodePassword(out, in.code.c_str(), name, in.day);
    check(result >= -4 && result <= 3);
    if (result >= 0) {
        check(cWebRankPasswd::isAbleNetRanking(out.place));
        check(out.dayNumber == in.day && out.value <= 15 && out.car <= 63);
        if (result == 1 && !out.flag5) {
            cWebRankPasswd::carIndexFinder = &sameIndex;
            out.name = in.name.c_str();
            const char* again = cWebRankPasswd::getPassword(out);
            cWebRankPasswd::carIndexFinder = nullptr;
            check(again != nullptr);
            std::string symbols;
            for (const char* p = again; *p; ++p) {
                if (*p != ' ')
                    symbols += *p;
            }
            check(symbols == in.code.substr(0, 14));
        }
    }

    // The name conversions over the whole name, with room for exactly what they may write.
    const int count = int(in.name.size() % 40);
    std::vector<unsigned char> codes(size_t(count) + 1, 0);
    const int known = cWebRankPasswd::normalize_name(name, count, codes.data());
    check(known >= 0 && known <= count);
    for (int i = 0; i < count; ++i)
        check(codes[size_t(i)] < sRankingTables::kNAME_CHARS
              || codes[size_t(i)] == cWebRankPasswd::kNAME_UNKNOWN);
    std::vector<unsigned char> wide(2 * size_t(count) + 1, 0xEE);
    const int written = cWebRankPasswd::denormalize_name(codes.data(), count, wide.data());
    check(written == known);
    check(std::strlen(reinterpret_cast<const char*>(wide.data())) == 2 * size_t(written));
    // The raw name bytes as codes: any byte, the end code included.
    const int rawCount = int(in.name.size() < 64 ? in.name.size() : 64);
    std::vector<unsigned char> rawWide(2 * size_t(rawCount) + 1, 0xEE);
    const int rawWritten = cWebRankPasswd::denormalize_name(name, rawCount, rawWide.data());
    check(rawWritten >= 0 && rawWritten <= rawCount && rawWide[2 * size_t(rawWritten)] == 0);
    return 0;
}
