#pragma once
// The on-screen keyboard of a new card's driver name, on trunk 0 of "S120_card_input_m": a grid of
// full-width characters (one English table of 12 x 5 cells; three Japanese tables of 13 x 5,
// hiragana, katakana and latin, with the voiced and semi-voiced mark keys and table keys), a
// cursor that never rests on a blank cell, up to six characters, the banned-word check with its
// message, and the default name when nothing was typed or the time ran out. The keyboard's
// language (default name, columns) is fixed at construction; the table set a frame runs on
// follows the language setting of that frame. Texts are Shift-JIS, two bytes per character.
// Main thread only.
//
// Steps: 0 start, 10 typing, 20 end check, 30/31/32 the banned-word message, its wait and its
// closing, 40/41 the name taken and its 2 s hold, 50 finished (execNameEntry answers 3).
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloMessageDialog;

class cVeloNameEntry : public cRawVeloEffect
{
public:
    static constexpr int32_t kROWS = 5;
    static constexpr int32_t kCOLUMNS_JP = 13;
    static constexpr int32_t kCOLUMNS_EN = 12;
    static constexpr int32_t kMAX_CHARS = 6;
    static constexpr int32_t kSLOTS = 6;
    static constexpr int32_t kNAME_BYTES = 16;
    static constexpr int32_t kTABLES_JP = 3;
    static constexpr int32_t kMESSAGE_MS = 3000;
    static constexpr int32_t kTAKEN_MS = 2000;
    static constexpr int32_t kBLINK_START = 10; // a slot's counter when the cursor moves
    static constexpr int32_t kBLINK_PERIOD = 20;
    static constexpr int32_t kBLINK_HIDDEN = 5; // hidden while counter % period <= this
    static constexpr int32_t kNO_DEADLINE = -1;
    static constexpr int32_t kFINISHED = 3;
    static constexpr const char* kFULL_LIST = "./data/GAME/NGWORD_FULL.txt";
    static constexpr const char* kPARTIAL_LIST = "./data/GAME/NGWORD_PARTIAL.txt";

    enum : int32_t {
        STEP_START = 0, STEP_INPUT = 10, STEP_END_CHECK = 20, STEP_BANNED = 30,
        STEP_BANNED_WAIT = 31, STEP_BANNED_CLOSE = 32, STEP_TAKEN = 40, STEP_TAKEN_WAIT = 41,
        STEP_DONE = 50,
    };
    // Cell attributes.
    enum : long { ATTR_CHAR = 0, ATTR_VOICED = 6, ATTR_SEMI_VOICED = 7, ATTR_TABLE = 8,
                  ATTR_END = 9, ATTR_BLANK = 40 };
    // The user-interface input's newly-pressed word.
    enum : uint32_t {
        KEY_LEFT = 0x80, KEY_RIGHT = 0x100, KEY_UP = 0x800, KEY_DOWN = 0x1000,
        KEY_DECIDE = 0x10 | 0x01, KEY_CANCEL = 0x20 | 0x02,
    };
    // Module codes of the layout.
    enum : long { CODE_CURSOR = 2, CODE_TABLE = 3, CODE_NAME_END = 8, CODE_MESSAGE = 9,
                  CODE_SLOT0 = 10 };

    char defaultName[kNAME_BYTES] = {};
    int32_t columns = kCOLUMNS_EN;
    int32_t cursorColumn = 0;
    int32_t cursorRow = 0;
    int32_t table = 0;
    char entered[kNAME_BYTES] = {};
    int32_t length = 0;
    char display[kNAME_BYTES] = {};
    int32_t shownLength = 0;
    int32_t blink[kSLOTS] = {};
    int32_t step = STEP_START;
    bool timeUp = false;
    bool pause = false;
    int32_t deadline = kNO_DEADLINE;

    // The keyboard of the current language setting.
    cVeloNameEntry();
    ~cVeloNameEntry() override = default;

    using cRawVeloEffect::initialize;
    long initialize(VlkDataInst* inst, unsigned long trunk, float rate) override;
    // One frame on the user-interface input and the language setting.
    void tick(float frameStep) override;
    // One frame on a newly-pressed word, in one language's tables.
    void frame(uint32_t pressed, bool japanese);

    long execNameEntry() const { return step == STEP_DONE ? kFINISHED : -1; }
    const char* getEnteredName() const { return entered; }
    void drawNameEntry() {}
    void setTimeup() { timeUp = true; }
    bool isPauseTime() const { return pause; }

    long submode_end(long current);
    void left();
    void right();
    void up();
    void down();
    long getOffset(long column, long row) const { return (column + row * columns) * 2; }
    // The attribute of the cell at a byte offset of a table, with the keyboard's language rules.
    long getCursorAttr(long offset, long table) const;
    bool isOnCursor(long table, const char* character) const;
    static long getCharAttr(const char* character);
    void initializeMember();

    // The two-byte character of a cell ("■" beyond the table); one of the keyboard's language.
    const char* cellAt(long offset, long table, bool japanese) const;
    long attrAt(long offset, long table, bool japanese) const;
    // The text of name slot i as the frame writes it (" " when hidden), terminated in out.
    void slotText(int32_t slot, char* out, int32_t size) const;
    // The voiced (or semi-voiced) form of a character into out (two bytes); false when none.
    static bool markedForm(const char* character, bool semiVoiced, char* out);

private:
    bool inputLoop(uint32_t pressed, bool japanese);
    void runStep(uint32_t pressed);
    void moveOnce(uint32_t key);
    void takeDefaultName();
    void clearTyping();
    static cVeloMessageDialog* dialog();

    bool japanese_ = false;
};
