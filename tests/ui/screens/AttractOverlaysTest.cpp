// The attract loop's pack and overlays on the game's generated layouts: the logo with the board
// ids, the version and comment banners, and the two warning tickers (their message sets by the
// cabinet's status, their texts in both languages, their scrolling commands and clip
// rectangles), hidden in states 0 and 14 and restarted from module list 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cSystem.h"
#include "carmodel/spec/ShiftJisText.h"
#include "net/cNetStatMonitor.h"
#include "player/cCardIF.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tests/ui/screens/TickerTestSupport.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloAdvError.h"
#include "ui/screens/cVeloAdvPack.h"
#include "ui/screens/cVeloAdvVersion.h"

namespace {

using tickertest::clipOf;
using tickertest::textModule;
using tickertest::widthOf;

// Two full-width spaces in Shift-JIS bytes. The tickers put this gap behind each message of a
// joined set, the last one included, while a message shown alone gets none.
const std::string kGAP = "\x81\x40\x81\x40";
// What the narrow-text test expects behind the message when the text does not need to scroll.
const std::string kSCROLL_TRAILER = "$c[FFFFFF00]$$\x81\x40$c";

// Converts the UTF-8 literals of this source to the Shift-JIS bytes that buildText writes. A
// failed conversion is reported and gives an empty string. The check on n also keeps a negative
// count from becoming a huge size_t.
std::string sjis(const char* utf8)
{
    char out[512];
    const int n = shiftjis::fromUtf8(out, int(sizeof out), utf8);
    EXPECT_GE(n, 0) << utf8;
    return n > 0 ? std::string(out, size_t(n)) : std::string();
}

// Builds the mask that shownSet and the message functions use, one bit per message index: {0, 5}
// gives 1 | 32 = 33. A repeated index changes nothing, and indices must stay below 32.
uint32_t bits(std::initializer_list<int> indices)
{
    uint32_t set = 0;
    for (int i : indices)
        set |= 1u << i;
    return set;
}

// A card unit that answers as told.
class StubCard : public cCardIF
{
public:
    bool alive = true;
    bool empty = false;
    // Counts the calls of isCardIFAlive, so that a test can prove the ticker left the unit alone.
    int asked = 0;
    bool isCardIFAlive() override
    {
        ++asked;
        return alive;
    }
    bool isOutOfStock() override { return empty; }
};

// Puts the stub in place as the global card interface for one scope. The destructor body restores
// the old pointer before the card member is destroyed, so pInstance does not outlive its target.
// Copying is deleted because a copy would restore the pointer a second time.
class CardScope
{
public:
    CardScope() : saved(cCardIF::pInstance) { cCardIF::pInstance = &card; }
    ~CardScope() { cCardIF::pInstance = saved; }
    CardScope(const CardScope&) = delete;
    CardScope& operator=(const CardScope&) = delete;
    StubCard card;
    cCardIF* saved;
};

// Each test gets fresh scopes, built in the order declared and torn down in reverse: the layouts,
// then English, then the font. Tests change the machine settings through english.machine.
class Attract : public ::testing::Test
{
protected:
    screentest::GameLayoutScope scope;
    screentest::Language english{false};
    tickertest::FontScope font{1280};
};

// ---- The pack ----

TEST_F(Attract, ThePackLoadsTheLogoHiddenAndShowsTheBoardIds)
{
    cVeloAdvPack pack;
    pack.initialize();
    ASSERT_NE(pack.logo, nullptr);
    // After initialize the logo is registered but neither active nor visible. Start and stop
    // switch those two flags together.
    EXPECT_TRUE(pack.logo->registered);
    EXPECT_EQ(pack.logo->active, 0);
    EXPECT_EQ(pack.logo->visible, 0);

    pack.startMavoLogo();
    EXPECT_EQ(pack.logo->active, 1);
    EXPECT_EQ(pack.logo->visible, 1);
    EXPECT_EQ(pack.logo->currentMomlistId(), 0u) << "the Japan region's list";
    pack.setMainBoardID("MAIN-0001");
    pack.setMediaBoardID("MEDIA-0002");
    EXPECT_EQ(screentest::packetText(pack.logo, 1, 0), "MAIN-0001");
    EXPECT_EQ(screentest::packetText(pack.logo, 1, 1), "MEDIA-0002");
    pack.stopMavoLogo();
    EXPECT_EQ(pack.logo->active, 0);
    EXPECT_EQ(pack.logo->visible, 0);

    // The region changes while the logo is stopped, and the next start picks list 1. The list is
    // therefore chosen at each start and not once in initialize.
    english.machine._nRegion = cSystem::REGION_EXPORT;
    pack.startMavoLogo();
    EXPECT_EQ(pack.logo->currentMomlistId(), 1u) << "elsewhere";

    pack.destroy();
    EXPECT_EQ(pack.logo, nullptr);
    EXPECT_EQ(pack.initialised, 0);
}

TEST_F(Attract, ThePackManagerMakesTheAttractPackOfTypeOne)
{
    cVeloPackManager::initialize();
    cVeloPackManager* manager = cVeloPackManager::get();
    ASSERT_NE(manager, nullptr);
    // The type must be made current before its getter is of use: with AP_ADV current, the attract
    // getter gives a pack and the shop getter gives null.
    manager->setCurrent(cVeloPackManager::AP_ADV);
    cVeloAdvPack* pack = manager->getAdvScreenPack();
    ASSERT_NE(pack, nullptr);
    pack->initialize();
    EXPECT_NE(pack->logo, nullptr);
    EXPECT_EQ(manager->getShopScreenPack(), nullptr);
    manager->destroyCurrent();
    // The pack is read again after destroyCurrent, so that call has to release the logo and null
    // the pointer while the pack object itself stays in place until the manager is destroyed.
    EXPECT_EQ(pack->logo, nullptr);
    cVeloPackManager::destroy();
}

// ---- The banners ----

TEST_F(Attract, TheVersionShowsInEveryShowingState)
{
    cVeloAdvVersion version;
    ASSERT_NE(version.effect, nullptr);
    EXPECT_FALSE(version.effect->registered) << "made, not started";
    struct Case
    {
        long state;
        bool shows;
    };
    // One banner object runs through all rows, so their order matters: shown, hidden, shown again,
    // hidden, still hidden below zero, shown once more. This covers both changes as well as the
    // states.
    const Case cases[] = {{6, true}, {0, false}, {2, true}, {14, false}, {-1, false},
                          {13, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.state);
        version.calc(row.state);
        EXPECT_EQ(version.effect->registered != 0, row.shows);
        if (row.shows) {
            ASSERT_NE(textModule(version.effect), nullptr);
            EXPECT_STREQ(textModule(version.effect)->text, "1.5");
        }
    }
}

TEST_F(Attract, TheCommentShowsFromTitleToLiveRaceWhileSet)
{
    // The miss count is shared by all effects, so it is cleared before the banner is made. The
    // zero expected further down then speaks for this test alone.
    cVeloEffect::resetSetterMisses();
    cVeloAdvComment comment;
    EXPECT_EQ(comment.style, 1);
    // State 6 is one in which a comment would show, so the missing text is the only reason for the
    // banner to stay hidden.
    comment.calc(6);
    EXPECT_FALSE(comment.effect->registered) << "no comment set";
    comment.setComment(3, "OPERATOR NOTE");
    for (long state = 0; state <= 14; ++state) {
        SCOPED_TRACE(state);
        comment.calc(state);
        EXPECT_EQ(comment.effect->registered != 0, state >= 6 && state <= 9);
    }
    // The loop ended in state 14 with the banner hidden, so it has to be shown again before its
    // module can be read.
    comment.calc(7);
    ASSERT_NE(textModule(comment.effect), nullptr);
    EXPECT_STREQ(textModule(comment.effect)->text, "OPERATOR NOTE");
    EXPECT_EQ(comment.style, 3);
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0)
        << "the text and the style reach their modules; misses:" << screentest::setterMisses();

    // At most 255 bytes, never half a character; null clears the whole text.
    std::string longText(300, 'x');
    comment.setComment(1, longText.c_str());
    EXPECT_EQ(std::strlen(comment.comment), 255u);
    // 254 single bytes plus one two-byte character make 256. A plain cut at 255 would keep the
    // lead byte and lose the trail byte, so the whole character has to go and 254 bytes remain.
    std::string cut(254, 'y');
    cut += "\x82\xa0";
    comment.setComment(1, cut.c_str());
    EXPECT_EQ(std::string(comment.comment), std::string(254, 'y'));
    comment.setComment(2, nullptr);
    // Walks the whole array and not just the string, since a null comment must leave no bytes of
    // the longer text behind the terminator.
    for (char c : comment.comment)
        EXPECT_EQ(c, 0);
    comment.calc(7);
    EXPECT_FALSE(comment.effect->registered);
}

// ---- The card-unit and closing-time ticker ----

TEST(AttractCardTicker, ShownMessagesFollowTheCardUnitAndTheClosingTime)
{
    using T = cVeloAdvError1;
    struct Case
    {
        const char* label;
        long state, minutes;
        bool on, alive, empty;
        uint32_t shown;
    };
    // The rows pin the limits. With the unit on, 0 minutes is closed, 1 to 20 is card play closed,
    // 21 to 30 is closing soon and 31 shows nothing. With it off, the closing messages still win,
    // and the switched-off message shows only when no closing is near. A silent unit hides both
    // the time and the stock message.
    const Case cases[] = {
        {"31 minutes with the unit answering", 6, 31, true, true, false, 0},
        {"0 minutes out of stock", 6, 0, true, true, true,
         bits({T::MSG_CLOSED, T::MSG_OUT_OF_STOCK})},
        {"25 minutes switched off", 6, 25, false, true, false, bits({T::MSG_CLOSING_SOON})},
        {"the unit silent", 6, 31, true, false, false, bits({T::MSG_CARD_SILENT})},
        {"the unit silent hides the time too", 6, 10, true, false, true,
         bits({T::MSG_CARD_SILENT})},
        {"closed, switched off", 8, 0, false, true, false, bits({T::MSG_CLOSED})},
        {"switched off, no closing", 9, 31, false, true, false, bits({T::MSG_CARD_OFF})},
        {"1 minute", 6, 1, true, true, false, bits({T::MSG_CARD_CLOSED})},
        {"20 minutes", 6, 20, true, true, false, bits({T::MSG_CARD_CLOSED})},
        {"21 minutes", 6, 21, true, true, false, bits({T::MSG_CLOSING_SOON})},
        {"30 minutes out of stock", 6, 30, true, true, true,
         bits({T::MSG_CLOSING_SOON, T::MSG_OUT_OF_STOCK})},
        {"state 0", 0, 0, true, false, true, 0},
        {"state 14", 14, 0, true, false, true, 0},
        {"below 0", -1, 0, true, false, true, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        // Both steps are static and take plain values, so the rules are checked without a layout,
        // a font or a card interface.
        EXPECT_EQ(T::shownOf(T::candidates(row.state, row.minutes, row.on, row.alive, row.empty)),
                  row.shown);
    }
}

TEST(AttractCardTicker, TextsJoinWithIdeographicSpaces)
{
    using T = cVeloAdvError1;
    char text[T::kTEXT_SIZE];
    T::buildText(text, bits({T::MSG_CLOSED, T::MSG_OUT_OF_STOCK}), 0, false);
    EXPECT_EQ(std::string(text),
              "This game has been shut down for today." + kGAP
                  + "Creating or renewing an Torvane license is currently unavailable. Please "
                    "call an attendant to restock licenses."
                  + kGAP);
    // Card play ends 20 minutes before closing, so 25 minutes to closing prints 25 - 20 = 5,
    // padded with a zero to "05" in English. Japanese pads with a space instead.
    T::buildText(text, bits({T::MSG_CLOSING_SOON}), 25, false);
    EXPECT_EQ(std::string(text),
              "Creating or using an Torvane license will be unavailable in 05 minutes.");
    // Japanese: 25 minutes to closing and 5 of card play, each right-aligned in two places.
    T::buildText(text, bits({T::MSG_CLOSING_SOON}), 25, true);
    EXPECT_EQ(std::string(text),
              sjis("あと25分で閉店時刻です。カードを使用したプレイはあと 5分で受付終了します。"));
    T::buildText(text, bits({T::MSG_CARD_SILENT}), 31, true);
    EXPECT_EQ(std::string(text), sjis("現在、免許証の使用はできません。カードリーダライタからの応答が"
                                      "ありません。店員をお呼びください。"));
    T::buildText(text, bits({T::MSG_CLOSING_SOON, T::MSG_OUT_OF_STOCK}), 22, true);
    EXPECT_EQ(std::string(text),
              sjis("あと22分で閉店時刻です。カードを使用したプレイはあと 2分で受付終了します。")
                  + kGAP
                  + sjis("現在、免許証の新規発行・更新はできません。店員に免許証の補充をお申し付け"
                         "ください。")
                  + kGAP);
    // The buffer still holds the previous text, so an empty set has to write a terminator and not
    // just return.
    T::buildText(text, 0, 31, false);
    EXPECT_STREQ(text, "");
}

TEST_F(Attract, TheCardTickerScrollsItsCommandInsideItsClip)
{
    CardScope card;
    english.machine._config._bCardRwEnable = true;
    card.card.empty = true;
    cVeloAdvError1 ticker;
    ticker.calc(6, 0, 0);
    ASSERT_TRUE(ticker.effect->registered);
    EXPECT_EQ(ticker.effect->trunkIndex, 0);
    _vlmOlfDrawEx* m = textModule(ticker.effect);
    ASSERT_NE(m, nullptr);
    // A copy, because later ticks rewrite ticker.text when the message set changes.
    const std::string text = ticker.text;
    ASSERT_EQ(ticker.shownSet, bits({0, 5}));
    const long width = widthOf(m, text);
    ASSERT_GT(width, 440) << "the fixture's message is wider than the window";
    // The first tick already moves the counter by 2, so the text starts at 440 - 2 = 438.
    EXPECT_EQ(ticker.scrollCounter, 2);
    // Scrolling: x + window - (counter mod (width + window)), line 1.
    EXPECT_EQ(std::string(m->text).substr(0, 12), "$t[438:1]" + text.substr(0, 3));
    EXPECT_EQ(m->snapToPixel, 0);
    EXPECT_EQ(clipOf(m), "-626 0 -186 1024"); // 14 - 640, 454 - 640
    // The set is the same as on the tick before, so the modules are kept and m stays valid. Once
    // the set changes, the module must be looked up again.
    ticker.calc(6, 16, 0);
    EXPECT_EQ(ticker.scrollCounter, 4);
    char expected[640];
    ASSERT_TRUE(makeScrollStringForOlf(m->font, text.c_str(), expected, sizeof expected, width, 440,
                                       4, 0, 1));
    EXPECT_STREQ(m->text, expected);

    // The unit stops answering: message 4 alone, the layout switched back to list 0.
    card.card.alive = false;
    ticker.calc(6, 32, 0);
    EXPECT_EQ(ticker.shownSet, bits({4}));
    EXPECT_EQ(ticker.effect->currentMomlistId(), 0u);
    EXPECT_EQ(std::string(ticker.text).substr(0, 9), "The card ");

    // Hidden, then shown again from list 0; switched off: the unit is not asked.
    ticker.calc(14, 48, 0);
    EXPECT_FALSE(ticker.effect->registered);
    EXPECT_EQ(ticker.shownSet, 0u);
    english.machine._config._bCardRwEnable = false;
    const int asked = card.card.asked;
    // 31 minutes keeps the closing messages out of the way, because at 0 minutes a switched-off
    // unit would show message 0 instead of message 3.
    ticker.calc(6, 64, 31);
    EXPECT_EQ(card.card.asked, asked);
    EXPECT_EQ(ticker.shownSet, bits({3}));
    EXPECT_TRUE(ticker.effect->registered);
}

TEST_F(Attract, ANarrowTickerTextStaysAtOffsetZero)
{
    // With the unit switched off the ticker does not ask the card interface, so no stub is needed,
    // and message 0 alone is short enough to fit the window.
    english.machine._config._bCardRwEnable = false;
    cVeloAdvError1 ticker;
    ticker.calc(6, 0, 0); // closed: message 0 alone
    ASSERT_EQ(ticker.shownSet, bits({0}));
    _vlmOlfDrawEx* m = textModule(ticker.effect);
    ASSERT_NE(m, nullptr);
    const long width = widthOf(m, ticker.text);
    ASSERT_GT(width, 0);
    ASSERT_LT(width, 440);
    EXPECT_EQ(std::string(m->text), "$t[0:1]" + std::string(ticker.text) + kSCROLL_TRAILER);
}

TEST_F(Attract, ATextTheFontCannotMeasureGivesAnEmptyCommand)
{
    screentest::Language japanese(true);
    japanese.machine._config._bCardRwEnable = false;
    // A second font scope, made after the language switch and nested inside the fixture's own.
    // Both go before the fixture's scopes do.
    tickertest::FontScope again{1280};
    cVeloAdvError1 ticker;
    ticker.calc(6, 0, 31);
    ASSERT_TRUE(ticker.effect->registered);
    ASSERT_NE(textModule(ticker.effect), nullptr);
    // The ticker still counts as shown and its counter still moves, but without a width there is
    // no scroll command and no clip rectangle.
    EXPECT_STREQ(textModule(ticker.effect)->text, "");
    EXPECT_EQ(clipOf(textModule(ticker.effect)), "none");
    EXPECT_EQ(ticker.scrollCounter, 1) << "one unit a tick in Japanese";
}

TEST(AttractCardTicker, MinutesComeFromTheClosingScheduleThroughTheHook)
{
    // The record and the two variables below are static so that the lambda can use them without
    // capturing anything.
    static trv::cBackup_eeprom record;
    record.setDefaultData();
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TYPE, trv::cBackup_eeprom::CLOSE_DAILY);
    // All eight hour and minute pairs are set to 22:00, so the result does not depend on which
    // pair the weekday selects.
    for (uint32_t pair = 0; pair < 8; ++pair) {
        record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TIMES + 2 * pair, 22);
        record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TIMES + 2 * pair + 1, 0);
    }
    struct Case
    {
        const char* label;
        int32_t weekday, hour, minute;
        uint32_t shown; // the card unit switched on and answering
    };
    static int32_t hookMinutes = 0;
    static const Case* current = nullptr;
    const Case cases[] = {
        {"Monday 21:35: 25 minutes", 1, 21, 35, bits({cVeloAdvError1::MSG_CLOSING_SOON})},
        {"Friday 21:50: 10 minutes", 5, 21, 50, bits({cVeloAdvError1::MSG_CARD_CLOSED})},
        {"Sunday 20:00: no closing soon", 0, 20, 0, 0},
        {"Wednesday 22:30: closed", 3, 22, 30, bits({cVeloAdvError1::MSG_CLOSED})},
    };
    cVeloAdvError1::setMinutesSource([]() -> int32_t {
        hookMinutes = cSystem::minutesTillCloseTime(record, current->weekday, current->hour,
                                                    current->minute);
        return hookMinutes;
    });
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        // Must be set before minutesToClose, because the hook reads the clock values through this
        // pointer.
        current = &row;
        const int32_t minutes = cVeloAdvError1::minutesToClose();
        EXPECT_EQ(cVeloAdvError1::shownOf(
                      cVeloAdvError1::candidates(6, minutes, true, true, false)),
                  row.shown);
    }
    // The hook is removed before the test returns, since current points into the local cases
    // array. Without a source the minutes fall back to the value for no closing time.
    cVeloAdvError1::setMinutesSource(nullptr);
    EXPECT_EQ(cVeloAdvError1::minutesToClose(), cSystem::kCLOSE_TIME_OFF) << "no machine services";
}

// ---- The network-battle ticker ----

TEST(AttractNetTicker, MessagesFollowTheNetworkRegionAndSeat)
{
    using T = cVeloAdvError2;
    struct Case
    {
        const char* label;
        long state;
        T::Status status;
        uint32_t shown;
    };
    // The status fields are, in order: online, match server up, store ready, seat number, Japan.
    // Being offline hides the match server message. Outside Japan neither of those two shows, but
    // a seat other than 0 with the store not ready still gives the store message.
    const Case cases[] = {
        {"offline", 6, {false, false, false, 0, true}, bits({T::MSG_OFFLINE})},
        {"online, match server down", 6, {true, false, false, 0, true}, bits({T::MSG_MATCH_DOWN})},
        {"online, all up", 6, {true, true, false, 0, true}, 0},
        {"a seat, the store not ready", 6, {true, true, false, 1, true},
         bits({T::MSG_STORE_DOWN})},
        {"offline with a seat", 6, {false, true, false, 2, true},
         bits({T::MSG_OFFLINE, T::MSG_STORE_DOWN})},
        {"a seat, the store ready", 6, {true, true, true, 2, true}, 0},
        {"outside Japan, seat 0", 6, {false, false, false, 0, false}, 0},
        {"outside Japan, a seat", 6, {false, false, false, 1, false}, bits({T::MSG_STORE_DOWN})},
        {"state 0", 0, {false, false, false, 1, true}, 0},
        {"state 14", 14, {false, false, false, 1, true}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(T::messagesOf(row.state, row.status), row.shown);
    }
}

TEST(AttractNetTicker, StatusComesFromTheMonitors)
{
    // The monitor is a shared global, so it is put back at the end for the tests that follow.
    cNetStatMonitor* saved = cNetStatMonitor::_pInstance;
    cNetStatMonitor::_pInstance = nullptr;
    EXPECT_FALSE(cVeloAdvError2::currentStatus().online) << "no monitor";
    cNetStatMonitor::_pInstance = saved;
}

TEST_F(Attract, TheNetTickerRunsOnTrunkTwoAndKeepsItsTextWhileTheSetStays)
{
    cNetStatMonitor* saved = cNetStatMonitor::_pInstance;
    cNetStatMonitor::_pInstance = nullptr; // offline
    cVeloAdvError2 ticker;
    ticker.calc(6);
    ASSERT_TRUE(ticker.effect->registered);
    EXPECT_EQ(ticker.effect->trunkIndex, 2);
    EXPECT_EQ(ticker.shownSet, bits({cVeloAdvError2::MSG_OFFLINE}));
    EXPECT_STREQ(ticker.text, "Online Battle Mode is currently unavailable.");
    _vlmOlfDrawEx* m = textModule(ticker.effect);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ticker.textWidth, widthOf(m, ticker.text));
    EXPECT_EQ(clipOf(m), "-626 0 -186 1024");
    char expected[640];
    ASSERT_TRUE(makeScrollStringForOlf(m->font, ticker.text, expected, sizeof expected,
                                       ticker.textWidth, 440, 2, 0, 1));
    EXPECT_STREQ(m->text, expected);
    // Three more ticks at 2 units each take the counter from 2 to 8. The state goes from 6 to 9
    // but the message set does not change, so the scroll runs on without a restart.
    for (int tick = 2; tick <= 4; ++tick)
        ticker.calc(9);
    EXPECT_EQ(ticker.scrollCounter, 8);

    // A seat and no in-store link: both messages, two spaces between and behind.
    english.machine._config._nSeatNumber = 1;
    ticker.calc(6);
    EXPECT_EQ(std::string(ticker.text), "Online Battle Mode is currently unavailable." + kGAP
                                            + "In-store Battle Mode is currently unavailable."
                                            + kGAP);
    EXPECT_EQ(ticker.effect->currentMomlistId(), 0u);
    m = textModule(ticker.effect); // the switch made the modules anew
    EXPECT_EQ(ticker.textWidth, widthOf(m, ticker.text));

    ticker.calc(0);
    EXPECT_FALSE(ticker.effect->registered);
    // The monitor is still null here, so the same offline status that showed a message in Japan
    // now shows nothing.
    english.machine._nRegion = cSystem::REGION_EXPORT;
    english.machine._config._nSeatNumber = 0;
    ticker.calc(6);
    EXPECT_FALSE(ticker.effect->registered) << "outside Japan with seat 0 it never shows";
    cNetStatMonitor::_pInstance = saved;
}

} // namespace
