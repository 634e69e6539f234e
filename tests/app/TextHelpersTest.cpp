// The text, number and locale helpers: Shift-JIS and EUC-JP against the project's code tables on
// every row and cell of JIS X 0208, field splitting, URL coding, the console print, outline-font
// measuring and scrolling on hand-made glyph records, the number tests and the machine's region
// and language words. Also writes and checks the seeds of the text_helpers fuzz target.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/TextHelpers.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Allocate.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/vertex/sVertex.h"
#include "text/CodeUtils.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontCache.h"
#include "text/sOlfFontManager.h"
#include "tests/CorpusCheck.h"

using sarith::CodeUtils;

namespace texthelpers_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads up to the first zero byte, so it gives the converted text without its terminator.
Bytes bytesOf(const unsigned char* text)
{
    return Bytes(text, text + std::strlen(reinterpret_cast<const char*>(text)));
}

// The buffer is filled with 0xEE, so the zero that ends the result must have been written by the
// converter. A character takes as many bytes after this conversion as before, and the four spare
// bytes come on top of that.
Bytes sjis2eucOf(const Bytes& in)
{
    Bytes src(in);
    src.push_back(0);
    Bytes dst(src.size() + 4, 0xEE);
    EXPECT_EQ(sjis2euc(dst.data(), src.data()), 0);
    return bytesOf(dst.data());
}

// The result can be shorter than the input, because lone SS2 bytes and bytes outside the EUC
// ranges are dropped.
Bytes euc2sjisOf(const Bytes& in)
{
    Bytes src(in);
    src.push_back(0);
    Bytes dst(src.size() + 4, 0xEE);
    EXPECT_EQ(euc2sjis(dst.data(), src.data()), 0);
    return bytesOf(dst.data());
}

// ---------------------------------------------------------------------------------------------
// Code conversion.

TEST(CodeConversionTest, NamedCases)
{
    // toEuc picks the direction. JIS 0x2422 shows how the codes relate: EUC sets the high bit of
    // both bytes, giving A4 A2, while Shift-JIS folds two rows into one lead byte, giving 82 A0.
    // The leads 81 to 9F and E0 to EF are 47 values for rows 1 to 94, so F0 lies beyond them and
    // is copied.
    struct Case
    {
        const char* name;
        bool toEuc;
        Bytes in;
        Bytes out;
    } cases[] = {
        {"hiragana to EUC", true, {0x82, 0xA0}, {0xA4, 0xA2}},
        {"hiragana back", false, {0xA4, 0xA2}, {0x82, 0xA0}},
        {"ASCII and half-width katakana stay",
         true,
         {'a', 0xB1, 0xDF, 'z'},
         {'a', 0xB1, 0xDF, 'z'}},
        {"an invalid trail is copied with its lead", true, {0x82, 0x7F, 'a'}, {0x82, 0x7F, 'a'}},
        {"a lead before the terminator", true, {'a', 0x82}, {'a', 0x82}},
        {"a lead beyond row 94 is copied", true, {0xF0, 0x40, 'b'}, {0xF0, 0x40, 'b'}},
        {"a lone SS2 is dropped", false, {'a', 0x8E, 'b'}, {'a', 'b'}},
        {"0x80-0xA0 and 0xFF are dropped", false, {0x80, 0xA0, 0xFF, 'c'}, {'c'}},
        {"an EUC byte before another byte", false, {0xA4, 'x', 'y'}, {0xA4, 'x', 'y'}},
        {"an EUC byte before the terminator", false, {'a', 0xA4}, {'a', 0xA4}},
        {"kanji both ways", true, {0x8A, 0xBF, 0x8E, 0x9A}, {0xB4, 0xC1, 0xBB, 0xFA}},
        {"kanji back", false, {0xB4, 0xC1, 0xBB, 0xFA}, {0x8A, 0xBF, 0x8E, 0x9A}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.toEuc ? sjis2eucOf(c.in) : euc2sjisOf(c.in), c.out) << c.name;
}

// A null source makes the first argument both input and output. That works because no character
// grows, so the write position never overtakes the read position. In the EUC text 8E and FF are
// dropped, and seven bytes become five.
TEST(CodeConversionTest, InPlaceWhenTheSourceIsNull)
{
    unsigned char text[] = {'a', 0x82, 0xA0, 0x8A, 0xBF, 0};
    sjis2euc(text, nullptr);
    EXPECT_EQ(bytesOf(text), (Bytes{'a', 0xA4, 0xA2, 0xB4, 0xC1}));
    unsigned char euc[] = {0x8E, 'a', 0xA4, 0xA2, 0xFF, 0xB4, 0xC1, 0};
    euc2sjis(euc, nullptr);
    EXPECT_EQ(bytesOf(euc), (Bytes{'a', 0x82, 0xA0, 0x8A, 0xBF}));
}

// Rows and cells 1 to 94 hold every JIS X 0208 character (and the unassigned cells around them).
TEST(CodeConversionTest, AgreesWithTheCodeTablesOnEveryJisX0208Cell)
{
    // Mismatches are counted, not reported one by one, since a single broken formula could fail on
    // all 94 x 94 = 8836 cells.
    int mismatches = 0;
    Bytes allSjis;
    Bytes allEuc;
    for (unsigned row = 0x21; row <= 0x7E; ++row) {
        for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
            // For row 0x24 and cell 0x22 the table gives 0x82A0, split here into 82 and A0. The
            // EUC pair is the same row and cell with the high bits set, A4 and A2.
            const uint16_t sjis = CodeUtils::convertCharJIStoSJIS(uint16_t(row << 8 | cell), 1);
            const Bytes sjisBytes{uint8_t(sjis >> 8), uint8_t(sjis)};
            const Bytes eucBytes{uint8_t(row | 0x80), uint8_t(cell | 0x80)};
            char ours[8] = {};
            const char src[3] = {char(sjisBytes[0]), char(sjisBytes[1]), 0};
            // The return value counts the bytes written without the terminator, so 2 means that a
            // full pair can be taken from ours.
            ASSERT_EQ(CodeUtils::convertStrSJIStoEUC(ours, src, sizeof(ours)), 2);
            const Bytes tables(ours, ours + 2);
            if (sjis2eucOf(sjisBytes) != eucBytes || tables != eucBytes
                || euc2sjisOf(eucBytes) != sjisBytes)
                ++mismatches;
            allSjis.insert(allSjis.end(), sjisBytes.begin(), sjisBytes.end());
            allEuc.insert(allEuc.end(), eucBytes.begin(), eucBytes.end());
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The whole set as one text each way, against the tables' string conversions.
    std::vector<char> src(allSjis.begin(), allSjis.end());
    src.push_back(0);
    // Large enough for both directions, as either code takes two bytes per character: 17672 bytes
    // and a terminator.
    std::vector<char> tables(src.size() + 8);
    ASSERT_GT(CodeUtils::convertStrSJIStoEUC(tables.data(), src.data(), int(tables.size())), 0);
    // A converter that falls out of step by one byte within a long text could pass pair by pair
    // and would fail here.
    EXPECT_EQ(sjis2eucOf(allSjis), bytesOf(reinterpret_cast<unsigned char*>(tables.data())));
    std::vector<char> eucSrc(allEuc.begin(), allEuc.end());
    eucSrc.push_back(0);
    ASSERT_GT(CodeUtils::convertStrEUCtoSJIS(tables.data(), eucSrc.data(), int(tables.size())), 0);
    EXPECT_EQ(euc2sjisOf(allEuc), bytesOf(reinterpret_cast<unsigned char*>(tables.data())));
}

// ---------------------------------------------------------------------------------------------
// Strings.

std::vector<std::string> fieldsOf(std::string line, char delimiter, bool* cursorEndsNull)
{
    // processCommaString() takes a pointer to non-const text, so it is given a writable copy of
    // the line.
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    std::vector<std::string> fields;
    char* cursor = text.data();
    // The cursor turns null once the last field has been handed out; that ends the loop, and the
    // caller checks it through cursorEndsNull.
    while (cursor) {
        const char* field = processCommaString(&cursor, delimiter);
        if (!field)
            break;
        fields.emplace_back(field);
        // Ends the loop if the cursor ever stops moving forward.
        if (fields.size() > 64)
            break;
    }
    *cursorEndsNull = cursor == nullptr;
    return fields;
}

// A delimiter promises one more field, so "a;" gives "a" and an empty one, and an empty line still
// has one field. Text after a line feed is not read: "a\nb,c" gives "a" alone. With NUL as the
// delimiter the terminator must still end the text, or the cursor would step past it.
TEST(CommaStringTest, FieldsEndAtDelimitersAndTheLineAtItsEnd)
{
    struct Case
    {
        const char* name;
        std::string line;
        char delimiter;
        std::vector<std::string> fields;
    } cases[] = {
        {"carriage return and line feed", "a,b\r\n", ',', {"a", "b"}},
        {"no line end", "a,b", ',', {"a", "b"}},
        {"empty fields", ",,x", ',', {"", "", "x"}},
        {"a trailing delimiter gives an empty last field", "a;", ';', {"a", ""}},
        {"a line feed ends the text", "a\nb,c", ',', {"a"}},
        {"empty line", "", ',', {""}},
        {"a NUL delimiter stops at the terminator", "ab", '\0', {"ab"}},
    };
    for (const Case& c : cases) {
        bool cursorNull = false;
        EXPECT_EQ(fieldsOf(c.line, c.delimiter, &cursorNull), c.fields) << c.name;
        EXPECT_TRUE(cursorNull) << c.name;
    }
    // A null cursor is the state after the last field, so a further call has to give null again.
    char* none = nullptr;
    EXPECT_EQ(processCommaString(&none, ','), nullptr);
    EXPECT_EQ(processCommaString(nullptr, ','), nullptr);
}

// Places eight guard bytes of 0xEE behind the capacity to show any write beyond it. The capacity
// must be at least 1, because the result is read back up to its terminator.
std::string encoded(const std::string& text, size_t capacity, long* result)
{
    std::vector<unsigned char> out(capacity + 8, 0xEE);
    *result = urlEncode(out.data(), reinterpret_cast<const unsigned char*>(text.c_str()), capacity);
    for (size_t i = capacity; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "written past the capacity";
    return std::string(reinterpret_cast<char*>(out.data()));
}

// A space becomes a plus sign, so a plus in the text has to be escaped as %2b to stay distinct. "a
// /\xE9" gives 1 + 1 + 3 + 3 = 8 bytes, and that length is returned without the terminator.
TEST(UrlCodingTest, EncodeKeepsPlainBytesAndEscapesTheRest)
{
    long result = 0;
    EXPECT_EQ(encoded("a /\xE9", 64, &result), "a+%2f%e9");
    EXPECT_EQ(result, 8);
    EXPECT_EQ(encoded("AZaz09*-.@_", 64, &result), "AZaz09*-.@_");
    EXPECT_EQ(encoded("~%+", 64, &result), "%7e%25%2b");
    EXPECT_EQ(encoded("", 1, &result), "");
    EXPECT_EQ(result, 0);
}

// The capacity includes the terminator, so 9 is the least that holds the 8 bytes. At 8 the last
// escape would need 5 + 3 + 1 = 9, so the output stops at "a+%2f" with -1; at 5 the first escape
// would need 6, which leaves "a+". The cut output is terminated and never ends inside an escape.
TEST(UrlCodingTest, EncodeStopsAtItsCapacityOnAWholeEscape)
{
    struct Case
    {
        size_t capacity;
        const char* out;
        long result;
    } cases[] = {
        {9, "a+%2f%e9", 8}, {8, "a+%2f", -1}, {5, "a+", -1}, {3, "a+", -1}, {1, "", -1},
    };
    for (const Case& c : cases) {
        long result = 0;
        EXPECT_EQ(encoded("a /\xE9", c.capacity, &result), c.out) << c.capacity;
        EXPECT_EQ(result, c.result) << c.capacity;
    }
    EXPECT_EQ(urlEncode(nullptr, reinterpret_cast<const unsigned char*>("a"), 4), -1);
}

// Decoding never lengthens a text, since an output byte uses up one or three input bytes, so the
// input's size plus a terminator is enough.
std::string decoded(const std::string& text)
{
    std::vector<char> out(text.size() + 1, 0);
    EXPECT_EQ(urlDecode(out.data(), text.c_str()), 0);
    return std::string(out.data());
}

// A percent sign without two hex digits behind it is copied as it is. In "%%41" the first one is
// followed by "%4" and stays, then %41 becomes A. "100%" and "%4" check that the look ahead stops
// at the terminator.
TEST(UrlCodingTest, DecodeTakesPercentOnlyBeforeTwoHexDigits)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a+%2f%e9", "a+/\xE9"}, {"%2F%2f", "//"}, {"100%", "100%"}, {"%4", "%4"},
        {"%zz%41", "%zzA"},      {"%%41", "%A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(c.in), c.out) << c.in;
}

// Captures what is written to the standard error stream while it lives.
class StderrCapture
{
public:
    StderrCapture() : _file(std::tmpfile())
    {
        // Text already buffered for the real stream has to go out first, or it would end up in the
        // file.
        std::fflush(stderr);
        _saved = ::dup(2);
        ::dup2(::fileno(_file), 2);
    }
    // Gives the stream back even if text() was never called; after text() the call to restore()
    // does nothing.
    ~StderrCapture()
    {
        restore();
        std::fclose(_file);
    }
    // Ends the capture: what is printed after this call goes to the real stream again. The writes
    // moved the offset that descriptor 2 shares with _file, so the file is rewound before reading.
    std::string text()
    {
        restore();
        std::string out;
        std::rewind(_file);
        // An int, so that EOF stays distinct from a byte of 0xFF.
        int c;
        while ((c = std::fgetc(_file)) != EOF)
            out.push_back(char(c));
        return out;
    }

private:
    // Flushes while descriptor 2 still leads to the file, so that buffered text is captured and
    // does not reach the real stream. Setting _saved to -1 makes a second call harmless.
    void restore()
    {
        if (_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(_saved, 2);
        ::close(_saved);
        _saved = -1;
    }
    FILE* _file;
    int _saved = -1;
};

// The return value counts the line feed: "lap 2 of three" has 14 characters and gives 15. The 5000
// letters are cut to 4095, and with the line feed that makes 4096.
TEST(ConsoleTest, PrintsWithALineFeedAndCutsAt4095)
{
    {
        // The inner scope closes this capture before the next one saves descriptor 2.
        StderrCapture capture;
        EXPECT_EQ(strPutConsole("lap %d of %s", 2, "three"), 15);
        EXPECT_EQ(capture.text(), "lap 2 of three\n");
    }
    const std::string longer(5000, 'x');
    StderrCapture capture;
    EXPECT_EQ(strPutConsole("%s", longer.c_str()), 4096);
    EXPECT_EQ(capture.text(), std::string(4095, 'x') + "\n");
}

// The length must be strictly below the limit, which leaves room for a terminator: 3 passes for 4,
// and 4 does not. Bytes are counted, not characters, so one kana is 2. Null counts as an empty
// text, and the two-string form tests the sum, 2 + 2 against 5 and 4.
TEST(StringLengthTest, ShorterThanTheLimit)
{
    EXPECT_TRUE(checkStringLength("abc", 4));
    EXPECT_FALSE(checkStringLength("abcd", 4));
    EXPECT_FALSE(checkStringLength("abc", 0));
    EXPECT_TRUE(checkStringLength(static_cast<const char*>(nullptr), 1));
    const unsigned char bytes[] = {0x82, 0xA0, 0};
    EXPECT_TRUE(checkStringLength(bytes, 3));
    EXPECT_FALSE(checkStringLength(bytes, 2));
    EXPECT_TRUE(checkStringLength2("ab", "cd", 5));
    EXPECT_FALSE(checkStringLength2("ab", "cd", 4));
    EXPECT_TRUE(checkStringLength2("", nullptr, 1));
    // The scan stops at the limit: an unterminated block is never read past it.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(checkStringLength(unterminated, 4));
}

// ---------------------------------------------------------------------------------------------
// Outline-font text on hand-made glyph records (a cache without pages needs no GL).

class OlfHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is a singleton, so one left over from elsewhere has to go before a new one
        // with a single slot is made.
        _sOlfFontManager::destroy();
        m_manager = _sOlfFontManager::create(&m_scene, 1);
        ASSERT_NE(m_manager, nullptr);
        _sOlfFontManager::OutlineFontSlot& s = m_manager->pSlots[0];
        // The cache and the vertex buffer are handed over to the slot: TearDown frees neither
        // itself and only calls destroy().
        s.pCache = nuvo::create<_sOlfFontCache>();
        // Six vertices for each of the 64 quads; ulQuadCapacity below has to agree with this size.
        s.pVertexBuffer = nuvo::createArray<_sSerial::_sVertexPCT>(64 * 6);
        s.ulQuadCapacity = 64;
        s.pVertexCur = s.pVertexBuffer;
        s.ucState = _sOlfFontManager::SLOT_SETUP;
        // Letters 8 x 10 at (1, 2), advance 10; hiragana a 20 x 20 at (2, 1), advance 24.
        for (uint16_t c = 'A'; c <= 'Y'; ++c)
            addGlyph(c, 8, 10, 1, 2, 10);
        addGlyph(0x3042, 20, 20, 2, 1, 24);
        m_text = std::make_unique<_sOlfFont>(0);
        // The encoding is static, and getOlfStringSize() changes it, so it is saved here to keep
        // the change from reaching other tests.
        m_savedEncoding = _sOlfFont::_nEncodingID;
    }
    // The text object works on the manager's slot 0, so it goes before the manager does.
    void TearDown() override
    {
        _sOlfFont::_nEncodingID = m_savedEncoding;
        m_text.reset();
        _sOlfFontManager::destroy();
    }
    // Writes a glyph record straight into the cache, so nothing has to be drawn from a font. fDU
    // and fDV span the bitmap plus two texels on a side of 1024: a width of 8 gives 10/1024.
    // emplace() keeps the first record if a code is added twice.
    void addGlyph(uint16_t code, int32_t w, int32_t h, int32_t ox, int32_t oy, int32_t advance)
    {
        _sOlfFontCache::GlyphItem item;
        item.usCode = code;
        item.ulFlags = 0x1;
        item.ulWidth = 32;
        item.ulHeight = 32;
        item.fTexel = 1.0f / 1024.0f;
        item.fDU = float(w + 2) / 1024.0f;
        item.fDV = float(h + 2) / 1024.0f;
        item.lOffsetX = ox;
        item.lOffsetY = oy;
        item.lBitmapW = w;
        item.lBitmapH = h;
        item.lAscent = 30;
        item.lAdvanceX = advance;
        item.lAdvanceY = advance + 4;
        item.lCellW = 32;
        item.lCellH = 36;
        m_manager->pSlots[0].pCache->mapGlyph.emplace(code, item);
    }

    _sSceneManager m_scene;
    _sOlfFontManager* m_manager = nullptr;
    std::unique_ptr<_sOlfFont> m_text;
    int m_savedEncoding = 0;
};

TEST_F(OlfHelpersTest, StringSizeIsTheBoundingBoxOfTheShiftJisText)
{
    // Starts from a value other than 1, so the check below proves that the call itself set the
    // encoding.
    _sOlfFont::_nEncodingID = 0;
    long width = -1, height = -1;
    ASSERT_TRUE(getOlfStringSize(m_text.get(), "AB\x82\xA0", &width, &height));
    EXPECT_EQ(_sOlfFont::_nEncodingID, 1) << "the byte-string encoding is left at Shift-JIS";
    long w = 0, h = 0, top = 0, left = 0;
    // The same text in wide characters, where the pair 82 A0 is 0x3042. The expected size thus
    // does not depend on the byte decoding under test.
    const uint16_t wide[] = {'A', 'B', 0x3042, 0};
    m_text->getBoundingInfoByWideString(wide, w, h, top, left);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    // Two advances of 10 for the letters and the kana's bitmap of 20 make at least 40.
    EXPECT_GE(width, 10 + 10 + 20) << "two letters and the kana";
    EXPECT_TRUE(getOlfStringSize(m_text.get(), "A", nullptr, &height))
        << "either output may be null";
}

// The glyphs run from A to Y, so Z is the missing one. A failed call leaves both outputs alone,
// which the starting value of 7 shows.
TEST_F(OlfHelpersTest, StringSizeFailsOnAnEmptyTextOrAMissingGlyph)
{
    long width = 7, height = 7;
    EXPECT_FALSE(getOlfStringSize(m_text.get(), "", &width, &height));
    EXPECT_FALSE(getOlfStringSize(m_text.get(), "AZ", &width, &height)) << "Z has no glyph";
    EXPECT_FALSE(getOlfStringSize(nullptr, "A", &width, &height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 7);
}

// Runs the function with a visible width of 440 and a y of 7. A refusal is returned as text
// together with what the buffer holds, so "<refused:>" also proves that the buffer was emptied.
// The Q behind the capacity must survive.
std::string scroll(long textWidth, long counter, long x = 0, size_t capacity = 256)
{
    std::vector<char> out(capacity + 1, 'Q');
    const bool ok =
        makeScrollStringForOlf(nullptr, "T", out.data(), capacity, textWidth, 440, counter, x, 7);
    EXPECT_EQ(out[capacity], 'Q');
    return ok ? std::string(out.data()) : "<refused:" + std::string(out.data()) + ">";
}

// A text of 440 or wider scrolls with a period of its width plus 440. For 500 that is 940: counter
// 939 gives 440 - 939 = -499, and 940 is back at 440. A text 100 wide fits and stays at x whatever
// the counter. x shifts the scroll as well: 10 + 440 - 1 = 449.
TEST(ScrollStringTest, WideTextsEnterAtTheRightAndStartOver)
{
    const std::string tail = "T$c[FFFFFF00]$$\x81\x40$c";
    struct Case
    {
        long textWidth;
        long counter;
        long x;
        long expectedX;
    } cases[] = {
        {500, 0, 0, 440},  {500, 1, 0, 439}, {500, 939, 0, -499}, {500, 940, 0, 440},
        {500, -1, 0, 441}, {100, 5, 0, 0},   {100, 5, 30, 30},    {440, 1, 10, 449},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scroll(c.textWidth, c.counter, c.x),
                  "$t[" + std::to_string(c.expectedX) + ":7]" + tail)
            << c.textWidth << " at counter " << c.counter;
    EXPECT_EQ(scroll(500, std::numeric_limits<long>::min()).substr(0, 3), "$t[")
        << "the most negative counter has a place too";
}

// "$t[440:7]" is 9 bytes and the rest 19, so 28 bytes and a terminator need a capacity of 29. One
// byte less is refused, and the buffer is left as an empty string, not with half a tag.
TEST(ScrollStringTest, MarkupThatDoesNotFitIsRefusedEmpty)
{
    EXPECT_EQ(scroll(500, 0, 0, 28), "<refused:>");
    EXPECT_EQ(scroll(500, 0, 0, 29).size(), 28u);
    std::vector<char> out(4, 'Q');
    EXPECT_FALSE(makeScrollStringForOlf(nullptr, "T", out.data(), 0, 500, 440, 0, 0, 0));
    EXPECT_EQ(out[0], 'Q') << "capacity 0 writes nothing";
    // Zero widths: nothing to scroll through (no division by a period of 0).
    std::vector<char> roomy(64);
    EXPECT_TRUE(makeScrollStringForOlf(nullptr, "T", roomy.data(), roomy.size(), 0, 0, 3, 5, 0));
    // With no period the counter of 3 has no effect and the text stands at x, which is 5.
    EXPECT_EQ(std::string(roomy.data()).substr(0, 7), "$t[5:0]");
}

// ---------------------------------------------------------------------------------------------
// Numbers, matrices, region and language.

TEST(NumberHelpersTest, EpsilonsAndNaNs)
{
    // The sign is ignored. The bound lies between 1.0e-7 and 1.2e-7, where FLT_EPSILON stands at
    // about 1.19e-7; for the second test 1.0e-20 is already too large.
    EXPECT_TRUE(FloatValueIsEPSILON(1.0e-7f));
    EXPECT_TRUE(FloatValueIsEPSILON(-1.0e-7f));
    EXPECT_FALSE(FloatValueIsEPSILON(1.2e-7f));
    EXPECT_TRUE(FloatValueIsEPSILON2(1.0e-21f));
    EXPECT_FALSE(FloatValueIsEPSILON2(1.0e-20f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(FloatValueIsNaN(nan));
    EXPECT_FALSE(FloatValueIsNaN(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(FloatValueIsNaN(0.0f));

    _sSerial::_sMatrix34 m34 = _sSerial::_sMatrix34::unit;
    EXPECT_FALSE(Matrix34ValueIsNan(&m34));
    // The NaN goes into the last element, here and in the checks below, so a loop that stops one
    // short is caught.
    m34.m[2][3] = nan;
    EXPECT_TRUE(Matrix34ValueIsNan(&m34)) << "the last element is checked";
    _sSerial::_sMatrix44 m44{};
    EXPECT_FALSE(Matrix44ValueIsNan(&m44));
    m44.m[3][3] = nan;
    EXPECT_TRUE(Matrix44ValueIsNan(&m44));
    _sSerial::_sVector3d v3{};
    v3.x = v3.y = v3.z = 0.0f;
    EXPECT_FALSE(Vector3dValueIsNan(&v3));
    v3.z = nan;
    EXPECT_TRUE(Vector3dValueIsNan(&v3));
    _sSerial::_sVector2d v2{};
    v2.x = v2.y = 0.0f;
    EXPECT_FALSE(Vector2dValueIsNan(&v2));
    v2.y = nan;
    EXPECT_TRUE(Vector2dValueIsNan(&v2));
}

// An element's value tells its place: row 2, column 3 holds 23, and a transposed copy would show
// 32. The fourth row, 30 to 33, is dropped.
TEST(NumberHelpersTest, CopyMatrix44ToMatrix34TakesTheFirstThreeRows)
{
    _sSerial::_sMatrix44 in{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            in.m[r][c] = float(r * 10 + c);
    _sSerial::_sMatrix34 out = _sSerial::_sMatrix34::unit;
    EXPECT_EQ(CopyMatrix44ToMatrix34(&out, &in), &out);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.m[r][c], float(r * 10 + c)) << r << "," << c;
}

// Swaps the machine singleton for a null and then for a local one. The checks are all EXPECTs,
// which do not leave the function, so the line that puts the saved pointer back is reached even
// after a failure.
TEST(LocaleTest, RegionAndLanguageWords)
{
    cSystem* saved = cSystem::_pInstance;
    cSystem::_pInstance = nullptr;
    EXPECT_TRUE(isRegionJapan()) << "without the machine services: a new cSystem's words";
    EXPECT_FALSE(isRegionUSA());
    EXPECT_TRUE(isLanguageJapanese());
    EXPECT_FALSE(isLanguageEnglish());
    {
        cSystem machine;
        cSystem::_pInstance = &machine;
        // Region 3 answers no to all three questions, so code that picks by region needs a branch
        // for none of them.
        struct Case
        {
            int32_t region;
            bool japan, usa, exportRegion;
        } regions[] = {{0, true, false, false},
                       {1, false, true, false},
                       {2, false, false, true},
                       {3, false, false, false}};
        for (const Case& c : regions) {
            machine._nRegion = c.region;
            EXPECT_EQ(isRegionJapan(), c.japan) << c.region;
            EXPECT_EQ(isRegionUSA(), c.usa) << c.region;
            EXPECT_EQ(isRegionExport(), c.exportRegion) << c.region;
        }
        // The region is still 3 from the loop, which shows that the language is read on its own
        // and not derived from the region.
        machine._config._nLanguage = 1;
        EXPECT_FALSE(isLanguageJapanese());
        EXPECT_TRUE(isLanguageEnglish());
        machine._config._nLanguage = 0;
        EXPECT_TRUE(isLanguageJapanese());
        EXPECT_FALSE(isLanguageEnglish());
        // machine is destroyed at the end of this block, so the pointer must let go of it first.
        cSystem::_pInstance = nullptr;
    }
    cSystem::_pInstance = saved;
}

// ---------------------------------------------------------------------------------------------
// Seeds of the text_helpers fuzz target: the control byte is urlEncode's capacity less one, the
// second the field delimiter, the rest the text.

std::map<std::string, Bytes> textSeeds()
{
    // Holding the capacity less one lets a single byte cover 1 to 256 and rules out a capacity of
    // 0.
    auto seed = [](uint8_t capacityLessOne, char delimiter, const Bytes& text) {
        Bytes input{capacityLessOne, uint8_t(delimiter)};
        input.insert(input.end(), text.begin(), text.end());
        return input;
    };
    // The seeds reach the same edges as the tests above. "url_cut" holds 4, a capacity of 5, which
    // stops the encoder before its first escape; "empty" is just the two control bytes.
    return {
        {"comma_line", seed(64, ',', {'a', ',', 'b', '\r', '\n'})},
        {"url_cut", seed(4, ';', {'a', ' ', '/', 0xE9})},
        {"percent_at_end", seed(32, ',', {'1', '0', '0', '%'})},
        {"percent_one_digit", seed(32, ',', {'%', '4'})},
        {"sjis_kana_kanji", seed(80, ',', {0x82, 0xA0, 0x8A, 0xBF, 'a', 0xB1})},
        {"sjis_lead_at_end", seed(16, ',', {'a', 0x82})},
        {"sjis_user_area", seed(16, ',', {0xF0, 0x40, 0xFC, 0xFC})},
        {"euc_pairs_and_drops", seed(16, ',', {0xA4, 0xA2, 0x8E, 0xB1, 0xFF, 0xA4})},
        {"nul_delimiter", seed(16, '\0', {'x', 'y'})},
        {"empty", seed(0, ',', {})},
    };
}

// The stored files have to match textSeeds(), so a change to the seeds above also needs the corpus
// written again.
TEST(TextHelpersCorpus, CheckedInSeedsAreWhatTheTestMakes)
{
    corpustest::expectCorpus(corpustest::fuzzCorpus("text_helpers"), textSeeds(),
                             {.rewriteVariable = "RC_WRITE_APP_CORPUS"});
}

} // namespace
} // namespace texthelpers_test
