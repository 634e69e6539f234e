// Every entry of the code tables against the C library's iconv converters on this machine
// (SHIFT_JISX0213, EUC-JISX0213, EUC-JP, CP932), with this system's changes applied here a
// second time, so that a regenerated or hand-edited table that drifts fails. The changes are
// listed again below on purpose: they are the reference the tables are checked against, written
// apart from tools/codegen/make_code_tables.py.
#include "text/CodeTables.h"
#include "text/CodeUtils.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using sarith::CodeUtils;

namespace {

static_assert(std::endian::native == std::endian::little, "the converters are opened as LE");

using TableBytes = std::vector<uint8_t>;
using CodePoints = std::vector<uint32_t>;

// One iconv descriptor; every call converts a whole short input from the initial state.
class IconvConverter
{
public:
    // A converter the C library does not know is not reported here; callers have to test ok()
    // before the first conversion.
    IconvConverter(const char* to, const char* from) : _cd(iconv_open(to, from)) {}
    ~IconvConverter()
    {
        if (ok())
            iconv_close(_cd);
    }
    // A copy would close the same descriptor a second time.
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // iconv_open signals failure with -1 cast to the handle type, not with null.
    bool ok() const { return _cd != reinterpret_cast<iconv_t>(-1); }

    // The converted bytes, or nothing when the input is invalid or incomplete.
    std::optional<TableBytes> operator()(const TableBytes& in)
    {
        // A call without buffers returns the descriptor to its initial state, so an earlier input
        // that failed halfway cannot affect this one.
        iconv(_cd, nullptr, nullptr, nullptr, nullptr);
        // iconv takes a pointer to non-const input, hence the copy.
        TableBytes source = in;
        // A two-byte code that decodes to two code points gives 8 bytes of UTF-32, four for each
        // input byte, so the factor 8 leaves slack.
        TableBytes out(64 + 8 * in.size());
        char* inPtr = reinterpret_cast<char*>(source.data());
        size_t inLeft = source.size();
        char* outPtr = reinterpret_cast<char*>(out.data());
        size_t outLeft = out.size();
        if (iconv(_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return std::nullopt;
        // The JIS X 0213 encoders hold back a kana that a following mark may combine with.
        if (iconv(_cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
            return std::nullopt;
        // outLeft is read after the flush, so a character that was held back is counted too.
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t _cd;
};

// Turns a failed conversion into an empty list, which callers read as "no character". Two entries
// mean the code stands for a base character with a combining mark.
CodePoints codePointsOf(const std::optional<TableBytes>& utf32)
{
    CodePoints points;
    if (!utf32)
        return points;
    for (size_t i = 0; i + 4 <= utf32->size(); i += 4)
        points.push_back(uint32_t((*utf32)[i]) | uint32_t((*utf32)[i + 1]) << 8
                         | uint32_t((*utf32)[i + 2]) << 16 | uint32_t((*utf32)[i + 3]) << 24);
    return points;
}

// The reverse of codePointsOf, low byte first: U+304B becomes 4B 30 00 00.
TableBytes utf32Of(const std::u32string& text)
{
    TableBytes bytes;
    for (char32_t c : text)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(c) >> shift));
    return bytes;
}

// The lead byte comes first: 0x8145 becomes 81 45, and a code up to 0xFF stays one byte.
TableBytes bytesOfCode(unsigned code)
{
    return code > 0xFF ? TableBytes{uint8_t(code >> 8), uint8_t(code)} : TableBytes{uint8_t(code)};
}

// Lists 60 leads (31 from 0x81 to 0x9F, 29 from 0xE0 to 0xFC) with 188 trails each, 11280 codes in
// ascending order, whether or not a character is assigned to them.
std::vector<unsigned> allTwoByteCodes()
{
    std::vector<unsigned> codes;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        // Bytes from 0xA0 to 0xDF are not leads in Shift-JIS; 0xA1 to 0xDF are the single-byte
        // half-width katakana.
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F)
                codes.push_back(lead << 8 | trail);
    }
    return codes;
}

// Both ends of a span belong to it, so a single code is written as a span with equal ends.
bool inCodeSpans(unsigned code, std::initializer_list<std::pair<unsigned, unsigned>> spans)
{
    for (const auto& [first, last] : spans)
        if (code >= first && code <= last)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// The changes against SHIFT_JISX0213.

const std::map<unsigned, uint16_t> kChangedCells = {
    {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D},
    {0x8191, 0xFFE0}, {0x8192, 0xFFE1}, {0x81CA, 0xFFE2}, {0x81AD, 0x0027},
    {0x81AE, 0x0022}, {0x81AF, 0x002D}, {0xFC5A, 0x9B1D},
};

bool isMiddleDotCode(unsigned code)
{
    return inCodeSpans(code, {{0x81B4, 0x81B7},
                              {0x81D4, 0x81D5},
                              {0x824D, 0x824E},
                              {0x8259, 0x8259},
                              {0x825B, 0x825D},
                              {0x829B, 0x829B},
                              {0x829D, 0x829E},
                              {0x82F3, 0x82F4},
                              {0x83D8, 0x83E3},
                              {0x83EC, 0x83FC},
                              {0x8461, 0x846F},
                              {0x849E, 0x849E},
                              {0x84BF, 0x84DC},
                              {0x84EA, 0x84EA},
                              {0x86A9, 0x86B2},
                              {0x86FB, 0x86FB},
                              {0xEBA2, 0xEBA2},
                              {0xEFBD, 0xEFBD}});
}

// Cells of the 2004 edition and the NEC duplicates of row 13.
bool isZeroCode(unsigned code)
{
    // 8793, 8798 and 8799 are missing from the row 13 spans on purpose: the CP932 table at the end
    // of the extension test maps them to themselves, while the ten listed codes move to other
    // cells.
    return inCodeSpans(code, {{0x879F, 0x879F},
                              {0x889E, 0x889E},
                              {0x9873, 0x9873},
                              {0x989E, 0x989E},
                              {0xEAA5, 0xEAA5},
                              {0xEFF8, 0xEFFC},
                              {0x8790, 0x8792},
                              {0x8794, 0x8797},
                              {0x879A, 0x879C}});
}

// The reference tables, made once from the converters.
struct TableReference
{
    std::map<unsigned, uint16_t> sjisToUcs2; // every two-byte code
    std::vector<uint16_t> ucs2ToSjis;        // 65536 values
    std::set<uint16_t> duplicates;           // values two codes give
    std::map<uint32_t, uint16_t> standIns;   // characters held as the middle dot, with their code
    std::string problem;
};

// Built on the first call and shared by the tests. A failure goes into problem, because the fatal
// ASSERT macros cannot be used in a function that returns a value.
const TableReference& tableReference()
{
    static const TableReference ref = [] {
        TableReference r;
        IconvConverter decode("UTF-32LE", "SHIFT_JISX0213");
        if (!decode.ok()) {
            r.problem = "no SHIFT_JISX0213 converter";
            return r;
        }
        for (unsigned code : allTwoByteCodes()) {
            const CodePoints chars = codePointsOf(decode(bytesOfCode(code)));
            uint16_t value;
            // The order of the cases matters: a zero code wins over whatever the converter says,
            // and a changed cell wins over the converter and the middle dot rules.
            if (isZeroCode(code) || chars.empty()) {
                value = 0;
            } else if (kChangedCells.count(code)) {
                value = kChangedCells.at(code);
            } else if (isMiddleDotCode(code) || chars.size() > 1 || chars[0] > 0xFFFF
                       || (chars[0] >= 0xFA30 && chars[0] <= 0xFA6A)) {
                // A table value is a single 16-bit unit, so a sequence of two characters or one
                // beyond U+FFFF cannot be held and becomes the middle dot, as do U+FA30 to U+FA6A.
                value = 0x30FB;
                // The real character is kept with its code so that sameCharacterAs can still find
                // it. A sequence has no single character to store.
                if (chars.size() == 1)
                    r.standIns.emplace(chars[0], uint16_t(code));
            } else {
                value = uint16_t(chars[0]);
            }
            r.sjisToUcs2[code] = value;
        }
        // The inverse: a value two codes give goes back to the lower one; ASCII stays single
        // bytes.
        r.ucs2ToSjis.assign(0x10000, 0);
        // The map runs in ascending code order, so the first code to claim a value is the lower
        // one: U+2225 is given by 8161 and 81D2 and keeps 8161.
        for (const auto& [code, value] : r.sjisToUcs2) {
            if (value == 0 || value == 0x30FB)
                continue;
            if (r.ucs2ToSjis[value] != 0) {
                r.duplicates.insert(value);
                continue;
            }
            r.ucs2ToSjis[value] = uint16_t(code);
        }
        r.ucs2ToSjis[0x30FB] = 0x8145;
        // This has to follow the inverse loop: the changed cells 81AD, 81AE and 81AF hold the
        // ASCII characters 0x27, 0x22 and 0x2D, which would otherwise go to those two-byte codes.
        for (unsigned u = 0; u < 0x80; ++u)
            r.ucs2ToSjis[u] = uint16_t(u);
        // Half-width katakana keep their single bytes: U+FF61 becomes 0xA1 and U+FF9F becomes 0xA1
        // + 0x3E = 0xDF.
        for (unsigned u = 0xFF61; u <= 0xFF9F; ++u)
            r.ucs2ToSjis[u] = uint16_t(u - 0xFF61 + 0xA1);
        // Further characters that lead to a code whose own cell may read differently: U+00A2 goes
        // to 8191, but 8191 reads as U+FFE0.
        const std::pair<uint16_t, uint16_t> extras[] = {
            {0x0080, 0x80},   {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x5C},
            {0x00AC, 0x81CA}, {0x00B5, 0x83CA}, {0x2211, 0x83B0}, {0xF8F0, 0xA0},
            {0xF8F1, 0xFD},   {0xF8F2, 0xFE},   {0xF8F3, 0xFF},
        };
        for (const auto& [u, code] : extras) {
            // An extra may only fill an empty place; a clash with a generated entry is recorded,
            // so the tests that check problem stop on it.
            if (r.ucs2ToSjis[u] != 0)
                r.problem += "extra U+" + std::to_string(u) + " already mapped; ";
            r.ucs2ToSjis[u] = code;
        }
        return r;
    }();
    return ref;
}

// The JIS X 0213 code of one character: the code the Unicode pages give back, or the code whose
// character the Shift-JIS table holds as the middle dot (still that character, drawn as the
// stand-in); 0 where there is neither.
uint16_t sameCharacterAs(const CodePoints& chars)
{
    // Sequences, failed conversions and characters beyond U+FFFF have no place in the 16-bit
    // tables, so they count as having no counterpart.
    if (chars.size() != 1 || chars[0] > 0xFFFF)
        return 0;
    const TableReference& ref = tableReference();
    if (const uint16_t code = ref.ucs2ToSjis[chars[0]])
        return code;
    // A character drawn as the middle dot has no entry in the inverse, but its own code is still
    // the right target for a conversion between byte encodings.
    const auto standIn = ref.standIns.find(chars[0]);
    return standIn != ref.standIns.end() ? standIn->second : 0;
}

std::string tableHex4(unsigned v)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04X", v);
    return buffer;
}

// Collects mismatches and reports the first few with the total.
class TableMismatches
{
public:
    void add(const std::string& what)
    {
        // The count goes on after twelve entries, so the total stays exact while the message stays
        // short.
        if (_count++ < 12)
            _text += what + "\n";
    }
    int count() const { return _count; }
    std::string text() const { return _text + std::to_string(_count) + " mismatches"; }

private:
    int _count = 0;
    std::string _text;
};

// ---------------------------------------------------------------------------------------------

TEST(CodeTables, ShiftJISCellsFollowTheConverterWithTheChanges)
{
    const TableReference& ref = tableReference();
    ASSERT_TRUE(ref.problem.empty()) << ref.problem;
    // 60 leads with 188 trails; a smaller number would mean that part of the table went unchecked.
    ASSERT_EQ(ref.sjisToUcs2.size(), 60u * 188u);
    TableMismatches bad;
    int zeros = 0;
    int middleDots = 0;
    for (const auto& [code, expected] : ref.sjisToUcs2) {
        const uint16_t got = CodeUtils::convertCharSJIStoUCS2(uint16_t(code));
        if (got != expected)
            bad.add(tableHex4(code) + ": U+" + tableHex4(got) + ", want U+" + tableHex4(expected));
        // The totals are counted from the tested table, not from the reference, so they also catch
        // a rule or a converter that changes both sides together.
        zeros += got == 0;
        middleDots += got == 0x30FB && code != 0x8145;
    }
    EXPECT_EQ(bad.count(), 0) << bad.text();
    // Twenty of these are the codes of isZeroCode; the other 37 are cells the converter has no
    // character for.
    EXPECT_EQ(zeros, 57);
    EXPECT_EQ(middleDots, 491);
    EXPECT_EQ(CodeUtils::convertCharSJIStoUCS2(0x8145), 0x30FB);
}

// Converts all codes as one string, so a code read with the wrong length would shift everything
// after it.
TEST(CodeTables, ShiftJISStringOfEveryCodeMatchesTheCells)
{
    const TableReference& ref = tableReference();
    std::vector<char> text;
    std::vector<uint16_t> expected;
    // No lead or trail is zero, so only the byte added at the end terminates the source. Codes
    // without a character still have to give one zero unit each, and the returned length counts
    // those but not the terminator.
    for (const auto& [code, value] : ref.sjisToUcs2) {
        text.push_back(char(code >> 8));
        text.push_back(char(code & 0xFF));
        expected.push_back(value);
    }
    text.push_back(0);
    expected.push_back(0);
    std::vector<uint16_t> out(expected.size());
    EXPECT_EQ(CodeUtils::convertStrSJIStoUCS2(out.data(), text.data(), int(out.size())),
              int(expected.size()) - 1);
    EXPECT_TRUE(out == expected);
}

TEST(CodeTables, UnicodePagesAreTheInverseWithTheExtras)
{
    const TableReference& ref = tableReference();
    ASSERT_TRUE(ref.problem.empty()) << ref.problem;
    // The CP932 choices of 8160 and 8161 meet the converter's values of 81B0 and 81D2.
    EXPECT_EQ(ref.duplicates, (std::set<uint16_t>{0x2225, 0xFF5E}));
    TableMismatches bad;
    // The counter is wider than 16 bits because a uint16_t would wrap at 0xFFFF and the loop would
    // never end.
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        const uint16_t got = CodeUtils::convertCharUCS2toSJIS(uint16_t(u));
        if (got != ref.ucs2ToSjis[u])
            bad.add("U+" + tableHex4(u) + ": " + tableHex4(got) + ", want "
                    + tableHex4(ref.ucs2ToSjis[u]));
    }
    EXPECT_EQ(bad.count(), 0) << bad.text();
    EXPECT_EQ(CodeUtils::convertCharUCS2toSJIS(0x2225), 0x8161);
    EXPECT_EQ(CodeUtils::convertCharUCS2toSJIS(0xFF5E), 0x8160);

    // The table has one pointer for each high byte, null where the page holds no character.
    // Comparing the sets catches an all-zero page that is present without need, which the value
    // checks above cannot see.
    std::set<unsigned> pages;
    for (unsigned p = 0; p < 256; ++p)
        if (sarith::codetables::tb_unicode_to_sjis[p])
            pages.insert(p);
    // These are the high bytes under which the reference has at least one code; an extra on a new
    // page has to be added here too.
    std::set<unsigned> expectedPages = {0x30, 0xFF};
    for (unsigned p = 0x00; p <= 0x04; ++p)
        expectedPages.insert(p);
    for (unsigned p = 0x1E; p <= 0x27; ++p)
        expectedPages.insert(p);
    for (unsigned p = 0x32; p <= 0x9F; ++p)
        expectedPages.insert(p);
    for (unsigned p = 0xF8; p <= 0xFA; ++p)
        expectedPages.insert(p);
    EXPECT_EQ(pages, expectedPages);
}

TEST(CodeTables, X0212KanjiGoToTheSameCharacter)
{
    IconvConverter decode("UTF-32LE", "EUC-JP");
    ASSERT_TRUE(decode.ok());
    TableMismatches bad;
    int mapped = 0;
    // Covers 62 kanji rows with 94 cells each, 5828 codes.
    for (unsigned row = 0x30; row <= 0x6D; ++row) {
        for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
            // The EUC form is 0x8F and then both bytes with the top bit set: 3021 becomes 8F B0
            // A1. The character function takes the plain 7-bit code.
            const TableBytes euc = {0x8F, uint8_t(row | 0x80), uint8_t(cell | 0x80)};
            const CodePoints chars = codePointsOf(decode(euc));
            const uint16_t expected = sameCharacterAs(chars);
            const uint16_t got = CodeUtils::convertCharX0212toSJIS(uint16_t(row << 8 | cell));
            if (got != expected)
                bad.add(tableHex4(row << 8 | cell) + ": " + tableHex4(got) + ", want "
                        + tableHex4(expected));
            mapped += got != 0;
            // The string conversion takes the same table.
            const char src[] = {char(euc[0]), char(euc[1]), char(euc[2]), 0};
            char out[4] = {};
            const int written = CodeUtils::convertStrEUCtoSJIS(out, src, 4);
            // A mapped code writes two bytes. One without a counterpart has to write a single zero
            // byte, which gives 0 and so matches an expected 0; written < 1 catches a conversion
            // that gave nothing at all.
            const unsigned stringCode =
                written == 2 ? (uint8_t(out[0]) << 8 | uint8_t(out[1])) : uint8_t(out[0]);
            if (written < 1 || stringCode != expected)
                bad.add("string " + tableHex4(row << 8 | cell) + ": " + tableHex4(stringCode));
        }
    }
    EXPECT_EQ(bad.count(), 0) << bad.text();
    // Without a lower bound, a reference and a table that were both empty would agree on 0
    // everywhere and pass.
    EXPECT_GT(mapped, 2000);
}

TEST(CodeTables, EUCOfEveryShiftJISCodeIsTheConvertersCharacter)
{
    IconvConverter fromSjis("UTF-32LE", "SHIFT_JISX0213");
    IconvConverter fromEuc("UTF-32LE", "EUC-JISX0213");
    ASSERT_TRUE(fromSjis.ok() && fromEuc.ok());
    TableMismatches bad;
    for (unsigned code : allTwoByteCodes()) {
        const char src[] = {char(code >> 8), char(code & 0xFF), 0};
        // Five bytes hold the longest result, three bytes and the terminator.
        char euc[5] = {};
        const int length = CodeUtils::convertStrSJIStoEUC(euc, src, 5);
        // Leads from 0xF0 up belong to plane 2, whose EUC codes carry the 0x8F prefix and take
        // three bytes instead of two.
        const bool plane2 = (code >> 8) >= 0xF0;
        if (length != (plane2 ? 3 : 2)) {
            bad.add(tableHex4(code) + ": " + std::to_string(length) + " EUC bytes");
            // With a wrong length the bytes are not one EUC code, so the comparisons below would
            // only repeat the error.
            continue;
        }
        const TableBytes eucBytes(euc, euc + length);
        // Both sides are decoded by iconv and compared as characters. Where neither converter has
        // a character both lists are empty, which counts as equal.
        if (codePointsOf(fromEuc(eucBytes)) != codePointsOf(fromSjis(bytesOfCode(code))))
            bad.add(tableHex4(code) + ": EUC-JISX0213 reads another character");
        char back[3] = {};
        // The way back must restore the very same code, also for cells without a character, so the
        // EUC conversions do not depend on the Unicode table.
        if (CodeUtils::convertStrEUCtoSJIS(back, euc, 3) != 2 || uint8_t(back[0]) != code >> 8
            || uint8_t(back[1]) != (code & 0xFF))
            bad.add(tableHex4(code) + ": EUC does not come back");
    }
    EXPECT_EQ(bad.count(), 0) << bad.text();
}

TEST(CodeTables, CP932ExtensionsGoToTheSameCharacter)
{
    IconvConverter decode("UTF-32LE", "CP932");
    ASSERT_TRUE(decode.ok());
    std::vector<unsigned> codes;
    // Row 13 gives 13 codes, 8790 to 879C.
    for (unsigned code = 0x8790; code <= 0x879C; ++code)
        codes.push_back(code);
    // Leads ED and EE add 2 x 188 = 376 codes; FA and FB add another 376, and with the twelve from
    // FC40 to FC4B that makes 388.
    for (unsigned code : allTwoByteCodes())
        if ((code >> 8) == 0xED || (code >> 8) == 0xEE || (code >> 8) == 0xFA || (code >> 8) == 0xFB
            || (code >= 0xFC40 && code <= 0xFC4B))
            codes.push_back(code);
    ASSERT_EQ(codes.size(), 13u + 376u + 388u);
    TableMismatches bad;
    for (unsigned code : codes) {
        const uint16_t expected = sameCharacterAs(codePointsOf(decode(bytesOfCode(code))));
        const char src[] = {char(code >> 8), char(code & 0xFF), 0};
        char out[3] = {};
        const int length = CodeUtils::convertStrCP932toSJIS(out, src, 3);
        const unsigned got =
            length == 2 ? (uint8_t(out[0]) << 8 | uint8_t(out[1])) : uint8_t(out[0]);
        // A code with no counterpart has to come out as one zero byte, so its length is 1 and not
        // 2.
        if (length != (expected ? 2 : 1) || got != expected)
            bad.add(tableHex4(code) + ": " + tableHex4(got) + ", want " + tableHex4(expected));
    }
    EXPECT_EQ(bad.count(), 0) << bad.text();

    // Indexed by the code less 8790: entry 0 sends 8790 to 81E0, entry 3 keeps 8793. Spelling the
    // values out pins the table itself, apart from the conversion that reads it.
    const uint16_t win[] = {0x81E0, 0x81DF, 0x81E7, 0x8793, 0x83B0, 0x81E3, 0x81DB,
                            0x81DA, 0x8798, 0x8799, 0x81E6, 0x81BF, 0x81BE};
    EXPECT_TRUE(std::equal(win, win + 13, sarith::codetables::tb_cp932_win));
}

TEST(CodeTables, HalfWidthKatakanaTakeTheirFullWidthForms)
{
    IconvConverter encode("SHIFT_JISX0213", "UTF-32LE");
    ASSERT_TRUE(encode.ok());
    // JIS X 0201 0xA1-0xDF in order, as full-width characters.
    const std::u32string plain =
        U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテト"
        U"ナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
    // 0xDF - 0xA1 + 1 = 63; a character lost from the literal would shift every later comparison.
    ASSERT_EQ(plain.size(), 63u);
    // Only bytes listed here combine with the mark 0xDE; for the others the expected result is 0.
    const std::map<uint8_t, std::u32string> voiced = {
        {0xA6, U"ヺ"}, {0xB2, U"ヸ"}, {0xB3, U"ヴ"}, {0xB4, U"ヹ"}, {0xB6, U"ガ"},
        {0xB7, U"ギ"}, {0xB8, U"グ"}, {0xB9, U"ゲ"}, {0xBA, U"ゴ"}, {0xBB, U"ザ"},
        {0xBC, U"ジ"}, {0xBD, U"ズ"}, {0xBE, U"ゼ"}, {0xBF, U"ゾ"}, {0xC0, U"ダ"},
        {0xC1, U"ヂ"}, {0xC2, U"ヅ"}, {0xC3, U"デ"}, {0xC4, U"ド"}, {0xCA, U"バ"},
        {0xCB, U"ビ"}, {0xCC, U"ブ"}, {0xCD, U"ベ"}, {0xCE, U"ボ"}, {0xDC, U"ヷ"},
    };
    // Kana with the combining semi-voiced mark that only a code-point sequence spells.
    const std::map<uint8_t, std::u32string> semiVoiced = {
        {0xB6, U"カ\u309A"}, {0xB7, U"キ\u309A"}, {0xB8, U"ク\u309A"}, {0xB9, U"ケ\u309A"},
        {0xBA, U"コ\u309A"}, {0xBE, U"セ\u309A"}, {0xC2, U"ツ\u309A"}, {0xC4, U"ト\u309A"},
        {0xCA, U"パ"},       {0xCB, U"ピ"},       {0xCC, U"プ"},       {0xCD, U"ペ"},
        {0xCE, U"ポ"},       {0xDC, U"ヷ"},
    };
    // Gives 0 when the converter refuses the text or the result is not one two-byte code. Since 0
    // is also the expected value for pairs that do not combine, wantPlain is checked against it
    // below.
    auto sjisOf = [&](const std::u32string& text) -> unsigned {
        const auto bytes = encode(utf32Of(text));
        return bytes && bytes->size() == 2 ? ((*bytes)[0] << 8 | (*bytes)[1]) : 0;
    };
    for (unsigned b = 0xA1; b <= 0xDF; ++b) {
        // The letter after the kana keeps getSJIS from seeing a mark, so the plain form is
        // expected.
        const char alone[] = {char(b), 'a', 0};
        const char withVoiced[] = {char(b), char(0xDE), 0};
        const char withSemi[] = {char(b), char(0xDF), 0};
        int length = 0;
        const unsigned wantPlain = sjisOf(plain.substr(b - 0xA1, 1));
        EXPECT_NE(wantPlain, 0u);
        EXPECT_EQ(CodeUtils::getSJIS(alone, &length), wantPlain) << std::hex << b;
        const auto v = voiced.find(uint8_t(b));
        // A pair that does not combine has to give 0, not the plain kana, so the caller can tell
        // the two cases apart.
        EXPECT_EQ(CodeUtils::getSJIS(withVoiced, &length),
                  v == voiced.end() ? 0 : sjisOf(v->second))
            << std::hex << b << " voiced";
        // 0xDC is in both maps with the same character, so either mark is expected to give the
        // same code.
        const auto s = semiVoiced.find(uint8_t(b));
        EXPECT_EQ(CodeUtils::getSJIS(withSemi, &length),
                  s == semiVoiced.end() ? 0 : sjisOf(s->second))
            << std::hex << b << " semi-voiced";
    }
}

TEST(CodeTables, UTF8MatchesTheConverterOverTheBasicPlaneAndPairs)
{
    IconvConverter toUtf8("UTF-8", "UTF-16LE");
    ASSERT_TRUE(toUtf8.ok());
    std::vector<uint16_t> units;
    // Lone surrogates are invalid UTF-16, and a single one would make iconv refuse the whole
    // input.
    for (unsigned u = 1; u <= 0xFFFF; ++u)
        if (u < 0xD800 || u > 0xDFFF)
            units.push_back(uint16_t(u));
    // Steps of 0x101 take 4081 samples from the upper planes and vary both halves of the pair:
    // 0x10101 becomes D800 DD01.
    for (uint32_t v = 0x10000; v <= 0x10FFFF; v += 0x101) {
        units.push_back(uint16_t(0xD800 + ((v - 0x10000) >> 10)));
        units.push_back(uint16_t(0xDC00 + ((v - 0x10000) & 0x3FF)));
    }
    TableBytes utf16;
    for (uint16_t u : units) {
        utf16.push_back(uint8_t(u));
        utf16.push_back(uint8_t(u >> 8));
    }
    // The whole text is converted in one call, so one bad unit would leave no expected bytes at
    // all.
    const auto expected = toUtf8(utf16);
    ASSERT_TRUE(expected);
    // The 16 spare bytes let an output that is too long show up as a wrong size instead of being
    // cut to the right one.
    std::vector<char> out(expected->size() + 16);
    const uint32_t bytes = CodeUtils::encodeStrUCS2toUTF8(
        out.data(), units.data(), uint32_t(units.size()), uint32_t(out.size()));
    ASSERT_EQ(bytes, expected->size());
    EXPECT_TRUE(
        std::equal(expected->begin(), expected->end(), reinterpret_cast<uint8_t*>(out.data())));

    // Decoding iconv's bytes rather than our own output keeps an encoder error from hiding a
    // matching decoder error. Sizes are in bytes, two for each unit, and pairs must come back as
    // both halves.
    std::vector<uint16_t> back(units.size());
    EXPECT_EQ(CodeUtils::decodeStrUTF8toUCS2(back.data(),
                                             reinterpret_cast<const char*>(expected->data()),
                                             uint32_t(expected->size()), uint32_t(back.size() * 2)),
              units.size() * 2);
    EXPECT_TRUE(back == units);
}

} // namespace
