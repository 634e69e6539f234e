/*
 * Runs a name-typing keyboard as a state machine driven by frame(). It first rebuilds display from
 * entered; inputLoop then moves the cursor, lays a preview of the pending character over display
 * and changes entered on a decide or cancel; runStep advances the end check, the banned-word
 * message and the closing hold; last, the result goes to the layout modules. So entered is the
 * name itself, while display is redone from it each frame. Both hold two-byte characters, so
 * character n starts at byte 2n.
 */
#include "ui/screens/cVeloNameEntry.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/TextHelpers.h"
#include "app/cNGWordChecker.h"
#include "cabinet/cUi.h"
#include "ui/layout/cVeloManager.h"
#include "ui/modules/vlmOlfDrawEx.h"
#include "ui/screens/ScreenClock.h"
#include "ui/screens/ScreenCues.h"
#include "ui/screens/NameKeyboardTables.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

using name_keyboard::kNAME_TABLE_EN;
using name_keyboard::kNAME_TABLES_JP;
using name_keyboard::kSEMI_TO;
using name_keyboard::kVOICED_TO;
// cellAt bounds its index with the class constant but reads the array of the tables header, so the
// two counts must agree or a lookup could run past the array.
static_assert(name_keyboard::kTABLES_JP == cVeloNameEntry::kTABLES_JP, "the tables");

// One digit per cell of the Japanese tables ('X' a blank).
constexpr const char kNAME_ATTRS_JP[] = "0111020000008"
                                        "0111020000008"
                                        "311102000000X"
                                        "011102060000X"
                                        "01110207000X9";

// Characters that take the voiced mark only; the ones of kATTR2 take either mark. ウ is in neither
// list, since getCharAttr gives it a value of its own.
constexpr const char* kATTR1 =
    "かきくけこさしすせそたちつてとカキクケコサシスセソタチツテト";
constexpr const char* kATTR2 = "はひふへほハヒフヘホ";
// Matched to kVOICED_TO by byte position: き stands at byte 2 here, so its marked form is read from
// bytes 2 and 3 there. An insertion in one list must be made at the same place in the other.
constexpr const char* kVOICED_FROM =
    "かきくけこさしすせそたちつてとはひふへほウカキクケコサシスセソタチツテトハヒフヘホ";
constexpr const char* kSEMI_FROM = "はひふへほハヒフヘホ";

constexpr const char* kSLOT_FRAME = "$c[FFFFFF00]$$　$c";

const char* sj(const char* utf8)
{
    return select_screen::sjis(utf8);
}

// Appends text to the terminated text of out (size bytes, at its length), cut as snprintf cuts.
void appendCut(char* out, size_t size, size_t* at, const char* text)
{
    const size_t room = *at + 1 < size ? size - 1 - *at : 0;
    const size_t length = std::strlen(text);
    const size_t copied = length < room ? length : room;
    std::memcpy(out + *at, text, copied);
    *at += copied;
    out[*at] = '\0';
}

bool sameChar(const char* a, const char* b)
{
    return a[0] == b[0] && a[1] == b[1];
}

// The byte position of a two-byte character in a list of them; -1 when absent.
long findChar(const char* list, const char* character)
{
    const size_t size = std::strlen(list);
    // Steps by whole characters, so the second byte of one character and the first byte of the
    // next are never taken for a match.
    for (size_t i = 0; i + 1 < size; i += 2) {
        if (sameChar(list + i, character))
            return long(i);
    }
    return -1;
}

long tableBytes(bool japanese)
{
    return japanese ? cVeloNameEntry::kCOLUMNS_JP * cVeloNameEntry::kROWS * 2
                    : cVeloNameEntry::kCOLUMNS_EN * cVeloNameEntry::kROWS * 2;
}

} // namespace

cVeloNameEntry::cVeloNameEntry() : japanese_(isLanguageJapanese())
{
    std::snprintf(defaultName, sizeof defaultName, "%s",
                  sj(japanese_ ? "プレイヤー" : "ＰＬＡＹＥＲ"));
    columns = japanese_ ? kCOLUMNS_JP : kCOLUMNS_EN;
    initializeMember();
}

void cVeloNameEntry::initializeMember()
{
    cursorColumn = 0;
    cursorRow = 0;
    table = 0;
    std::memset(entered, 0, sizeof entered);
    std::memset(display, 0, sizeof display);
    std::memcpy(display, sj(japanese_ ? "あ" : "Ａ"), 2);
    length = 0;
    shownLength = 0;
    for (int32_t& counter : blink)
        counter = 0;
    step = STEP_START;
    timeUp = false;
    pause = false;
    deadline = kNO_DEADLINE;
}

long cVeloNameEntry::initialize(VlkDataInst* inst, unsigned long trunk, float rate)
{
    const long ok = cRawVeloEffect::initialize(inst, trunk, rate);
    if (ok)
        select_screen::listSwitch(*this, 0, 0, 0);
    return ok;
}

// ---- Cells ----

const char* cVeloNameEntry::cellAt(long offset, long tableIndex, bool japanese) const
{
    static const char* const blank = sj("■");
    const char* cells =
        japanese ? sj(kNAME_TABLES_JP[tableIndex >= 0 && tableIndex < kTABLES_JP ? tableIndex : 0])
                 : sj(kNAME_TABLE_EN);
    // A cell past the table (a keyboard of the other language's columns) reads as a blank.
    if (offset < 0 || offset + 1 >= tableBytes(japanese) || long(std::strlen(cells)) < offset + 2)
        return blank;
    return cells + offset;
}

long cVeloNameEntry::attrAt(long offset, long tableIndex, bool japanese) const
{
    // The bound comes from the language passed in, while offsets come from columns: the last cell
    // of a 13-column keyboard is (12 + 4 * 13) * 2 = 128, past the 120 bytes of the English table,
    // and counts as blank.
    if (offset < 0 || offset + 1 >= tableBytes(japanese))
        return ATTR_BLANK;
    long value = 0;
    if (japanese) {
        const char digit = kNAME_ATTRS_JP[offset / 2];
        value = digit == 'X' ? ATTR_BLANK : long(digit - '0');
        // The mark cells of the third table are treated as plain characters, so values 0 to 7 all
        // become ATTR_CHAR; table keys, the end key and blanks keep theirs.
        if (tableIndex == 2 && value <= ATTR_SEMI_VOICED)
            value = ATTR_CHAR;
    } else {
        value = offset / 2 == kCOLUMNS_EN * kROWS - 1 ? ATTR_END : ATTR_CHAR;
    }
    return value;
}

long cVeloNameEntry::getCursorAttr(long offset, long tableIndex) const
{
    return attrAt(offset, japanese_ ? tableIndex : 0, japanese_);
}

bool cVeloNameEntry::isOnCursor(long tableIndex, const char* character) const
{
    if (!character || character[0] == '\0')
        return false;
    return sameChar(cellAt(getOffset(cursorColumn, cursorRow), japanese_ ? tableIndex : 0,
                           japanese_),
                    character);
}

// Sorts by the character itself, because an entered character no longer has a cell to look up. The
// values match the digits of kNAME_ATTRS_JP; a null, empty or half character gives 0, which takes
// no mark.
long cVeloNameEntry::getCharAttr(const char* character)
{
    if (!character || character[0] == '\0' || character[1] == '\0')
        return 0;
    if (findChar(sj(kATTR1), character) >= 0)
        return 1;
    if (findChar(sj(kATTR2), character) >= 0)
        return 2;
    if (sameChar(sj("ウ"), character))
        return 3;
    if (sameChar(sj("゛"), character))
        return 6;
    if (sameChar(sj("゜"), character))
        return 7;
    if (findChar(sj("平片英"), character) >= 0)
        return 8;
    if (sameChar(sj("終"), character))
        return 9;
    return 0;
}

// Only two bytes are written and no terminator, so out may point into the middle of a name. When
// there is no marked form, out is untouched. Both converted lists are in use at once, so a
// conversion must not overwrite the one before.
bool cVeloNameEntry::markedForm(const char* character, bool semiVoiced, char* out)
{
    const char* from = sj(semiVoiced ? kSEMI_FROM : kVOICED_FROM);
    const char* to = sj(semiVoiced ? kSEMI_TO : kVOICED_TO);
    const long at = findChar(from, character);
    if (at < 0 || long(std::strlen(to)) < at + 2)
        return false;
    std::memcpy(out, to + at, 2);
    return true;
}

// ---- Cursor ----

void cVeloNameEntry::left() { cursorColumn = cursorColumn > 0 ? cursorColumn - 1 : columns - 1; }
void cVeloNameEntry::right() { cursorColumn = cursorColumn + 1 < columns ? cursorColumn + 1 : 0; }
void cVeloNameEntry::up() { cursorRow = cursorRow > 0 ? cursorRow - 1 : kROWS - 1; }
void cVeloNameEntry::down() { cursorRow = cursorRow + 1 < kROWS ? cursorRow + 1 : 0; }

// Any key but the first three counts as down, so exactly one direction bit must be passed. Moves
// wrap at the edges (left from column 0 of 13 gives 12) and may land on a blank, which inputLoop
// then resolves.
void cVeloNameEntry::moveOnce(uint32_t key)
{
    if (key == KEY_LEFT)
        left();
    else if (key == KEY_RIGHT)
        right();
    else if (key == KEY_UP)
        up();
    else
        down();
}

// ---- Frame ----

void cVeloNameEntry::tick(float)
{
    const cUi* input = cUi::pInstance;
    frame(input ? input->_ulTrigger : 0u, isLanguageJapanese());
}

void cVeloNameEntry::frame(uint32_t pressed, bool japanese)
{
    std::memcpy(display, entered, sizeof display);
    shownLength = length;
    if (step == STEP_INPUT || step == STEP_START) {
        step = STEP_INPUT;
        if (inputLoop(pressed, japanese))
            step = STEP_END_CHECK;
    }
    runStep(pressed);
    if (step == STEP_DONE)
        return;

    for (int32_t i = 0; i < kSLOTS; ++i) {
        // Slots below shownLength are solid (-1). The slot at shownLength carries the preview and
        // goes on counting, which is why a mark preview lowers shownLength by one: the last
        // character then blinks.
        if (shownLength > i)
            blink[i] = -1;
        else if (blink[i] >= 0)
            ++blink[i];
    }
    setMomWord(CODE_CURSOR, 0, uint32_t(cursorColumn));
    setMomWord(CODE_CURSOR, 1, uint32_t(cursorRow));
    setPatternList(CODE_TABLE, 0, table, true);
    setTransMatrixSoftCol(CODE_NAME_END, shownLength < 5 ? shownLength : 5);
    setTranslateGoalSoft(CODE_MESSAGE, step >= STEP_BANNED && step < STEP_DONE ? 1 : 0);
    char text[96];
    for (int32_t i = 0; i < kSLOTS; ++i) {
        slotText(i, text, int32_t(sizeof text));
        // A text module measures and lays out again whatever text it is given; a slot mostly
        // holds the same text from frame to frame, so only a changed one is given.
        const auto* slot = dynamic_cast<const _vlmOlfDrawEx*>(
            getMomOfKind(CODE_SLOT0 + i, kID_OLF_DRAW_EX));
        if (slot && slot->encoding == kVLM_ENCODING_SJIS && std::strcmp(slot->text, text) == 0)
            continue;
        setOlfTextEx(CODE_SLOT0 + i, text, false);
    }
}

void cVeloNameEntry::slotText(int32_t slot, char* out, int32_t size) const
{
    if (!out || size <= 0)
        return;
    size_t at = 0;
    out[0] = '\0';
    appendCut(out, size_t(size), &at, " ");
    if (slot < 0 || slot >= kSLOTS || slot > shownLength)
        return;
    const char* character = display + slot * 2;
    if (character[0] == '\0')
        return;
    // Six of each 20 counts are hidden, 0 to 5. A cursor move sets the counter to 10 and frame()
    // adds one before the text is written, so the new preview is seen at once, for counts 11 to
    // 19, before its first gap.
    if (blink[slot] != -1 && blink[slot] % kBLINK_PERIOD <= kBLINK_HIDDEN)
        return;
    const char one[3] = {character[0], character[1], '\0'};
    // Every frame writes the six slots: the converted texts are looked up once.
    static const char* const frameText = sj(kSLOT_FRAME);
    static const char* const underscore = sj("＿");
    at = 0;
    out[0] = '\0';
    for (const char* part : {sameChar(one, underscore) ? "$i" : "", frameText,
                             static_cast<const char*>(one), frameText})
        appendCut(out, size_t(size), &at, part);
}

cVeloMessageDialog* cVeloNameEntry::dialog()
{
    cVeloManager* manager = cVeloManager::get();
    return manager ? manager->messageDialog : nullptr;
}

void cVeloNameEntry::takeDefaultName()
{
    std::memset(entered, 0, sizeof entered);
    std::snprintf(entered, sizeof entered, "%s", defaultName);
    // The length counts characters: the 12 bytes of ＰＬＡＹＥＲ give 6, the 10 of プレイヤー give 5. display
    // is set as well because frame() has already copied entered for this frame.
    length = int32_t(std::strlen(entered) / 2);
    std::memcpy(display, entered, sizeof display);
    shownLength = length;
}

// Unlike initializeMember, this keeps step and timeUp: the closing step still reads timeUp to
// decide between a new try and the default name.
void cVeloNameEntry::clearTyping()
{
    cursorColumn = 0;
    cursorRow = 0;
    table = 0;
    std::memset(entered, 0, sizeof entered);
    std::memset(display, 0, sizeof display);
    std::memcpy(display, sj(japanese_ ? "あ" : "Ａ"), 2);
    length = 0;
    shownLength = 0;
    pause = false;
    deadline = kNO_DEADLINE;
    for (int32_t& counter : blink)
        counter = 0;
}

// Only a typed name is checked against the word lists; an empty entry takes the default name
// without a check. The argument is not used.
long cVeloNameEntry::submode_end(long)
{
    if (entered[0] != '\0')
        return cNGWordChecker::hasNGWord(kFULL_LIST, kPARTIAL_LIST, entered) ? STEP_BANNED
                                                                              : STEP_TAKEN;
    takeDefaultName();
    return STEP_TAKEN;
}

void cVeloNameEntry::runStep(uint32_t pressed)
{
    const int32_t now = screen_clock::now();
    switch (step) {
    case STEP_END_CHECK:
        step = int32_t(submode_end(step));
        break;
    case STEP_BANNED:
        pause = true;
        if (cVeloMessageDialog* d = dialog()) {
            d->set(rscDialogMessages::forbiddenword());
            d->start();
        }
        deadline = screen_clock::after(now, kMESSAGE_MS);
        // The wait starts in the same frame, so step 30 lasts one frame and the message is set and
        // started once.
        step = STEP_BANNED_WAIT;
        [[fallthrough]];
    case STEP_BANNED_WAIT: {
        const bool decided = (pressed & KEY_DECIDE) != 0;
        if (decided)
            screen_cues::play("SE:SELECT_A");
        if (decided || screen_clock::reached(now, deadline)) {
            if (cVeloMessageDialog* d = dialog())
                d->end();
            clearTyping();
            step = STEP_BANNED_CLOSE;
        }
        break;
    }
    case STEP_BANNED_CLOSE: {
        // Without the manager's dialog there is nothing to wait for.
        const cVeloMessageDialog* d = dialog();
        if (!d || d->isEnd()) {
            // After a time-up there is no second try, and the default name goes straight to
            // STEP_TAKEN without the word check.
            if (timeUp) {
                takeDefaultName();
                step = STEP_TAKEN;
            } else {
                step = STEP_INPUT;
            }
        }
        break;
    }
    case STEP_TAKEN:
        pause = true;
        select_screen::listSwitch(*this, 0, 0, 1);
        deadline = screen_clock::after(now, kTAKEN_MS);
        step = STEP_TAKEN_WAIT;
        break;
    case STEP_TAKEN_WAIT:
        if (screen_clock::reached(now, deadline))
            step = STEP_DONE;
        break;
    default:
        break;
    }
}

bool cVeloNameEntry::inputLoop(uint32_t pressed, bool japanese)
{
    if (timeUp)
        return true;
    const long tableIndex = japanese ? table : 0;
    static const char* const endKey = sj("終");
    static const char* const blankKey = sj("■");
    auto cell = [&]() { return cellAt(getOffset(cursorColumn, cursorRow), tableIndex, japanese); };

    bool moved = false;
    uint32_t move = 0;
    for (uint32_t key : {uint32_t(KEY_LEFT), uint32_t(KEY_RIGHT), uint32_t(KEY_UP), uint32_t(KEY_DOWN)}) {
        if ((pressed & key) != 0) {
            move = key;
            break;
        }
    }
    if (move != 0) {
        const bool wasOnEnd = sameChar(cell(), endKey);
        moveOnce(move);
        // A move onto a blank jumps to the end key in the last cell. From the end key itself that
        // jump would trap the cursor, so there the move is repeated past the blanks: by
        // kNAME_ATTRS_JP, up from row 4 passes rows 3 and 2 of the last column and rests on row 1.
        if (!wasOnEnd && sameChar(cell(), blankKey)) {
            cursorColumn = columns - 1;
            cursorRow = kROWS - 1;
        } else {
            for (int32_t guard = columns * kROWS; guard > 0 && sameChar(cell(), blankKey); --guard)
                moveOnce(move);
        }
        moved = true;
    }

    const char* here = cell();
    const long t = attrAt(getOffset(cursorColumn, cursorRow), tableIndex, japanese);
    const bool markKey = japanese && (t == ATTR_VOICED || t == ATTR_SEMI_VOICED);
    const char* last = length > 0 ? entered + (length - 1) * 2 : nullptr;
    auto takesMark = [&](long attr) {
        return t == ATTR_VOICED ? attr >= 1 && attr <= 3 : attr == 2;
    };

    // Preview of what decide would do.
    if (t >= 0 && t <= 3) {
        if (length <= kMAX_CHARS - 1) {
            std::memcpy(display + length * 2, here, 2);
            if (moved || blink[length] < 0)
                blink[length] = kBLINK_START;
        }
    } else if (markKey && last && takesMark(getCharAttr(last))) {
        if (moved || blink[length - 1] < 0)
            blink[length - 1] = kBLINK_START;
        markedForm(last, t == ATTR_SEMI_VOICED, display + (length - 1) * 2);
        if (length <= kMAX_CHARS - 1)
            std::memset(display + length * 2, 0, 2);
        shownLength = length - 1;
    }

    const bool decide = (pressed & KEY_DECIDE) != 0;
    // A direction wins over decide in the same frame, so a press never enters a character the
    // cursor has only just reached.
    if (moved) {
        screen_cues::play("SE:CURSOR_MOVE");
    } else if (decide) {
        if (t >= 0 && t <= 3) {
            if (length <= kMAX_CHARS - 1) {
                std::memcpy(entered + length * 2, here, 2);
                blink[length] = -1;
                ++length;
                if (length <= kMAX_CHARS - 1)
                    std::memcpy(display + length * 2, here, 2);
                screen_cues::play("SE:SELECT_A");
            }
        } else if (markKey) {
            // A character that has its mark gets 0 from getCharAttr, so a second mark is refused
            // with the cancel sound: は can become ば, but ば cannot become ぱ.
            if (last && takesMark(getCharAttr(last))) {
                markedForm(last, t == ATTR_SEMI_VOICED, entered + (length - 1) * 2);
                if (length <= kMAX_CHARS - 1)
                    blink[length] = 0;
                blink[length - 1] = -1;
                screen_cues::play("SE:SELECT_A");
            } else {
                screen_cues::play("SE:CANCEL");
            }
        } else if (japanese && t == ATTR_TABLE) {
            // Indexed by the current table, then by the key's row: from table 1 the key in row 0
            // leads to table 0 and the one in row 1 to table 2. Each key thus offers one of the
            // two other tables.
            static const int32_t next[kTABLES_JP][2] = {{1, 2}, {0, 2}, {0, 1}};
            if (cursorRow <= 1 && table >= 0 && table < kTABLES_JP)
                table = next[table][cursorRow];
            screen_cues::play("SE:SELECT_B");
        } else if (t == ATTR_END) {
            screen_cues::play("SE:SELECT_A");
            return true;
        }
        return false;
    }

    if ((pressed & KEY_CANCEL) != 0 && length > 0) {
        screen_cues::play("SE:CANCEL");
        std::memset(entered + (length - 1) * 2, 0, 2);
        // The preview moves one slot left into the place of the deleted character. With six
        // entered, the bytes copied are the zeros behind slot 5, which display has room for.
        std::memcpy(display + (length - 1) * 2, display + length * 2, 2);
        std::memset(display + length * 2, 0, 2);
        --length;
        blink[length] = 0;
    }
    return false;
}
