// The forbidden-word checker: its character tables against the project's Shift-JIS table, the
// folding steps, the scans at character boundaries and at the terminator, list files written
// here, and the name cases. Also writes and checks the seeds of the forbidden_word fuzz target.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/cNGWordChecker.h"
#include "text/CodeUtils.h"
#include "tests/CorpusCheck.h"

namespace ngword_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Shift-JIS of a UCS-2 text through the project's code tables.
std::string sjis(const std::u16string& text)
{
    // The converter gets a zero-terminated array, so the terminator is added by hand. The output
    // allows two bytes for each unit, terminator included, and one to spare.
    std::vector<uint16_t> units(text.begin(), text.end());
    units.push_back(0);
    std::vector<char> out(units.size() * 2 + 1);
    const int length =
        sarith::CodeUtils::convertStrUCS2toSJIS(out.data(), units.data(), int(out.size()));
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns a string. A negative length is recorded as a failure and then treated
    // as an empty text.
    EXPECT_GE(length, 0);
    return std::string(out.data(), size_t(length > 0 ? length : 0));
}

// The UCS-2 text of a table, 2 bytes a character.
std::u16string unicodeOf(const char* table)
{
    // Reads the table in steps of two, lead byte in the high half, so 0x82 0xA0 becomes 0x82A0. A
    // zero in either half ends it, which keeps a table of odd length from being read past its
    // terminator.
    std::u16string out;
    for (const char* p = table; p[0] && p[1]; p += 2)
        out.push_back(char16_t(sarith::CodeUtils::convertCharSJIStoUCS2(
            uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1])))));
    return out;
}

TEST(ForbiddenWordTablesTest, TablesHoldTheirCharactersInOrder)
{
    // The order matters as much as the content: replace pairs two tables by position, so one
    // character out of place would shift the partner of every later one. The katakana table ends
    // in one character more, the vu, which has no hiragana partner.
    EXPECT_EQ(unicodeOf(cNGWordChecker::s_szHiragana),
              u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりる"
              u"れろわをん"
              u"ぁぃぅぇぉゃゅょっがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ");
    EXPECT_EQ(unicodeOf(cNGWordChecker::s_szKatakana),
              u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリル"
              u"レロワヲン"
              u"ァィゥェォャュョッガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ");
    EXPECT_EQ(unicodeOf(cNGWordChecker::s_szUppercaseLetter),
              u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ０１２３４５６７８９");
    EXPECT_EQ(unicodeOf(cNGWordChecker::s_szLowercaseLetter),
              u"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ０１２３４５６７８９");
    EXPECT_EQ(unicodeOf(cNGWordChecker::s_szSmallKana), u"ァィゥェォッャュョ");
    EXPECT_EQ(unicodeOf(cNGWordChecker::s_szLargeKana), u"アイウエオツヤユヨ");
    EXPECT_EQ(unicodeOf(cNGWordChecker::s_szFullWidth),
              u"０１２３４５６７８９！＃＄％＆’（）＝～｜‘｛｝［］；：，．／￥？　"
              u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
              u"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ");
    // The full-width table above holds 10 digits, 24 signs and 52 letters, 86 in all. The
    // half-width table uses one byte for each, so its length must be the same number for the
    // positions to match.
    EXPECT_EQ(std::strlen(cNGWordChecker::s_szHalfWidth), 86u);
}

TEST(ForbiddenWordTablesTest, ValidCharactersAreKanaLettersDigitsAndTheIdeographicSpace)
{
    // The rejected rows are near misses: the prolonged mark and the small wa are kana by use, but
    // neither stands in the kana tables checked above.
    struct Case
    {
        const char* name;
        std::u16string character;
        bool valid;
    } cases[] = {
        {"hiragana", u"あ", true},     {"katakana vu", u"ヴ", true},     {"capital", u"Ａ", true},
        {"small letter", u"ｚ", true}, {"digit", u"９", true},           {"space", u"　", true},
        {"kanji", u"漢", false},       {"prolonged mark", u"ー", false}, {"sign", u"！", false},
        {"small wa", u"ゎ", false},
    };
    for (const Case& c : cases) {
        const std::string bytes = sjis(c.character);
        // Stops the test here because the next lines index both bytes.
        ASSERT_EQ(bytes.size(), 2u) << c.name;
        EXPECT_EQ(
            cNGWordChecker::isValidCharacter(uint16_t(uint8_t(bytes[0]) << 8 | uint8_t(bytes[1]))),
            c.valid)
            << c.name;
    }
}

TEST(ForbiddenWordStepsTest, ValidCharactersOfANameAreKeptInOrder)
{
    // The kanji and the exclamation mark are dropped, which leaves three characters.
    const std::string name = sjis(u"あ漢Ａ！ｂ");
    EXPECT_EQ(cNGWordChecker::getValidCharacterNumber(name.c_str()), 3);
    // Three characters need six bytes and a terminator, so eight are enough. The buffer stays
    // longer than the text, which is why it is compared through c_str().
    std::string out(8, '\0');
    cNGWordChecker::getValidCharacter(name.c_str(), out.data());
    EXPECT_EQ(std::string(out.c_str()), sjis(u"あＡｂ"));
    // An odd last byte belongs to no character.
    const std::string odd = sjis(u"あい") + "\x82";
    EXPECT_EQ(cNGWordChecker::getValidCharacterNumber(odd.c_str()), 2);
}

TEST(ForbiddenWordStepsTest, ReplaceAndEncodeToHalfFold)
{
    // Seven two-byte characters and a single-byte x, so the text has an odd length and the last
    // byte must come through each step unchanged.
    std::string text = sjis(u"ぁかッＡ１　ｚ") + "x";
    cNGWordChecker::replace(cNGWordChecker::s_szHiragana, cNGWordChecker::s_szKatakana,
                            text.data());
    EXPECT_EQ(text, sjis(u"ァカッＡ１　ｚ") + "x");
    // This has to follow the step from hiragana to katakana, because the small-kana table holds
    // katakana only. The first character shows the chain: small hiragana a, small katakana a,
    // large katakana a.
    cNGWordChecker::replace(cNGWordChecker::s_szSmallKana, cNGWordChecker::s_szLargeKana,
                            text.data());
    cNGWordChecker::replace(cNGWordChecker::s_szUppercaseLetter,
                            cNGWordChecker::s_szLowercaseLetter, text.data());
    EXPECT_EQ(text, sjis(u"アカツａ１　ｚ") + "x");
    // Works in place and shortens the text: the three kana keep their two bytes, the other four
    // characters shrink to one, so 15 bytes become 11. The std::string still has its old size,
    // hence the comparison through c_str().
    cNGWordChecker::encodeToHalf(text.data());
    EXPECT_EQ(std::string(text.c_str()), sjis(u"アカツ") + "a1 zx");
    // The full-width yen sign becomes the single byte 0x5C, written here as a backslash.
    std::string signs = sjis(u"（￥）～");
    cNGWordChecker::encodeToHalf(signs.data());
    EXPECT_EQ(std::string(signs.c_str()), "(\\)~");
}

TEST(ForbiddenWordStepsTest, ScansKeepToCharacterBoundariesAndTheTerminator)
{
    // ヂ is 0x83 0x61: its trail byte is an 'a', which is no character of its own.
    const std::string dji = sjis(u"ヂ");
    ASSERT_EQ(dji[1], 'a');
    EXPECT_EQ(cNGWordChecker::findString(dji.c_str(), "a"), nullptr);
    const std::string text = dji + "a";
    // The match is at offset 2, behind the whole two-byte character, not at offset 1 where its
    // trail byte has the same value.
    EXPECT_EQ(cNGWordChecker::findString(text.c_str(), "a"), text.c_str() + 2);
    // An empty search text finds nothing, unlike strstr, which would return the start. An empty
    // word from a list therefore cannot match every name.
    EXPECT_EQ(cNGWordChecker::findString(text.c_str(), ""), nullptr);
    // A lead byte in front of the terminator: the scans stop there. The blocks are exactly as
    // long as the strings, so a step over the terminator reads out of bounds.
    std::vector<char> cut = {'x', char(0x82), '\0'};
    EXPECT_EQ(cNGWordChecker::findString(cut.data(), "y"), nullptr);
    cNGWordChecker::replace(cNGWordChecker::s_szHiragana, cNGWordChecker::s_szKatakana, cut.data());
    cNGWordChecker::encodeToHalf(cut.data());
    EXPECT_EQ(std::string(cut.data()), "x\x82");
    // A list whose partner is shorter leaves the characters beyond it.
    std::string kana = sjis(u"ぽ");
    // The partner list holds a single character, so only the first hiragana has a counterpart. The
    // one used here is the last of its table and must stay as it is.
    cNGWordChecker::replace(cNGWordChecker::s_szHiragana, "\x83\x41", kana.data());
    EXPECT_EQ(kana, sjis(u"ぽ"));
}

TEST(ForbiddenWordStepsTest, RemoveControlCodeCutsOnlyTrailingControlBytes)
{
    // The leading control byte is there to show that only the end is cut. The literal is split
    // because the escape \x01 would otherwise take the letters a and b as further hex digits.
    std::string line = "\x01"
                       "ab\r\n\x1F";
    cNGWordChecker::removeControlCode(line.data());
    EXPECT_EQ(std::string(line.c_str()), "\x01"
                                         "ab");
    std::string kana = sjis(u"ア");
    cNGWordChecker::removeControlCode(kana.data());
    EXPECT_EQ(std::string(kana.c_str()), sjis(u"ア")) << "bytes above 0x7F are no control bytes";
}

// List files written for one test.
class ListFiles
{
public:
    ListFiles()
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ngword_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? made : "";
    }
    ~ListFiles()
    {
        // With an error code, a failed removal is reported through it and not thrown out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = root + "/" + name;
        // Binary mode keeps the line ends exactly as given, which the \r\n cases depend on. The
        // stream is a temporary, so the file is flushed and closed at the end of this statement,
        // before a test opens it by the returned path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A path in the test's own directory that no test here writes to, so opening it fails.
    std::string missing() const { return root + "/none.txt"; }

    std::string root;
};

TEST(ForbiddenWordTest, NameCases)
{
    ListFiles files;
    // The list words are in the form names are folded to: large katakana and half-width lower
    // case. The line ends are mixed and one line is empty, so reading must strip both kinds and
    // skip the blank.
    const std::string partial =
        files.write("partial.txt", sjis(u"バカ") + "\r\n" + sjis(u"ツヨ") + "\n\nxyz\n");
    const std::string full = files.write("full.txt", "abc\n" + sjis(u"マツ") + "\nq1 w\n");
    // Traced through the folding, the name with the kanji loses it and becomes the two katakana of
    // the first partial word. The four capitals become abcd, which contains the full word abc but
    // does not equal it, so that name passes.
    struct Case
    {
        const char* name;
        std::u16string player;
        bool rejected;
    } cases[] = {
        {"hiragana meets a katakana word", u"ばかもの", true},
        {"full-width capitals equal an ASCII word", u"ＡＢＣ", true},
        {"a kanji between kana is dropped first", u"ば漢か", true},
        {"small tsu folds to large", u"まっ", true},
        {"small yo folds to large inside a name", u"アッョ", true},
        {"a word twice is still one rejection", u"ばかばか", true},
        {"digits and the ideographic space", u"ｑ１　Ｗ", true},
        {"a full word only as the whole name", u"ＡＢＣＤ", false},
        {"an innocent name", u"タロウ", false},
        {"empty", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cNGWordChecker::hasNGWord(full.c_str(), partial.c_str(), sjis(c.player).c_str()),
                  c.rejected)
            << c.name;
}

TEST(ForbiddenWordTest, EmptyOrMissingListsRejectNothing)
{
    ListFiles files;
    const std::string empty = files.write("empty.txt", "");
    // Each line is empty once its trailing control bytes are cut. If such an empty word counted as
    // a match, every name would be rejected.
    const std::string blank = files.write("blank.txt", "\r\n\n\x01\n");
    const std::string name = sjis(u"ばか");
    EXPECT_FALSE(cNGWordChecker::hasNGWord(empty.c_str(), empty.c_str(), name.c_str()));
    EXPECT_FALSE(cNGWordChecker::hasNGWord(blank.c_str(), blank.c_str(), name.c_str()));
    EXPECT_FALSE(
        cNGWordChecker::hasNGWord(files.missing().c_str(), files.missing().c_str(), name.c_str()));
    // Null paths count as lists without words, and in the next line a null name is one that is not
    // rejected.
    EXPECT_FALSE(cNGWordChecker::hasNGWord(nullptr, nullptr, name.c_str()));
    EXPECT_FALSE(cNGWordChecker::hasNGWord(blank.c_str(), blank.c_str(), nullptr));
}

TEST(ForbiddenWordTest, ALongLineIsReadAsWordsOf31BytesAndTheRest)
{
    ListFiles files;
    // The first 31 bytes are the alphabet and the digits 0 to 4; the nine left over, 56789ABCD,
    // form a word of their own. The whole line is therefore never a word, and matching it must
    // fail.
    const std::string line40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    ASSERT_EQ(line40.size(), 40u);
    const std::string list = files.write("long.txt", line40 + "\n");
    EXPECT_TRUE(cNGWordChecker::hasFullMatching(list.c_str(), line40.substr(0, 31).c_str()));
    EXPECT_TRUE(cNGWordChecker::hasFullMatching(list.c_str(), "56789ABCD"));
    EXPECT_FALSE(cNGWordChecker::hasFullMatching(list.c_str(), line40.c_str()));
}

TEST(ForbiddenWordTest, PartialWordsAreCutOnceInFileOrder)
{
    ListFiles files;
    const std::string list = files.write("cut.txt", "ab\ncd\nzz\n");
    // The text goes from xabcdab to xcdab by the first word and to xab by the second. The ab left
    // at the end shows that a word is cut once and that the list is not gone through again.
    std::string text = "xabcdab";
    EXPECT_TRUE(cNGWordChecker::removePartialMatching(list.c_str(), text.data()));
    EXPECT_EQ(std::string(text.c_str()), "xab") << "the first ab and the cd go, the later ab stays";
    std::string clean = "xyz";
    EXPECT_FALSE(cNGWordChecker::removePartialMatching(list.c_str(), clean.data()));
    EXPECT_EQ(clean, "xyz");
}

// ---------------------------------------------------------------------------------------------
// Seeds of the forbidden_word fuzz target: the name's length, the full list's length, then the
// name, the full list and the partial list.

Bytes seedOf(const std::string& name, const std::string& full, const std::string& partial)
{
    // Each length is a single byte, so a name or full list above 255 bytes would be cut to its low
    // eight bits and split in the wrong place. The partial list needs no length, as it takes
    // whatever remains. The first seed below starts with 8 and 4, followed by 8, 4 and 5 bytes of
    // text.
    Bytes input{uint8_t(name.size()), uint8_t(full.size())};
    input.insert(input.end(), name.begin(), name.end());
    input.insert(input.end(), full.begin(), full.end());
    input.insert(input.end(), partial.begin(), partial.end());
    return input;
}

std::map<std::string, Bytes> wordSeeds()
{
    // Most entries mirror a case tested above. The long_line lists of 41 and 70 bytes both exceed
    // the 31 bytes read as one word, and the second has no line end; odd_length_lead_at_end closes
    // the name with a lead byte that has no trail byte.
    return {
        {"hiragana_partial", seedOf(sjis(u"ばかもの"), "abc\n", sjis(u"バカ") + "\n")},
        {"full_width_full", seedOf(sjis(u"ＡＢＣ"), "abc\n", "")},
        {"kanji_between", seedOf(sjis(u"ば漢か"), "", sjis(u"バカ") + "\r\n")},
        {"small_tsu", seedOf(sjis(u"まっ"), sjis(u"マツ") + "\n", "")},
        {"odd_length_lead_at_end", seedOf(sjis(u"あ") + "\x82", "x\n", "\x82\n")},
        {"trail_is_ascii", seedOf(sjis(u"ヂ"), "a\n", "a\n")},
        {"long_line", seedOf(sjis(u"ＡＢ"), std::string(40, 'a') + "\n", std::string(70, 'b'))},
        {"control_bytes", seedOf("\x01\x02", "\x1F\r\n", "\n\n\n")},
        {"empty", seedOf("", "", "")},
    };
}

TEST(ForbiddenWordCorpus, CheckedInSeedsAreWhatTheTestMakes)
{
    // The checked-in files are compared with wordSeeds, so changing or adding an entry there also
    // means writing the corpus anew.
    corpustest::expectCorpus(corpustest::fuzzCorpus("forbidden_word"), wordSeeds(),
                             {.rewriteVariable = "RC_WRITE_APP_CORPUS"});
}

} // namespace
} // namespace ngword_test
