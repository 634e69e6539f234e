// The attract loop's overlays and the customising shop in the real application frame, on the
// generated layouts and outline fonts: what each shows is read back from the window. A text is
// checked against the same text put by an outline-font object of our own with the module's
// attributes, in a frame where the module's own effect is hidden: both frames must agree where
// the text lies, and a different text must not.
//
// The set-up is the one of the 2D screens' frame tests beside this file (RealFrameFixture.h),
// with the game's outline fonts.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/TextHelpers.h"
#include "cabinet/cSystem.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/vlmOlfDrawEx.h"
#include "ui/screens/cVeloAdvError.h"
#include "ui/screens/cVeloAdvPack.h"
#include "ui/screens/cVeloAdvVersion.h"
#include "ui/screens/cVeloShopPack.h"

namespace attractframe {

const uint32_t kWIDTH = realframe::kSCREEN_WIDTH;
const uint32_t kHEIGHT = realframe::kSCREEN_HEIGHT;

// The frame in the window's back buffer, 0xRRGGBB a pixel, rows top-down.
std::vector<uint32_t> readFrame()
{
    const std::vector<uint32_t> shown = realframe::shownFrame();
    const size_t w = _sSystem::ulWindowSizeX;
    const size_t h = _sSystem::ulWindowSizeY;
    std::vector<uint32_t> pixels(shown.size());
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x)
            pixels[y * w + x] = shown[(h - 1 - y) * w + x];
    }
    return pixels;
}

// Text ink: all three channels at 0xE0 or over (the generated leaves write white text).
bool isInk(uint32_t p)
{
    return (p >> 16 & 0xFF) >= 0xE0 && (p >> 8 & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0;
}

// The rows below the generated list markers, which run along the top of the screen and may
// take any of 64 colours, white among them.
int firstTextRow()
{
    const layoutgen::GameMarker m = layoutgen::gameListMarker("A000_version_m", 0, 0, 0,
                                                              int(kWIDTH), int(kHEIGHT));
    return m.y + m.half + 2;
}

// The ink pixels of a frame below the markers.
std::vector<bool> inkOf(const std::vector<uint32_t>& frame)
{
    std::vector<bool> ink(frame.size(), false);
    for (size_t i = size_t(firstTextRow()) * kWIDTH; i < frame.size(); ++i)
        ink[i] = isInk(frame[i]);
    return ink;
}

int countInk(const std::vector<bool>& ink)
{
    int n = 0;
    for (bool b : ink)
        n += b;
    return n;
}

int differing(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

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

// An outline-font object with every attribute of model: the same slot, size, colours, edge,
// shadow, clip and place.
std::unique_ptr<_sOlfFont> fontLike(const _sOlfFont& model)
{
    auto font = std::make_unique<_sOlfFont>(model.usSlot);
    font->ulFlags = model.ulFlags;
    font->ulWidth = model.ulWidth;
    font->ulHeight = model.ulHeight;
    font->lOffsetX = model.lOffsetX;
    font->lOffsetY = model.lOffsetY;
    for (int c = 0; c < 4; ++c) {
        font->aColor[c] = model.aColor[c];
        font->aShadowColor[c] = model.aShadowColor[c];
        font->clipRect[c] = model.clipRect[c];
    }
    font->fX = model.fX;
    font->fY = model.fY;
    font->fZ = model.fZ;
    font->fShadowX = model.fShadowX;
    font->fShadowY = model.fShadowY;
    font->bVertical = model.bVertical;
    font->drawItem = model.drawItem;
    font->mtxTransform = model.mtxTransform;
    font->lBold = model.lBold;
    font->ulEdge = model.ulEdge;
    font->edgeColor = model.edgeColor;
    font->lLinePitch = model.lLinePitch;
    font->lCharPitch = model.lCharPitch;
    font->bClip = model.bClip;
    font->pVariables = model.pVariables;
    font->ulVariableNum = model.ulVariableNum;
    font->ulParseOptions = model.ulParseOptions;
    return font;
}

// With the game's outline fonts: skipped when olfgen is not built.
class AttractShopScreens : public realframe::RealFrameTest
{
protected:
    AttractShopScreens() : RealFrameTest(realframe::Fonts::required) {}

    // The frame's ink with effect hidden and each text put by a font like its model instead.
    std::vector<bool> inkPutInstead(cVeloEffect* effect,
                                    const std::vector<std::pair<const _sOlfFont*, std::string>>& texts)
    {
        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        for (const auto& text : texts)
            fonts.push_back(fontLike(*text.first));
        const uint8_t visible = effect->visible;
        effect->visible = 0;
        // After the layout manager's own queueing of the frame's texts, as it does it.
        frame([&] {
            for (size_t i = 0; i < texts.size(); ++i)
                fonts[i]->putByString(texts[i].second.c_str());
            if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
                olf->draw();
        });
        effect->visible = visible;
        return inkOf(readFrame());
    }

    // The frame's ink with each text put by a font like its model on top of what shows.
    std::vector<bool> inkPutOver(const std::vector<std::pair<const _sOlfFont*, std::string>>& texts)
    {
        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        for (const auto& text : texts)
            fonts.push_back(fontLike(*text.first));
        frame([&] {
            for (size_t i = 0; i < texts.size(); ++i)
                fonts[i]->putByString(texts[i].second.c_str());
            if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
                olf->draw();
        });
        return inkOf(readFrame());
    }

    std::vector<bool> inkPutInstead(cVeloEffect* effect, const _sOlfFont& model,
                                    const std::string& text)
    {
        return inkPutInstead(effect, {{&model, text}});
    }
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
