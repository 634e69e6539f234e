/*
 * Checks the registry, which turns configuration text into section and key records held in a
 * fixed-size pool. Text passes through the tokenizer to the parser's states, which add records as
 * they go, and lookups then find a value by section and key name. Because records go in during the
 * parse, a failed parse can still leave values behind, and many tests look up a value after a
 * failure for that reason. Further tests pin down the length limits, the size of a record, the
 * behaviour of a full pool, and the parser and tokenizer on their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/system/sRegistry.h"

namespace {

struct ParseCase
{
    const char* name;
    const char* text;
    bool result;
    const char* section; // a lookup made afterwards (null: none)
    const char* key;
    const char* value; // expected value, null for "not found"
};

// The lookup is made after a failed parse too. In "v = 1.5" the word ends at the dot, so v is
// stored as "1" before the dot is reported as an error. In "my_key = 1" the error comes before any
// value has been read, so "my" is not stored.
const ParseCase kParseCases[] = {
    {"HeaderThenKey", "[Graphics]\nWidth = 800\n", true, "Graphics", "Width", "800"},
    {"KeyWithoutSection", "Width = 800\n", false, "", "Width", nullptr},
    {"EndsAfterKeyName", "[A]\nkey\n", false, "A", "key", nullptr},
    {"RepeatedKeyKeepsFirst", "[A]\nk = 1\nk = 2\n", true, "A", "k", "1"},
    {"QuotedString", "[A]\nname = \"two words\"\n", true, "A", "name", "two words"},
    {"UnterminatedString", "[A]\nname = \"open\n", false, "A", "name", nullptr},
    {"CommentsAndBlanks", "# first\r\n[A] # header\n\tx=5 # value\n", true, "A", "x", "5"},
    {"DotIsAnErrorAfterTheValue", "[A]\nv = 1.5\n", false, "A", "v", "1"},
    {"UnderscoreIsAnError", "[A]\nmy_key = 1\n", false, "A", "my", nullptr},
    {"RepeatedSectionContinues", "[A]\na = 1\n[B]\nb = 2\n[A]\nc = 3\n", true, "A", "c", "3"},
    {"EmptyText", "", true, "A", "a", nullptr},
    {"MissingCloseBracket", "[A\na = 1\n", false, "A", "a", nullptr},
    {"HeaderWithoutName", "[]\n", false, "", "a", nullptr},
    {"ValueMissing", "[A]\na =\n", false, "A", "a", nullptr},
};

class RegistryParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(RegistryParse, ParsesAsTheGrammarSays)
{
    const ParseCase& c = GetParam();
    // A new registry for each row keeps the records of one case out of the next one's lookup.
    _sRegistry registry;
    EXPECT_EQ(registry._parse(c.text), c.result);
    const char* value = registry._getValue(c.section, c.key);
    if (c.value) {
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, c.value);
    } else {
        EXPECT_EQ(value, nullptr);
    }
}

// The row's name becomes the suffix of the test's name. GoogleTest accepts letters, digits and
// underscores there and wants each name to be unique, so a new row needs a name of its own without
// spaces.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryParse, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(Registry, RecordsAddedBeforeAnErrorStay)
{
    _sRegistry registry;
    // The lone dash cannot stand as a value, so the parse stops there: a is already in the pool,
    // while the line with c is not reached.
    EXPECT_FALSE(registry._parse("[A]\na = 1\nb = - \nc = 3\n"));
    EXPECT_STREQ(registry._getValue("A", "a"), "1");
    EXPECT_EQ(registry._getValue("A", "c"), nullptr);
}

TEST(Registry, KeyNameIsCutTo63Characters)
{
    const std::string longKey(70, 'k');
    _sRegistry registry;
    std::string text = "[A]\n";
    text.append(longKey).append(" = 1\n");
    // The 70-character name is no error; it is stored as its first 63 characters. The lookup does
    // not cut the name it is given, so the full name finds nothing and the 63-character one does.
    ASSERT_TRUE(registry._parse(text.c_str()));
    EXPECT_EQ(registry._getValue("A", longKey.c_str()), nullptr);
    EXPECT_STREQ(registry._getValue("A", std::string(63, 'k').c_str()), "1");
}

TEST(Registry, WordsAndStringsKeepAtMost255Characters)
{
    const std::string longWord(300, 'w');
    _sRegistry registry;
    std::string text = "[A]\nx = ";
    text.append(longWord).append("\ny = \"").append(longWord).append("\"\n");
    // Both forms of value, the bare word and the quoted string, lose the 45 characters past the
    // limit. The parse still carries on behind the cut word, or y would not be found.
    ASSERT_TRUE(registry._parse(text.c_str()));
    EXPECT_EQ(std::string(registry._getValue("A", "x")), std::string(255, 'w'));
    EXPECT_EQ(std::string(registry._getValue("A", "y")), std::string(255, 'w'));
}

TEST(Registry, PoolNeverOverrunsAndStopsAddingWhenFull)
{
    _sRegistry registry;
    // By the sizes checked in RecordsTakeTheirSizeRoundedUpToFourBytes, key0 takes 8 + 5 + 41 + 3
    // = 57 bytes and the next record starts 60 bytes on. The 400 keys thus ask for about 24000
    // bytes, more than the pool has, as the missing key399 shows.
    std::string text = "[S]\n";
    for (int i = 0; i < 400; ++i)
        text.append("key").append(std::to_string(i)).append(" = \"").append(40, 'v').append("\"\n");
    // A full pool skips further keys; the parse itself goes on and succeeds.
    EXPECT_TRUE(registry._parse(text.c_str()));
    EXPECT_LE(registry.getUsedSize(), uint32_t(_sRegistry::kPOOL_SIZE));
    EXPECT_STREQ(registry._getValue("S", "key0"), std::string(40, 'v').c_str());
    EXPECT_EQ(registry._getValue("S", "key399"), nullptr);

    // Small keys fill what is left, then nothing more goes in.
    _sRegistry::Section* section = registry.findSection("S");
    int added = 0;
    // addKeyValue also returns false for a name the section already has, so the number in the name
    // has to change each time. Otherwise the loop would end on the duplicate and not on the full
    // pool.
    while (
        registry.addKeyValue(section, std::string("z").append(std::to_string(added)).c_str(), "1"))
        ++added;
    // What is left is too small for one of the big records, and a small one such as z0 takes 8 + 3
    // + 2 + 3 = 16 bytes, so just a few can fit.
    EXPECT_LT(added, 10);
    EXPECT_LE(registry.getUsedSize(), uint32_t(_sRegistry::kPOOL_SIZE));
    // With no room left, a new section gives null and a new key gives false, even one with an
    // empty value.
    EXPECT_EQ(registry.getSection("T"), nullptr);
    EXPECT_FALSE(registry.addKeyValue(section, "q", ""));
}

TEST(Registry, RecordsTakeTheirSizeRoundedUpToFourBytes)
{
    _sRegistry registry;
    EXPECT_EQ(registry.getUsedSize(), 12u);                   // the root section
    _sRegistry::Section* section = registry.getSection("Ab"); // 8 + 2 + 1 + 3 spare = 14
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(registry.getUsedSize(), 12u + 14u);
    ASSERT_TRUE(registry.addKeyValue(section, "k", "vv")); // at 28: 8 + "k" 2 + "vv" 3 + 3 = 16
    // The rounding is applied when the next record is placed, not when one ends: the used size
    // stays at 26 after the section, then the key starts at 28 and brings it to 44.
    EXPECT_EQ(registry.getUsedSize(), 28u + 16u);
    EXPECT_STREQ(registry.getSectionName(section), "Ab");
}

TEST(Registry, SectionAndKeyOperations)
{
    _sRegistry registry;
    EXPECT_EQ(registry.getSection(nullptr), nullptr);
    // findSection just looks, while getSection adds the section when it is missing and afterwards
    // returns the same record.
    EXPECT_EQ(registry.findSection("X"), nullptr);
    _sRegistry::Section* x = registry.getSection("X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(registry.getSection("X"), x);
    EXPECT_EQ(registry.findSection("X"), x);
    EXPECT_TRUE(registry.addKeyValue(x, "a", "1"));
    // A second value for the same key is refused and the first one stays, which is also why a
    // repeated key in a text keeps its first value.
    EXPECT_FALSE(registry.addKeyValue(x, "a", "2"));
    EXPECT_TRUE(registry.addKeyValue(x, "b", "2"));
    _sRegistry::Key* a = registry.findKeyValue(x, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(registry.getKeyName(a), "a");
    EXPECT_STREQ(registry.getKeyValue(a), "1");
    EXPECT_EQ(registry.findKeyValue(x, "c"), nullptr);
    EXPECT_EQ(registry._getValue("Y", "a"), nullptr);
}

TEST(RegistryParser, EndTokenStopsWithoutAnError)
{
    // Parser::parse never hands the end token to a state: a text cut after a key name is no error
    // there, unlike _parse.
    _sRegistry registry;
    _sRegistry::Tokenizer tokenizer("[A]\nkey");
    _sRegistry::Parser parser;
    EXPECT_TRUE(parser.parse(&registry, &tokenizer));
    // State 4 is where the parser stands after a key name, with the rest of the entry still to
    // come.
    EXPECT_EQ(parser.getState(), 4);
    _sRegistry::Tokenizer bad("x");
    EXPECT_FALSE(parser.parse(&registry, &bad));
}

TEST(RegistryTokenizer, Tokens)
{
    // Blanks, line ends and comments separate tokens without being reported. A word may start with
    // a digit, as 9 does, while an underscore is an error token.
    _sRegistry::Tokenizer t("[ab]= \"q s\" # c\n 9 _");
    EXPECT_EQ(t.next(), _sRegistry::Tokenizer::TOKEN_OPEN);
    EXPECT_EQ(t.next(), _sRegistry::Tokenizer::TOKEN_WORD);
    EXPECT_STREQ(t.getToken(), "ab");
    EXPECT_EQ(t.next(), _sRegistry::Tokenizer::TOKEN_CLOSE);
    EXPECT_EQ(t.next(), _sRegistry::Tokenizer::TOKEN_EQUAL);
    EXPECT_EQ(t.next(), _sRegistry::Tokenizer::TOKEN_STRING);
    EXPECT_STREQ(t.getToken(), "q s");
    EXPECT_EQ(t.next(), _sRegistry::Tokenizer::TOKEN_WORD);
    EXPECT_STREQ(t.getToken(), "9");
    EXPECT_EQ(t.next(), _sRegistry::Tokenizer::TOKEN_ERROR);
    // The comment has no line end behind it, so it runs to the end of the text, which is reported
    // as the end and not as an error.
    _sRegistry::Tokenizer end("   # only a comment");
    EXPECT_EQ(end.next(), _sRegistry::Tokenizer::TOKEN_END);
}

} // namespace
