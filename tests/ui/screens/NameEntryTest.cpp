// The name keyboard of a new card on the generated "S120_card_input_m": cursor moves and wraps,
// the mark keys, the table keys, the six-character limit, the default names, the banned words of
// gamedbgen's lists, the time-up and the blinking of the name slots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "ui/layout/cVeloManager.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloNameEntry.h"

namespace nameentry_test {

using screentest::GameLayoutScope;
using screentest::Language;

// Expected texts are written in UTF-8 here and converted, because the keyboard keeps its
// characters as two-byte codes. One character is therefore two bytes of display.
std::string sj(const char* utf8)
{
    return select_screen::sjis(utf8);
}

// Returned as a std::string, so the tests compare the text itself.
std::string name(const cVeloNameEntry& e)
{
    return e.getEnteredName();
}

class NameEntry : public ::testing::Test
{
protected:
    // The banned-word files must be on disk and the dialog must exist before a test ends a name:
    // the word check reads the lists and a banned word opens that dialog. A failed write stops the
    // test here, and TearDown still runs with entry null.
    void SetUp() override
    {
        // The miss counter is shared by the effects, so it starts from zero for TearDown to count
        // this test's misses alone.
        cVeloEffect::resetSetterMisses();
        for (const gamedbgen::File& f : gamedbgen::ngWordFiles()) {
            const std::string path = scope.folder + "/data/" + f.path;
            // An output stream does not create missing folders, so the parent folders are made
            // first.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream out(path, std::ios::binary);
            out.write(f.bytes.data(), std::streamsize(f.bytes.size()));
            // The stream's state is tested after the write, so a file that could not be opened is
            // caught here too.
            ASSERT_TRUE(bool(out)) << path;
        }
        cVeloManager::get()->createMessageDialog();
    }

    // A keyboard of a language on trunk 0 of the layout.
    cVeloNameEntry* make(bool japanese)
    {
        // This setting ends when make returns. Later frames are told the language through their
        // argument, and a test that depends on the setting afterwards holds a Language of its own.
        Language language(japanese);
        // The fixture keeps the one pointer to the keyboard. A test that makes several must
        // destroy and delete the old one and set entry to null first, or the old one leaks here.
        entry = new cVeloNameEntry;
        EXPECT_EQ(entry->initialize(layout.inst(), 0, 1.0f), 1);
        select_screen::show(*entry);
        return entry;
    }
    void TearDown() override
    {
        // Every setter of the keyboard reaches a module of its generated layout.
        EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0) << "misses:" << screentest::setterMisses();
        // Frees the keyboard a test left behind, including after a failed ASSERT. Tests that loop
        // have already freed theirs and set entry to null, which prevents a second delete.
        if (entry) {
            entry->destroy();
            delete entry;
        }
    }

    // A frame of the keyboard on the clock moved by 16 ms.
    void press(uint32_t keys, bool japanese)
    {
        // advanceFrame is given the new time, not the step, so the step is added to the present
        // time. Counting presses measures time: 125 of them are 2000 ms.
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
        entry->frame(keys, japanese);
    }
    // Decide on a cell put under the cursor.
    void typeAt(int column, int row, bool japanese)
    {
        // The cursor is written directly instead of moved, so any cell is reached without spending
        // frames on move keys. The decide press below is the single frame this takes.
        entry->cursorColumn = column;
        entry->cursorRow = row;
        press(cVeloNameEntry::KEY_DECIDE, japanese);
    }
    // Works for capitals A to Z on the 12-column English table, where the letters run row after
    // row from the top left. X is index 23, so column 11 of row 1.
    void typeLatin(const char* letters, bool japanese)
    {
        for (const char* c = letters; *c; ++c) {
            const int index = *c - 'A';
            typeAt(index % 12, index / 12, japanese);
        }
    }
    // The shared dialog's close timers (the manager's frame would also tick the keyboard).
    static void closeTimers()
    {
        // The dialog may not exist, in which case there is no timer to run.
        if (cVeloMessageDialog* d = cVeloManager::get()->messageDialog)
            d->update(1.0f);
    }
    // End is the last cell of row 4: column 11 on the English keyboard and column 12 on the
    // Japanese one, hence the column count.
    void decideEnd(bool japanese)
    {
        typeAt(entry->columns - 1, 4, japanese);
    }

    // Members are built in the order they are declared and destroyed in reverse, so the game
    // layout scope is in place before the layout below is made and outlives it.
    GameLayoutScope scope;
    selecttest::HeldLayout layout{"S120_card_input_m"};
    // Null means there is nothing for TearDown to free.
    cVeloNameEntry* entry = nullptr;
};

TEST_F(NameEntry, StartsEmptyWithTheCandidateOfItsLanguage)
{
    struct Case
    {
        bool japanese;
        int columns;
        const char* candidate;
        const char* defaultName;
    };
    const Case cases[] = {{false, 12, "Ａ", "ＰＬＡＹＥＲ"}, {true, 13, "あ", "プレイヤー"}};
    for (const Case& c : cases) {
        cVeloNameEntry* e = make(c.japanese);
        EXPECT_EQ(e->columns, c.columns);
        EXPECT_EQ(std::string(e->defaultName), sj(c.defaultName));
        // With nothing typed, the first display position already shows the character under the
        // cursor, while the entered name below is still empty.
        EXPECT_EQ(std::string(e->display, 2), sj(c.candidate));
        EXPECT_EQ(name(*e), "");
        EXPECT_EQ(e->step, cVeloNameEntry::STEP_START);
        // No deadline is set before the first frame.
        EXPECT_EQ(e->deadline, -1);
        // -1 says the entry is not finished; a finished one answers 3, as the six-character test
        // shows.
        EXPECT_EQ(e->execNameEntry(), -1);
        // An offset is in bytes and depends on the column count: column 3 of row 2 is (3 + 24) * 2
        // = 54 in English and (3 + 26) * 2 = 58 in Japanese.
        EXPECT_EQ(e->getOffset(3, 2), (3 + 2 * c.columns) * 2);
        e->destroy();
        delete e;
        // Without this TearDown would delete the last keyboard again.
        entry = nullptr;
    }
}

TEST_F(NameEntry, TheCursorWrapsAndNeverRestsOnABlank)
{
    struct Move
    {
        const char* what;
        bool japanese;
        int fromColumn, fromRow;
        uint32_t key;
        int toColumn, toRow;
    };
    using K = cVeloNameEntry;
    // In English row 4, columns 5 to 10 are blank between the at sign and End, so one press
    // crosses them. In Japanese column 12, rows 2 and 3 are blank between the table keys and End.
    // A move also wraps inside its own row or column, and one frame makes at most one move.
    const Move moves[] = {
        {"left wraps to the last column", false, 0, 0, K::KEY_LEFT, 11, 0},
        {"right wraps to column 0", false, 11, 0, K::KEY_RIGHT, 0, 0},
        {"up wraps to row 4", false, 0, 0, K::KEY_UP, 0, 4},
        {"down wraps to row 0", false, 0, 4, K::KEY_DOWN, 0, 0},
        {"right from the at sign lands on End", false, 4, 4, K::KEY_RIGHT, 11, 4},
        {"left from End skips the six blanks", false, 11, 4, K::KEY_LEFT, 4, 4},
        {"up from End passes two blanks to the table key", true, 12, 4, K::KEY_UP, 12, 1},
        {"down from the table key jumps to End", true, 12, 1, K::KEY_DOWN, 12, 4},
        {"right from End wraps to column 0", true, 12, 4, K::KEY_RIGHT, 0, 4},
        {"the first move of a frame is taken, left before right", false, 5, 0,
         K::KEY_LEFT | K::KEY_RIGHT | K::KEY_DOWN, 4, 0},
        {"up before down", true, 5, 2, K::KEY_UP | K::KEY_DOWN, 5, 1},
    };
    for (const Move& m : moves) {
        cVeloNameEntry* e = make(m.japanese);
        // An idle frame first, so the move under test is not the keyboard's very first frame.
        press(0, m.japanese);
        e->cursorColumn = m.fromColumn;
        e->cursorRow = m.fromRow;
        press(m.key, m.japanese);
        EXPECT_EQ(e->cursorColumn, m.toColumn) << m.what;
        EXPECT_EQ(e->cursorRow, m.toRow) << m.what;
        EXPECT_EQ(name(*e), "") << m.what; // a move never types
        // The layout's cursor words follow.
        const void* words = e->getMomParam(cVeloNameEntry::CODE_CURSOR);
        // Fatal, because the copy below would read through a null pointer. TearDown frees the
        // keyboard in that case.
        ASSERT_NE(words, nullptr);
        uint32_t cursor[2] = {};
        // The parameter comes as untyped memory holding two 32-bit words, column then row; copying
        // them out assumes nothing about its alignment.
        std::memcpy(cursor, words, sizeof cursor);
        EXPECT_EQ(cursor[0], uint32_t(m.toColumn)) << m.what;
        EXPECT_EQ(cursor[1], uint32_t(m.toRow)) << m.what;
        e->destroy();
        delete e;
        entry = nullptr;
    }
}

TEST_F(NameEntry, CellAttributesFollowTheLanguageAndTable)
{
    cVeloNameEntry* e = make(true);
    // Every cell is one two-byte character: the last ones land where the tables have them.
    const char* const ends[3][3] = {{"片", "＿", "終"}, {"平", "＿", "終"}, {"片", "～", "終"}};
    // The Japanese tables have 13 columns and 5 rows. The cells checked lie at byte offsets 24,
    // 100 and 128, the last being the final cell, so a missing or extra character in a table would
    // shift them.
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(std::string(e->cellAt(e->getOffset(12, 0), t, true), 2), sj(ends[t][0])) << t;
        EXPECT_EQ(std::string(e->cellAt(e->getOffset(11, 3), t, true), 2), sj(ends[t][1])) << t;
        EXPECT_EQ(std::string(e->cellAt(e->getOffset(12, 4), t, true), 2), sj(ends[t][2])) << t;
    }
    // The English table in its 12 columns.
    EXPECT_EQ(std::string(e->cellAt((11 + 4 * 12) * 2, 0, false), 2), sj("終"));
    EXPECT_EQ(std::string(e->cellAt((11 + 3 * 12) * 2, 0, false), 2), sj("＿"));
    EXPECT_EQ(std::string(e->cellAt(60 * 2, 0, false), 2), sj("■")); // past the table
    // The attribute tells what a cell does: 0 is a plain character, 1 to 3 are characters that
    // take a mark, 6 and 7 are the two mark keys, 8 a table key, 9 End. The second argument is the
    // table to look in.
    EXPECT_EQ(e->getCursorAttr(e->getOffset(1, 0), 0), 1);  // か
    EXPECT_EQ(e->getCursorAttr(e->getOffset(0, 2), 1), 3);  // ウ
    EXPECT_EQ(e->getCursorAttr(e->getOffset(7, 3), 0), 6);  // ゛
    EXPECT_EQ(e->getCursorAttr(e->getOffset(7, 4), 1), 7);  // ゜
    EXPECT_EQ(e->getCursorAttr(e->getOffset(7, 3), 2), 0);  // "：" in the latin table
    EXPECT_EQ(e->getCursorAttr(e->getOffset(12, 0), 2), 8); // 片
    // A blank of the Japanese table has its own value, unlike the English blank further down,
    // which reads 0.
    EXPECT_EQ(e->getCursorAttr(e->getOffset(12, 2), 2), 40);
    EXPECT_EQ(e->getCursorAttr(e->getOffset(12, 4), 0), 9);
    // The same attributes looked up by the character itself, without a keyboard or a cell. ホ gives
    // 2 because it takes either mark, while て takes just the voiced one.
    EXPECT_EQ(cVeloNameEntry::getCharAttr(sj("て").c_str()), 1);
    EXPECT_EQ(cVeloNameEntry::getCharAttr(sj("ホ").c_str()), 2);
    EXPECT_EQ(cVeloNameEntry::getCharAttr(sj("ウ").c_str()), 3);
    EXPECT_EQ(cVeloNameEntry::getCharAttr(sj("う").c_str()), 0);
    EXPECT_EQ(cVeloNameEntry::getCharAttr(sj("英").c_str()), 8);
    EXPECT_EQ(cVeloNameEntry::getCharAttr(sj("終").c_str()), 9);
    e->cursorColumn = 5;
    e->cursorRow = 1;
    // The answer depends on the table passed in: the same cell holds another character in table 0.
    EXPECT_TRUE(e->isOnCursor(1, sj("ヒ").c_str()));
    EXPECT_FALSE(e->isOnCursor(0, sj("ヒ").c_str()));
    e->destroy();
    delete e;
    entry = nullptr;

    // A second keyboard is needed because getOffset multiplies by the column count of the language
    // it was made for.
    e = make(false);
    EXPECT_EQ(e->getCursorAttr(e->getOffset(5, 4), 0), 0); // an English blank reads 0
    EXPECT_EQ(e->getCursorAttr(e->getOffset(11, 4), 0), 9);
}

TEST_F(NameEntry, MarkKeysVoiceTheLastCharacterThatTakesAMark)
{
    struct Case
    {
        const char* what;
        int table, column, row; // the character typed
        int markColumn, markRow;
        const char* result;
    };
    // Both mark keys are in column 7, the voiced one in row 3 and the semi-voiced one in row 4. A
    // character that does not take the mark stays as it is, so う remains う.
    const Case cases[] = {
        {"か with the voiced key", 0, 1, 0, 7, 3, "が"},
        {"ウ with the voiced key", 1, 0, 2, 7, 3, "ヴ"},
        {"う takes no mark", 0, 0, 2, 7, 3, "う"},
        {"は with the semi-voiced key", 0, 5, 0, 7, 4, "ぱ"},
        {"か takes no semi-voiced mark", 0, 1, 0, 7, 4, "か"},
        {"ホ with the voiced key", 1, 5, 4, 7, 3, "ボ"},
    };
    for (const Case& c : cases) {
        cVeloNameEntry* e = make(true);
        // The table is set directly, to keep the table keys out of this test.
        e->table = c.table;
        typeAt(c.column, c.row, true);
        typeAt(c.markColumn, c.markRow, true);
        EXPECT_EQ(name(*e), sj(c.result)) << c.what;
        // The mark replaces the last character instead of adding one, so the length stays at 1.
        EXPECT_EQ(e->length, 1) << c.what;
        // A second mark never marks twice.
        typeAt(c.markColumn, c.markRow, true);
        EXPECT_EQ(name(*e), sj(c.result)) << c.what;
        e->destroy();
        delete e;
        entry = nullptr;
    }
}

TEST_F(NameEntry, TheVoicedKeyPreviewsTheMarkedFormUntilTheCursorLeaves)
{
    cVeloNameEntry* e = make(true);
    typeAt(5, 0, true); // は
    // The cursor is put one row above the voiced key and then moved with a key, because it is the
    // move that starts the blink counter checked below.
    e->cursorColumn = 7;
    e->cursorRow = 2; // む, above the voiced key
    press(cVeloNameEntry::KEY_DOWN, true);
    ASSERT_EQ(e->cursorRow, 3);
    EXPECT_EQ(std::string(e->display, 2), sj("ば"));
    // The marked form stands in the place of the typed character, so that slot counts as a
    // candidate again and blinks, while the entered name keeps the unmarked character until decide
    // is pressed.
    EXPECT_EQ(e->shownLength, 0);
    EXPECT_EQ(e->blink[0], 11); // 10 at the move, one frame on
    EXPECT_EQ(name(*e), sj("は"));
    press(cVeloNameEntry::KEY_DOWN, true); // ゜: は takes it too
    EXPECT_EQ(std::string(e->display, 2), sj("ぱ"));
    press(cVeloNameEntry::KEY_RIGHT, true); // ろ
    // Off the mark keys, the typed character returns to its own form and the candidate moves on to
    // the second slot.
    EXPECT_EQ(std::string(e->display, 4), sj("はろ"));
    EXPECT_EQ(e->shownLength, 1);
    // -1 means the slot does not blink.
    EXPECT_EQ(e->blink[0], -1);
}

TEST_F(NameEntry, TableKeysSwitchTablesAndKeepTheCursor)
{
    struct Case
    {
        int from, row, to;
    };
    // The two table keys lead to the two tables not shown, in ascending order: from table 1 the
    // upper key goes to 0 and the lower to 2.
    const Case cases[] = {{0, 0, 1}, {0, 1, 2}, {1, 0, 0}, {1, 1, 2}, {2, 0, 0}, {2, 1, 1}};
    for (const Case& c : cases) {
        cVeloNameEntry* e = make(true);
        e->table = c.from;
        typeAt(12, c.row, true);
        EXPECT_EQ(e->table, c.to) << c.from << " row " << c.row;
        EXPECT_EQ(e->cursorColumn, 12);
        EXPECT_EQ(e->cursorRow, c.row);
        EXPECT_EQ(name(*e), "");
        // The layout's pattern must follow the table, or the labels on screen would belong to
        // another table.
        EXPECT_EQ(e->getPatternList(cVeloNameEntry::CODE_TABLE, 0), c.to);
        e->destroy();
        delete e;
        entry = nullptr;
    }
}

TEST_F(NameEntry, SixCharactersAtMostThenEndTakesTheName)
{
    cVeloNameEntry* e = make(false);
    // The seventh letter is ignored, and the six before it stay unchanged.
    typeLatin("ABCDEFG", false);
    EXPECT_EQ(e->length, 6);
    EXPECT_EQ(name(*e), sj("ＡＢＣＤＥＦ"));
    press(cVeloNameEntry::KEY_CANCEL, false);
    EXPECT_EQ(name(*e), sj("ＡＢＣＤＥ"));
    EXPECT_EQ(e->length, 5);
    // After the cancel there is room for one more letter, so X becomes the sixth.
    typeLatin("X", false);
    decideEnd(false);
    EXPECT_EQ(e->step, cVeloNameEntry::STEP_TAKEN);
    // The taken step lasts one frame; this one starts the hold.
    press(0, false);
    EXPECT_EQ(e->step, cVeloNameEntry::STEP_TAKEN_WAIT);
    EXPECT_TRUE(e->isPauseTime());
    EXPECT_EQ(e->currentMomlistId(), 1u);
    // Held 2000 ms, then finished.
    for (int t = 0; t < 1984; t += 16)
        press(0, false);
    // The loop ran 124 frames, 1984 ms, which is still short of the hold. The next frame completes
    // 2000 ms.
    EXPECT_EQ(e->execNameEntry(), -1);
    press(0, false);
    EXPECT_EQ(e->execNameEntry(), 3);
    EXPECT_EQ(name(*e), sj("ＡＢＣＤＥＸ"));
}

TEST_F(NameEntry, AnEmptyNameBecomesTheDefaultWithoutTheCheck)
{
    struct Case
    {
        bool japanese;
        const char* expected;
        int length;
        bool timeUp;
    };
    const Case cases[] = {{true, "プレイヤー", 5, false},
                          {false, "ＰＬＡＹＥＲ", 6, false},
                          {true, "プレイヤー", 5, true},
                          {false, "ＰＬＡＹＥＲ", 6, true}};
    for (const Case& c : cases) {
        cVeloNameEntry* e = make(c.japanese);
        // A time-up takes effect in the frame that follows, so an idle one is run; pressing End
        // does its work in the frame of the press.
        if (c.timeUp) {
            e->setTimeup();
            press(0, c.japanese);
        } else {
            decideEnd(c.japanese);
        }
        EXPECT_EQ(name(*e), sj(c.expected));
        // Lengths count characters, not bytes: the Japanese default has five and the English one
        // six.
        EXPECT_EQ(e->length, c.length);
        EXPECT_EQ(e->step, cVeloNameEntry::STEP_TAKEN);
        e->destroy();
        delete e;
        entry = nullptr;
    }
}

TEST_F(NameEntry, ATimeUpTakesTheTypedName)
{
    cVeloNameEntry* e = make(false);
    typeLatin("AB", false);
    // End is not pressed, so the name can be taken through the time-up alone.
    e->setTimeup();
    press(0, false);
    EXPECT_EQ(name(*e), sj("ＡＢ"));
    EXPECT_EQ(e->step, cVeloNameEntry::STEP_TAKEN);
}

TEST_F(NameEntry, ABannedWordIsClearedWithTheMessageAndTypingStartsAgain)
{
    struct Case
    {
        const char* letters;
        bool banned;
    };
    // "ng" is banned as the whole name, "bad" anywhere in it.
    const Case cases[] = {{"NG", true}, {"NGX", false}, {"XBADX", true}, {"BAX", false}};
    Language english(false); // the dialog's text follows the setting
    // NG matches the whole-name word, and NGX does not because a letter follows. XBADX is caught
    // by the word inside it, and BAX contains neither.
    for (const Case& c : cases) {
        cVeloNameEntry* e = make(false);
        typeLatin(c.letters, false);
        decideEnd(false);
        if (!c.banned) {
            EXPECT_EQ(e->step, cVeloNameEntry::STEP_TAKEN) << c.letters;
            e->destroy();
            delete e;
            entry = nullptr;
            continue;
        }
        ASSERT_EQ(e->step, cVeloNameEntry::STEP_BANNED) << c.letters;
        // The frame after the check opens the dialog and starts the message's time.
        press(0, false);
        EXPECT_EQ(e->step, cVeloNameEntry::STEP_BANNED_WAIT);
        EXPECT_TRUE(e->isPauseTime());
        const cVeloMessageDialog* d = cVeloManager::get()->messageDialog;
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isStart());
        EXPECT_EQ(std::string(d->title), "A prohibited word has been entered. Deleting.");
        // 3000 ms of message, then cleared.
        for (int t = 16; t < 3000; t += 16)
            press(0, false);
        // The loop ran 187 frames, 2992 ms. The next makes 3008, the first frame at or past 3000.
        EXPECT_EQ(e->step, cVeloNameEntry::STEP_BANNED_WAIT);
        press(0, false);
        EXPECT_EQ(e->step, cVeloNameEntry::STEP_BANNED_CLOSE);
        // The name is cleared when the message ends, before the dialog has finished closing.
        EXPECT_EQ(name(*e), "");
        EXPECT_FALSE(e->isPauseTime());
        // Typing again once the dialog has closed.
        for (int t = 0; t < 600 && e->step != cVeloNameEntry::STEP_INPUT; t += 16) {
            // The dialog has to be ticked here for its closing to end. The loop is bounded to 600
            // ms, so a dialog that stays open fails the test instead of hanging it.
            closeTimers();
            press(0, false);
        }
        EXPECT_EQ(e->step, cVeloNameEntry::STEP_INPUT);
        e->destroy();
        delete e;
        entry = nullptr;
    }
}

TEST_F(NameEntry, ATimeUpDuringTheMessageTakesTheDefaultName)
{
    cVeloNameEntry* e = make(true);
    // ダメ: た, the voiced key, め, in the hiragana table.
    typeAt(3, 0, true);
    typeAt(7, 3, true);
    typeAt(6, 3, true);
    ASSERT_EQ(name(*e), sj("だめ"));
    decideEnd(true);
    ASSERT_EQ(e->step, cVeloNameEntry::STEP_BANNED);
    press(0, true);
    // The time-up comes while the message is up. It does not replace the message; it decides which
    // step follows the closing.
    e->setTimeup();
    press(cVeloNameEntry::KEY_DECIDE, true); // decide ends the message early
    EXPECT_EQ(e->step, cVeloNameEntry::STEP_BANNED_CLOSE);
    for (int t = 0; t < 600 && e->step == cVeloNameEntry::STEP_BANNED_CLOSE; t += 16) {
        closeTimers();
        press(0, true);
    }
    // Without the time-up this would be the input step. The banned word was cleared, so the empty
    // name turns into the default.
    EXPECT_EQ(e->step, cVeloNameEntry::STEP_TAKEN);
    EXPECT_EQ(name(*e), sj("プレイヤー"));
}

TEST_F(NameEntry, TheCandidateBlinksSixFramesInTwenty)
{
    cVeloNameEntry* e = make(false);
    press(cVeloNameEntry::KEY_RIGHT, false); // Ｂ, counter 10 and one frame on
    ASSERT_EQ(e->blink[0], 11);
    const std::string frameText = sj("$c[FFFFFF00]$$　$c");
    const std::string shown = frameText + sj("Ｂ") + frameText;
    std::string seen;
    char text[96];
    // The text is read before the frame is run, so the first sample belongs to counter 11.
    for (int i = 0; i < 20; ++i) {
        e->slotText(0, text, int32_t(sizeof text));
        // A text that is neither the shown form nor the blank becomes a question mark, so it
        // cannot pass for a hidden frame.
        seen += std::string(text) == shown ? 'o' : (std::string(text) == " " ? '.' : '?');
        press(0, false);
    }
    // Counters 11..30: hidden at 20..25.
    EXPECT_EQ(seen, "ooooooooo......ooooo");
    // The slots past the candidate are blank; a typed character is steady.
    e->slotText(1, text, int32_t(sizeof text));
    EXPECT_STREQ(text, " ");
    // Deciding turns the candidate into a typed character, which is shown whatever the counter
    // would say.
    press(cVeloNameEntry::KEY_DECIDE, false);
    e->slotText(0, text, int32_t(sizeof text));
    EXPECT_EQ(std::string(text), shown);
    // The underscore is shown in italics.
    e->cursorColumn = 11;
    e->cursorRow = 3;
    press(0, false);
    // Stops the blinking of slot 1, so its text does not depend on the counter.
    e->blink[1] = -1;
    e->slotText(1, text, int32_t(sizeof text));
    EXPECT_EQ(std::string(text), "$i" + frameText + sj("＿") + frameText);
}

// The slots' text modules hold the slot texts frame by frame: through the candidate's blinking,
// and again after something else wrote a module (a slot is given its text only when the module
// holds another).
TEST_F(NameEntry, TheSlotModulesFollowTheSlotTextsEveryFrame)
{
    cVeloNameEntry* e = make(false);
    // Finds the text module that draws slot i. The tests below compare its text with what slotText
    // writes.
    const auto module = [e](int32_t i) {
        return static_cast<const cVlmOlfLaidText*>(
            e->getMomOfKind(cVeloNameEntry::CODE_SLOT0 + i, cVeloEffect::kID_OLF_DRAW_EX));
    };
    for (int32_t i = 0; i < cVeloNameEntry::kSLOTS; ++i)
        ASSERT_NE(module(i), nullptr) << i;
    press(cVeloNameEntry::KEY_RIGHT, false);
    char text[96];
    std::string seen;
    for (int frame = 0; frame < 20; ++frame) {
        // Here the frame comes first and the reading after it, so the samples start at counter 12,
        // one later than in the test above.
        press(0, false);
        for (int32_t i = 0; i < cVeloNameEntry::kSLOTS; ++i) {
            e->slotText(i, text, int32_t(sizeof text));
            ASSERT_STREQ(module(i)->text, text) << "frame " << frame << " slot " << i;
        }
        seen += std::string(module(0)->text) == " " ? '.' : 'o';
    }
    // Counters 12..31 after each frame: hidden at 20..25.
    EXPECT_EQ(seen, "oooooooo......oooooo") << "the candidate blinks in its module";
    e->blink[0] = -1;
    press(0, false);
    // Foreign texts are put into a filled slot and an empty one. The next frame must notice both
    // and write the slot texts back, although those texts themselves did not change.
    e->setOlfTextEx(cVeloNameEntry::CODE_SLOT0, "x", false);
    e->setOlfTextEx(cVeloNameEntry::CODE_SLOT0 + 3, "y", false);
    press(0, false);
    e->slotText(0, text, int32_t(sizeof text));
    EXPECT_STREQ(module(0)->text, text);
    EXPECT_STREQ(module(3)->text, " ");
}

// A slot text into a short buffer: cut to its size, terminated, as printing it would cut it;
// nothing written past the buffer.
TEST_F(NameEntry, ASlotTextIsCutToItsBuffer)
{
    cVeloNameEntry* e = make(false);
    e->cursorColumn = 11;
    e->cursorRow = 3;
    // A typed character does not blink, so each call below cuts the same text.
    press(cVeloNameEntry::KEY_DECIDE, false); // the underscore, shown in italics
    char whole[96];
    e->slotText(0, whole, int32_t(sizeof whole));
    const std::string frameText = sj("$c[FFFFFF00]$$　$c");
    ASSERT_EQ(std::string(whole), "$i" + frameText + sj("＿") + frameText);
    // The whole text is 40 bytes. Size 1 leaves room for the terminator alone, 40 loses the last
    // byte, and 41 holds everything.
    for (int32_t size : {1, 2, 3, 7, int32_t(std::strlen(whole)), int32_t(std::strlen(whole)) + 1}) {
        char cut[100];
        // The fill value makes a write past the given size visible, and the array is larger than
        // the largest size so that the byte behind it exists.
        std::memset(cut, 0x5A, sizeof cut);
        e->slotText(0, cut, size);
        EXPECT_EQ(std::string(cut), std::string(whole).substr(0, size_t(size - 1))) << size;
        EXPECT_EQ(cut[size], 0x5A) << size;
    }
    char blank[4];
    std::memset(blank, 0x5A, sizeof blank);
    // A blank slot's text is one space, which does not fit next to the terminator here, so an
    // empty string remains.
    e->slotText(1, blank, 1);
    EXPECT_EQ(blank[0], '\0');
    EXPECT_EQ(blank[1], 0x5A);
}

} // namespace nameentry_test
