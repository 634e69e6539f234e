// The card and coin message pool in both languages, its bounds, the language taken from the
// machine services, and the release version file.
#include "cabinet/MessagePool.h"
#include "cabinet/cBackup.h"
#include "cabinet/cSystem.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace message_pool_test {

// The printf conversions of a format, in order ("%2ld", "%3.1f", "%%" ...).
std::string conversions(const char* format)
{
    // Collects each conversion with a blank after it, so two formats compare equal only if they
    // take the same arguments in the same order. "Win rate %3.1f%%" gives "%3.1f %% ".
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        const char* start = p++;
        // strchr also finds the terminating NUL of its set, so *p is tested first. Without that
        // test the scan would run past the end of the format.
        while (*p && std::strchr("0123456789.-+ #l", *p))
            ++p;
        // A '%' with no conversion letter behind it ends the scan here, before the outer ++p could
        // step over the NUL.
        if (!*p)
            break;
        // p stands on the conversion letter and the + 1 takes it in: for "%2ld" p - start is 3 and
        // four characters are copied.
        out.append(start, size_t(p - start + 1));
        out += ' ';
    }
    return out;
}

TEST(MessagePoolTest, TwelveTextsInTwoLanguages)
{
    const struct
    {
        long n;
        const char* english;
    } pinned[] = {
        {0, "Require %2ld Coin(s) to get New License Card."},
        {1, "Free to get New License Card."},
        {2, "Start game play without License Card."},
        {3, "Require %2ld Coin(s) to renew License Card."},
        {4, "Free to renew License Card."},
        {5, "Start game play without License Card."},
        {6, "%5ldruns %5ldwins %5ldlosses"},
        {7, "Win rate %3.1f%%"},
        {8, "%5ld straight wins"},
        {9, "max %5ld straight wins"},
        {10, "%5ldtimes"},
        {11, "%3ld times left until expiration."},
    };
    for (const auto& row : pinned) {
        const char* japanese = getTextFromPool(row.n, 0);
        const char* english = getTextFromPool(row.n, 1);
        // These must be ASSERTs: conversions() reads through both pointers, so a null has to end
        // the test here.
        ASSERT_NE(japanese, nullptr) << row.n;
        ASSERT_NE(english, nullptr) << row.n;
        EXPECT_STREQ(english, row.english) << row.n;
        EXPECT_STRNE(japanese, english) << row.n;
        // Callers pass the same arguments whatever the language.
        EXPECT_EQ(conversions(japanese), conversions(english)) << row.n;
        EXPECT_STREQ(getTextFromPool(row.n, 7), english) << "any non-zero language is English";
    }
    EXPECT_STREQ(getTextFromPool(0, 0), "免許証発行にはコイン%2ld枚が必要です。");
    EXPECT_STREQ(getTextFromPool(6, 0), "%5ld戦 %5ld勝 %5ld敗");
    EXPECT_STREQ(getTextFromPool(11, 0), "%3ld プレイ");
}

TEST(MessagePoolTest, NullOutsideThePool)
{
    // 12 is the first index past the twelve texts. The extremes show up an index cut to 32 bits:
    // where long has 64 bits, LONG_MIN would become 0, a valid index.
    for (long n : {-1L, 12L, 13L, LONG_MIN, LONG_MAX}) {
        EXPECT_EQ(getTextFromPool(n, 0), nullptr) << n;
        EXPECT_EQ(getTextFromPool(n, 1), nullptr) << n;
        EXPECT_EQ(getTextFromPool(n), nullptr) << n;
    }
}

TEST(MessagePoolTest, LanguageOfTheMachineServices)
{
    // The test installs its own instance further down, so it needs the pointer to be empty at the
    // start.
    ASSERT_EQ(tSingletonSupport<cSystem>::_pInstance, nullptr);
    EXPECT_STREQ(getTextFromPool(1), getTextFromPool(1, 0)) << "Japanese without the services";
    // This flag is static and outlives the cSystem below. It is saved before the object is built
    // and put back once it is gone, so later tests find it as it was.
    const bool resident = cBackup::_bResident;
    {
        cSystem system;
        tSingletonSupport<cSystem>::_pInstance = &system;
        EXPECT_STREQ(getTextFromPool(1), getTextFromPool(1, 0));
        system._config._nLanguage = 1;
        EXPECT_STREQ(getTextFromPool(1), "Free to get New License Card.");
        // The pointer is cleared while system still exists, so it never points to a destroyed
        // object. The EXPECTs above do not leave the block early.
        tSingletonSupport<cSystem>::_pInstance = nullptr;
    }
    cBackup::_bResident = resident;
}

TEST(MessagePoolTest, ReleaseVersionFile)
{
    backup_test::StateFolder folder;
    ASSERT_TRUE(folder.ok());
    const struct
    {
        const char* name;
        std::string content;
        int32_t expected;
    } cases[] = {
        {"plain", "17", 17},
        {"line end", "20261216\n", 20261216},
        {"blanks around", "  42 \r\n", 42},
        {"zero", "0", 0},
        {"largest", "2147483647", 2147483647},
        {"past 32 bits", "2147483648", -1},
        {"negative", "-3", -1},
        {"sign", "+3", -1},
        {"junk after", "12a", -1},
        {"two numbers", "1 2", -1},
        {"empty", "", -1},
        {"blanks only", " \n", -1},
        {"NUL inside", std::string("12\0", 3) + "3", -1},
        {"over-long", std::string(63, ' ') + "5", -1},
        {"very long digits", std::string(200, '9'), -1},
    };
    for (const auto& row : cases) {
        const std::string path = folder.file("version.txt");
        backup_test::writeFile(path, backup_test::Bytes(row.content.begin(), row.content.end()));
        // The rounds share one stored value, so a failed load has to replace it: after 2147483647
        // was loaded, 2147483648 must leave -1 and not the earlier number.
        EXPECT_EQ(loadReleaseVersion(path.c_str()), row.expected) << row.name;
        EXPECT_EQ(getReleaseVersionValue(), row.expected) << row.name;
    }
    EXPECT_EQ(loadReleaseVersion(folder.file("missing.txt").c_str()), -1);
    EXPECT_EQ(loadReleaseVersion(""), -1);
    EXPECT_EQ(loadReleaseVersion(nullptr), -1);
    EXPECT_EQ(loadReleaseVersion(folder.path().c_str()), -1) << "a folder is no version file";
    EXPECT_EQ(getReleaseVersionValue(), -1);
}

} // namespace message_pool_test
