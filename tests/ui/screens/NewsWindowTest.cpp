// The news window's data side: the line copy, the parse codes of the news text, the cache and
// place-id rule, and the fetch on the job-queue workers from a real local HTTP server, a closed
// port and a listener that answers nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "tests/net/PythonHttpServer.h"
#include "ui/screens/cVeloAdvMessage.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time does not disturb the limits checked
// with it. Fractions of a millisecond are dropped.
long msSince(Clock::time_point start)
{
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The expected value of a period, worked out in whatever zone TZ names at the time of the call.
// Fields may pass their ranges, because mktime carries them over: month 13 is January of the next
// year.
time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Zero states that the fields are standard time, also on summer dates. With daylight saving in
    // force, 12:00 given here is 13:00 on the wall clock.
    tm.tm_isdst = 0;
    return std::mktime(&tm);
}

// Start and end of the period take 20 bytes each with their trailing space, so the header is 40
// bytes and the news text begins at byte 40.
const char kHEADER[] = "2006/01/01 10:00:00 2006/12/31 23:59:59 ";

std::string entryLine(const std::string& text)
{
    return std::string(kHEADER) + text + "\r\n";
}

// The line copy's tests run with each line walk: the widest the processor has, and the baseline.
class NewsLineCopyTest : public ::testing::TestWithParam<NewsLineWalk>
{
protected:
    // The walk is a setting of the whole process and not of the fixture, so TearDown must put it
    // back, or the tests after these would run with the last walk chosen.
    void SetUp() override { setNewsLineWalk(GetParam()); }
    void TearDown() override { setNewsLineWalk(NewsLineWalk::kWIDEST); }
};

INSTANTIATE_TEST_SUITE_P(Walks, NewsLineCopyTest,
                         ::testing::Values(NewsLineWalk::kWIDEST, NewsLineWalk::kBASELINE),
                         [](const auto& param) {
                             // Names the two runs Widest and Baseline, so a failure shows which
                             // walk went wrong.
                             return param.param == NewsLineWalk::kWIDEST ? "Widest" : "Baseline";
                         });

TEST_P(NewsLineCopyTest, CopiesOneLineByTheRules)
{
    struct Case
    {
        const char* label;
        std::string source;
        // Capacity counts text bytes without the terminator, so dest needs capacity + 1 bytes.
        int capacity;
        // How far the source was read, including skipped leading line ends but not the line end
        // that stopped the copy; -1 refuses the line.
        int consumed;
        std::string line;
    };
    // In the first row four line ends are skipped and three letters copied, so 7 bytes are
    // consumed and the LF behind them stays for the next call. A two-byte code is stored whole or
    // left: with capacity 4, abc leaves one free byte, so the copy stops at 3 and the code can
    // start the next line.
    const Case cases[] = {
        {"leading CR and LF skipped", "\r\n\n\rabc\ndef", 16, 7, "abc"},
        {"ends at CR", "ab\rcd", 16, 2, "ab"},
        {"ends at a zero byte", std::string("ab\0cd", 5), 16, 2, "ab"},
        {"ends at the source length", "abcdef", 16, 6, "abcdef"},
        {"capacity stored", "abcdef", 4, 4, "abcd"},
        {"a two-byte code whole", "a\x82\xa0z", 16, 4, "a\x82\xa0z"},
        {"a one-byte kana", "\xb1\xdf", 16, 2, "\xb1\xdf"},
        {"a two-byte code that does not fit is left", "abc\x82\xa0", 4, 3, "abc"},
        {"a lone 0x80", "ab\x80", 16, -1, ""},
        {"0x7F", "a\x7f", 16, -1, ""},
        {"a control byte", "a\tb", 16, -1, ""},
        {"0xA0", "\xa0", 16, -1, ""},
        {"0xFD", "\xfd", 16, -1, ""},
        {"a bad second byte", "\x82\x7f", 16, -1, ""},
        {"a two-byte code cut by the end", "ab\x82", 16, -1, ""},
        // Runs of eight and more bytes.
        {"a long line", "abcdefghijklmnopqrstuvwxyz\nX", 30, 26, "abcdefghijklmnopqrstuvwxyz"},
        {"a long line cut at capacity", "abcdefghijklmnopqrstuvwxyz", 10, 10, "abcdefghij"},
        {"0x7F inside a run", "abcdefghij\x7fklmnop", 30, -1, ""},
        {"0x1F inside a run", "abcdefgh\x1fijklmnop", 30, -1, ""},
        {"a kana inside a run", "abcdefg\xa1hijklmnop", 30, 17, "abcdefg\xa1hijklmnop"},
        {"LF inside a run", "abcdefghij\nklmnop", 30, 10, "abcdefghij"},
        {"the edges of the one-byte range", " ~ ~ ~ ~ ~ ~ ~ ~", 30, 16, " ~ ~ ~ ~ ~ ~ ~ ~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        char dest[40];
        // The fill value shows any byte the copy touched. The largest capacity is 30, so the byte
        // checked behind it lies inside the 40.
        std::memset(dest, 0x55, sizeof dest);
        // The length is passed separately because a source may hold a zero byte or have no
        // terminator.
        const int consumed = strLineCpy(dest, c.source.data(), c.capacity, long(c.source.size()));
        EXPECT_EQ(consumed, c.consumed);
        // The stored line is compared for accepted sources; a refused one has no line to compare.
        if (consumed >= 0) {
            EXPECT_EQ(std::string(dest), c.line);
        }
        // Never a byte past capacity + 1.
        EXPECT_EQ(dest[c.capacity + 1], 0x55);
    }
    // Despite its name the function also accepts the one-byte kana. Both ranges, 0x20 to 0x7E and
    // 0xA1 to 0xDF, are tested on their last values inside and the first ones outside.
    EXPECT_TRUE(isASCII(0x20));
    EXPECT_TRUE(isASCII(0x7e));
    EXPECT_TRUE(isASCII(0xa1));
    EXPECT_TRUE(isASCII(0xdf));
    EXPECT_FALSE(isASCII(0x1f));
    EXPECT_FALSE(isASCII(0x7f));
    EXPECT_FALSE(isASCII(0xa0));
    EXPECT_FALSE(isASCII(0xe0));
}

struct ParseCase
{
    const char* label;
    std::string text;
    // What the reading returns: the number of entries read, or -1 for a malformed text.
    int count;
    int32_t result;
    // Slots in use afterwards. This can differ from the count, because the entries read before a
    // malformed line stay stored.
    int stored;
};

// Lines with the texts news 1 to news n, numbered from one, so entry slot i of an empty window
// holds news i + 1.
std::string entries(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += entryLine("news " + std::to_string(i));
    return text;
}

// The line rules byte by byte, as plainly as they read: the reference the line copy's word-wide
// walk must agree with.
int referenceLineCopy(char* dest, const char* src, int capacity, long length)
{
    // Bytes that stand for a character alone. Kana from 0xA1 to 0xDF belong here, which is why the
    // first bytes of two-byte codes leave a gap at that range.
    const auto one = [](unsigned char b) {
        return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
    };
    const auto lead = [](unsigned char b) {
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    };
    // Second bytes overlap with letters and with first bytes. A byte's meaning thus depends on
    // where the code before it began, and the text cannot be judged from the middle.
    const auto trail = [](unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; };
    dest[0] = '\0';
    long at = 0;
    // Line ends before the line are skipped but counted in the result, since the caller moves on
    // by that number.
    while (at < length && (src[at] == '\r' || src[at] == '\n'))
        ++at;
    int stored = 0;
    while (at < length) {
        const auto b = static_cast<unsigned char>(src[at]);
        // The ending byte is not consumed. A CR or LF left here is skipped by the next call.
        if (b == 0 || b == '\r' || b == '\n')
            break;
        if (one(b)) {
            // Room is tested after the byte was found valid, and the copy stops at the first
            // character that does not fit. A bad byte right at the capacity therefore refuses the
            // line, while one behind a letter that does not fit is not seen.
            if (stored + 1 > capacity)
                break;
            dest[stored++] = char(b);
            ++at;
            continue;
        }
        // The length test comes before the second byte is read, so a first byte at the very end of
        // the text is refused without reading past it. This check also precedes the one for room:
        // a broken code refuses the line even where it would not have fitted. Bytes already copied
        // stay in dest without a terminator, so after -1 the callers do not compare this buffer.
        if (!lead(b) || at + 1 >= length || !trail(static_cast<unsigned char>(src[at + 1])))
            return -1;
        // Both bytes must fit, or neither is stored.
        if (stored + 2 > capacity)
            break;
        dest[stored++] = char(b);
        dest[stored++] = src[at + 1];
        at += 2;
    }
    dest[stored] = '\0';
    return int(at);
}

// Random texts of letters, spaces, line ends, zeros, two-byte codes, good and bad second bytes
// and bytes the text may not hold, at random capacities: the copy consumes and stores what the
// byte-by-byte reference does.
TEST_P(NewsLineCopyTest, AgreesWithTheRulesByteByByte)
{
    // The fixed seed gives the same texts in each run, so the case number in a failure message is
    // enough to find the text again.
    std::mt19937 rng(661);
    const unsigned char kBYTES[] = {'a',  'b',  ' ',  '0',  '~',  '\r', '\n', 0x00,
                                    0x81, 0x9F, 0xE0, 0xFC, 0x40, 0x7E, 0x80, 0xA0,
                                    0xA1, 0xDF, 0x7F, 0x1F, 0xFD, 0xFF};
    for (int n = 0; n < 20000; ++n) {
        // Sizes run from 0 to 47, so empty texts are among them.
        const uint32_t size = rng() % 48;
        std::string text(size, 'a');
        for (char& c : text) {
            // Mostly letters, so that word-wide runs occur between the other bytes.
            const uint32_t pick = rng() % (2 * sizeof kBYTES);
            // Half of the picks take a byte from the table above and the other half a letter.
            c = char(pick < sizeof kBYTES ? kBYTES[pick] : 'a' + char(pick % 26));
        }
        // Capacities from 0 to 39 leave room for the terminator in the 64-byte buffers.
        const int capacity = int(rng() % 40);
        char got[64];
        char want[64];
        const int used = strLineCpy(got, text.data(), capacity, long(text.size()));
        const int expected = referenceLineCopy(want, text.data(), capacity, long(text.size()));
        ASSERT_EQ(used, expected) << "case " << n;
        // On a refusal the reference leaves its buffer unterminated, so the texts are compared for
        // accepted lines.
        if (used >= 0) {
            ASSERT_STREQ(got, want) << "case " << n;
        }
    }
}

// Texts long enough to cross the 64-byte steps of the walk: runs of first-byte values of every
// length (so that codes pair across a step), line ends, bad and missing second bytes and zeros
// near the steps, capacities around the steps and the text's end. The text lies alone in its
// allocation (a read past its length is an overrun), dest is compared whole with the reference's,
// and nothing past the terminator is written.
TEST_P(NewsLineCopyTest, AgreesWithTheRulesAcrossTheWalksSteps)
{
    // Another seed than the test before, fixed for the same reason.
    std::mt19937 rng(662);
    const unsigned char kFIRSTS[] = {0x81, 0x88, 0x9F, 0xE0, 0xEA, 0xFC};
    const unsigned char kOTHERS[] = {'\r', '\n', 0x00, 0x40, 0x7E, 0x80, 0xA0, 0xA1,
                                     0xDF, 0x7F, 0x1F, 0xFD, 0xFF, ' ',  '~',  0x3F};
    for (int n = 0; n < 6000; ++n) {
        // At least one byte, because text[0] may be overwritten below.
        const size_t size = 1 + rng() % 300;
        std::vector<char> text;
        const uint32_t style = rng() % 4; // letters, codes, first-byte runs, or all mixed
        while (text.size() < size) {
            const uint32_t pick = rng() % 100;
            if (style == 2 || (style == 3 && pick < 20)) {
                // A run repeats one first-byte value 1 to 9 times. Since these values are valid
                // second bytes too, whether the run's length is odd or even decides which of its
                // bytes opens the last code.
                text.insert(text.end(), 1 + rng() % 9, char(kFIRSTS[rng() % sizeof kFIRSTS]));
            } else if (style == 1 || (style == 3 && pick < 50)) {
                text.push_back(char(kFIRSTS[rng() % sizeof kFIRSTS]));
                // Covers 0x40 to 0xFC, the whole range of second bytes including the one value in
                // it that is not allowed.
                text.push_back(char(0x40 + rng() % 0xBD)); // 0x7F among them
            } else if (pick < 97 || style == 3) {
                // In the letter style 97 picks in 100 end here, which gives long runs without a
                // special byte.
                text.push_back(char('a' + rng() % 26));
            } else {
                text.push_back(char(kOTHERS[rng() % sizeof kOTHERS]));
            }
            // Adds a rare special byte in any of the styles, at a place that does not depend on
            // the pattern around it.
            if (rng() % 400 == 0)
                text.push_back(char(kOTHERS[rng() % sizeof kOTHERS]));
        }
        // The last pattern may have run past the size. Cutting it back can split a code, which
        // produces first bytes whose second byte is missing at the end of the text.
        text.resize(size);
        // A third of the texts begin with a line end, so the line itself starts one byte or more
        // into the text.
        if (rng() % 3 == 0)
            text[0] = '\n';
        // Allocated at the exact size and without a terminator, so a memory checker can report
        // even one byte read too far.
        const std::unique_ptr<char[]> alone(new char[size]);
        std::memcpy(alone.get(), text.data(), size);
        int capacity = int(rng() % 320);
        if (rng() % 2 == 0)
            capacity = int(64 * (rng() % 5) + rng() % 3) - 1 + int(rng() % 3); // around a step
        // Around step zero the sum above can reach -1, which is no capacity; it becomes 0.
        capacity = capacity < 0 ? 0 : capacity;
        // Eight bytes more than the capacity: one for the terminator and seven that must keep the
        // fill value.
        std::vector<char> got(size_t(capacity) + 8, char(0x5A));
        std::vector<char> want(size_t(capacity) + 8, char(0x5A));
        const int used = strLineCpy(got.data(), alone.get(), capacity, long(size));
        const int expected = referenceLineCopy(want.data(), alone.get(), capacity, long(size));
        ASSERT_EQ(used, expected) << "case " << n << " capacity " << capacity;
        if (used < 0) {
            // A refused line must leave an empty string and not touch the rest of dest, which
            // means the copy may not store a run before it knows the whole line is valid.
            ASSERT_EQ(got[0], '\0') << "case " << n;
            for (size_t i = 1; i < got.size(); ++i)
                ASSERT_EQ(got[i], char(0x5A)) << "case " << n << " byte " << i;
            continue;
        }
        // A zero byte ends a line and is not stored, so strlen gives the full length of the copied
        // line.
        const size_t stored = std::strlen(want.data());
        // One byte more than the text is compared, which includes the terminator.
        ASSERT_EQ(std::memcmp(got.data(), want.data(), stored + 1), 0) << "case " << n;
        for (size_t i = stored + 1; i < got.size(); ++i)
            ASSERT_EQ(got[i], char(0x5A)) << "case " << n << " byte " << i;
    }
}

// The walk's steps at their edges: a two-byte code whose second byte opens the next step, a cut
// falling on it, and a first byte ending the text exactly at a step.
TEST_P(NewsLineCopyTest, CodesAcrossTheWalksStepsPairAndCutWhole)
{
    // With 63 letters in front, a first byte is the last byte of the first 64-byte step and its
    // second byte opens the next one.
    const std::string a63(63, 'a');
    const std::string a64(64, 'a');
    const std::string code = "\x82\xa0";
    struct Case
    {
        const char* label;
        std::string source;
        int capacity;
        int consumed;
    };
    // Consumed counts worked out by hand. With capacity 64 the code after 63 letters would need 65
    // bytes, so the cut falls at 63. Four first bytes pair into two codes and the b stands alone:
    // 63 + 4 + 1 = 68. Five make two codes, and the fifth takes the b as its second byte: 69. With
    // three and a 0x7F, the third first byte meets a bad second byte and the line is refused.
    const Case cases[] = {
        {"a code across the step", a63 + code + "b", 200, 66},
        {"a code across the step, cut before it", a63 + code + "b", 64, 63},
        {"a code across the step, fits exactly", a63 + code + "b", 65, 65},
        {"a code at the capacity, its second byte bad past the step", a63 + "\x82\x7f", 63, -1},
        {"a code at the capacity, its second byte missing past the step", a63 + "\x82", 63, -1},
        {"a code at the capacity, its second byte good past the step", a63 + code, 63, 63},
        {"a first byte ending a text of a whole step", a63 + "\x82", 200, -1},
        {"a text of a whole step", a64, 200, 64},
        {"a text of a whole step, its capacity", a64, 64, 64},
        {"an even run of first bytes across the step", a63 + "\x82\x82\x82\x82" + "b", 200, 68},
        {"an odd run of first bytes across the step", a63 + "\x82\x82\x82\x82\x82" + "b", 200, 69},
        {"an odd run ending in a bad second byte after the step", a63 + "\x82\x82\x82" + "\x7f",
         200, -1},
        {"a line end after the step", a64 + "ab\r\n", 200, 66},
        {"a bad byte at the capacity refuses the line", a64 + "\x7f", 64, -1},
        {"a byte past a letter that does not fit is not read", a64 + "b\x7f", 64, 64},
        {"a bad byte before the capacity", a63 + "\x7f", 64, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<char[]> alone(new char[c.source.size()]);
        std::memcpy(alone.get(), c.source.data(), c.source.size());
        // Room for the capacity, the terminator and one spare byte.
        std::vector<char> got(size_t(c.capacity) + 2, char(0x5A));
        std::vector<char> want(size_t(c.capacity) + 2, char(0x5A));
        const long length = long(c.source.size());
        EXPECT_EQ(strLineCpy(got.data(), alone.get(), c.capacity, length), c.consumed);
        // The reference is held to the same numbers, so these rows also check the rules that the
        // random tests rely on.
        EXPECT_EQ(referenceLineCopy(want.data(), alone.get(), c.capacity, length), c.consumed);
        if (c.consumed >= 0) {
            // No source here starts with a line end, so the stored line is exactly the consumed
            // part of the source.
            EXPECT_EQ(std::string(got.data()), c.source.substr(0, size_t(c.consumed)));
        }
    }
}

TEST(NewsParseTest, ParseCodesOfTheNewsText)
{
    // The header's 40 bytes and the filling together make a line of exactly kLINE_LIMIT bytes, the
    // longest that is read in one piece.
    std::string longLine =
        std::string(kHEADER) + std::string(cVeloAdvMessage::kLINE_LIMIT - 40, 'x');
    // The returned count leads to the result: 0 entries give -4, a malformed line gives -1 and
    // then -3, a full table of 16 gives 1, and other counts give 0. A line that cannot be copied,
    // such as the one with 0x80, ends the reading without an error and keeps the two entries
    // before it. A line whose header cannot be read turns the whole text into -1.
    const ParseCase cases[] = {
        {"comments only", "# one\n#two\r\n\r\n#three", 0, -4, 0},
        {"empty lines and runs of CR and LF", "\r\n\r\n" + entries(2) + "\n\n\n", 2, 0, 2},
        {"a short line", entries(2) + "2006/01/01\r\n" + entries(1), -1, -3, 2},
        {"a letter in a date", entryLine("a") + "2006/0l/01 10:00:00 2006/12/31 23:59:59 b\n", -1,
         -3, 1},
        {"a separator out of place", "2006-01/01 10:00:00 2006/12/31 23:59:59 b\n", -1, -3, 0},
        {"0x80 alone in line three",
         entries(2) + std::string(kHEADER) + "bad \x80 byte\n" + entries(1), 2, 0, 2},
        {"seventeen entries", entries(17), 16, 1, 16},
        {"a zero byte ends the text", entries(1) + std::string("\0", 1) + entries(1), 1, 0, 1},
        {"a 1,023-byte line", longLine + "\n" + entries(1), 2, 0, 2},
        // The 1,024th byte begins a line of its own, too short for a header.
        {"a 1,024-byte line", longLine + "y\n", -1, -3, 1},
        {"a 1,024-byte line whose rest is a comment", longLine + "#\n", 1, 0, 1},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new window for each row, since reading adds to the slots already in use.
        cVeloAdvMessage window;
        const int count = window.readNewsFromMemory(c.text.data(), long(c.text.size()));
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(cVeloAdvMessage::resultOfCount(count), c.result);
        int stored = 0;
        for (const cVeloAdvMessage::Entry& entry : window.entries)
            stored += entry.used ? 1 : 0;
        EXPECT_EQ(stored, c.stored);
    }
}

// The header's twelve numbers as the scan format reads them, on shapes where the scan stops
// short and where it reads on: leading spaces, a space before a space separator, a blank last
// number read from the text. Each row is checked against the scan itself too.
TEST(NewsParseTest, TheHeaderNumbersReadAsTheScanFormatReadsThem)
{
    struct Case
    {
        const char* label;
        const char* line;
        bool read;
        // The reader fills twelve numbers, six for the start and six for the end, in the order
        // year, month, day, hour, minute, second. Checking the first, third and last shows that
        // nothing shifted.
        long first; // the start year
        long third; // the start day
        long last;  // the end second
    };
    // The scan skips spaces in front of a number, and a space in the format matches any run of
    // them, but a slash or colon must follow its number directly. So a space after the day is
    // accepted, while the one in 10:0 :00 ends the scan.
    const Case cases[] = {
        {"plain", "2006/01/01 10:00:00 2006/12/31 23:59:59 text", true, 2006, 1, 59},
        {"leading spaces", " 206/ 1/ 3  0: 0: 0 2006/12/31 23:59: 9 text", true, 206, 3, 9},
        {"a space after the day", "2006/01/3  10:00:00 2006/12/31 23:59:59 text", true, 2006, 3,
         59},
        {"a space after the end second", "2006/01/01 10:00:00 2006/12/31 23:59:5  x", true, 2006, 1,
         5},
        {"a space inside the year", "20 6/01/01 10:00:00 2006/12/31 23:59:59 text", false, 0, 0, 0},
        {"a space before a colon", "2006/01/01 10:0 :00 2006/12/31 23:59:59 text", false, 0, 0, 0},
        {"a blank hour", "2006/01/01   :00:00 2006/12/31 23:59:59 text", false, 0, 0, 0},
        {"a blank day", "2006/01/   10:00:00 2006/12/31 23:59:59 text", false, 0, 0, 0},
        {"a blank start second", "2006/01/01 10:00:   2006/12/31 23:59:59 text", false, 0, 0, 0},
        // The scan reads on: the second is the 5 of the end year's field, the end year its 4.
        {"a blank start second before a split year", "2006/01/01 10:00:    5 4/12/31 23:59:59 x",
         true, 2006, 1, 59},
        {"a blank end second reads the text's number",
         "2006/01/01 10:00:00 2006/12/31 23:59:      42 news", true, 2006, 1, 42},
        {"and its sign", "2006/01/01 10:00:00 2006/12/31 23:59:   -7x", true, 2006, 1, -7},
        {"a blank end second before words", "2006/01/01 10:00:00 2006/12/31 23:59:   news", false,
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        long numbers[12] = {};
        EXPECT_EQ(readNewsHeader(c.line, numbers), c.read);
        long scanned[12] = {};
        // The same line through the C library. It returns how many numbers it converted, so a full
        // header is 12.
        const int fields = std::sscanf(c.line, "%ld/%ld/%ld %ld:%ld:%ld %ld/%ld/%ld %ld:%ld:%ld",
                                       &scanned[0], &scanned[1], &scanned[2], &scanned[3],
                                       &scanned[4], &scanned[5], &scanned[6], &scanned[7],
                                       &scanned[8], &scanned[9], &scanned[10], &scanned[11]);
        EXPECT_EQ(fields == 12, c.read) << "the scan agrees";
        // After a failed read the numbers have no meaning.
        if (!c.read)
            continue;
        EXPECT_EQ(numbers[0], c.first);
        EXPECT_EQ(numbers[2], c.third);
        EXPECT_EQ(numbers[11], c.last);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(numbers[i], scanned[i]) << "number " << i;
    }
    // A number of the text that passes an int is a date mktime refuses.
    long numbers[12] = {};
    // The date fields that mktime takes are ints, so a larger number is refused instead of being
    // cut down to a wrong date. The largest int still passes.
    EXPECT_FALSE(readNewsHeader("2006/01/01 10:00:00 2006/12/31 23:59:   99999999999", numbers));
    EXPECT_TRUE(readNewsHeader("2006/01/01 10:00:00 2006/12/31 23:59:   2147483647", numbers));
    EXPECT_EQ(numbers[11], 2147483647L);
}

// Headers of digits and spaces drawn at random, each number's field mostly digits, with a short
// text of spaces, signs, digits and letters: the reader and the scan agree on every one.
TEST(NewsParseTest, RandomHeadersReadAsTheScanReadsThem)
{
    std::mt19937 rng(66);
    // A d marks a place for a digit; the other characters are copied. The shape is 40 bytes,
    // ending with the space before the text.
    const char kSHAPE[] = "dddd/dd/dd dd:dd:dd dddd/dd/dd dd:dd:dd ";
    const char kTEXT_BYTES[] = "  +-0123456789ab";
    int agreedReads = 0;
    for (int n = 0; n < 20000; ++n) {
        char line[64] = {};
        for (int i = 0; i < 40; ++i) {
            if (kSHAPE[i] != 'd') {
                line[i] = kSHAPE[i];
                continue;
            }
            // One place in ten becomes a space and the rest get a digit from 1 to 9, so most
            // numbers stay readable while spaces fall on any position of a field.
            const uint32_t pick = rng() % 10;
            line[i] = pick == 0 ? ' ' : char('0' + pick);
        }
        for (int i = 40; i < 48; ++i) {
            // The size less one leaves out the terminator, which would otherwise end the line
            // early. Eight such bytes follow the header, and the zeros behind them in line
            // terminate it.
            const uint32_t pick = rng() % (sizeof kTEXT_BYTES - 1);
            line[i] = kTEXT_BYTES[pick];
        }
        long numbers[12] = {};
        long scanned[12] = {};
        const bool read = readNewsHeader(line, numbers);
        const int fields = std::sscanf(line, "%ld/%ld/%ld %ld:%ld:%ld %ld/%ld/%ld %ld:%ld:%ld",
                                       &scanned[0], &scanned[1], &scanned[2], &scanned[3],
                                       &scanned[4], &scanned[5], &scanned[6], &scanned[7],
                                       &scanned[8], &scanned[9], &scanned[10], &scanned[11]);
        ASSERT_EQ(read, fields == 12) << line;
        if (!read)
            continue;
        // Counts the headers read whole. Were nearly all of them refused, the reader and the scan
        // would agree without a number being compared.
        ++agreedReads;
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(numbers[i], scanned[i]) << line << " number " << i;
    }
    EXPECT_GE(agreedReads, 2000) << "enough headers read whole";
}

TEST(NewsParseTest, AnEntryHoldsItsPeriodAndItsTextCutOnAWholeCharacter)
{
    cVeloAdvMessage window;
    std::string text = entryLine("first");
    // The single letter puts the two-byte codes on odd positions, so the limit of 255 bytes falls
    // between two codes instead of inside one.
    std::string sjis = "a";
    for (int i = 0; i < 200; ++i)
        sjis += "\x82\xa0";
    text += entryLine(sjis);
    // 18 lines in total for 16 slots: the first two take slots 0 and 1, news 1 to news 14 fill the
    // rest, and the last two lines find no slot.
    text += entries(16);
    ASSERT_EQ(window.readNewsFromMemory(text.data(), long(text.size())), 16);
    const cVeloAdvMessage::Entry& first = window.entries[0];
    EXPECT_STREQ(first.text, "first");
    EXPECT_EQ(first.start, localTime(2006, 1, 1, 10, 0, 0));
    EXPECT_EQ(first.end, localTime(2006, 12, 31, 23, 59, 59));
    // -1 marks a width that has not been measured. Reading the news has no font to measure with.
    EXPECT_EQ(first.singleWidth, -1);
    EXPECT_EQ(first.separatedWidth, -1);
    // 1 + 127 x 2 bytes fit 255; the 128th character would not.
    EXPECT_EQ(std::strlen(window.entries[1].text), 255u);
    EXPECT_EQ(std::string(window.entries[1].text), sjis.substr(0, 255));
    EXPECT_STREQ(window.entries[15].text, "news 14");

    // All slots in use: addNews refuses; clearNews frees them all.
    EXPECT_EQ(window.addNews(1, 2, "more"), -1);
    window.clearNews();
    EXPECT_EQ(window.addNews(1, 2, "more"), 0);
    // A null text is accepted and stored as an empty one.
    EXPECT_EQ(window.addNews(3, 4, nullptr), 1);
    EXPECT_STREQ(window.entries[1].text, "");
}

// TZ set for a scope, and put back as it was.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone)
    {
        // The pointer leads into the environment and may become invalid once TZ is set, so the
        // value is copied before setZone runs.
        const char* was = std::getenv("TZ");
        // An unset TZ and an empty one are different zones to the C library, so the flag records
        // whether there was a value at all.
        hadZone = was != nullptr;
        if (hadZone)
            saved = was;
        setZone(zone);
    }
    ~ZoneScope() { setZone(hadZone ? saved.c_str() : nullptr); }
    // A copy would put the zone back twice, the second time possibly over a newer setting.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

    // Null removes the variable, which puts the system's own zone in force.
    static void setZone(const char* zone)
    {
        if (zone != nullptr)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        // Makes the C library take over the changed variable now, since it keeps its own record of
        // the zone.
        tzset();
    }

private:
    bool hadZone = false;
    std::string saved;
};

// The periods are mktime's local standard time, in the zone of each parse: a zone east of UTC, one
// with daylight saving (summer dates, the days it starts and ends), fields past their ranges
// (mktime carries them over), and the zone changed between two parses of the same text.
TEST(NewsParseTest, PeriodsAreLocalStandardTimeInTheZoneOfEachParse)
{
    struct Case
    {
        const char* zone;
        int start[6];
        int end[6];
    };
    // POSIX zone strings give the offset to add to local time to reach UTC, so JST-9 lies nine
    // hours east. An example of carried fields is the start in month 13, day 0, 25:61:99: day 0 of
    // January 2007 is 31 December 2006, 25 hours lead to 01:00 on 1 January, 61 minutes to 02:01
    // and 99 seconds to 02:02:39.
    const Case cases[] = {
        {"UTC0", {2006, 1, 1, 10, 0, 0}, {2006, 12, 31, 23, 59, 59}},
        {"JST-9", {2006, 1, 1, 10, 0, 0}, {2006, 12, 31, 23, 59, 59}},
        {"JST-9", {2026, 7, 15, 0, 0, 0}, {2027, 2, 28, 12, 30, 45}},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2006, 7, 1, 12, 0, 0}, {2006, 8, 1, 0, 0, 0}},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2006, 3, 26, 1, 30, 0}, {2006, 3, 26, 3, 30, 0}},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2006, 10, 29, 2, 30, 0}, {2006, 10, 29, 23, 0, 0}},
        {"EST5EDT,M3.2.0,M11.1.0", {2006, 6, 30, 23, 59, 59}, {2006, 11, 5, 1, 30, 0}},
        {"JST-9", {2006, 13, 0, 25, 61, 99}, {2006, 2, 31, 99, 99, 99}},
        {"EST5EDT,M3.2.0,M11.1.0", {2006, 0, 99, 0, 0, 0}, {2006, 99, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "%04d/%02d/%02d %02d:%02d:%02d %04d/%02d/%02d %02d:%02d:%02d x\n", c.start[0],
                      c.start[1], c.start[2], c.start[3], c.start[4], c.start[5], c.end[0],
                      c.end[1], c.end[2], c.end[3], c.end[4], c.end[5]);
        SCOPED_TRACE(std::string(c.zone) + " " + line);
        // Set before the parse and before the expected times are worked out, because both depend
        // on it. It ends with the loop pass.
        const ZoneScope zone(c.zone);
        // The same line twice, so that the second entry is checked as well as the first one after
        // a change of zone.
        const std::string text = std::string(line) + line;
        cVeloAdvMessage window;
        ASSERT_EQ(window.readNewsFromMemory(text.data(), long(text.size())), 2);
        const time_t start =
            localTime(c.start[0], c.start[1], c.start[2], c.start[3], c.start[4], c.start[5]);
        const time_t end = localTime(c.end[0], c.end[1], c.end[2], c.end[3], c.end[4], c.end[5]);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(window.entries[i].start, start) << "entry " << i;
            EXPECT_EQ(window.entries[i].end, end) << "entry " << i;
        }
    }

    const std::string text = entries(1);
    cVeloAdvMessage window;
    {
        const ZoneScope zone("UTC0");
        ASSERT_EQ(window.readNewsFromMemory(text.data(), long(text.size())), 1);
    }
    // Kept aside because the slot is cleared and used again for the parse in the other zone.
    const time_t utc = window.entries[0].start;
    // Frees slot 0, so the next parse stores its entry there and not in slot 1.
    window.clearNews();
    {
        const ZoneScope zone("JST-9");
        ASSERT_EQ(window.readNewsFromMemory(text.data(), long(text.size())), 1);
        EXPECT_EQ(window.entries[0].start, localTime(2006, 1, 1, 10, 0, 0));
    }
    // Ten o'clock nine hours east of UTC comes nine hours earlier than ten o'clock UTC. A period
    // computed with the zone of the first parse would give no difference.
    EXPECT_EQ(window.entries[0].start, utc - 9 * 3600);

    // Spaces in the fields are read as the scan reads them.
    const std::string spaced = "2006/ 1/ 1 10: 0: 0 2006/12/ 9  3:59: 5 x\n";
    window.clearNews();
    ASSERT_EQ(window.readNewsFromMemory(spaced.data(), long(spaced.size())), 1);
    EXPECT_EQ(window.entries[0].start, localTime(2006, 1, 1, 10, 0, 0));
    EXPECT_EQ(window.entries[0].end, localTime(2006, 12, 9, 3, 59, 5));
}

// A text handed to addNews that ends in a lone first byte is stored as it stands: its cut reads
// no byte past the terminator.
TEST(NewsParseTest, AnAddedTextEndingInAFirstByteIsReadNoFurther)
{
    cVeloAdvMessage window;
    // The bytes after the first zero are bait: a cut that steps over two bytes at each first byte
    // would jump the terminator and go on into them.
    char text[8] = {'a', 'b', '\x81', '\0', 'x', 'y', 'z', '\0'};
    ASSERT_EQ(window.addNews(0, 10, text), 0);
    EXPECT_STREQ(window.entries[0].text, "ab\x81");
    // First bytes pair with each other here. 127 pairs make 254 bytes, and byte 255 would be half
    // of the next code, so it is left out.
    const std::string full(300, '\x81');
    ASSERT_EQ(window.addNews(0, 10, full.c_str()), 1);
    EXPECT_EQ(std::strlen(window.entries[1].text), 254u) << "cut before the split code";
}

TEST(NewsCacheTest, ARefreshIsDueAfterTheRefreshPeriodAndThePlaceIdsShare)
{
    struct Case
    {
        time_t fetched;
        time_t now;
        uint32_t place;
        bool due;
    };
    // A fixed time, so the rows do not depend on the clock of the machine.
    const time_t t = 1'700'000'000;
    // A refresh is due once the cache is older than 10,800 seconds plus the place id modulo 3,600,
    // which spreads the requests of different places over an hour. At exactly that age it is not
    // yet due: place 3,599 is due from 10,800 + 3,600 on. A clock set back by 50 seconds does not
    // make it due.
    const Case cases[] = {
        {0, 5, 61440, true},                // never fetched
        {t, t + 10800 + 240, 61440, false}, // 61,440 mod 3,600 = 240
        {t, t + 10800 + 241, 61440, true},
        {t, t + 10800 + 3599, 3599, false},
        {t, t + 10800 + 3600, 3599, true},
        {t, t + 10801, 3600, true}, // 3,600 mod 3,600 = 0
        {t, t - 50, 0, false},
        {t, time_t(-1), 0, true},                              // compared unsigned
        {time_t(1) << 40, (time_t(1) << 40) + 10801, 0, true}, // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now - c.fetched) + " s, place " + std::to_string(c.place));
        EXPECT_EQ(cVeloAdvMessage::isRefreshDue(c.fetched, c.now, c.place), c.due);
    }
}

// Entries of the given text lengths, valid from 1,000 to 2,000 unless given otherwise.
struct TickerEntry
{
    int length;
    // The period covers 1,500, the time at which these tests ask for the shown set.
    time_t start = 1000;
    time_t end = 2000;
};

// Gives each entry a letter of its own, so texts that were mixed up would show. A refused entry
// ends the filling but not the calling test.
void fill(cVeloAdvMessage& window, std::initializer_list<TickerEntry> list)
{
    char name = 'a';
    for (const TickerEntry& e : list) {
        const int at =
            window.addNews(e.start, e.end, std::string(size_t(e.length), name++).c_str());
        ASSERT_GE(at, 0);
    }
}

TEST(NewsTickerTest, TheShownSetKeepsLengthsPlusFourWithin634AndDropsInvalidEntries)
{
    struct Case
    {
        const char* label;
        std::initializer_list<TickerEntry> entries;
        long state;
        int first;
        uint32_t set;
        uint32_t usedAfter;
    };
    // An entry costs its bytes plus four. For 255, 255 and 113 that is 259 + 259 + 117 = 635, so
    // the third waits; with 112 it would fit. Entries outside their period lose their slot for
    // good, but their bytes still count: in that row 259 + 259 + 204 passes the limit although one
    // of the three is dropped. A hidden state drops nothing.
    const Case cases[] = {
        {"all fit", {{10}, {20}, {30}}, 1, 0, 0b111, 0b111},
        {"hidden in state 0", {{10}, {20}}, 0, 0, 0, 0b11},
        {"hidden below 0", {{10}}, -3, 0, 0, 0b1},
        {"hidden in state 14", {{10}}, 14, 0, 0, 0b1},
        {"shown in state 13", {{10}}, 13, 0, 0b1, 0b1},
        // 204 + 204 + 204 = 612; the fourth would make 816.
        {"the fourth waits", {{200}, {200}, {200}, {200}}, 1, 0, 0b111, 0b1111},
        // 630 + 4 = 634 exactly is shown; 631 + 4 is not.
        {"634 exactly", {{630}}, 1, 0, 0b1, 0b1},
        {"635", {{255}, {255}, {113}}, 1, 0, 0b11, 0b111},
        {"ended is dropped", {{10}, {10, 0, 999}, {10}}, 1, 0, 0b101, 0b101},
        {"not yet begun is dropped", {{10, 1501, 3000}, {10}}, 1, 0, 0b10, 0b10},
        {"a dropped entry's length still counts", {{255, 0, 10}, {255}, {200}}, 1, 0, 0b10, 0b110},
        {"from the first shown entry on", {{10}, {20}, {30}}, 1, 1, 0b110, 0b111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cVeloAdvMessage window;
        fill(window, c.entries);
        // The set starts at this slot. Slots before it stay in use but are left out of the set.
        window.firstShown = c.first;
        EXPECT_EQ(window.nextShownSet(1500, c.state), c.set);
        // Gathers the used flags into bits by slot, to compare them with the set in the same form.
        uint32_t used = 0;
        for (int i = 0; i < cVeloAdvMessage::kENTRY_COUNT; ++i)
            used |= window.entries[i].used ? 1u << i : 0u;
        EXPECT_EQ(used, c.usedAfter);
    }
}

TEST(NewsTickerTest, TheTickerTextJoinsTheSetWithStarsAndEndsWithTheWholeTrailer)
{
    cVeloAdvMessage window;
    window.addNews(0, 10, "one");
    window.addNews(0, 10, "two");
    window.addNews(0, 10, "\x83j\x83\x85\x81[\x83X");
    // Bit i stands for slot i, so this set holds slots 1 and 2.
    window.rebuildTickerText(0b110);
    EXPECT_STREQ(window.tickerText, "two \x81\x99 \x83j\x83\x85\x81[\x83X");
    // The lowest slot of the set becomes the first one shown.
    EXPECT_EQ(window.firstShown, 1);
    EXPECT_EQ(window.shownCount, 2);
    // A new text has no measured width, so the old one is discarded.
    EXPECT_EQ(window.tickerWidth, -1);
    EXPECT_EQ(std::string(window.tickerTextToSend()),
              std::string("two \x81\x99 \x83j\x83\x85\x81[\x83X") + "$c[FFFFFF00]$$\x81\x40$c");
    window.rebuildTickerText(0);
    EXPECT_STREQ(window.tickerText, "");
    EXPECT_EQ(window.shownCount, 0);

    // The longest set the 634 rule admits: 630 bytes joined, then the 18-byte trailer.
    cVeloAdvMessage full;
    // Counted with four bytes each this is 259 + 259 + 116 = 634. Joined, there are two separators
    // and not three, which gives 630.
    fill(full, {{255}, {255}, {112}});
    const uint32_t set = full.nextShownSet(1500, 1);
    ASSERT_EQ(set, 0b111u);
    full.rebuildTickerText(set);
    // Looked at before tickerTextToSend, which puts the trailer behind the text in this same
    // buffer.
    EXPECT_EQ(std::strlen(full.tickerText), 630u);
    EXPECT_EQ(std::strlen(full.tickerTextToSend()), 648u);
    // 630 bytes of text, 18 of trailer and the terminator: the buffer has no spare byte, so a
    // longer trailer, separator or limit needs a larger buffer.
    EXPECT_EQ(sizeof full.tickerText, 649u);
    EXPECT_STREQ(full.tickerText + 630, cVeloAdvMessage::kTRAILER);
}

TEST(NewsTickerTest, AnEntryScrolledOutGivesWayToTheNextValidOne)
{
    cVeloAdvMessage window;
    fill(window, {{10}, {10, 0, 100}, {10}});
    for (cVeloAdvMessage::Entry& entry : window.entries) {
        // Widths are set by hand, since there is no font in this test. The separated width
        // includes the star that follows an entry.
        entry.singleWidth = 100;
        entry.separatedWidth = 140;
    }
    window.shownCount = 2;
    window.firstShown = 0;
    window.tickerWidth = -1;
    // Far beyond the widths, so it is the missing measurement alone that prevents the advance.
    window.scrollPosition = 5000;
    EXPECT_FALSE(window.advanceShown(1500)) << "not measured yet: a restart";

    window.tickerWidth = 400;
    // An entry has left once the position passes the window's 662 units plus the entry's width.
    // With several shown, that is the width including the separator, and reaching 802 exactly is
    // not enough.
    window.scrollPosition = 662 + 140;
    EXPECT_FALSE(window.advanceShown(1500)) << "the width with the separator not passed yet";
    window.scrollPosition = 662 + 141;
    EXPECT_TRUE(window.advanceShown(1500));
    EXPECT_EQ(window.firstShown, 2) << "entry 1 is not valid now";
    // Not zero, so the text does not jump: the next entry had reached the window's left edge when
    // the one before it left, and 662 is the position that puts the start of a new text there.
    EXPECT_EQ(window.scrollPosition, 662);

    window.shownCount = 1;
    // With a single entry there is no separator, so its width alone counts and 763 is past 762.
    window.scrollPosition = 662 + 101;
    EXPECT_TRUE(window.advanceShown(1500));
    EXPECT_EQ(window.firstShown, 0) << "none after it: from the start";
    // After wrapping round to the start the text comes in again from the right edge.
    EXPECT_EQ(window.scrollPosition, 0);
}

// The network's answer and the shared cache, put back after each test.
class NewsFetchTest : public ::testing::Test
{
protected:
    // The cache, the two sources and the queue pointer are shared by the whole program, so they
    // are replaced here and put back in TearDown. The empty cache with fetch time 0 makes a fetch
    // due at the first request.
    void SetUp() override
    {
        cAdvNewsBuffer& cache = cVeloAdvMessage::_newsBuffer;
        savedTime = cache.fetchTime;
        savedData.assign(cache.data, sizeof cache.data);
        savedLength = cache.length;
        putCache(std::string(), 0);
        // The switch is static, so the function needs no capture and a test can turn the network
        // off at any time.
        cVeloAdvMessage::setNetworkProbe([] { return networkUp.load(); });
        // A fixed place id keeps the refresh period the same on each machine.
        cVeloAdvMessage::setPlaceIdSource(
            [] { return uint32_t(cVeloAdvMessage::kDEFAULT_PLACE_ID); });
        networkUp = true;
        // Two workers; the test of a queued fetch counts on this number to keep both of them busy.
        queue.initialize(2);
        cJobThread::_pInstance = &queue;
    }
    void TearDown() override
    {
        // Taken away before the queue itself is destroyed with the fixture, so the pointer does
        // not outlive it.
        cJobThread::_pInstance = nullptr;
        cVeloAdvMessage::setNetworkProbe(nullptr);
        cVeloAdvMessage::setPlaceIdSource(nullptr);
        putCache(savedData, savedTime);
        // Must follow putCache, which sets the length to the size of the text it is given. Here
        // that is the whole saved array and not the length of the news in it.
        cVeloAdvMessage::_newsBuffer.length = savedLength;
    }

    // The text must fit the cache's array. The array is zeroed first, so nothing of a longer text
    // before it remains behind the new one.
    static void putCache(const std::string& text, time_t fetched)
    {
        std::memset(cVeloAdvMessage::_newsBuffer.data, 0, sizeof cVeloAdvMessage::_newsBuffer.data);
        std::memcpy(cVeloAdvMessage::_newsBuffer.data, text.data(), text.size());
        cVeloAdvMessage::_newsBuffer.length = int32_t(text.size());
        cVeloAdvMessage::_newsBuffer.fetchTime = fetched;
    }

    // Until the fetch has left the queue and ended; its time in ms.
    static long waitDone(cVeloAdvMessage& window, long limitMs)
    {
        const Clock::time_point start = Clock::now();
        while (window.job.getState() != cJobDesc::STATE_DONE && msSince(start) < limitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Reports a fetch that passed the limit; the loop above ends in that case too.
        EXPECT_EQ(window.job.getState(), cJobDesc::STATE_DONE);
        return msSince(start);
    }

    // Atomic because the test changes it while worker threads exist.
    static inline std::atomic<bool> networkUp{true};
    time_t savedTime = 0;
    int32_t savedLength = 0;
    std::string savedData;
    // Lives as long as the fixture, so the windows of a test, which are locals of its body, are
    // gone before the queue is.
    cJobThread queue;
};

TEST_F(NewsFetchTest, AYoungCacheOrNoNetworkParsesTheCacheAtOnce)
{
    {
        networkUp = false;
        cVeloAdvMessage window;
        window.getNewsFromServerRequest("http://127.0.0.1:1/news/news.txt");
        // An idle job shows that the request was answered from the cache within the call, without
        // a worker.
        EXPECT_EQ(window.job.getState(), cJobDesc::STATE_IDLE) << "nothing queued";
        EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_EMPTY) << "an empty cache";
        EXPECT_FALSE(window.isReady());
        // The cache was never fetched, so a refresh would be due, but without a network none is
        // asked for.
        EXPECT_EQ(window.checkNewsUpdate(std::time(nullptr)), 0);
    }
    networkUp = true;
    const time_t now = std::time(nullptr);
    // Aged exactly 10,800 seconds. The place id's share of 240 seconds is still to come, which
    // also leaves time for the request below to find the cache young.
    putCache(entries(3), now - 10800);
    {
        cVeloAdvMessage window;
        EXPECT_EQ(window.checkNewsUpdate(now), 0);
        window.getNewsFromServerRequest("http://127.0.0.1:1/news/news.txt");
        EXPECT_EQ(window.job.getState(), cJobDesc::STATE_IDLE) << "the cache is young";
        EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_OK);
        EXPECT_TRUE(window.isReady());
        EXPECT_STREQ(window.entries[2].text, "news 3");
        // Now the age is 11,041 seconds, one more than the 11,040 allowed.
        EXPECT_EQ(window.checkNewsUpdate(now + 241), 1);
    }
    putCache("#only a comment\n", now);
    {
        cVeloAdvMessage window;
        window.getNewsFromMemory();
        EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_EMPTY);
        EXPECT_FALSE(window.isReady());
    }
    putCache(entries(1) + "short\n", now);
    {
        // The first entry was stored before the short line was reached, but a malformed text does
        // not make the window ready.
        cVeloAdvMessage window;
        window.getNewsFromMemory();
        EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_MALFORMED);
        EXPECT_FALSE(window.isReady()) << "though one entry was stored";
    }
}

TEST_F(NewsFetchTest, NewsFromALocalHttpServerIsParsedOnAWorker)
{
    socktest::PythonServer server;
    const std::string five = entries(5);
    server.write("news/news.txt", five);
    server.write("news/full.txt", entries(16));
    ASSERT_TRUE(server.start());
    {
        cVeloAdvMessage window;
        // Taken before the request, to show that the fetch wrote a new time into the cache.
        const time_t before = std::time(nullptr);
        window.getNewsFromServerRequest(server.url("/news/news.txt").c_str());
        // The worker may already have started or finished the job, so the test asks just whether
        // it left the idle state.
        EXPECT_NE(window.job.getState(), cJobDesc::STATE_IDLE) << "a job was queued";
        waitDone(window, 15000);
        EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_OK);
        EXPECT_TRUE(window.isReady());
        EXPECT_STREQ(window.entries[4].text, "news 5");
        // The cache keeps the raw text of the answer, which later windows parse again.
        EXPECT_EQ(cVeloAdvMessage::_newsBuffer.length, int32_t(five.size()));
        EXPECT_GE(cVeloAdvMessage::_newsBuffer.fetchTime, before);
        EXPECT_EQ(std::string(window.address), server.url("/news/news.txt"));
    }
    // The fetch above made the cache young; without this the next request would be answered from
    // it.
    cVeloAdvMessage::_newsBuffer.fetchTime = 0;
    {
        cVeloAdvMessage window;
        window.getNewsFromServerRequest(server.url("/news/full.txt").c_str());
        waitDone(window, 15000);
        EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_FULL);
        // A full table is a success with the 16 entries it holds.
        EXPECT_TRUE(window.isReady());
    }
    // A new window within the refresh period reads the cache without a job.
    {
        cVeloAdvMessage window;
        window.getNewsFromServerRequest(server.url("/news/news.txt").c_str());
        EXPECT_EQ(window.job.getState(), cJobDesc::STATE_IDLE);
        // The address names the short text, yet the result is that of the full one: within the
        // refresh period the cache answers whatever address is asked for.
        EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_FULL);
    }
}

// A port of 127.0.0.1 nobody listens on.
int closedPort()
{
    // Port 0 lets the system choose a free port, getsockname tells which one, and closing the
    // socket leaves it without a listener.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    // The port is stored in network byte order.
    return ntohs(address.sin_port);
}

TEST_F(NewsFetchTest, AClosedPortFailsAfterFourAttemptsAndKeepsTheCache)
{
    // Older than 10,800 seconds plus the largest possible share of 3,599, so a fetch is due
    // whatever the place id.
    const time_t old = std::time(nullptr) - 20000;
    putCache(entries(2), old);
    cVeloAdvMessage window;
    const Clock::time_point start = Clock::now();
    window.getNewsFromServerRequest(
        ("http://127.0.0.1:" + std::to_string(closedPort()) + "/news.txt").c_str());
    waitDone(window, 15000);
    const long took = msSince(start);
    EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_FETCH_FAILED);
    EXPECT_FALSE(window.isReady()) << "no news even though an older text is cached";
    // A pause follows each failed attempt, the last included, so four attempts take at least four
    // pauses. The upper limit leaves two seconds for the attempts themselves.
    EXPECT_GE(took, 4 * cVeloAdvMessage::kRETRY_PAUSE_MS);
    EXPECT_LT(took, 4 * cVeloAdvMessage::kRETRY_PAUSE_MS + 2000);
    // A failed fetch leaves the old time in place, so the next request is still due and tries
    // again.
    EXPECT_EQ(cVeloAdvMessage::_newsBuffer.fetchTime, old);
    EXPECT_EQ(cVeloAdvMessage::_newsBuffer.length, int32_t(entries(2).size()));
}

// Accepts every connection and closes it without a word, counting them.
class SilentListener
{
public:
    SilentListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        ::listen(fd, 8);
        port = ntohs(address.sin_port);
        // Started last, when the socket is listening and the port is known, because the thread
        // uses the socket at once.
        worker = std::thread([this] {
            for (;;) {
                // Blocks until a connection comes. The destructor's shutdown makes it fail, which
                // is how the thread ends.
                const int peer = ::accept(fd, nullptr, nullptr);
                if (peer < 0)
                    return;
                ++accepted;
                ::close(peer);
            }
        });
    }
    // The shutdown must come first, because closing a socket does not reliably wake a thread that
    // is blocked in accept on it. The thread is then joined, since destroying a joinable thread
    // ends the program.
    ~SilentListener()
    {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        worker.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/news.txt"; }

    int fd = -1;
    int port = 0;
    // Counted by the listener's thread and read by the test.
    std::atomic<int> accepted{0};
    std::thread worker;
};

TEST_F(NewsFetchTest, AStopRequestBetweenAttemptsEndsTheFetchWithin250Ms)
{
    // Declared before the window, so the window and its fetch are gone before the listener closes.
    SilentListener listener;
    cVeloAdvMessage window;
    window.getNewsFromServerRequest(listener.url().c_str());
    const Clock::time_point start = Clock::now();
    while (listener.accepted.load() < 1 && msSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // One attempt has been made and answered with nothing, so the fetch is about to retry when it
    // is asked to stop.
    ASSERT_GE(listener.accepted.load(), 1);
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(queue.terminateJob(&window.job));
    waitDone(window, 5000);
    EXPECT_LE(msSince(asked), cVeloAdvMessage::kRETRY_PAUSE_MS + 100);
    EXPECT_EQ(window.result(), cVeloAdvMessage::RESULT_STOPPED);
    // Fewer connections than attempts allowed shows that the fetch was stopped and did not simply
    // run out.
    EXPECT_LT(listener.accepted.load(), cVeloAdvMessage::kFETCH_ATTEMPTS);
    EXPECT_FALSE(window.isReady());
}

TEST_F(NewsFetchTest, DeletingTheWindowDuringTheFetchStopsItAndReturns)
{
    SilentListener listener;
    // On the heap, so that the time the destructor takes can be measured.
    auto* window = new cVeloAdvMessage;
    window->getNewsFromServerRequest(listener.url().c_str());
    const Clock::time_point start = Clock::now();
    while (listener.accepted.load() < 1 && msSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const Clock::time_point deleting = Clock::now();
    // The job is a member of the window, so the destructor may not return while a worker still
    // runs it.
    delete window;
    // The first look after 50 ms, the stop request, then at most one retry pause.
    EXPECT_LE(msSince(deleting), 50 + cVeloAdvMessage::kRETRY_PAUSE_MS + 150);
    EXPECT_LT(listener.accepted.load(), cVeloAdvMessage::kFETCH_ATTEMPTS);
    EXPECT_EQ(cJobThread::_pInstance->getQueuedCount(), 0);
}

TEST_F(NewsFetchTest, AQueuedFetchIsCancelledByTheDestructor)
{
    // Both workers busy: the window's job waits in the queue.
    cJobDesc blockers[2];
    // Holds both workers inside their callback until the test sets it.
    std::atomic<bool> release{false};
    for (cJobDesc& blocker : blockers) {
        blocker.userData = &release;
        blocker.callback = [](cJobDesc* job) -> int32_t {
            auto* flag = static_cast<std::atomic<bool>*>(job->userData);
            while (!flag->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return 0;
        };
        ASSERT_EQ(queue.addJob(&blocker), 1);
    }
    for (cJobDesc& blocker : blockers) {
        // Both blockers must have left the queue before the window's request, or the count of 1
        // below would include them.
        while (blocker.getState() == cJobDesc::STATE_QUEUED)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        cVeloAdvMessage window;
        window.getNewsFromServerRequest("http://127.0.0.1:1/news.txt");
        EXPECT_EQ(window.job.getState(), cJobDesc::STATE_QUEUED);
        // A second request while the fetch waits neither queues it again nor parses the cache.
        putCache(entries(2), 0);
        window.getNewsFromServerRequest("http://127.0.0.1:1/news.txt");
        EXPECT_EQ(window.job.getState(), cJobDesc::STATE_QUEUED);
        // The job is still the same one; adding it a second time would make this 2.
        EXPECT_EQ(queue.getQueuedCount(), 1);
        // The cache holds two readable entries by now, so an empty slot proves it was not parsed.
        EXPECT_FALSE(window.entries[0].used);
    }
    EXPECT_EQ(queue.getQueuedCount(), 0) << "the window's job left the queue";
    // Set after the window is gone, so the destructor had to take its job out of the queue without
    // a worker becoming free.
    release = true;
    for (cJobDesc& blocker : blockers) {
        // The workers use the blockers and the flag, which are locals of this test, so it must not
        // end while one of them is still running.
        while (blocker.isInFlight())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace
