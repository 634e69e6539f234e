/*
 * Checks the zero-terminated text class through its public calls. The tests build their own
 * strings, so no state passes between them. The used size counts the terminating zero and the
 * length does not, yet an empty string has both at 0. The last test needs a child process, because
 * a failed index assertion ends the process.
 */
#include "core/morvane/String.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using morvane::String;

TEST(String, EmptyNullAndEmptyTextAreTheSame)
{
    String none(nullptr);
    String blank("");
    String fresh;
    EXPECT_EQ(none.getSize(), 0u);
    EXPECT_EQ(blank.getSize(), 0u);
    EXPECT_TRUE(none == blank);
    EXPECT_TRUE(fresh == none);
    EXPECT_STREQ(none.getText(), "");
    EXPECT_EQ(none.getLength(), 0u);
}

TEST(String, UsedCountIncludesTheZeroAndGrowsByTheRule)
{
    String text;
    text.set("123456789");
    // Nine characters and the zero use 10, for which the reserve becomes 16; "abc" uses 4 and
    // reserves exactly 4.
    EXPECT_EQ(text.getSize(), 10u);
    EXPECT_EQ(text.getReserve(), 16u);
    EXPECT_EQ(text.getLength(), 9u);
    EXPECT_STREQ(text.getText(), "123456789");
    // Clearing drops the used size to 0 but keeps the reserve.
    text.set(nullptr);
    EXPECT_EQ(text.getSize(), 0u);
    EXPECT_EQ(text.getReserve(), 16u);
    String four("abc");
    EXPECT_EQ(four.getReserve(), 4u);
}

TEST(String, OrderIsBytewise)
{
    struct Row
    {
        const char* a;
        const char* b;
        bool less;
    };
    // The last row holds only if bytes compare as unsigned: 0x7f is 127 and 0x80 is 128, but as a
    // signed char 0x80 would be -128 and come first.
    const Row rows[] = {
        {"cat", "cats", true}, {"cats", "cat", false},  {"", "a", true},        {"a", "", false},
        {"abc", "abd", true},  {"same", "same", false}, {"\x7f", "\x80", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " < " + row.b);
        EXPECT_EQ(String(row.a) < String(row.b), row.less);
    }
    EXPECT_TRUE(String("same") == String("same"));
    EXPECT_TRUE(String("same") != String("Same"));
}

TEST(String, ConcatenationWritesOverTheTerminatingZero)
{
    String text("abc");
    text += String();
    EXPECT_STREQ(text.getText(), "abc");
    EXPECT_EQ(text.getSize(), 4u);

    String empty;
    empty += String("xy");
    EXPECT_STREQ(empty.getText(), "xy");
    EXPECT_EQ(empty.getSize(), 3u);

    text += String("def");
    EXPECT_STREQ(text.getText(), "abcdef");
    EXPECT_EQ(text.getSize(), 7u);
    // Source and target share one buffer here, so growing it must not lose the text still to be
    // copied.
    text += text;
    EXPECT_STREQ(text.getText(), "abcdefabcdef");

    EXPECT_STREQ((String("ab") + String("cd")).getText(), "abcd");
    EXPECT_STREQ((String() + String("cd")).getText(), "cd");
    EXPECT_STREQ((String("ab") + String()).getText(), "ab");
    EXPECT_TRUE((String() + String()).isEmpty());
}

TEST(String, FormatCutsAt255Characters)
{
    String text;
    EXPECT_EQ(text.format("%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(text.getText(), "12-ab");
    const std::string longText(400, 'z');
    // The result is the stored length, not the 400 characters the full text would need.
    EXPECT_EQ(text.format("%s", longText.c_str()), 255);
    EXPECT_EQ(text.getLength(), 255u);
    EXPECT_EQ(text.format("%s", ""), 0);
    EXPECT_TRUE(text.isEmpty());
}

TEST(String, CopiesAreIndependent)
{
    String a("first");
    String b(a);
    String c;
    c = a;
    a.set("second");
    EXPECT_STREQ(b.getText(), "first");
    EXPECT_STREQ(c.getText(), "first");
    c = "third";
    EXPECT_STREQ(c.getText(), "third");
    String sized;
    sized.set("abcdef", 3);
    EXPECT_STREQ(sized.getText(), "abc");
    EXPECT_EQ(sized.getSize(), 4u);
}

TEST(StringDeathTest, IndexBeyondTheTextFailsTheAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // "ab" with its zero uses 3, so 0 to 2 are valid and 3 is the first index refused. The
    // assertion text is sent to stderr, where the death test looks for its pattern.
    EXPECT_EXIT(
        {
            nuvo::Platform::setOutputStream(stderr);
            String text("ab");
            text.getPtr(3);
        },
        ::testing::KilledBySignal(SIGTRAP), "index >= 0 && index < _used");
}
