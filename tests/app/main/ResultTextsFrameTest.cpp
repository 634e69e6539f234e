// The result screens' and the time attack's other fixed screens' texts in the real application
// frame, on the game's outline fonts: each text
// a result layout shows is drawn where the layout places it, inside the rectangle its font
// measures at its module's place, and no two of those rectangles meet, so the screen reads as
// separate lines instead of one pile of digits; the screens that show texts of their own (a
// question, its items, captions) show them on the module lists the program switches to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/main/TextInk.h"
#include "text/sOlfFont.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/vlmOlfDraw.h"

namespace resulttexts {

// A text's rectangle in window pixels from the top left, a pixel wider on each side for the
// glyphs' filtered edges.
struct Box
{
    int left, top, right, bottom;
    std::string what;
};

bool inside(const Box& b, int x, int y)
{
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

bool meet(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class ResultTextsFrame : public textink::TextFrameTest
{
};

// A text object of a module as it shows: its box (see Box) and its text.
struct Shown
{
    Box box;
    std::string text;
};

// The text objects of a text module (2046 or a 2050 array): its boxes hang from each object's
// place; marks above the line (a quote, an accent) reach the measured top's distance over it.
std::vector<Shown> shownOf(cVeloEffect& effect, long code)
{
    std::vector<std::pair<_sOlfFont*, const char*>> objects;
    std::vector<int32_t> encodings;
    _vlkMomBase* mom = effect.getMom(code);
    if (auto* d = dynamic_cast<_vlmOlfDraw*>(mom)) {
        objects.push_back({d->font, d->text});
        encodings.push_back(d->encoding);
    } else if (auto* a = dynamic_cast<cVlmOlfArray*>(mom)) {
        for (uint32_t i = 0; i < a->count() && i < a->entries.size(); ++i) {
            objects.push_back({a->fonts[i], a->entries[i].text});
            encodings.push_back(a->entries[i].encoding);
        }
    }
    std::vector<Shown> shown;
    for (size_t i = 0; i < objects.size(); ++i) {
        _sOlfFont* font = objects[i].first;
        long tw = 0, th = 0, top = 0, left = 0;
        _sOlfFont::_nEncodingID = encodings[i];
        font->getBoundingInfoByString(objects[i].second, tw, th, top, left);
        // The screen plane (x right, y up, origin at the centre) one to one on the window.
        const int x = int(textink::kWIDTH) / 2 + int(font->mtxTransform.m[0][3]);
        const int y = int(textink::kHEIGHT) / 2 - int(font->mtxTransform.m[1][3]);
        const std::string what = "code " + std::to_string(code) +
                                 (objects.size() > 1 ? " element " + std::to_string(i) : "");
        shown.push_back({{x + int(std::min(0L, left)) - 1, y + int(std::min(0L, top)) - 1,
                          x + int(tw) + 1, y + int(th) + 1, what},
                         objects[i].second});
    }
    return shown;
}

// The boxes apart, each with ink of its own, and no ink of the texts outside them: the ink of
// the frame `shown` that the frame without the texts, `bare`, does not have.
void expectApartAndInked(const std::vector<Box>& boxes, const std::vector<bool>& shown,
                         const std::vector<bool>& bare)
{
    const int w = int(textink::kWIDTH), h = int(textink::kHEIGHT);
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(meet(boxes[a], boxes[b])) << boxes[a].what << " meets " << boxes[b].what;
    std::vector<int> inBox(boxes.size(), 0);
    int outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!shown[i] || bare[i])
                continue;
            bool found = false;
            for (size_t b = 0; b < boxes.size(); ++b)
                if (inside(boxes[b], x, y)) {
                    ++inBox[b];
                    found = true;
                }
            outside += !found;
        }
    for (size_t b = 0; b < boxes.size(); ++b)
        EXPECT_GT(inBox[b], 40) << boxes[b].what << " draws its text in its rectangle";
    EXPECT_EQ(outside, 0) << "text ink outside every text's rectangle";
}

} // namespace resulttexts

using resulttexts::Box;
using resulttexts::ResultTextsFrame;
using resulttexts::Shown;

TEST_F(ResultTextsFrame, EachResultTextIsDrawnInsideItsOwnRectangle)
{
    // Time attack's result and rank-in; the modes' result (story, versus, online).
    for (const char* stem : {"T050_result_m", "T100_rank_up_m", "Mode_result_m"}) {
        SCOPED_TRACE(stem);
        cVeloEffect effect(VELO_GAMEPATH(stem));
        effect.initialize(0);
        ASSERT_TRUE(effect.loaded);
        effect.active = effect.visible = 1;
        frames(64);
        const std::vector<bool> bare = textink::inkOf(textink::readFrame());

        // A time, as the screens write theirs, into every text module of trunk 0 the program
        // sets (on every list; the labels, on some lists, show their own texts).
        std::vector<layoutgen::GameTextModule> texts;
        for (const layoutgen::GameTextModule& m : layoutgen::gameTextModules(stem))
            if (m.trunk == 0 && m.typeId == 2046 && m.page < 0)
                texts.push_back(m);
        ASSERT_GE(texts.size(), 3u);
        for (const auto& m : texts)
            ASSERT_TRUE(effect.setOlfText(m.code, "1'23\"456", true)) << m.code;
        frames(64);
        const std::vector<bool> shown = textink::inkOf(textink::readFrame());

        std::vector<Box> boxes;
        for (const auto& m : texts) {
            const std::vector<Shown> objects = resulttexts::shownOf(effect, m.code);
            ASSERT_EQ(objects.size(), 1u) << m.code;
            EXPECT_EQ(objects[0].text, "1'23\"456") << m.code;
            boxes.push_back(objects[0].box);
        }
        // The ink the texts added: some in every box, none outside them.
        resulttexts::expectApartAndInked(boxes, shown, bare);
        effect.destroy();
    }
}

// The time attack's screens that say what they are by themselves: on the module list the
// program switches to, each label shows its text and the values the program sets show beside
// them, every text in a place of its own.
TEST_F(ResultTextsFrame, EachTimeAttackScreenShowsItsTextsApart)
{
    struct Text
    {
        long code;
        const char* text;
    };
    // An id set into element 0 of a text array from the layout's table, and the text it shows.
    struct TableText
    {
        long code;
        long id;
        const char* shows;
    };
    const struct
    {
        const char* screen;
        const char* stem;
        long trunk;
        uint32_t momlist;
        std::vector<Text> labels;   // the layout's own
        std::vector<Text> values;   // set as the program sets them
        std::vector<TableText> ids; // set by table id
    } screens[] = {
        {"card insert", "S000_Dcard_m", 0, 0,
         {{101, "Insert your License Card"}, {102, "START: play without a card"}}, {}, {}},
        {"card accepted", "S000_Dcard_m", 0, 1, {{101, "License Card accepted"}}, {}, {}},
        {"no card", "S000_Dcard_m", 0, 2, {{101, "Playing without a License Card"}}, {}, {}},
        {"continue, yes", "T080_continue_m", 0, 1,
         {{101, "CONTINUE?"}, {102, "> YES <"}, {103, "NO"},
          {104, "LEFT / RIGHT: choose    START: decide"}},
         {}, {}},
        {"continue, no decided", "T080_continue_m", 0, 4,
         {{101, "CONTINUE?"}, {102, "YES"}, {103, "> NO <"}}, {}, {}},
        {"continue's coin", "T080_continue_m", 0, 5, {{101, "INSERT COIN TO CONTINUE"}}, {}, {}},
        {"retry or new course", "T080_continue_m", 0, 9,
         {{101, "RETRY THIS COURSE OR TAKE A NEW ONE?"}, {102, "RETRY"}, {103, "> NEW COURSE <"},
          {104, "LEFT / RIGHT: choose    START: decide"}},
         {}, {}},
        {"rank-in", "T100_rank_up_m", 0, 0,
         {{101, "NEW RECORD!"}, {102, "TIME"}, {103, "NATIONAL RANK"}, {104, "IN-SHOP RANK"}},
         {{1, "0'37\"176"}, {2, "12th"}, {6, "1st"}}, {}},
        {"rank-in offline", "T100_rank_up_m", 0, 1,
         {{101, "NEW RECORD!"}, {102, "TIME"}, {104, "IN-SHOP RANK"}},
         {{1, "0'37\"176"}, {6, "1st"}}, {}},
        {"course panel", "TOU000_course_base_m", 0, 0, {}, {},
         {{4, 32 + 1, "TERVO"}, {6, 8 + 1, "COURSE 2"}}},
        {"direction menu", "TOU000_menu_m", 1, 0, {{101, "FORWARD"}, {102, "REVERSE"}}, {}, {}},
        {"weather menu", "TOU000_menu_m", 2, 0, {{101, "DRY"}, {102, "RAIN"}}, {}, {}},
        {"time menu", "TOU000_menu_m", 3, 0, {{101, "DAY"}, {102, "NIGHT"}}, {}, {}},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        cVeloEffect effect(VELO_GAMEPATH(s.stem));
        effect.initialize(s.trunk);
        ASSERT_TRUE(effect.loaded) << s.stem;
        effect.swapMomlist(0, 0, s.momlist, 1);
        effect.active = 1;
        effect.visible = 0;
        frames(64);
        const std::vector<bool> bare = textink::inkOf(textink::readFrame());

        effect.visible = 1;
        for (const auto& v : s.values)
            ASSERT_TRUE(effect.setOlfText(v.code, v.text, true)) << v.code;
        for (const auto& t : s.ids)
            ASSERT_TRUE(effect.setOlfTextArray(t.code, 0, t.id, true)) << t.code;
        frames(64);
        const std::vector<bool> shown = textink::inkOf(textink::readFrame());

        std::vector<Box> boxes;
        auto take = [&](long code, const char* text) {
            const std::vector<Shown> objects = resulttexts::shownOf(effect, code);
            ASSERT_FALSE(objects.empty()) << "code " << code << " on list " << s.momlist;
            EXPECT_EQ(objects[0].text, text) << "code " << code;
            for (const Shown& o : objects)
                if (!o.text.empty() && o.text != " ")
                    boxes.push_back(o.box);
        };
        for (const auto& l : s.labels)
            take(l.code, l.text);
        for (const auto& v : s.values)
            take(v.code, v.text);
        for (const auto& t : s.ids)
            take(t.code, t.shows);
        // Only the labels of the list: the others of the layout are not made on it.
        for (const layoutgen::GameTextModule& m : layoutgen::gameTextModules(s.stem))
            if (m.trunk == uint32_t(s.trunk) && m.page >= 0 && m.page != int32_t(s.momlist) &&
                std::none_of(s.labels.begin(), s.labels.end(),
                             [&](const Text& l) { return l.code == m.code; }))
                EXPECT_EQ(effect.getMom(m.code), nullptr) << "code " << m.code << " not on list "
                                                          << s.momlist;

        resulttexts::expectApartAndInked(boxes, shown, bare);
        effect.destroy();
    }
}

// The continue's count-down, the selection time limit, shows its seconds as digits a player
// reads: at its place in the top right corner, every dot of each digit's 5 x 7 matrix lit in the
// digits' colour and every other dot of the cell dark.
TEST_F(ResultTextsFrame, TheCountDownShowsItsSecondsInDigits)
{
    const int w = int(textink::kWIDTH), h = int(textink::kHEIGHT);
    cVeloTimeLeft* timeLeft = createTimeLeft(false);
    ASSERT_TRUE(timeLeft->loaded);
    timeLeft->startTimer(37, 6);
    timeLeft->updateTimer();
    frames(64);
    timeLeft->updateTimer();
    ASSERT_EQ(timeLeft->shownSeconds, 37);
    frames(32);
    const std::vector<uint32_t> frame = textink::readFrame();
    const layoutgen::GameCellPlace at = layoutgen::gameDigitPlace(
        "Common_basic_m", uint32_t(cVeloTimeLeft::kTRUNK), cVeloTimeLeft::kCOUNTER_CODE, w, h);
    ASSERT_TRUE(at.found);
    // A dot is 2 x 2 texels of a 16 x 16 texel cell, from texel (3, 1) of it.
    const float sx = float(layoutgen::kGAME_DIGIT_WIDTH) / 16.0f;
    const float sy = float(layoutgen::kGAME_DIGIT_HEIGHT) / 16.0f;
    const int digits[2] = {3, 7};
    for (int position = 0; position < 2; ++position) {
        const uint8_t* rows = layoutgen::gameDigitRows(uint32_t(digits[position]));
        const float left = float(at.x + position * (layoutgen::kGAME_DIGIT_WIDTH + 2));
        int wrong = 0;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column) {
                const int x = int(left + (3.0f + float(column) * 2.0f + 1.0f) * sx);
                const int y = int(float(at.y) + (1.0f + float(row) * 2.0f + 1.0f) * sy);
                ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h);
                const bool lit = realframe::colourNear(frame[size_t(y) * size_t(w) + size_t(x)],
                                                       layoutgen::kGAME_DIGIT_COLOUR & 0xFFFFFFu);
                const bool dot = (rows[row] >> (4 - column) & 1u) != 0;
                wrong += lit != dot;
            }
        EXPECT_EQ(wrong, 0) << "digit " << digits[position] << " at position " << position;
    }
    disposeTimeLeft(timeLeft);
}
