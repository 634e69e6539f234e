// The seeds of the character-code fuzz targets (fuzz/corpus/code_*): the named cases of each
// conversion, cut by small capacities, with truncated and invalid sequences and a longer text.
// Byte texts of the longer seeds are made by the conversions themselves from UCS-2. The test
// checks that the checked-in seeds are what it makes today; with RC_WRITE_CODE_CORPUS set it
// writes them anew.
#include "fuzz/CodeConvertFuzzCommon.h"
#include "text/CodeUtils.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using sarith::CodeUtils;

namespace {

using SeedBytes = std::vector<uint8_t>;

// One corpus entry: the name tells cases of a target apart, and the bytes are a control byte
// followed by the source text.
struct CodeSeed
{
    std::string name;
    SeedBytes bytes;
};

// A mixed Japanese text: ASCII, kana, kanji, full-width symbols, a plane-2 ideograph's stand-in.
const std::u16string kSampleText =
    u"Race 1: \u3088\u3046\u3053\u305D\u3001\u6F22\u5B57\u3068\u30AB\u30BF\u30AB\u30CA "
    u"\uFF08\uFF11\uFF12\uFF13\uFF09\u30FB\u2225\uFF5E end";

SeedBytes sjisOf(const std::u16string& text)
{
    std::vector<uint16_t> units(text.begin(), text.end());
    // The conversion is given no source length, so the text has to end in a zero unit.
    units.push_back(0);
    // A unit becomes two Shift-JIS bytes at most, so this capacity never cuts the text.
    std::vector<char> out(units.size() * 2 + 1);
    const int length = CodeUtils::convertStrUCS2toSJIS(out.data(), units.data(), int(out.size()));
    EXPECT_GT(length, 0);
    // EXPECT_GT does not stop the function; clamping a negative length to 0 gives an empty seed
    // instead of a range that ends before it begins.
    return SeedBytes(out.begin(), out.begin() + std::max(length, 0));
}

// Goes from UCS-2 to EUC by way of Shift-JIS, so a change in either conversion alters the EUC
// seeds.
SeedBytes eucOf(const std::u16string& text)
{
    const SeedBytes sjis = sjisOf(text);
    std::vector<char> src(sjis.begin(), sjis.end());
    src.push_back(0);
    // A two-byte Shift-JIS code grows to three EUC bytes at most, so twice the source length is
    // enough.
    std::vector<char> out(src.size() * 2 + 1);
    const int length = CodeUtils::convertStrSJIStoEUC(out.data(), src.data(), int(out.size()));
    EXPECT_GT(length, 0);
    return SeedBytes(out.begin(), out.begin() + std::max(length, 0));
}

// Writes the low byte first whatever the host's order and adds no terminator: U+3042 becomes 42
// 30.
SeedBytes unitsLE(const std::u16string& text)
{
    SeedBytes bytes;
    for (char16_t u : text) {
        bytes.push_back(uint8_t(u));
        bytes.push_back(uint8_t(u >> 8));
    }
    return bytes;
}

SeedBytes utf8Of(const std::u16string& text)
{
    // A single unit needs at most three UTF-8 bytes and a surrogate pair four for its two units,
    // so four per unit always suffices.
    std::vector<char> out(text.size() * 4);
    const uint32_t length =
        CodeUtils::encodeStrUCS2toUTF8(out.data(), reinterpret_cast<const uint16_t*>(text.data()),
                                       uint32_t(text.size()), uint32_t(out.size()));
    return SeedBytes(out.begin(), out.begin() + length);
}

// Capacity seeds: the control byte is the capacity less one.
CodeSeed capacitySeed(const std::string& name, int cap, const SeedBytes& source)
{
    // Storing cap - 1 lets one byte express the capacities 1 to 256. A cap of 0 would wrap to 255
    // and mean 256, so callers must pass at least 1.
    return {name, codefuzz::seed(uint8_t(cap - 1), source)};
}

// UTF-8 seeds: the control byte is the destination size.
CodeSeed sizedSeed(const std::string& name, uint8_t size, const SeedBytes& source)
{
    // The size is stored as it is, so it ends at 255; that is why the full sample text uses 255
    // here and 256 in the capacity seeds.
    return {name, codefuzz::seed(size, source)};
}

// Each key is the target's name without its "code_" prefix. Many cases come in pairs around a
// limit, one destination just large enough and one just too small.
std::map<std::string, std::vector<CodeSeed>> codeSeeds()
{
    const SeedBytes sampleSjis = sjisOf(kSampleText);
    std::map<std::string, std::vector<CodeSeed>> seeds;
    // The terminator takes a place of its own: "abc" needs capacity 4 and is cut at 3. In the
    // half-width marks, B6 DE and CA DF combine while B1 takes no mark. The trails 0x20, 0x7F and
    // 0xFD lie below, in the hole of and above the valid range 0x40 to 0xFC.
    seeds["sjis_to_ucs2"] = {
        capacitySeed("abc_cut", 3, {'a', 'b', 'c'}),
        capacitySeed("abc_fits", 4, {'a', 'b', 'c'}),
        capacitySeed("halfwidth_marks", 16, {0xB6, 0xDE, 0xCA, 0xDF, 0xB1, 0xB1, 0xDE, 'a'}),
        capacitySeed("lead_before_terminator", 8, {'a', 0x82}),
        capacitySeed("halfwidth_before_terminator", 8, {'a', 0xB6}),
        capacitySeed("out_of_range_trails", 8, {0x81, 0x20, 0x81, 0x7F, 0x81, 0xFD, 'a'}),
        capacitySeed("unmapped_single_bytes", 8, {0x80, 0xA0, 0xFD, 0xFE, 0xFF, 'a'}),
        capacitySeed("plane2_and_unassigned", 8, {0xF0, 0x40, 0xFC, 0xFC, 0x87, 0x90}),
        capacitySeed("zero_inside", 8, {'a', 0, 'b'}),
        capacitySeed("sample_text", 256, sampleSjis),
        capacitySeed("sample_text_cut", 20, sampleSjis),
    };
    // Here capacity counts bytes: 'a', a two-byte kana, 'b' and the terminator make 5, so 4 cuts
    // the text. The kana alone would need 3, so capacity 2 has no room for it. The odd seed leaves
    // half a unit at the end.
    seeds["ucs2_to_sjis"] = {
        capacitySeed("kana_cut", 4, unitsLE(u"a\u3042b")),
        capacitySeed("kana_fits", 5, unitsLE(u"a\u3042b")),
        capacitySeed("kana_capacity_2", 2, unitsLE(u"\u3042")),
        capacitySeed("unmapped_then_text", 8, unitsLE(u"\u203E\u00A5a")),
        capacitySeed("halfwidth_and_private_use", 8, unitsLE(u"\uFF71\uFF9F\uF8F0\uF8F3")),
        capacitySeed("surrogates_and_bom", 8, unitsLE(u"\U0001F600\uFEFF")),
        capacitySeed("odd_byte_at_end", 8, {'a', 0, 0x42}),
        capacitySeed("sample_text", 256, unitsLE(kSampleText)),
        capacitySeed("sample_text_cut", 21, unitsLE(kSampleText)),
    };
    // 0x8E announces one more byte and 0x8F two, so the before_terminator seeds stop at each point
    // where a sequence still expects a byte. Two kana need 4 bytes and a terminator, one more than
    // kana_cut allows.
    seeds["euc_to_sjis"] = {
        capacitySeed("plane2_first_and_last", 8, {0x8F, 0xA1, 0xA1, 0x8F, 0xFE, 0xFE}),
        capacitySeed("ss2_katakana", 4, {0x8E, 0xB1, 0x8E, 0xDF}),
        capacitySeed("x0212_kanji", 8, {0x8F, 0xB0, 0xA1, 0x8F, 0xED, 0xFE}),
        capacitySeed("plane2_row_without_codes", 8, {0x8F, 0xA2, 0xA1, 'a'}),
        capacitySeed("ss3_before_terminator", 8, {'a', 0x8F}),
        capacitySeed("ss3_one_byte_before_terminator", 8, {'a', 0x8F, 0xB0}),
        capacitySeed("ss2_before_terminator", 8, {'a', 0x8E}),
        capacitySeed("two_byte_before_terminator", 8, {'a', 0xA4}),
        capacitySeed("copied_bytes", 8, {0x80, 0x8D, 0x90, 0xA0, 'a'}),
        capacitySeed("kana_cut", 4, {0xA4, 0xA2, 0xA4, 0xA4}),
        capacitySeed("sample_text", 256, eucOf(kSampleText)),
        capacitySeed("sample_text_cut", 19, eucOf(kSampleText)),
    };
    // F0 40 becomes three EUC bytes, 0x8F and two more, so with the terminator it fits in 4 and
    // not in 3.
    seeds["sjis_to_euc"] = {
        capacitySeed("plane2_ss3_alone", 3, {0xF0, 0x40}),
        capacitySeed("plane2_fits", 4, {0xF0, 0x40}),
        capacitySeed("halfwidth_become_full_width", 8, {0xB6, 0xDE, 0xB1, 0xB1, 0xDE}),
        capacitySeed("out_of_range_trail", 8, {0x82, 0x20, 'a'}),
        capacitySeed("lead_before_terminator", 8, {'a', 0x82}),
        capacitySeed("single_bytes", 8, {0x80, 0xA0, 0xFD, 'a'}),
        capacitySeed("sample_text", 256, sampleSjis),
        capacitySeed("sample_text_cut", 22, sampleSjis),
    };
    // 87 9D lies just past the last remapped code, 87 9C, and FC 4B is the last of the IBM range.
    // In cut_before_extension, 'a', the two-byte code and the terminator need 4 bytes where 3 are
    // given.
    seeds["cp932_to_sjis"] = {
        capacitySeed("nec_duplicates", 32,
                     {0x87, 0x90, 0x87, 0x93, 0x87, 0x94, 0x87, 0x9C, 0x87, 0x9D}),
        capacitySeed("nec_selected_ibm", 8, {0xED, 0x40, 0xEE, 0xFC}),
        capacitySeed("ibm", 8, {0xFA, 0x40, 0xFA, 0x54, 0xFC, 0x4B}),
        capacitySeed("trails_without_cells", 16, {0xED, 0xFD, 0xED, 0x7F, 0xFB, 0x3F, 0xFC, 0x20}),
        capacitySeed("lead_before_terminator", 8, {'a', 0xFA}),
        capacitySeed("halfwidth", 8, {0xCA, 0xDF, 0xB1}),
        capacitySeed("cut_before_extension", 3, {'a', 0xED, 0x40}),
        capacitySeed("sample_text", 256, sampleSjis),
    };
    // Sizes are bytes of UCS-2 output: "abc" with its zero takes 8, a surrogate pair 4, and an odd
    // 5 holds two units with a byte left over. F4 90 80 80 would spell 0x110000, one past the last
    // code point; ED A0 80 and ED B0 80 spell the surrogates D800 and DC00.
    seeds["utf8_to_ucs2"] = {
        sizedSeed("abc_terminator_roomy", 8, {'a', 'b', 'c', 0}),
        sizedSeed("abc_terminator_cut", 4, {'a', 'b', 'c', 0}),
        sizedSeed("pair", 4, {0xF0, 0x9F, 0x98, 0x80}),
        sizedSeed("pair_without_room", 4, {'a', 0xF0, 0x9F, 0x98, 0x80}),
        sizedSeed("overlong_and_surrogates", 16, {0xC0, 0x80, 0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80}),
        sizedSeed("truncated", 16, {'a', 0xE6, 0xBC}),
        sizedSeed("fe_ff", 16, {'a', 0xFE, 0xFF}),
        sizedSeed("beyond_last_code_point", 16, {0xF4, 0x90, 0x80, 0x80}),
        sizedSeed("five_and_six_bytes", 32,
                  {0xF8, 0x88, 0x80, 0x80, 0x80, 0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}),
        sizedSeed("bad_continuation", 16, {0xE6, 0x41, 0xA2}),
        sizedSeed("odd_size", 5, {'a', 'b', 'c'}),
        sizedSeed("sample_text", 255, utf8Of(kSampleText)),
        sizedSeed("sample_text_cut", 30, utf8Of(kSampleText)),
    };
    // No terminator is counted here: 'a' and a three-byte kanji fit exactly in 4. The hand-written
    // surrogates are little-endian, so 3D D8 is the high half D83D and 00 DC the low half DC00.
    seeds["ucs2_to_utf8"] = {
        sizedSeed("kanji_cut", 3, unitsLE(u"a\u6F22")),
        sizedSeed("kanji_fits", 4, unitsLE(u"a\u6F22")),
        sizedSeed("pair", 8, unitsLE(u"\U0001F600")),
        sizedSeed("pair_without_room", 3, unitsLE(u"\U0001F600")),
        sizedSeed("lone_high_at_end", 8, SeedBytes{'a', 0, 0x3D, 0xD8}),
        sizedSeed("high_before_letter", 8, SeedBytes{0x3D, 0xD8, 'b', 0}),
        sizedSeed("lone_low", 8, SeedBytes{0x00, 0xDC}),
        sizedSeed("zero_units", 8, SeedBytes{'a', 0, 0, 0, 'b', 0}),
        sizedSeed("sample_text", 255, unitsLE(kSampleText)),
        sizedSeed("sample_text_cut", 33, unitsLE(kSampleText)),
    };
    return seeds;
}

TEST(CodeUtilsCorpus, CheckedInSeedsAreWhatTheConversionsMake)
{
    // Each target is compared with its own corpus; the key "sjis_to_ucs2" leads to the corpus
    // code_sjis_to_ucs2.
    for (const auto& [target, seeds] : codeSeeds())
        corpustest::expectCorpus(corpustest::fuzzCorpus("code_" + target), seeds,
                                 {.rewriteVariable = "RC_WRITE_CODE_CORPUS"});
}

} // namespace
