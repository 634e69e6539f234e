// The fixed screens of a new player's way to the story's first race in the real application
// frame, on the game's outline fonts: the card entry's insert prompt, the car step's name and
// drive, the mode choice with its description, the rival choice. At each list a screen shows,
// every text of its layouts there (the layouts' own labels and the texts the program writes,
// here a sample each) is drawn inside the rectangle its font measures at its module's place, no
// two of those rectangles meet, and no ink lies outside them: the screen reads as separate
// lines, not as a bare marker or a pile.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/main/TextInk.h"
#include "tests/ui/screens/ShownTexts.h"
#include "text/sOlfFont.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/modules/vlmOlfDraw.h"
#include "ui/screens/cVeloGameMode.h"

namespace screentexts {

// A text the program writes, as the screen's own code does: plain (2051) or an element of an
// array (2052), or through the plain modules' setter (2046); Shift-JIS.
struct Written
{
    long code;
    long element; // -1: a plain text
    const char* text;
    bool plainModule = false;
};

// A layout of a screen, at one module list of one leaf.
struct Part
{
    const char* stem;
    uint32_t trunk, branch, leaf, list;
    std::vector<Written> written;
};

struct ScreenCase
{
    const char* name;
    std::vector<Part> parts;
    // The texts the screen shows at least: its question, items and guide, a list's rows.
    size_t texts = 1;
};

// The effects of a case, destroyed however the case ends.
struct Effects
{
    std::vector<std::unique_ptr<cVeloEffect>> all;
    ~Effects()
    {
        for (auto& e : all)
            e->destroy();
    }
};

class ScreenTextsFrame : public textink::TextFrameTest
{
};

} // namespace screentexts


using screentexts::ScreenTextsFrame;

TEST_F(ScreenTextsFrame, EachFixedScreensTextsAreDrawnApartInTheirOwnRectangles)
{
    const int w = int(textink::kWIDTH), h = int(textink::kHEIGHT);
    const std::vector<screentexts::ScreenCase> cases = {
        {"card entry: insert prompt", {{"S000_Dcard_m", 0, 0, 0, 0, {}}}},
        {"card entry: card read", {{"S000_Dcard_m", 0, 0, 0, 1, {}}}},
        {"car step", {{"CAR020_type_car_name_m", 0, 0, 0, 0,
                       {{2, 0, "FR"}, {3, 0, "5 speed"}, {4, -1, "Akel D15"}}},
                      {"CAR020_type_rivaltype_m", 0, 0, 0, 0,
                       {{10, -1, "Ren0"}, {11, -1, "Kirimi Pass Union"}}}}},
        {"mode choice: story at the cursor",
         {{"S220_mode_m", 0, 0, 0, 0, {}}, {"S220_mode_m", 1, 0, 0, 0, {}}}},
        {"mode choice: time attack at the cursor",
         {{"S220_mode_m", 0, 0, 0, 1, {}}, {"S220_mode_m", 1, 0, 0, 1, {}}}},
        {"rival choice",
         {{"K020_rival_menu_m", 0, 0, 0, 10,
           {{4, 0, "Clockwise"}, {4, 1, "Clear"}, {4, 2, "Day"}, {20, -1, "Ren0"},
            {21, -1, "Kirimi Pass Union"}}}}},
        // The time attack's continue over its time limit: the question with the item at the
        // cursor marked, the one decided, the coin request, the retry or new course choice;
        // with a sample of the battles' inquiry text, which its module keeps a place for.
        {"continue: yes at the cursor",
         {{"T080_continue_m", 0, 0, 0, 1, {{2, -1, "Game Over"}}},
          {"Common_basic_m", 1, 0, 0, 0, {}}}},
        {"continue: no decided", {{"T080_continue_m", 0, 0, 0, 4, {{2, -1, "Game Over"}}}}},
        {"continue: coin", {{"T080_continue_m", 0, 0, 0, 5, {{2, -1, "Game Over"}}}}},
        {"continue: new course at the cursor",
         {{"T080_continue_m", 0, 0, 0, 9, {{2, -1, "Game Over"}}}}},
        // The rank-in: its captions over the run's time and ranks, on line and off.
        {"rank-in", {{"T100_rank_up_m", 0, 0, 0, 0,
                      {{1, -1, "0'37\"176", true}, {2, -1, "12th", true}, {6, -1, "1st", true}}}}},
        {"rank-in offline",
         {{"T100_rank_up_m", 0, 0, 0, 1,
           {{1, -1, "0'37\"176", true}, {2, -1, "---", true}, {6, -1, "1st", true}}}}},
        // The other modes' continue (the story's, the battles'): the question with its two
        // items, the item under the cursor marked and what it does, the guide; the coin request.
        {"online continue: inquiry at the cursor",
         {{"Mode_continue_m", 0, 0, 0, 1, {{2, -1, "Continuing Online Battle Inquiry."}}},
          {"Common_basic_m", 1, 0, 0, 0, {}}},
         5},
        {"online continue: game over decided",
         {{"Mode_continue_m", 0, 0, 0, 4, {{2, -1, "Game Over"}}}},
         4},
        {"continue: coin", {{"Mode_continue_m", 0, 0, 0, 5, {{2, -1, "Game Over"}}}}, 2},
        // The story's challenge and rematch choices: the question, the challenge or the rematch
        // and the expedition, the item at the cursor marked, the guide while it is open; with a
        // sample of the inquiry text.
        {"story continue: the challenge at the cursor",
         {{"Mode_continue_m", 0, 0, 0, 8, {{2, -1, "Game Over"}}}},
         5},
        {"story continue: the expedition decided after a loss",
         {{"Mode_continue_m", 0, 0, 0, 16, {{2, -1, "Game Over"}}}},
         4},
        // The online driver-class result's driver panel: the player's name and team.
        {"driver-class result: driver",
         {{"Z000_class_m", 0, 0, 0, 0, {{1, -1, "PLAYER", true}, {2, -1, "Kirimi Runners", true}}}},
         2},
        // The course selection's course menu, a name a row, and its direction, weather and
        // time menus' rows.
        {"course menu", {{"TOU000_menu_m", 0, 0, 0, 0, {}}}, 6},
        {"direction menu", {{"TOU000_menu_m", 1, 0, 0, 0, {}}}},
        {"weather menu", {{"TOU000_menu_m", 2, 0, 0, 0, {}}}},
        {"time menu", {{"TOU000_menu_m", 3, 0, 0, 0, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screentexts::Effects made;
        auto& effects = made.all;
        for (const auto& part : c.parts) {
            effects.push_back(std::make_unique<cVeloEffect>(VELO_GAMEPATH(part.stem)));
            cVeloEffect& e = *effects.back();
            e.initialize(long(part.trunk));
            ASSERT_TRUE(e.loaded) << part.stem;
            e.active = e.visible = 1;
            e.pushMomlistSwap(part.branch, part.leaf, part.list);
        }
        frames(64);
        for (size_t p = 0; p < c.parts.size(); ++p)
            for (const auto& t : c.parts[p].written) {
                const bool set = t.plainModule
                                     ? effects[p]->setOlfText(t.code, t.text, true)
                                     : t.element < 0
                                     ? effects[p]->setOlfTextEx(t.code, t.text, true)
                                     : effects[p]->setOlfTextArrayEx(t.code, t.element, t.text, true);
                ASSERT_TRUE(set) << c.parts[p].stem << " code " << t.code;
            }
        frames(64);
        const std::vector<bool> shown = textink::inkOf(textink::readFrame());
        std::vector<bool> bare;
        {
            std::vector<cVeloEffect*> all;
            for (auto& e : effects)
                all.push_back(e.get());
            const textink::HiddenEffects hidden(all);
            frames(8);
            bare = textink::inkOf(textink::readFrame());
        }

        // Every text module of the parts' trunks on every list or on the part's list.
        std::vector<textink::TextBox> boxes;
        for (size_t p = 0; p < c.parts.size(); ++p) {
            const screentexts::Part& part = c.parts[p];
            for (const layoutgen::GameTextModule& m : layoutgen::gameTextModules(part.stem)) {
                if (m.trunk != part.trunk ||
                    (m.page >= 0 && (m.branchId != part.branch || m.leafId != part.leaf ||
                                     uint32_t(m.page) != part.list)))
                    continue;
                const std::string what = std::string(part.stem) + " code " + std::to_string(m.code);
                const std::vector<shown_texts::Shown> texts =
                    shown_texts::shownOf(effects[p]->getMom(m.code));
                ASSERT_EQ(texts.size(), m.elements) << what;
                for (size_t i = 0; i < texts.size(); ++i) {
                    textink::TextBox box = textink::boxOf(*texts[i].font, texts[i].text,
                                                          texts[i].encoding,
                                                          what + " element " + std::to_string(i));
                    EXPECT_GT(box.right, box.left) << box.what << " shows a text";
                    if (box.right > box.left)
                        boxes.push_back(std::move(box));
                }
            }
        }
        ASSERT_FALSE(boxes.empty()) << "a screen of texts";
        EXPECT_GE(boxes.size(), c.texts) << "texts the screen shows";
        for (const textink::TextBox& b : boxes)
            EXPECT_TRUE(b.left >= 0 && b.right <= w && b.top >= textink::firstTextRow() &&
                        b.bottom <= h)
                << b.what << " lies outside the window, below the markers";
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b)
                EXPECT_FALSE(textink::meet(boxes[a], boxes[b]))
                    << boxes[a].what << " meets " << boxes[b].what;

        // The ink the screen draws: some in every box, none outside them.
        int outside = 0;
        const std::vector<int> inBox = textink::inkInBoxes(shown, bare, boxes, &outside);
        for (size_t b = 0; b < boxes.size(); ++b)
            EXPECT_GT(inBox[b], 20) << boxes[b].what << " draws its text in its rectangle";
        EXPECT_EQ(outside, 0) << "text ink outside every text's rectangle";
    }
}

// The mode choice with the online and in-shop battles not offered (alpha 0.2, as the mode
// selection gives a mode it does not offer) and the story and time attack offered: the offered
// modes' names are drawn in white, the others in a fifth of it over the black frame, still there.
TEST_F(ScreenTextsFrame, AModeNotOfferedShowsDimmed)
{
    cVeloEffect held(VELO_GAMEPATH("S220_mode_m"));
    held.initialize(0);
    ASSERT_TRUE(held.loaded);
    held.active = held.visible = 0;
    VlkDataInst* inst = held.getVeloData() ? held.getVeloData()->getDataInst() : nullptr;
    ASSERT_NE(inst, nullptr);
    cVeloGameMode mode;
    mode.initialize(inst);
    ASSERT_NE(mode.panel, nullptr);
    const float alpha[cGameMode::kMODES] = {1.0f, 1.0f, 0.2f, 0.2f};
    for (int i = 0; i < cGameMode::kMODES; ++i)
        mode.panel->panelAlpha[i] = alpha[i];
    mode.setCursor(1);
    mode.start();
    frames(64);
    const std::vector<uint32_t> shown = textink::readFrame();
    for (long row = 0; row < cGameMode::kMODES; ++row) {
        const std::string what = "mode " + std::to_string(row);
        auto* name = dynamic_cast<_vlmOlfDraw*>(mode.panel->getMom(cGameMode::kNAME_CODE + row));
        ASSERT_NE(name, nullptr) << what;
        const textink::TextBox box = textink::boxOf(*name->font, name->text, name->encoding, what);
        ASSERT_GT(box.right, box.left) << what;
        // The brightest grey of the name: white text takes all three channels alike.
        int brightest = 0, lit = 0;
        for (int y = std::max(box.top, 0); y < std::min(box.bottom, int(textink::kHEIGHT)); ++y)
            for (int x = std::max(box.left, 0); x < std::min(box.right, int(textink::kWIDTH)); ++x) {
                const uint32_t p = shown[size_t(y) * textink::kWIDTH + size_t(x)];
                const int grey = std::min({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
                brightest = std::max(brightest, grey);
                lit += grey > 0x18;
            }
        EXPECT_GT(lit, 20) << what << " is drawn";
        if (alpha[row] == 1.0f) {
            EXPECT_GE(brightest, 0xE0) << what << " offered: white";
        } else {
            EXPECT_GE(brightest, 0x28) << what << " not offered: still to be read";
            EXPECT_LE(brightest, 0x48) << what << " not offered: a fifth of white (0x33)";
        }
    }
    mode.end();
    mode.destroy();
    held.destroy();
}
