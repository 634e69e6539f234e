// The news window's display on the game's generated layout: the ticker enters at the right edge
// of its 662-unit window and moves 2 units a tick in English, the shown entries follow the
// 634-byte rule and the text module's room, scrolled-out entries give way to the next valid one,
// hidden states stop the layout, and texts the font cannot measure stop or drop; news fetched
// from a local HTTP server on the job workers scrolls by.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/cJobThread.h"
#include "tests/net/PythonHttpServer.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tests/ui/screens/TickerTestSupport.h"
#include "ui/screens/cVeloAdvMessage.h"

namespace {

using tickertest::clipOf;
using tickertest::textModule;
using tickertest::widthOf;

constexpr time_t kNOW = 1200000000;
time_t gNewsNow = kNOW;

time_t newsNow()
{
    return gNewsNow;
}

const std::string kSTAR = " \x81\x99 ";
const std::string kTRAILER = "$c[FFFFFF00]$$\x81\x40$c";

class NewsDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNewsNow = kNOW;
        cVeloAdvMessage::setClockSource(&newsNow);
        window = new cVeloAdvMessage;
    }
    void TearDown() override
    {
        delete window;
        cVeloAdvMessage::setClockSource(nullptr);
    }
    int add(const std::string& text, time_t start = kNOW - 10, time_t end = kNOW + 1000)
    {
        return window->addNews(start, end, text.c_str());
    }
    void makeReady() { window->ready.store(true); }
    _vlmOlfDrawEx* module() const { return textModule(window->effect); }
    float expectedOffset(long width) const
    {
        const long period = width + 662;
        return float(-long(window->scrollPosition) % period + 662) + 4.0f;
    }

    screentest::GameLayoutScope scope;
    screentest::Language english{false};
    tickertest::FontScope font{1280};
    cVeloAdvMessage* window = nullptr;
};

TEST_F(NewsDisplay, NothingShowsUntilTheNewsIsReady)
{
    add("NEWS");
    window->calc(6);
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(window->shownSet, 0u);
    EXPECT_EQ(window->scrollPosition, 0);
}

TEST_F(NewsDisplay, EntersAtTheRightEdgeAndMovesTwoUnitsATick)
{
    add("FIRST NEWS");
    add("SECOND");
    makeReady();
    window->calc(6);
    ASSERT_TRUE(window->isRunning());
    EXPECT_EQ(window->effect->trunkIndex, 0);
    _vlmOlfDrawEx* m = module();
    ASSERT_NE(m, nullptr);
    const std::string joined = "FIRST NEWS" + kSTAR + "SECOND";
    const long width = widthOf(m, joined);
    ASSERT_GT(width, 0);
    EXPECT_EQ(window->shownSet, 0x3u);
    EXPECT_EQ(window->shownCount, 2);
    EXPECT_EQ(window->firstShown, 0);
    EXPECT_EQ(window->tickerWidth, width);
    // The whole trailer rides behind the measured text; the module holds it whole.
    EXPECT_EQ(std::string(m->text), joined + kTRAILER);
    EXPECT_EQ(m->snapToPixel, 0);
    EXPECT_EQ(window->scrollPosition, 2);
    EXPECT_FLOAT_EQ(m->extraOffsetX, 664.0f); // -2 mod (width + 662), + 662 + 4
    EXPECT_FLOAT_EQ(m->extraOffsetY, -1.0f);
    EXPECT_EQ(clipOf(m), "-68 0 594 512"); // 572 - 640, 1234 - 640

    for (int tick = 2; tick <= 5; ++tick) {
        window->calc(8);
        EXPECT_EQ(window->scrollPosition, 2 * tick);
        EXPECT_FLOAT_EQ(m->extraOffsetX, 666.0f - 2.0f * float(tick));
    }
    // Both entries are measured once the layout runs, alone and with the separator.
    EXPECT_EQ(window->entries[0].singleWidth, widthOf(m, "FIRST NEWS"));
    EXPECT_EQ(window->entries[0].separatedWidth, widthOf(m, "FIRST NEWS" + kSTAR));
    EXPECT_EQ(window->entries[1].singleWidth, widthOf(m, "SECOND"));
}

TEST_F(NewsDisplay, OneTickInJapaneseIsOneUnit)
{
    screentest::Language japanese(true);
    add("NEWS");
    makeReady();
    window->calc(6);
    window->calc(6);
    EXPECT_EQ(window->scrollPosition, 2);
}

TEST_F(NewsDisplay, TheOffsetWrapsAfterTheTextAndTheWindow)
{
    add("AB");
    makeReady();
    window->calc(6);
    _vlmOlfDrawEx* m = module();
    ASSERT_NE(m, nullptr);
    const long width = window->tickerWidth;
    ASSERT_GT(width, 0);
    // Past the window and the entry the single entry comes round again from the right edge.
    while (window->scrollPosition <= 662 + width) {
        window->calc(6);
        EXPECT_FLOAT_EQ(m->extraOffsetX, expectedOffset(width));
    }
    window->calc(6);
    EXPECT_EQ(window->scrollPosition, 2);
    EXPECT_EQ(window->firstShown, 0);
    EXPECT_FLOAT_EQ(m->extraOffsetX, 664.0f);
}

TEST_F(NewsDisplay, AScrolledOutEntryGivesWayToTheNextValidOne)
{
    add("ALPHA");
    add("BRAVO");
    makeReady();
    window->calc(6);
    window->calc(6); // the entries are measured
    const int32_t firstWidth = window->entries[0].separatedWidth;
    ASSERT_GT(firstWidth, 0);
    while (window->scrollPosition <= 662 + firstWidth)
        window->calc(6);
    // Advanced: entry 1 first at the right edge, the layout not restarted.
    window->calc(6);
    EXPECT_EQ(window->firstShown, 1);
    EXPECT_EQ(window->shownSet, 0x2u);
    EXPECT_EQ(window->shownCount, 1);
    EXPECT_EQ(window->scrollPosition, 664);
    ASSERT_NE(module(), nullptr);
    EXPECT_EQ(std::string(module()->text), "BRAVO" + kTRAILER);
    EXPECT_FLOAT_EQ(module()->extraOffsetX, expectedOffset(window->tickerWidth));
}

TEST_F(NewsDisplay, HiddenStatesStopTheLayoutAndAShowingStateRestartsIt)
{
    add("NEWS");
    makeReady();
    for (int i = 0; i < 5; ++i)
        window->calc(9);
    ASSERT_EQ(window->scrollPosition, 10);
    for (long hidden : {0L, 14L, -3L}) {
        SCOPED_TRACE(hidden);
        window->calc(hidden);
        EXPECT_FALSE(window->isRunning());
        EXPECT_EQ(window->shownSet, 0u);
        EXPECT_EQ(window->tickerWidth, -1);
        window->calc(6);
        ASSERT_TRUE(window->isRunning());
        EXPECT_EQ(window->scrollPosition, 2) << "restarted from the right edge";
        EXPECT_EQ(window->effect->currentMomlistId(), 0u);
    }
}

TEST_F(NewsDisplay, AnEntryOutsideItsValidityIsDroppedForGood)
{
    add("OLD", kNOW - 100, kNOW - 1);
    add("NOW");
    add("LATER", kNOW + 10, kNOW + 100);
    makeReady();
    window->calc(6);
    EXPECT_EQ(window->shownSet, 0x2u);
    EXPECT_FALSE(window->entries[0].used);
    EXPECT_FALSE(window->entries[2].used);
    gNewsNow = kNOW + 20; // LATER would hold now, but it is gone
    window->calc(6);
    EXPECT_EQ(window->shownSet, 0x2u);
    // No valid entry left: the window hides.
    gNewsNow = kNOW + 5000;
    window->calc(6);
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(window->shownSet, 0u);
}

TEST_F(NewsDisplay, TheShownTextFitsTheTextModuleWithItsWholeTrailer)
{
    // 255 + 4, 255 + 4 and 112 + 4 bytes: 634, which the byte rule admits; joined they are
    // 630 bytes, and with the 18-byte trailer 648, more than the module's 639. The third waits.
    const std::string a(255, 'A');
    const std::string b(255, 'B');
    const std::string c(112, 'C');
    add(a);
    add(b);
    add(c);
    makeReady();
    EXPECT_EQ(window->nextShownSet(kNOW, 6), 0x7u);
    window->calc(6);
    EXPECT_EQ(window->shownSet, 0x3u);
    EXPECT_TRUE(window->entries[2].used) << "left waiting, not dropped";
    ASSERT_NE(module(), nullptr);
    const std::string sent = module()->text;
    EXPECT_EQ(sent, a + kSTAR + b + kTRAILER);
    EXPECT_LE(sent.size(), 639u);
}

TEST_F(NewsDisplay, TheModuleRoomIsSixHundredTwentyOneJoinedBytes)
{
    struct Case
    {
        const char* label;
        size_t third;
        uint32_t kept;
    };
    // 255 + 4 + 255 + 4 + third bytes joined.
    const Case cases[] = {
        {"621 joined bytes fit with the trailer", 103, 0x7u},
        {"622 do not", 104, 0x3u},
        {"630, the most the byte rule admits", 112, 0x3u},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        window->clearNews();
        add(std::string(255, 'A'));
        add(std::string(255, 'B'));
        add(std::string(row.third, 'C'));
        EXPECT_EQ(window->fitToTextModule(0x7u), row.kept);
    }
    EXPECT_EQ(window->fitToTextModule(0u), 0u);
}

TEST_F(NewsDisplay, ATextTheFontCannotMeasureStopsTheWindowAndStaysStopped)
{
    add(std::string("NEWS ") + tickertest::kKANJI);
    makeReady();
    window->calc(6);
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(window->shownSet, 0x1u);
    window->calc(6);
    EXPECT_FALSE(window->isRunning()) << "the same set does not start it again";
}

TEST_F(NewsDisplay, AnEntryMeasuredAloneWhileTheTickerRunsIsDroppedWhenItCannotBe)
{
    add("GOOD");
    makeReady();
    window->calc(6);
    ASSERT_TRUE(window->isRunning());
    const int bad = add(std::string("BAD ") + tickertest::kKANJI);
    ASSERT_EQ(bad, 1);
    window->calc(6);
    EXPECT_FALSE(window->entries[1].used);
    EXPECT_TRUE(window->isRunning());
    EXPECT_EQ(window->shownSet, 0x1u);
}

TEST_F(NewsDisplay, NewsFetchedFromALocalHttpServerScrollsBy)
{
    // The shared cache, the network's answer and the job queue, put back however the test ends.
    struct Restore
    {
        cAdvNewsBuffer& cache = cVeloAdvMessage::_newsBuffer;
        const time_t savedTime = cache.fetchTime;
        const int32_t savedLength = cache.length;
        const std::string savedData{cache.data, sizeof cache.data};
        ~Restore()
        {
            cJobThread::_pInstance = nullptr;
            cVeloAdvMessage::setNetworkProbe(nullptr);
            std::memcpy(cache.data, savedData.data(), sizeof cache.data);
            cache.length = savedLength;
            cache.fetchTime = savedTime;
        }
    };
    cJobThread queue;
    const Restore restore;
    restore.cache.fetchTime = 0;
    cVeloAdvMessage::setNetworkProbe([] { return true; });
    queue.initialize(2);
    cJobThread::_pInstance = &queue;

    socktest::PythonServer server;
    server.write("news/news.txt", "# the operator's news\r\n"
                                  "2008/01/01 00:00:00 2008/12/31 23:59:59 SALE TODAY\r\n"
                                  "2008/01/01 00:00:00 2008/12/31 23:59:59 NEW COURSE\r\n");
    ASSERT_TRUE(server.start());
    window->getNewsFromServerRequest(server.url("/news/news.txt").c_str());
    for (int i = 0; i < 3000 && window->job.getState() != cJobDesc::STATE_DONE; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(window->result(), cVeloAdvMessage::RESULT_OK);
    ASSERT_TRUE(window->isReady());
    window->calc(6);
    ASSERT_NE(module(), nullptr);
    EXPECT_EQ(std::string(module()->text), "SALE TODAY" + kSTAR + "NEW COURSE" + kTRAILER);
    EXPECT_FLOAT_EQ(module()->extraOffsetX, 664.0f);
    window->calc(6);
    EXPECT_FLOAT_EQ(module()->extraOffsetX, 662.0f);
}

} // namespace
