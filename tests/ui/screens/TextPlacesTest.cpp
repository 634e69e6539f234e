// The generated layouts' texts stand apart and inside the 800 x 600 window, in both languages.
//
// Visible together means: the texts of one layout, on any of its trunks, since a layout's trunks
// play side by side (the shop's guide, help line and detail panel; the HUD's two blocks), except
// one code on several trunks, which is one text of alternative trunks (a dialog's kinds), and
// the pages of one leaf (the module lists that hold texts of their own, the shop's rows per
// sub-window), of which one shows at a time; and the texts of the layouts one screen shows at
// once (the screens below). The other texts are on every module list of their leaf, so one frame
// of each trunk and each page shows them all.
//
// A text's rectangle is its module's own, after a frame on the game's outline fonts: the text
// object's transform (its place and anchor, as the module computed them) and the box the font
// measures for the text it shows, hanging below and right of that point (with the marks that
// reach over the line, such as quotes). A module whose text the program sets (empty, or the
// table's blank) shows a probe instead: full-width characters, as many as fit the width the
// layout lays it out for, so that its whole column is free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/TextHelpers.h"
#include "engine/render/sFix.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tests/ui/screens/ShownTexts.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/modules/vlmOlfArrayText.h"
#include "ui/modules/vlmOlfArrayTextEx.h"
#include "ui/modules/vlmOlfDraw.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/screens/cVeloCardEntry.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloOpInst.h"
#include "ui/screens/rscDialogMessages.h"

#ifdef RC_GAME_FONTS
namespace {

using screentest::GameLayoutScope;
using screentest::Language;

constexpr float kHALF_WIDTH = 400.0f, kHALF_HEIGHT = 300.0f;

// In the screen plane: x right, y up, origin at the centre.
struct Rect
{
    float left, top, right, bottom;
    int32_t code;
    std::string page; // empty: on every list of its leaf
    std::string what;
};

bool overlap(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

std::string describe(const Rect& r)
{
    return r.what + " [" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) +
           " .. " + std::to_string(int(r.right)) + ", " + std::to_string(int(r.bottom)) + "]";
}

using shown_texts::Shown;
using shown_texts::shownOf;

// The width the font measures for a text; its height and its marks' reach above and left of
// the place (0 or less) when asked.
long measuredWidth(_sOlfFont* font, const char* text, int32_t encoding, long* height = nullptr,
                   long* above = nullptr, long* before = nullptr)
{
    long w = 0, h = 0, top = 0, left = 0;
    _sOlfFont::_nEncodingID = encoding;
    font->getBoundingInfoByString(text, w, h, top, left);
    if (height)
        *height = h;
    if (above)
        *above = std::min(0L, top);
    if (before)
        *before = std::min(0L, left);
    return w;
}

// Full-width "あ" (Shift-JIS) or "W", as many as fit width at the font's size.
std::string probe(_sOlfFont* font, int32_t width, bool japanese)
{
    const char* unit = japanese ? "\x82\xA0" : "W";
    std::string text;
    while (measuredWidth(font, (text + unit).c_str(), kVLM_ENCODING_SJIS) <= width)
        text += unit;
    return text;
}

bool blank(const char* text)
{
    return std::all_of(text, text + std::strlen(text), [](char c) { return c == ' '; });
}

// Sets a probe into every text of the module the program would set (those still empty or the
// table's blank).
void setProbes(cVeloEffect& effect, const layoutgen::GameTextModule& m, bool japanese)
{
    _vlkMomBase* mom = effect.getMom(m.code);
    const std::vector<Shown> shown = shownOf(mom);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!blank(shown[i].text))
            continue;
        const std::string text = probe(shown[i].font, m.width, japanese);
        switch (m.typeId) {
        case 2046: effect.setOlfText(m.code, text.c_str(), false); break;
        case 2051: effect.setOlfTextEx(m.code, text.c_str(), false); break;
        case 2050: effect.setOlfTextArray(m.code, long(i), text.c_str(), false); break;
        case 2052: effect.setOlfTextArrayEx(m.code, long(i), text.c_str(), false); break;
        default: break;
        }
    }
}

std::string pageOf(const layoutgen::GameTextModule& m)
{
    if (m.page < 0)
        return "";
    return "branch " + std::to_string(m.branchId) + " leaf " + std::to_string(m.leafId) +
           " list " + std::to_string(m.page);
}

// The rectangles of the modules of one trunk and page of the effect.
void collect(cVeloEffect& effect, const std::string& stem, uint32_t trunk, const std::string& page,
             const std::vector<layoutgen::GameTextModule>& modules, std::vector<Rect>& rects)
{
    for (const auto& m : modules) {
        if (m.trunk != trunk || pageOf(m) != page)
            continue;
        const std::string where = stem + " trunk " + std::to_string(trunk) +
                                  (page.empty() ? "" : " " + page) + " code " +
                                  std::to_string(m.code);
        const std::vector<Shown> shown = shownOf(effect.getMom(m.code));
        EXPECT_EQ(shown.size(), m.elements) << where << ": every text made";
        for (size_t i = 0; i < shown.size(); ++i) {
            long h = 0, above = 0, before = 0;
            const long w =
                measuredWidth(shown[i].font, shown[i].text, shown[i].encoding, &h, &above, &before);
            EXPECT_GT(w, 0) << where << " element " << i << " shows a text";
            const float x = shown[i].font->mtxTransform.m[0][3];
            const float y = shown[i].font->mtxTransform.m[1][3];
            rects.push_back({x + float(before), y - float(above), x + float(w), y - float(h),
                             m.code, page,
                             where + (shown.size() > 1 ? " element " + std::to_string(i) : "")});
        }
    }
}

// The rectangles of a layout's texts, trunk by trunk and page by page.
std::vector<Rect> rectsOf(const std::string& stem, bool japanese)
{
    const std::vector<layoutgen::GameTextModule> modules = layoutgen::gameTextModules(stem.c_str());
    std::set<uint32_t> trunks;
    for (const auto& m : modules)
        trunks.insert(m.trunk);
    std::vector<Rect> rects;
    for (uint32_t trunk : trunks) {
        cVeloEffect effect(VELO_GAMEPATH(stem.c_str()));
        effect.initialize(long(trunk));
        effect.active = effect.visible = 1;
        std::vector<const layoutgen::GameTextModule*> pages = {nullptr};
        for (const auto& m : modules)
            if (m.trunk == trunk && m.page >= 0 &&
                std::none_of(pages.begin(), pages.end(), [&](const auto* p) {
                    return p && pageOf(*p) == pageOf(m);
                }))
                pages.push_back(&m);
        for (const layoutgen::GameTextModule* page : pages) {
            if (page)
                effect.swapMomlist(page->branchId, page->leafId, uint32_t(page->page), 1);
            GameLayoutScope::frame();
            for (const auto& m : modules)
                if (m.trunk == trunk && pageOf(m) == (page ? pageOf(*page) : ""))
                    setProbes(effect, m, japanese);
            GameLayoutScope::frame();
            GameLayoutScope::frame();
            collect(effect, stem, trunk, page ? pageOf(*page) : "", modules, rects);
        }
        effect.destroy();
    }
    return rects;
}

// Pairs of rectangles that lie on one another, codes apart (the same code on another trunk is
// an alternative of it), and rectangles outside the window.
void expectApart(const std::vector<Rect>& rects, bool sameLayout)
{
    for (const Rect& r : rects)
        EXPECT_TRUE(r.left >= -kHALF_WIDTH && r.right <= kHALF_WIDTH && r.bottom >= -kHALF_HEIGHT &&
                    r.top <= kHALF_HEIGHT)
            << describe(r) << " runs out of the 800 x 600 window";
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t k = i + 1; k < rects.size(); ++k) {
            const Rect &a = rects[i], &b = rects[k];
            // One code on two trunks is one text of alternative trunks, unless the layout's
            // trunks show together.
            if (sameLayout && a.code == b.code &&
                a.what.substr(0, a.what.find(" element")) != b.what.substr(0, b.what.find(" element")) &&
                !layoutgen::gameTrunksShowTogether(a.what.substr(0, a.what.find(' ')).c_str()))
                continue;
            if (sameLayout && !a.page.empty() && !b.page.empty() && a.page != b.page)
                continue;
            EXPECT_FALSE(overlap(rects[i], rects[k]))
                << describe(rects[i]) << " lies on " << describe(rects[k]);
        }
}

class TextPlaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout manager made slot 0 from the data folder, which holds no fonts: the
        // game's gothic pair, as the manager sets it up.
        _sOlfFontManager* olf = _sOlfFontManager::create(nullptr, cVeloManager::kFONT_SLOTS);
        ASSERT_NE(olf, nullptr);
        const std::string folder = std::string(RC_GAME_FONTS) + "/FONT/Olf_FONT/";
        ASSERT_TRUE(olf->setupSlotFromFile(0, cVeloManager::kFONT_SLOT_ITEMS,
                                           (folder + "Olf1KNovaGoth-B-U.olf").c_str(),
                                           (folder + "Olf1KNovaGoth-B-U-V.olf").c_str(), nullptr,
                                           nullptr, 0));
    }

    GameLayoutScope scope;
};

// One layout's texts, alone: every generated layout with texts, in either language.
TEST_F(TextPlaces, EveryLayoutsTextsStandApartInsideTheWindow)
{
    int layouts = 0;
    for (const bool japanese : {true, false}) {
        const Language language(japanese);
        for (const std::string& stem : layoutgen::gameStems()) {
            if (layoutgen::gameTextModules(stem.c_str()).empty())
                continue;
            SCOPED_TRACE(stem + (japanese ? " (JP)" : " (EN)"));
            expectApart(rectsOf(stem, japanese), true);
            ++layouts;
        }
    }
    EXPECT_GT(layouts, 60) << "both languages' layouts with texts";
}

// The layouts a screen shows at once.
TEST_F(TextPlaces, TheLayoutsOfOneScreenKeepTheirTextsApart)
{
    const struct
    {
        const char* screen;
        std::vector<const char*> stems;
    } screens[] = {
        {"attract loop", {"A000_version_m", "A000_common_msg", "A150_message_windows_m",
                          "A160_4kai_news_window_m", "UKE000_acceptingChallenges_l"}},
        {"course selection", {"Common_basic_m", "TOU000_course_base_m", "T020_course_record_m",
                              "TOU000_bgm_select_m", "TOU000_menu_m"}},
        // A cabinet that waits for a challenger shows the in-shop banner over its mode choice,
        // the time attack's course selection and its race.
        {"mode choice, accepting challengers", {"UKE000_acceptingChallenges_l", "S220_mode_m"}},
        {"course selection, accepting challengers",
         {"UKE000_acceptingChallenges_l", "Common_basic_m", "TOU000_course_base_m",
          "T020_course_record_m", "TOU000_bgm_select_m", "TOU000_menu_m"}},
        {"race, accepting challengers",
         {"UKE000_acceptingChallenges_l", "RAC010_pre_l", "RAC000_info_LR_block_m"}},
        {"shop", {"Common_basic_m", "TUN000_common_menu_bar_m", "TUN000_tune_menu_base_m",
                  "TUN000_common_basic_m"}},
        {"found opponent", {"UKE000_acceptingChallenges_l", "Z060_driver_info_m",
                            "Z060_wait_crs_selection_m"}},
        // The matching's messages ("found_opponent") in the dialog under the banner.
        {"matching dialog", {"UKE000_acceptingChallenges_l", "Common_dialog_m"}},
        {"race", {"RAC010_pre_l", "RAC000_info_LR_block_m", "RAC040_finish_l"}},
        {"race end", {"RAC040_finish_l", "Mode_result_m"}},
        {"time attack result", {"T050_result_m", "T100_rank_up_m"}},
        // The time attack's continue and its retry or new course choice over the time limit
        // and the guide; the card insert prompt over the same.
        {"time attack continue", {"Common_basic_m", "T080_continue_m"}},
        // The other modes' continue (the story's, the battles' inquiry) over the same.
        {"continue", {"Common_basic_m", "Mode_continue_m"}},
        {"card insert", {"Common_basic_m", "S000_Dcard_m"}},
        // The car selection's car step: the car's name and drive, the story character's car,
        // the guide.
        {"car selection", {"Common_basic_m", "CAR020_type_car_name_m", "CAR020_type_rivaltype_m"}},
        // The card entry's prompt under the head line and over the time limit; the mode choice's
        // names and description over the guide.
        {"card entry", {"Common_basic_m", "S000_Dcard_m"}},
        {"mode choice", {"Common_basic_m", "S220_mode_m"}},
        // The garage's menu, details and car name over the guide; the card data view's pages
        // over it.
        {"garage", {"Common_basic_m", "S190_garage_m", "S190_garage_car_name_m"}},
        {"card data view", {"Common_basic_m", "S160_view_card_data_m"}},
        // The story's rival choice: the rival's name, team and course conditions beside the
        // course panel, over the music panel.
        {"rival choice",
         {"Common_basic_m", "K020_rival_menu_m", "TOU000_course_base_m", "TOU000_bgm_select_m"}},
    };
    for (const bool japanese : {true, false}) {
        const Language language(japanese);
        for (const auto& s : screens) {
            SCOPED_TRACE(std::string(s.screen) + (japanese ? " (JP)" : " (EN)"));
            for (size_t a = 0; a < s.stems.size(); ++a)
                for (size_t b = a + 1; b < s.stems.size(); ++b) {
                    const std::vector<Rect> first = rectsOf(s.stems[a], japanese);
                    const std::vector<Rect> second = rectsOf(s.stems[b], japanese);
                    ASSERT_FALSE(first.empty() || second.empty());
                    for (const Rect& x : first)
                        for (const Rect& y : second)
                            EXPECT_FALSE(overlap(x, y)) << describe(x) << " lies on " << describe(y);
                }
        }
    }
}

// The card's explanation shows its texts while it is open; closed, it stays up (its screen is
// not hidden) through the new card's avatar, name and home steps, and shows none of them there,
// in either language: they would lie on the home list's rows.
TEST_F(TextPlaces, TheCardsExplanationClosedShowsNoText)
{
    for (const bool japanese : {true, false}) {
        SCOPED_TRACE(japanese ? "JP" : "EN");
        const Language language(japanese);
        cVeloCardEntry entry;
        entry.initialize(VELO_GAMEPATH("S000_Dcard_m"));
        ASSERT_NE(entry.explain, nullptr);
        const auto texts = [&] {
            int shown = 0;
            for (long code : {1L, 2L, 3L})
                for (const Shown& t : shownOf(entry.explain->getMom(code)))
                    shown += measuredWidth(t.font, t.text, t.encoding) > 0 ? 1 : 0;
            return shown;
        };
        entry.startCardExplain();
        GameLayoutScope::frames(3);
        // Japanese: code 3's two lines (the others keep the layout's own, empty); English: all
        // eight.
        EXPECT_EQ(texts(), japanese ? 2 : 8) << "open";
        entry.endCardExplain();
        GameLayoutScope::frames(3);
        EXPECT_TRUE(entry.explain->visible);
        EXPECT_EQ(entry.explain->currentMomlistId(), 3u);
        EXPECT_EQ(texts(), 0) << "closed";
        entry.destroy();
    }
}

// The selection steps' guide descriptions and the line under them (pool texts of
// "Common_basic_m"), in either language: each inside the width its module is laid out for, so in
// the place the screens keep free for it, clear of the keys' names beside it and of each other.
TEST_F(TextPlaces, TheGuidesPoolTextsStandInTheirLines)
{
    int32_t width = 0;
    for (const auto& m : layoutgen::gameTextModules("Common_basic_m"))
        if (m.trunk == uint32_t(cVeloOpInst::kTRUNK) && m.code == 3)
            width = m.width;
    ASSERT_GT(width, 0);
    int measured = 0;
    for (const bool japanese : {true, false}) {
        const Language language(japanese);
        cVeloOpInst* panel = createOpInst();
        ASSERT_NE(panel, nullptr);
        panel->active = panel->visible = 1;
        for (int32_t title : {0, 1, 2, 3, 4, 8, 9, 10}) {
            SCOPED_TRACE(std::string(japanese ? "JP" : "EN") + " pool text " + std::to_string(title));
            for (int i = 0; i < cVeloOpInst::kROWS; ++i) {
                panel->buttonKind[i] = 1;
                panel->rowText[i] = japanese ? "\x8c\x88\x92\xe8" : "Select";
            }
            panel->titleNumber = title;
            panel->titleNumber2 = 30;
            panel->setparam();
            GameLayoutScope::frames(3 * 16);
            std::vector<Rect> rects;
            for (long code : {2L, 3L}) {
                const std::vector<Shown> shown = shownOf(panel->getMom(code));
                for (size_t i = 0; i < shown.size(); ++i) {
                    long h = 0, above = 0, before = 0;
                    const long w = measuredWidth(shown[i].font, shown[i].text, shown[i].encoding,
                                                 &h, &above, &before);
                    if (w == 0)
                        continue;
                    const float x = shown[i].font->mtxTransform.m[0][3];
                    const float y = shown[i].font->mtxTransform.m[1][3];
                    const std::string what = "code " + std::to_string(code) + " element " +
                                             std::to_string(i) + " \"" + shown[i].text + "\"";
                    if (code == 3) {
                        EXPECT_LE(w, width) << what;
                        ++measured;
                    }
                    rects.push_back({x + float(before), y - float(above), x + float(w),
                                     y - float(h), int32_t(code), "", what});
                }
            }
            EXPECT_EQ(rects.size(), 5u) << "three keys' names and two lines";
            expectApart(rects, false);
        }
        disposeOpInst(panel);
    }
    EXPECT_EQ(measured, 2 * 8 * 2);
}

// The race HUD's right block writes the drivers' names and, in turn, each driver's car name,
// team name and shop line (a prefecture or region and a shop's nickname): the longest of them
// the game writes stay inside the window on every trunk of the block (story, versus and online,
// time attack), in either language.
TEST_F(TextPlaces, TheRightBlocksDriverTextsStayInsideTheWindow)
{
    const struct
    {
        const char* what;
        long code;
        const char* text; // Shift-JIS
    } texts[] = {
        // Six full-width characters, the most the name entry takes.
        {"rival name", 11, "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65"},
        {"driver name", 12, "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65"},
        // "コルヴァン COR17": the full set's longest car names, a maker of five full-width
        // characters and a code of five.
        {"rival's car", 20, "\x83\x52\x83\x8B\x83\x94\x83\x40\x83\x93 COR17"},
        // "神奈川県 ゲームセンター横浜店": a region and a shop nickname of ten full-width
        // characters.
        {"driver's shop line", 21,
         "\x90\x5F\x93\xDE\x90\xEC\x8C\xA7 \x83\x51\x81\x5B\x83\x80\x83\x5A\x83\x93"
         "\x83\x5E\x81\x5B\x89\xA1\x95\x6C\x93\x58"},
    };
    int measured = 0;
    for (const bool japanese : {true, false}) {
        const Language language(japanese);
        for (const uint32_t trunk : {2u, 3u, 4u}) {
            SCOPED_TRACE(std::string(japanese ? "JP" : "EN") + " trunk " + std::to_string(trunk));
            cVeloEffect effect(VELO_GAMEPATH("RAC000_info_LR_block_m"));
            effect.initialize(long(trunk));
            effect.active = effect.visible = 1;
            GameLayoutScope::frame();
            for (const auto& t : texts)
                if (effect.getMom(t.code))
                    effect.setOlfText(t.code, t.text, true);
            GameLayoutScope::frames(3);
            for (const auto& t : texts) {
                for (const Shown& shown : shownOf(effect.getMom(t.code))) {
                    long h = 0, above = 0, before = 0;
                    const long w = measuredWidth(shown.font, shown.text, shown.encoding, &h,
                                                 &above, &before);
                    ASSERT_GT(w, 0) << t.what;
                    ++measured;
                    const float x = shown.font->mtxTransform.m[0][3];
                    const float y = shown.font->mtxTransform.m[1][3];
                    EXPECT_TRUE(x + float(before) >= -kHALF_WIDTH && x + float(w) <= kHALF_WIDTH &&
                                y - float(h) >= -kHALF_HEIGHT && y - float(above) <= kHALF_HEIGHT)
                        << t.what << " runs from x " << x << " to " << x + float(w);
                }
            }
            effect.destroy();
        }
    }
    // Names on the story's and versus' trunks, the rest on all three.
    EXPECT_EQ(measured, 2 * (4 + 4 + 3));
}

// A driver's text longer than the row left from its place (a shop's nickname fills its 64
// characters) is cut before the window's right edge, between characters; one that fits shows
// whole.
TEST_F(TextPlaces, TheRightBlockCutsATextThatWouldRunPastTheWindow)
{
    const Language language(true);
    std::string longest;
    for (int i = 0; i < 40; ++i)
        longest += "\x82\x6F"; // full-width P
    const std::string car = "\x83\x52\x83\x8B\x83\x94\x83\x40\x83\x93 COR17";
    cVelo2DRightBlock block(VELO_GAMEPATH(cVelo2DRightBlock::kSTEM));
    block.initialize(4);
    ASSERT_TRUE(block.loaded);
    block.setDriverText(1, longest.c_str());
    block.setRivalText(1, car.c_str());
    for (int i = 0; i < 3; ++i) {
        GameLayoutScope::frame();
        block.tick(0.0f);
    }
    const std::vector<Shown> driver = shownOf(block.getMom(21));
    const std::vector<Shown> rival = shownOf(block.getMom(20));
    ASSERT_EQ(driver.size(), 1u);
    ASSERT_EQ(rival.size(), 1u);
    const std::string cut = driver[0].text;
    EXPECT_FALSE(cut.empty());
    EXPECT_LT(cut.size(), longest.size()) << "cut";
    EXPECT_EQ(cut.size() % 2, 0u) << "between two-byte characters";
    EXPECT_EQ(longest.compare(0, cut.size(), cut), 0) << "the text's beginning";
    const long w = measuredWidth(driver[0].font, driver[0].text, driver[0].encoding);
    const float x = driver[0].font->mtxTransform.m[0][3];
    EXPECT_LE(x + float(w), kHALF_WIDTH) << "inside the window";
    EXPECT_GT(x + float(w), kHALF_WIDTH - 40.0f) << "as much as fits";
    EXPECT_EQ(std::string(rival[0].text), car) << "a text that fits shows whole";
    block.destroy();
}

// The result's figures each stand under a caption of the layout's own, in either language: the
// points would otherwise be a column of bare numbers.
TEST_F(TextPlaces, TheResultsFiguresStandUnderTheirCaptions)
{
    const struct
    {
        int32_t figure, caption;
        const char* text;
    } rows[] = {{8, 108, "ADVANTAGE"},        {10, 110, "BATTLE POINTS"},
                {11, 111, "WIN BONUS"},       {12, 112, "ADVANTAGE BONUS"},
                {13, 113, "SECOND WIN BONUS"}, {14, 114, "TOTAL POINTS"}};
    for (const bool japanese : {true, false}) {
        const Language language(japanese);
        for (uint32_t trunk : {0u, 1u}) {
            SCOPED_TRACE(std::string(japanese ? "JP" : "EN") + " trunk " + std::to_string(trunk));
            cVeloEffect effect(VELO_GAMEPATH("Mode_result_m"));
            effect.initialize(long(trunk));
            effect.active = effect.visible = 1;
            GameLayoutScope::frames(3);
            for (const auto& r : rows) {
                const std::vector<Shown> caption = shownOf(effect.getMom(r.caption));
                const std::vector<Shown> figure = shownOf(effect.getMom(r.figure));
                ASSERT_EQ(caption.size(), 1u) << r.text;
                ASSERT_EQ(figure.size(), 1u) << r.text;
                EXPECT_STREQ(caption[0].text, r.text);
                const float cx = caption[0].font->mtxTransform.m[0][3];
                const float cy = caption[0].font->mtxTransform.m[1][3];
                const float fx = figure[0].font->mtxTransform.m[0][3];
                const float fy = figure[0].font->mtxTransform.m[1][3];
                EXPECT_FLOAT_EQ(cx, fx) << r.text << ": one column";
                EXPECT_GT(cy, fy) << r.text << ": the caption above";
                EXPECT_LT(cy - fy, 60.0f) << r.text << ": right above";
            }
            effect.destroy();
        }
    }
}

// Every message the dialogs show (the session end's card and password messages among them)
// keeps its title and lines inside the box its layout gives the dialog's text modules (and so
// inside the window), in either language. Three Japanese lines set their own glyph size in their
// markup ($p[17], $x[19]) and are wider than the window at it, three English ones reach into the
// box's margin: the dialog breaks those six, and only those, onto a further line.
TEST_F(TextPlaces, EveryDialogMessageStaysInsideItsBox)
{
    const struct
    {
        const char* name;
        const sDialogMsg& (*record)();
    } messages[] = {
        {"purchase_short", &rscDialogMessages::purchase_short},
        {"purchase", &rscDialogMessages::purchase},
        {"exitshop_wide", &rscDialogMessages::exitshop_wide},
        {"exitshop", &rscDialogMessages::exitshop},
        {"discardreject", &rscDialogMessages::discardreject},
        {"reject", &rscDialogMessages::reject}, {"rejected", &rscDialogMessages::rejected},
        {"forbiddenword", &rscDialogMessages::forbiddenword},
        {"cardmsg_takeit", &rscDialogMessages::cardmsg_takeit},
        {"cardmsg_issueing", &rscDialogMessages::cardmsg_issueing},
        {"cardmsg_notforget", &rscDialogMessages::cardmsg_notforget},
        {"cardmsg_empty0", &rscDialogMessages::cardmsg_empty0},
        {"cardmsg_empty1", &rscDialogMessages::cardmsg_empty1},
        {"needcard_netbattle", &rscDialogMessages::needcard_netbattle},
        {"closing_nocardplay", &rscDialogMessages::closing_nocardplay},
        {"closing_continue", &rscDialogMessages::closing_continue},
        {"accessing_nograyout", &rscDialogMessages::accessing_nograyout},
        {"accessing_checking", &rscDialogMessages::accessing_checking},
        {"networkerr", &rscDialogMessages::networkerr}, {"waitit", &rscDialogMessages::waitit},
        {"upgrading", &rscDialogMessages::upgrading},
        {"upgradingfinish", &rscDialogMessages::upgradingfinish},
        {"ejectnoupgrading", &rscDialogMessages::ejectnoupgrading},
        {"ejectnoupgradingoffline", &rscDialogMessages::ejectnoupgradingoffline},
        {"cannotupgrade", &rscDialogMessages::cannotupgrade},
        {"quitupgrade", &rscDialogMessages::quitupgrade},
        {"offlineupgrade", &rscDialogMessages::offlineupgrade},
        {"issuepasswd0", &rscDialogMessages::issuepasswd0},
        {"issuepasswd1", &rscDialogMessages::issuepasswd1},
        {"issuedpasswd", &rscDialogMessages::issuedpasswd},
        {"alreadyhave", &rscDialogMessages::alreadyhave},
        {"dotnetadv", &rscDialogMessages::dotnetadv},
        {"search_opponent", &rscDialogMessages::search_opponent},
        {"found_opponent", &rscDialogMessages::found_opponent},
        {"notfound_publicbattle", &rscDialogMessages::notfound_publicbattle},
        {"betrieve_opponent", &rscDialogMessages::betrieve_opponent},
        {"coursefix", &rscDialogMessages::coursefix},
        {"disconnect", &rscDialogMessages::disconnect},
        {"disconnect_server", &rscDialogMessages::disconnect_server},
        {"disconnect_opponent", &rscDialogMessages::disconnect_opponent},
        {"opponent_info_missing", &rscDialogMessages::opponent_info_missing},
        {"opponent_vs_rival_gone", &rscDialogMessages::opponent_vs_rival_gone},
        {"disconnect_first_reconnect", &rscDialogMessages::disconnect_first_reconnect},
        {"update_ranking", &rscDialogMessages::update_ranking},
        {"updatedb", &rscDialogMessages::updatedb},
        {"success_promote", &rscDialogMessages::success_promote},
        {"demote", &rscDialogMessages::demote}, {"avoid_demote", &rscDialogMessages::avoid_demote},
        {"fail_promote", &rscDialogMessages::fail_promote},
        {"adjourn_promote", &rscDialogMessages::adjourn_promote},
        {"adjourn_demote", &rscDialogMessages::adjourn_demote},
        {"mychara", &rscDialogMessages::mychara},
        {"offline_write", &rscDialogMessages::offline_write},
        {"removeit", &rscDialogMessages::removeit}, {"cancel", &rscDialogMessages::cancel},
        {"offline_interim", &rscDialogMessages::offline_interim},
        {"networkerr_interim", &rscDialogMessages::networkerr_interim},
        {"disable_interim", &rscDialogMessages::disable_interim},
        {"carderr_empty", &rscDialogMessages::carderr_empty},
        {"systemerr_jvs_com", &rscDialogMessages::systemerr_jvs_com},
        {"systemerr_jvs_notfullfill", &rscDialogMessages::systemerr_jvs_notfullfill},
        {"systemerr_eth0_linkdown", &rscDialogMessages::systemerr_eth0_linkdown},
        {"systemerr_unknown", &rscDialogMessages::systemerr_unknown},
    };
    const std::set<std::string> wrapped = {"cannotupgrade (JP)", "adjourn_promote (JP)",
                                           "adjourn_demote (JP)", "discardreject (EN)",
                                           "cardmsg_empty0 (EN)", "cannotupgrade (EN)"};
    std::map<long, int32_t> boxWidth;
    for (const auto& m : layoutgen::gameTextModules("Common_dialog_m"))
        boxWidth[m.code] = m.width;
    const auto lineFeeds = [](const char* text) {
        return text ? std::count(text, text + std::strlen(text), '\n') : 0;
    };
    cVeloManager::get()->createMessageDialog();
    cVeloMessageDialog* dialog = cVeloManager::get()->messageDialog;
    ASSERT_NE(dialog, nullptr);
    int texts = 0, broken = 0;
    for (const bool japanese : {true, false}) {
        const Language language(japanese);
        for (const auto& m : messages) {
            const std::string name = std::string(m.name) + (japanese ? " (JP)" : " (EN)");
            SCOPED_TRACE(name);
            dialog->set(m.record());
            dialog->start();
            GameLayoutScope::frames(64);
            const char* const* given = japanese ? m.record().japanese : m.record().english;
            long feedsGiven = 0, feedsShown = 0;
            for (int k = 0; k < 4; ++k)
                feedsGiven += lineFeeds(given[k]);
            for (long code : {1L, 2L}) {
                for (const Shown& shown : shownOf(dialog->dialog->getMom(code))) {
                    long h = 0, above = 0, before = 0;
                    const long w = measuredWidth(shown.font, shown.text, shown.encoding, &h,
                                                 &above, &before);
                    if (w == 0)
                        continue;
                    ++texts;
                    feedsShown += lineFeeds(shown.text);
                    const float x = shown.font->mtxTransform.m[0][3];
                    const float y = shown.font->mtxTransform.m[1][3];
                    // Anchored at its top left: the box is the module's width from its place.
                    EXPECT_GT(boxWidth[code], 0);
                    EXPECT_LE(w, boxWidth[code]) << "module " << code << " runs from x " << x
                                                 << " to " << x + float(w);
                    EXPECT_TRUE(x + float(before) >= -kHALF_WIDTH && x + float(w) <= kHALF_WIDTH &&
                                y - float(h) >= -kHALF_HEIGHT && y - float(above) <= kHALF_HEIGHT)
                        << "module " << code << " leaves the window";
                }
            }
            const bool twoLines = feedsShown > feedsGiven;
            EXPECT_EQ(twoLines, wrapped.count(name) != 0) << "broken onto a further line";
            broken += twoLines ? 1 : 0;
            dialog->end();
            GameLayoutScope::frames(64);
        }
    }
    EXPECT_EQ(broken, 6);
    cVeloManager::get()->disposeMessageDialog();
    EXPECT_GT(texts, 150) << "the titles and lines of both languages were measured";
}

// The dialog's line breaking, on the game's gothic at 16 points: texts that fit stay as they
// are; a longer one is broken before the last character that fits, never inside an escape or a
// two-byte character and never before a character that must not begin a line; the lines keep
// every byte of the text.
TEST_F(TextPlaces, WrappingBreaksOnlyWhereALineMayBreak)
{
    _sOlfFont font(0);
    font.setAttribute(0x1, 16, 16, 0, 0, -1, 0, _sSerial::_sColor8::black);
    const auto width = [&](const std::string& text) {
        return measuredWidth(&font, text.c_str(), kVLM_ENCODING_SJIS);
    };
    const std::string a = "\x82\xA0";    // あ
    const std::string stop = "\x81\x42"; // 。, which no line begins with
    std::string five, eleven;
    for (int i = 0; i < 5; ++i)
        five += a;
    for (int i = 0; i < 11; ++i)
        eleven += a;
    const long fiveWide = width(five);
    ASSERT_GT(fiveWide, 0);
    const struct
    {
        const char* name;
        std::string text;
        long room;
        std::vector<std::string> lines; // empty: the text as it is
    } cases[] = {
        {"a text that fits", "Press START", 1000, {}},
        {"eleven characters by fives", eleven, fiveWide, {five, five, a}},
        {"markup stays whole and goes on", "$x[19]" + eleven + "$x", width("$x[19]" + five),
         {"$x[19]" + five, five, a + "$x"}},
        {"a stop takes the character before it down", five + stop + five, fiveWide,
         {a + a + a + a, a + stop + a + a + a, a + a}},
        {"a lone character wider than the room", a + a, 4, {a, a}},
        {"a line feed of its own starts a line", a + a + "\n" + five + a, fiveWide,
         {a + a, five, a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wrapped = wrapOlfText(&font, c.text.c_str(), c.room);
        if (c.lines.empty()) {
            EXPECT_EQ(wrapped, c.text);
            continue;
        }
        std::vector<std::string> lines(1);
        for (char ch : wrapped) {
            if (ch == '\n')
                lines.emplace_back();
            else
                lines.back() += ch;
        }
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_EQ(wrapOlfText(&font, nullptr, 100), "");
    EXPECT_EQ(wrapOlfText(nullptr, eleven.c_str(), 10), eleven) << "no font: as it is";
}

// The boot steps write their progress ("Initializing Model... 86 %", the network's lines) on
// the debug text's rows from the window's height / 32 (row 18 of 16-pixel cells on 600 lines)
// and one below it, while the message dialog shows "Initializing ...": the dialog's texts stand
// above those rows.
TEST_F(TextPlaces, TheBootDialogStandsAboveTheBootStepsProgressLines)
{
    const Language language(false);
    const float firstRowTop = kHALF_HEIGHT - float((600 / 32) * _sFix::kCELL_HEIGHT);
    const std::vector<Rect> rects = rectsOf("Common_dialog_m", false);
    ASSERT_FALSE(rects.empty());
    for (const Rect& r : rects)
        EXPECT_GT(r.bottom, firstRowTop) << describe(r);
}

} // namespace
#endif
