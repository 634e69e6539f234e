// The attract loop's overlays and the customising shop in the real application frame, on the
// generated layouts and outline fonts: what each shows is read back from the window. A text is
// checked against the same text put by an outline-font object of our own with the module's
// attributes, in a frame where the module's own effect is hidden: both frames must agree where
// the text lies, and a different text must not.
//
// The set-up is the one of the 2D screens' frame tests beside this file (RealFrameFixture.h),
// with the game's outline fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "app/TextHelpers.h"
#include "cabinet/cSystem.h"
#include "net/cNetStatMonitor.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/app/main/TextInk.h"
#include "tests/net/PythonHttpServer.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/vlmOlfDrawEx.h"
#include "ui/screens/cVeloAdvError.h"
#include "ui/screens/cVeloAdvMessage.h"
#include "ui/screens/cVeloAdvPack.h"
#include "ui/screens/cVeloAdvVersion.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloShopPack.h"

namespace attractframe {

using textink::countInk;
using textink::differing;
using textink::firstTextRow;
using textink::fontLike;
using textink::HiddenEffects;
using textink::inkOf;
using textink::isInk;
using textink::kHEIGHT;
using textink::kWIDTH;
using textink::readFrame;

// The sum of the ink's columns and its count: the mean column tells where a text stands.
double meanInkColumn(const std::vector<bool>& ink)
{
    double sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < ink.size(); ++i) {
        if (ink[i]) {
            sum += double(i % kWIDTH);
            ++n;
        }
    }
    return n ? sum / n : -1.0;
}

// The leftmost column holding ink; -1 for none.
int leftmostInk(const std::vector<bool>& ink)
{
    int left = -1;
    for (size_t i = 0; i < ink.size(); ++i) {
        const int x = int(i % kWIDTH);
        if (ink[i] && (left < 0 || x < left))
            left = x;
    }
    return left;
}

// Grey-out ink below the markers: the three channels within 0x10 of the grey-out colour 0xAA.
std::vector<bool> greyOf(const std::vector<uint32_t>& frame)
{
    std::vector<bool> grey(frame.size(), false);
    for (size_t i = size_t(firstTextRow()) * kWIDTH; i < frame.size(); ++i) {
        bool near = true;
        for (int shift : {16, 8, 0}) {
            const int d = int(frame[i] >> shift & 0xFF) - 0xAA;
            near = near && d <= 0x10 && d >= -0x10;
        }
        grey[i] = near;
    }
    return grey;
}

// With the game's outline fonts: skipped when olfgen is not built.
class AttractShopScreens : public textink::TextFrameTest
{
};

_vlmOlfDrawEx* drawEx(const cVeloEffect* effect, long code)
{
    return static_cast<_vlmOlfDrawEx*>(effect->getMomOfKind(code, cVeloEffect::kID_OLF_DRAW_EX));
}

cVlmOlfArray* arrayText(const cVeloEffect* effect, long code)
{
    return static_cast<cVlmOlfArray*>(
        effect->getMomOfKind(code, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
}

} // namespace attractframe

using attractframe::AttractShopScreens;
using attractframe::countInk;
using attractframe::differing;
using attractframe::greyOf;
using attractframe::HiddenEffects;
using attractframe::kWIDTH;
using attractframe::leftmostInk;
using attractframe::inkOf;
using attractframe::readFrame;

// The version banner shows "1.5" in the title state, drawn as the font puts it there; state
// 0 shows none of it.
TEST_F(AttractShopScreens, TheVersionBannerShowsItsNumber)
{
    cVeloAdvVersion version;
    ASSERT_NE(version.effect, nullptr);
    version.calc(6);
    frames(32);
    version.calc(6);
    frame();
    const std::vector<bool> shown = inkOf(readFrame());
    _vlmOlfDrawEx* text = attractframe::drawEx(version.effect, 1);
    ASSERT_NE(text, nullptr);
    const std::vector<bool> put = inkPutInstead(version.effect, *text->font, "1.5");
    const std::vector<bool> other = inkPutInstead(version.effect, *text->font, "1.4");
    EXPECT_GE(countInk(shown), 20) << "the number's ink";
    EXPECT_LE(differing(shown, put), countInk(shown) / 20) << "against the font's own put";
    EXPECT_GE(differing(shown, other), 10) << "another number differs";

    version.calc(0);
    frames(32);
    EXPECT_EQ(countInk(inkOf(readFrame())), 0) << "hidden in state 0";
}

// The logo shows both board ids where its array puts them, as the font puts them there.
TEST_F(AttractShopScreens, TheLogoShowsBothBoardIds)
{
    cVeloAdvPack pack;
    pack.initialize();
    ASSERT_NE(pack.logo, nullptr);
    frames(32);
    EXPECT_EQ(countInk(inkOf(readFrame())), 0) << "the logo loads hidden";
    pack.startMavoLogo();
    pack.setMainBoardID("MAIN-0001");
    pack.setMediaBoardID("MEDIA-0002");
    frames(32);
    const std::vector<bool> shown = inkOf(readFrame());
    cVlmOlfArray* ids = attractframe::arrayText(pack.logo, cVeloAdvPack::kBOARD_ID_CODE);
    ASSERT_NE(ids, nullptr);
    ASSERT_GE(ids->count(), 2u);
    const _sOlfFont* mainBoard = ids->fonts[cVeloAdvPack::kMAIN_BOARD_SLOT];
    const _sOlfFont* mediaBoard = ids->fonts[cVeloAdvPack::kMEDIA_BOARD_SLOT];
    const std::vector<bool> put =
        inkPutInstead(pack.logo, {{mainBoard, "MAIN-0001"}, {mediaBoard, "MEDIA-0002"}});
    EXPECT_GE(countInk(shown), 100) << "both ids' ink";
    EXPECT_LE(differing(shown, put), countInk(shown) / 20) << "against the font's own puts";
    EXPECT_GE(differing(shown, inkPutInstead(pack.logo, *mainBoard, "MAIN-0001")), 40)
        << "the media board's id shows as well";
    EXPECT_GE(differing(shown, inkPutInstead(pack.logo, {{mainBoard, "MAIN-0001"},
                                                         {mediaBoard, "MEDIA-0003"}})), 10)
        << "another media board id differs";
    pack.stopMavoLogo();
    frames(32);
    EXPECT_EQ(countInk(inkOf(readFrame())), 0) << "stopped";
    pack.destroy();
}

// The card-unit ticker in English scrolls its text two units a tick inside its window: each
// frame's ink is the message put by the font at the offset of two units a tick (one tick off
// differs), the ink moves between frames, and none lies outside the clip the font was given.
// State 14 hides it.
TEST_F(AttractShopScreens, TheCardTickerScrollsTwoUnitsATickInsideItsWindow)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    const auto savedLanguage = machine->_config._nLanguage;
    const auto savedCard = machine->_config._bCardRwEnable;
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    machine->_config._bCardRwEnable = false;
    cVeloAdvError1 ticker;
    const auto tick = [&](long state) {
        ticker.calc(state, 0, 31);
        frame();
        return inkOf(readFrame());
    };
    for (int t = 0; t < 100; ++t)
        tick(6);
    EXPECT_EQ(ticker.shownSet, 1u << cVeloAdvError1::MSG_CARD_OFF);
    const _vlmOlfDrawEx* module = attractframe::drawEx(ticker.effect, 1);
    ASSERT_NE(module, nullptr);
    const std::string message = ticker.text;
    EXPECT_EQ(message.substr(0, 5), "Your ") << "English";
    long width = -1;
    ASSERT_TRUE(getOlfStringSize(module->font, message.c_str(), &width, nullptr));
    const auto command = [&](long counter) {
        char out[cVeloAdvTicker::kCOMMAND_SIZE];
        EXPECT_TRUE(makeScrollStringForOlf(module->font, message.c_str(), out, sizeof out, width,
                                           cVeloAdvTicker::kWINDOW_UNITS, counter, 0, 1));
        return std::string(out);
    };
    std::vector<std::vector<bool>> shown;
    for (int ticks : {101, 106}) {
        SCOPED_TRACE(ticks);
        while (ticker.scrollCounter < 2 * ticks)
            shown.push_back(tick(6));
        const std::vector<bool>& ink = shown.back();
        const std::vector<bool> put = inkPutInstead(ticker.effect, *module->font, command(2 * ticks));
        const std::vector<bool> behind =
            inkPutInstead(ticker.effect, *module->font, command(2 * ticks - 2));
        EXPECT_GE(countInk(ink), 100) << "the message's ink";
        EXPECT_LE(differing(ink, put), countInk(ink) / 20) << "against the font's own put";
        EXPECT_GE(differing(ink, behind), countInk(ink) / 5) << "one tick behind differs";
        // The clip cuts the message where it runs past the window.
        std::unique_ptr<_sOlfFont> unclipped = attractframe::fontLike(*module->font);
        unclipped->bClip = false;
        EXPECT_TRUE(module->font->bClip);
        EXPECT_GE(countInk(inkPutInstead(ticker.effect, *unclipped, command(2 * ticks))),
                  countInk(ink) + 50)
            << "unclipped, the message runs past the window";
    }
    EXPECT_GE(differing(shown.front(), shown.back()), countInk(shown.back()) / 5) << "moved";

    EXPECT_EQ(countInk(tick(14)), 0) << "hidden in state 14";
    EXPECT_EQ(ticker.shownSet, 0u);
    machine->_config._nLanguage = savedLanguage;
    machine->_config._bCardRwEnable = savedCard;
}

// The shop's base screen: the menu bar shows an entry's two names where its arrays put them, as
// the font puts them there over the same screen with the entry's names blank; "Exit" stands in
// the last entry.
TEST_F(AttractShopScreens, TheShopsBaseScreenShowsItsMenuNames)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    const auto savedLanguage = machine->_config._nLanguage;
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    {
        cVeloShopPack pack;
        pack.initialize();
        ASSERT_NE(pack.menuBar, nullptr);
        frames(32);
        EXPECT_EQ(countInk(inkOf(readFrame())), 0) << "every effect loads hidden";
        pack.startBasic(1, 7);
        pack.resetMenuName();
        frames(64);
        const std::vector<bool> base = inkOf(readFrame());
        cVlmOlfArray* upper = attractframe::arrayText(pack.menuBar, 8);
        cVlmOlfArray* lower = attractframe::arrayText(pack.menuBar, 9);
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        ASSERT_GE(upper->count(), 8u);
        ASSERT_GE(lower->count(), 8u);
        EXPECT_GE(countInk(base), 50) << "the base screen's texts";

        // The fonts as they put the names (a centred name is placed by its width), then the
        // names blank and the font's own puts over them.
        const auto exitFont = attractframe::fontLike(*upper->fonts[7]);
        pack.setMenuName(7, " ", " ");
        frames(16);
        const std::vector<bool> exitPut = inkPutOver({{exitFont.get(), "Exit"}});
        EXPECT_LE(differing(base, exitPut), countInk(base) / 20) << "\"Exit\" as the font puts it";
        EXPECT_GE(differing(base, inkPutOver({{exitFont.get(), "Exir"}})), 10);

        pack.setMenuName(2, "ENGINE", "TUNE");
        frames(32);
        const std::vector<bool> named = inkOf(readFrame());
        const auto upperFont = attractframe::fontLike(*upper->fonts[2]);
        const auto lowerFont = attractframe::fontLike(*lower->fonts[2]);
        const auto nextFont = attractframe::fontLike(*lower->fonts[3]);
        pack.setMenuName(2, " ", " ");
        frames(32);
        const std::vector<bool> blank = inkOf(readFrame());
        const std::vector<bool> put = inkPutOver({{upperFont.get(), "ENGINE"}, {lowerFont.get(), "TUNE"}});
        EXPECT_GE(differing(named, blank), 100) << "the names' ink";
        EXPECT_LE(differing(named, put), differing(named, blank) / 20)
            << "the names as the font puts them";
        EXPECT_GE(differing(named, inkPutOver({{upperFont.get(), "ENGINE"}, {nextFont.get(), "TUNE"}})),
                  20)
            << "the lower name under the next entry differs";
        pack.destroy();
    }
    machine->_config._nLanguage = savedLanguage;
}

// The operator's comment shows from title to live race as the font puts it; state 14 and an
// empty comment show none of it.
TEST_F(AttractShopScreens, TheCommentBannerShowsItsText)
{
    cVeloAdvComment comment;
    ASSERT_NE(comment.effect, nullptr);
    comment.setComment(1, "OPEN TILL 22:00");
    for (int t = 0; t < 3; ++t) {
        comment.calc(8);
        frame();
    }
    const std::vector<bool> shown = inkOf(readFrame());
    _vlmOlfDrawEx* text = attractframe::drawEx(comment.effect, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_GE(countInk(shown), 100) << "the comment's ink";
    EXPECT_LE(differing(shown, inkPutInstead(comment.effect, *text->font, "OPEN TILL 22:00")),
              countInk(shown) / 20)
        << "against the font's own put";
    EXPECT_GE(differing(shown, inkPutInstead(comment.effect, *text->font, "OPEN TILL 23:00")), 10);
    comment.calc(14);
    frames(32);
    EXPECT_EQ(countInk(inkOf(readFrame())), 0) << "hidden in state 14";
    comment.setComment(1, nullptr);
    comment.calc(8);
    frames(32);
    EXPECT_EQ(countInk(inkOf(readFrame())), 0) << "no comment";
}

// The operator's news, fetched from a local HTTP server on the application's job workers, enters
// the news window at its right edge and moves left two units a tick in English: the first tick
// puts it beyond the window, it comes in at the screen's right edge, and twenty ticks later its
// ink stands forty pixels further left. Once it reaches the window's left edge, both entries and
// the star between them show as the font puts the ticker text there (an asterisk in place of
// the star differs), and no ink ever passes that edge. State
// 14 stops the window; a showing state restarts it on list 0, entering at the right edge again.
TEST_F(AttractShopScreens, TheNewsEntersAtTheRightEdgeWithItsStarSeparators)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    const auto savedLanguage = machine->_config._nLanguage;
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    // The shared cache, the network's answer and the language, put back however the test ends.
    struct Restore
    {
        cSystem* machine;
        int32_t language;
        cAdvNewsBuffer& cache = cVeloAdvMessage::_newsBuffer;
        const time_t savedTime = cache.fetchTime;
        const int32_t savedLength = cache.length;
        const std::string savedData{cache.data, sizeof cache.data};
        ~Restore()
        {
            cVeloAdvMessage::setNetworkProbe(nullptr);
            std::memcpy(cache.data, savedData.data(), sizeof cache.data);
            cache.length = savedLength;
            cache.fetchTime = savedTime;
            machine->_config._nLanguage = language;
        }
    };
    const Restore restore{machine, int32_t(savedLanguage)};
    restore.cache.fetchTime = 0;
    cVeloAdvMessage::setNetworkProbe([] { return true; });
    socktest::PythonServer server;
    server.write("news/news.txt", "# the operator's news\r\n"
                                  "2000/01/01 00:00:00 2037/12/31 23:59:59 SALE TODAY\r\n"
                                  "2000/01/01 00:00:00 2037/12/31 23:59:59 NEW COURSE\r\n");
    ASSERT_TRUE(server.start());

    cVeloAdvMessage window;
    window.getNewsFromServerRequest(server.url("/news/news.txt").c_str());
    for (int i = 0; i < 3000 && window.job.getState() != cJobDesc::STATE_DONE; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(window.result(), cVeloAdvMessage::RESULT_OK);
    ASSERT_TRUE(window.isReady());
    const auto step = [&](long state) {
        window.calc(state);
        frame();
    };
    const auto tick = [&](long state) {
        step(state);
        return inkOf(readFrame());
    };
    const char* const stem = cVeloAdvMessage::kLAYOUT_STEM;
    const std::string ticker = "SALE TODAY \x81\x99 NEW COURSE";
    EXPECT_EQ(countInk(tick(6)), 0) << "beyond the window's right edge";
    EXPECT_TRUE(shows(realframe::shownFrame(), stem, 0, 0, 0, 0)) << "the window's list 0";
    const _vlmOlfDrawEx* module = attractframe::drawEx(window.effect, 1);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::string(module->text), ticker + cVeloAdvMessage::kTRAILER);
    EXPECT_FLOAT_EQ(module->extraOffsetX, 664.0f);
    ASSERT_GT(window.tickerWidth, 100) << "the ticker text measured, the star included";

    std::vector<bool> ink;
    for (int t = 0; t < 100 && countInk(ink) == 0; ++t)
        ink = tick(6);
    ASSERT_GT(countInk(ink), 0) << "the text comes into view";
    const int firstColumn = leftmostInk(ink);
    EXPECT_GE(firstColumn, int(kWIDTH) - 8) << "at the screen's right edge";
    for (int t = 1; t < 20; ++t)
        step(6);
    ink = tick(6);
    EXPECT_NEAR(leftmostInk(ink), firstColumn - 40, 1) << "two units a tick";

    // The window's left edge: its clip starts 572 - W/2 from the screen's centre (at 800 pixels
    // wide the window runs on past the screen's right edge). The text reaches it on time at two
    // units a tick; then the star and the second entry stand in view, and later ink never
    // passes the edge.
    const int windowLeft = 572;
    const int ticksToEdge = (firstColumn - 40 - (windowLeft + 4)) / 2;
    ASSERT_GT(ticksToEdge, 1);
    for (int t = 1; t < ticksToEdge; ++t)
        step(6);
    ink = tick(6);
    EXPECT_NEAR(leftmostInk(ink), windowLeft + 4, 2) << "the text reaches the window's left edge";
    const std::string sent = module->text;
    const std::vector<bool> put = inkPutInstead(window.effect, *module->font, sent);
    std::string asterisk = sent;
    asterisk.replace(asterisk.find("\x81\x99"), 2, " *");
    const std::vector<bool> other = inkPutInstead(window.effect, *module->font, asterisk);
    EXPECT_GE(countInk(ink), 200) << "both entries' ink";
    EXPECT_LE(differing(ink, put), countInk(ink) / 20) << "against the font's own put";
    EXPECT_GE(differing(ink, other), 10) << "the star shows";
    for (int t = 1; t < 40; ++t)
        step(6);
    ink = tick(6);
    EXPECT_GE(countInk(ink), 100);
    EXPECT_GE(leftmostInk(ink), windowLeft - 1) << "no ink left of the window";

    window.effect->swapMomlist(0, 0, 1, 1);
    frame();
    EXPECT_TRUE(shows(realframe::shownFrame(), stem, 0, 0, 0, 1)) << "switched to list 1";
    EXPECT_EQ(countInk(tick(14)), 0) << "hidden in state 14";
    EXPECT_FALSE(window.isRunning());
    std::vector<uint32_t> shown = realframe::shownFrame();
    EXPECT_FALSE(shows(shown, stem, 0, 0, 0, 0));
    EXPECT_FALSE(shows(shown, stem, 0, 0, 0, 1));
    EXPECT_EQ(countInk(tick(6)), 0) << "entering at the right edge again";
    EXPECT_TRUE(window.isRunning());
    shown = realframe::shownFrame();
    EXPECT_TRUE(shows(shown, stem, 0, 0, 0, 0)) << "restarted on list 0";
    EXPECT_FALSE(shows(shown, stem, 0, 0, 0, 1));
    module = attractframe::drawEx(window.effect, 1);
    ASSERT_NE(module, nullptr);
    EXPECT_FLOAT_EQ(module->extraOffsetX, 664.0f);
}

// The network-battle ticker in English, in the Japan region with a seat and no network: both
// of its messages scroll two units a tick as the font puts the scrolling command there, inside
// the clip. States 0 and 14 hide it, whatever list it had switched to, and a showing state
// restarts it on list 0 of trunk 2.
TEST_F(AttractShopScreens, TheNetworkTickerScrollsAndRestartsOnListZero)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    const auto savedLanguage = machine->_config._nLanguage;
    const auto savedRegion = machine->_nRegion;
    const auto savedSeat = machine->_config._nSeatNumber;
    cNetStatMonitor* const savedMonitor = cNetStatMonitor::_pInstance;
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    machine->_nRegion = cSystem::REGION_JAPAN;
    machine->_config._nSeatNumber = 1;
    cNetStatMonitor::_pInstance = nullptr; // offline, the in-store link down
    {
        cVeloAdvError2 ticker;
        const auto tick = [&](long state) {
            ticker.calc(state);
            frame();
            return inkOf(readFrame());
        };
        const char* const stem = cVeloAdvTicker::kSTEM;
        for (int t = 0; t < 100; ++t)
            tick(6);
        EXPECT_EQ(ticker.shownSet,
                  (1u << cVeloAdvError2::MSG_OFFLINE) | (1u << cVeloAdvError2::MSG_STORE_DOWN));
        const std::string gap = "\x81\x40\x81\x40";
        EXPECT_EQ(std::string(ticker.text), "Online Battle Mode is currently unavailable." + gap
                                                + "In-store Battle Mode is currently unavailable."
                                                + gap);
        const _vlmOlfDrawEx* module = attractframe::drawEx(ticker.effect, 1);
        ASSERT_NE(module, nullptr);
        ASSERT_GT(ticker.textWidth, 0);
        const auto command = [&](long counter) {
            char out[cVeloAdvTicker::kCOMMAND_SIZE];
            EXPECT_TRUE(makeScrollStringForOlf(module->font, ticker.text, out, sizeof out,
                                               ticker.textWidth, cVeloAdvTicker::kWINDOW_UNITS,
                                               counter, 0, 1));
            return std::string(out);
        };
        std::vector<bool> ink = tick(6);
        EXPECT_EQ(ticker.scrollCounter, 202);
        EXPECT_TRUE(shows(realframe::shownFrame(), stem, 2, 0, 0, 0)) << "trunk 2, list 0";
        const std::vector<bool> put = inkPutInstead(ticker.effect, *module->font, command(202));
        const std::vector<bool> behind = inkPutInstead(ticker.effect, *module->font, command(200));
        EXPECT_GE(countInk(ink), 100) << "the messages' ink";
        EXPECT_LE(differing(ink, put), countInk(ink) / 20) << "against the font's own put";
        EXPECT_GE(differing(ink, behind), countInk(ink) / 5) << "one tick behind differs";
        std::unique_ptr<_sOlfFont> unclipped = attractframe::fontLike(*module->font);
        unclipped->bClip = false;
        EXPECT_GE(countInk(inkPutInstead(ticker.effect, *unclipped, command(202))),
                  countInk(ink) + 50)
            << "unclipped, the messages run past the window";

        for (long hidden : {0L, 14L}) {
            SCOPED_TRACE("state " + std::to_string(hidden));
            ticker.effect->swapMomlist(0, 0, 1, 1);
            frame();
            EXPECT_TRUE(shows(realframe::shownFrame(), stem, 2, 0, 0, 1)) << "switched to list 1";
            EXPECT_EQ(countInk(tick(hidden)), 0) << "hidden";
            EXPECT_EQ(ticker.shownSet, 0u);
            std::vector<uint32_t> shown = realframe::shownFrame();
            EXPECT_FALSE(shows(shown, stem, 2, 0, 0, 0));
            EXPECT_FALSE(shows(shown, stem, 2, 0, 0, 1));
            EXPECT_GE(countInk(tick(6)), 100) << "shown again";
            shown = realframe::shownFrame();
            EXPECT_TRUE(shows(shown, stem, 2, 0, 0, 0)) << "restarted on list 0";
            EXPECT_FALSE(shows(shown, stem, 2, 0, 0, 1));
        }
    }
    cNetStatMonitor::_pInstance = savedMonitor;
    machine->_config._nSeatNumber = savedSeat;
    machine->_nRegion = savedRegion;
    machine->_config._nLanguage = savedLanguage;
}

// A shop sequence buying a part in the dress-up window, read back step by step. The rows: the
// available part's label, name and price in white and the unavailable one's in the grey-out
// colour, as the fonts put the same texts over the rows left blank (the grey row put in white
// differs). The purchase question opens on yes, its no and yes lists show as they are chosen,
// and the answer's title and lines show as the fonts put them. The result panel shows its list
// and its title and text, the text copied literally, and then its closing list. Leaving plays
// the exit lists of the menu bar, the item list, the help line and the button guide under the
// exit question, and closing the shop leaves nothing of it on screen. Each list is read with
// the effects sharing its place hidden.
TEST_F(AttractShopScreens, AShopSequenceBuysAPart)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    const auto savedLanguage = machine->_config._nLanguage;
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    cVeloManager::get()->createMessageDialog();
    cVeloMessageDialog* dialog = cVeloManager::get()->messageDialog;
    ASSERT_NE(dialog, nullptr);
    {
        cVeloShopPack pack;
        pack.initialize();
        ASSERT_NE(pack.itemList, nullptr);
        ASSERT_NE(pack.result, nullptr);
        const std::vector<cVeloEffect*> all = {
            pack.menuBar, pack.carName, pack.helpLine, pack.detail, pack.guide, pack.baseFrame,
            pack.itemList, pack.result, static_cast<cVeloEffect*>(pack.timeLeft),
            static_cast<cVeloEffect*>(pack.background), dialog->dialog,
            dialog->guide, dialog->greyOut};
        const auto allBut = [&all](const std::vector<cVeloEffect*>& kept) {
            std::vector<cVeloEffect*> others;
            for (cVeloEffect* e : all) {
                if (std::find(kept.begin(), kept.end(), e) == kept.end())
                    others.push_back(e);
            }
            return others;
        };
        // The frame (bottom-up, for the list markers) with only kept drawn.
        const auto only = [&](const std::vector<cVeloEffect*>& kept) {
            return frameWithout(allBut(kept));
        };

        pack.startBasic(SUBMENU_DRESS_UP, 0);
        pack.resetMenuName();
        pack.setMenuName(0, "AERO", "PARTS");
        pack.evalTuningIcon(2, true, false);
        pack.resetSubMenuData_Parts();
        sPartsDetail spoilerA;
        spoilerA.label = "FRONT";
        spoilerA.name = "SPOILER A";
        spoilerA.state = 1;
        spoilerA.price = 500;
        sPartsDetail spoilerB = spoilerA;
        spoilerB.name = "SPOILER B";
        spoilerB.price = 900;
        pack.setSubMenuData_Parts(0, &spoilerA, false, true, false);
        pack.setSubMenuData_Parts(1, &spoilerB, true, false, false);
        pack.setListCursor(0);
        frames(64);

        // The rows: in sub-window 2 the label, name and price arrays 20, 21 and 23.
        const std::vector<uint32_t> rows = readFrame();
        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        for (long code : {20L, 21L, 23L}) {
            const cVlmOlfArray* array = static_cast<cVlmOlfArray*>(
                pack.itemList->getMomOfKind(code, cVeloEffect::kID_OLF_ARRAY_TEXT));
            ASSERT_NE(array, nullptr) << "array " << code;
            ASSERT_GE(array->count(), 2u);
            for (int row = 0; row < 2; ++row)
                fonts.push_back(attractframe::fontLike(*array->fonts[size_t(row)]));
        }
        const std::string grey = cVeloShopPack::s_szStaticOlfGreyOutCharBegin;
        const std::string greyEnd = cVeloShopPack::s_szStaticOlfGreyOutCharEnd;
        const auto rowTexts = [&](bool secondGrey) {
            const auto field = [&](const std::string& text) {
                return secondGrey ? grey + text + greyEnd : text;
            };
            return std::vector<std::pair<const _sOlfFont*, std::string>>{
                {fonts[0].get(), "FRONT"},      {fonts[1].get(), field("FRONT")},
                {fonts[2].get(), "SPOILER A"},  {fonts[3].get(), field("SPOILER B")},
                {fonts[4].get(), "500"},        {fonts[5].get(), field("900")}};
        };
        pack.resetSubMenuData_Parts();
        frames(32);
        const std::vector<uint32_t> blank = readFrame();
        const std::vector<uint32_t> put = framePutOver(rowTexts(true));
        const std::vector<uint32_t> white = framePutOver(rowTexts(false));
        const int rowInk = differing(inkOf(rows), inkOf(blank));
        const int rowGrey = differing(greyOf(rows), greyOf(blank));
        EXPECT_GE(rowInk, 100) << "the available row's white texts";
        EXPECT_GE(rowGrey, 50) << "the unavailable row's grey texts";
        EXPECT_LE(differing(inkOf(rows), inkOf(put)), rowInk / 20) << "as the fonts put them";
        EXPECT_LE(differing(greyOf(rows), greyOf(put)), rowGrey / 20) << "grey as the font puts it";
        EXPECT_GE(differing(inkOf(rows), inkOf(white)), 50) << "the unavailable row is not white";
        pack.setSubMenuData_Parts(0, &spoilerA, false, true, false);
        pack.setSubMenuData_Parts(1, &spoilerB, true, false, false);

        // The purchase question: open, no, yes, then the answer to yes.
        const char* const dialogStem = "Common_dialog_m";
        pack.setupDialog(SETUP_PURCHASE, 0, nullptr, nullptr);
        ASSERT_EQ(dialog->kind, 6);
        frames(32);
        std::vector<uint32_t> frameNow = only({dialog->dialog});
        EXPECT_TRUE(shows(frameNow, dialogStem, 6, 0, 0, 1)) << "the question opens on yes";
        EXPECT_FALSE(shows(frameNow, dialogStem, 6, 0, 0, 2));
        pack.dispDialog(DISP_NO, 0);
        frames(32);
        frameNow = only({dialog->dialog});
        EXPECT_TRUE(shows(frameNow, dialogStem, 6, 0, 0, 2)) << "no";
        EXPECT_FALSE(shows(frameNow, dialogStem, 6, 0, 0, 1));
        pack.dispDialog(DISP_YES, 0);
        frames(32);
        frameNow = only({dialog->dialog});
        EXPECT_TRUE(shows(frameNow, dialogStem, 6, 0, 0, 1)) << "yes";
        EXPECT_FALSE(shows(frameNow, dialogStem, 6, 0, 0, 2));
        pack.dispDialog(DISP_ANSWER, 0);
        frames(32);
        {
            const HiddenEffects others(allBut({dialog->dialog}));
            frame();
            const std::vector<bool> answer = inkOf(readFrame());
            const _vlmOlfDrawEx* title = attractframe::drawEx(dialog->dialog, 1);
            const cVlmOlfArray* lines = attractframe::arrayText(dialog->dialog, 2);
            ASSERT_NE(title, nullptr);
            ASSERT_NE(lines, nullptr);
            ASSERT_GE(lines->count(), 2u);
            const std::string line1 = dialog->message1;
            const std::string line2 = dialog->message2;
            EXPECT_EQ(line1, std::string(getShopWording(6))) << "the answer to yes";
            const std::vector<bool> answerPut = inkPutInstead(
                dialog->dialog, {{title->font, "Purchase?"}, {lines->fonts[0], line1},
                                 {lines->fonts[1], line2}});
            const std::vector<bool> otherPut = inkPutInstead(
                dialog->dialog, {{title->font, "Purchase?"}, {lines->fonts[0], getShopWording(8)},
                                 {lines->fonts[1], line2}});
            EXPECT_GE(countInk(answer), 200) << "the answer's ink";
            EXPECT_LE(differing(answer, answerPut), countInk(answer) / 20)
                << "as the fonts put the title and the lines";
            EXPECT_GE(differing(answer, otherPut), 50) << "the answer to no differs";
        }
        pack.dispDialog(DISP_CLOSE, 0);
        frames(600);

        // The result panel after the purchase.
        pack.setupDialog(SETUP_RESULT, 0, "PURCHASED", "SPOILER A 100% %s");
        frames(32);
        EXPECT_TRUE(shows(only({pack.result}), "TUN090_report_equip_m", 0, 2, 0, 1))
            << "the result's list";
        {
            const HiddenEffects others(allBut({pack.result}));
            frame();
            const std::vector<bool> shown = inkOf(readFrame());
            const _vlmOlfDrawEx* title = attractframe::drawEx(pack.result, 1);
            const _vlmOlfDrawEx* text = attractframe::drawEx(pack.result, 2);
            ASSERT_NE(title, nullptr);
            ASSERT_NE(text, nullptr);
            const std::vector<bool> resultPut = inkPutInstead(
                pack.result, {{title->font, "PURCHASED"}, {text->font, "SPOILER A 100% %s"}});
            const std::vector<bool> otherPut = inkPutInstead(
                pack.result, {{title->font, "PURCHASED"}, {text->font, "SPOILER A 100% 0"}});
            EXPECT_GE(countInk(shown), 200) << "the result's ink";
            EXPECT_LE(differing(shown, resultPut), countInk(shown) / 20)
                << "as the fonts put the title and the literal text";
            EXPECT_GE(differing(shown, otherPut), 10) << "a formatted text differs";
        }
        pack.setupDialog(SETUP_RESULT_CLOSE, 0, "PURCHASED", nullptr);
        frames(32);
        frameNow = only({pack.result});
        EXPECT_TRUE(shows(frameNow, "TUN090_report_equip_m", 0, 2, 0, 3)) << "the result closes";
        EXPECT_FALSE(shows(frameNow, "TUN090_report_equip_m", 0, 2, 0, 1));

        // Leaving: the exit question over the exit lists.
        pack.setupDialog(SETUP_EXIT, 0, nullptr, nullptr);
        frames(32);
        EXPECT_TRUE(dialog->isStart());
        EXPECT_TRUE(shows(only({dialog->dialog}), dialogStem, 4, 0, 0, 0)) << "the exit question";
        EXPECT_TRUE(shows(only({pack.menuBar}), "TUN000_common_menu_bar_m", 0, 0, 0, 4))
            << "the menu bar's exit list of sub-window 2";
        EXPECT_TRUE(shows(only({pack.itemList}), "TUN000_tune_menu_base_m", 0, 1, 0, 4))
            << "the item list's exit list";
        EXPECT_TRUE(shows(only({pack.helpLine}), "TUN000_common_basic_m", 3, 1, 0, 3))
            << "the help line's closing list";
        EXPECT_TRUE(shows(only({pack.guide}), "TUN000_common_basic_m", 2, 1, 0, 3))
            << "the button guide's closing list";
        frameNow = only({pack.carName, pack.detail, pack.baseFrame});
        EXPECT_FALSE(shows(frameNow, "TUN000_common_carname_m", 0, 0, 0, 0)) << "hidden";
        EXPECT_FALSE(shows(frameNow, "TUN000_common_basic_m", 4, 0, 0, 0)) << "hidden";
        EXPECT_FALSE(shows(frameNow, "TUN000_common_basic_m", 4, 0, 0, 1)) << "hidden";
        EXPECT_FALSE(shows(frameNow, "Common_basic_m", 0, 1, 0, 0)) << "hidden";

        pack.setupDialog(SETUP_CLOSE_ALL, 0, nullptr, nullptr);
        frames(600);
        frameNow = realframe::shownFrame();
        EXPECT_FALSE(shows(frameNow, "TUN000_common_menu_bar_m", 0, 0, 0, 4)) << "closed";
        EXPECT_FALSE(shows(frameNow, "TUN000_tune_menu_base_m", 0, 1, 0, 4)) << "closed";
        EXPECT_FALSE(shows(frameNow, dialogStem, 4, 0, 0, 0)) << "closed";
        pack.destroy();
    }
    cVeloManager::get()->disposeMessageDialog();
    machine->_config._nLanguage = savedLanguage;
}

// An attract sequence with the five overlays, calling each one's calc with the sequence's state
// every tick: in each state every overlay's layout shows its list 0 or shows nothing, read with
// the other overlays hidden (their leaves share one place). The version, both tickers and the
// news show in every showing state, the comment from title to live race; states 0 and 14 show
// none of them.
TEST_F(AttractShopScreens, AnAttractSequenceShowsEachOverlayInItsStates)
{
    cSystem* machine = cSystem::_pInstance;
    ASSERT_NE(machine, nullptr);
    const auto savedLanguage = machine->_config._nLanguage;
    const auto savedCard = machine->_config._bCardRwEnable;
    const auto savedSeat = machine->_config._nSeatNumber;
    cNetStatMonitor* const savedMonitor = cNetStatMonitor::_pInstance;
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    machine->_config._bCardRwEnable = false; // the card ticker's message 3
    machine->_config._nSeatNumber = 1;       // the network ticker's message 2
    cNetStatMonitor::_pInstance = nullptr;
    {
        cVeloAdvVersion version;
        cVeloAdvComment comment;
        comment.setComment(1, "OPEN TILL 22:00");
        cVeloAdvError1 cardTicker;
        cVeloAdvError2 netTicker;
        cVeloAdvMessage news;
        const time_t now = std::time(nullptr);
        ASSERT_EQ(news.addNews(now - 3600, now + 86400, "SALE TODAY"), 0);
        news.ready.store(true, std::memory_order_release);
        struct Overlay
        {
            const char* label;
            cVeloEffect* effect;
            const char* stem;
            uint32_t trunk;
        };
        const Overlay overlays[] = {
            {"version", version.effect, cVeloAdvVersion::kSTEM, 0},
            {"comment", comment.effect, cVeloAdvComment::kSTEM, 0},
            {"card ticker", cardTicker.effect, cVeloAdvTicker::kSTEM, 0},
            {"network ticker", netTicker.effect, cVeloAdvTicker::kSTEM, 2},
            {"news", news.effect, cVeloAdvMessage::kLAYOUT_STEM, 0},
        };
        struct Step
        {
            long state;
            bool shown[5]; // version, comment, card ticker, network ticker, news
        };
        const Step steps[] = {
            {0, {false, false, false, false, false}}, {1, {true, false, true, true, true}},
            {2, {true, false, true, true, true}},     {6, {true, true, true, true, true}},
            {8, {true, true, true, true, true}},      {9, {true, true, true, true, true}},
            {10, {true, false, true, true, true}},    {12, {true, false, true, true, true}},
            {14, {false, false, false, false, false}}, {6, {true, true, true, true, true}},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE("state " + std::to_string(step.state));
            for (int tick = 0; tick < 3; ++tick) {
                version.calc(step.state);
                comment.calc(step.state);
                cardTicker.calc(step.state, 0, 31);
                netTicker.calc(step.state);
                news.calc(step.state);
                frame();
            }
            for (size_t i = 0; i < 5; ++i) {
                std::vector<cVeloEffect*> others;
                for (size_t j = 0; j < 5; ++j) {
                    if (j != i)
                        others.push_back(overlays[j].effect);
                }
                const std::vector<uint32_t> shown = frameWithout(others);
                EXPECT_EQ(shows(shown, overlays[i].stem, overlays[i].trunk, 0, 0, 0), step.shown[i])
                    << overlays[i].label;
            }
        }
    }
    cNetStatMonitor::_pInstance = savedMonitor;
    machine->_config._nSeatNumber = savedSeat;
    machine->_config._bCardRwEnable = savedCard;
    machine->_config._nLanguage = savedLanguage;
}
