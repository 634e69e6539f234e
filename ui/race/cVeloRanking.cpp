/*
 * Fills the rows of a ranking page and runs its sweeps. An entry passes through small converters
 * (name, car, prefecture) that fall back to a placeholder, and the results go out as texts and
 * list patterns at module numbers derived from the row. The sweep calls only start animations;
 * tick moves the state on once the deadline has passed, and the deadline itself is set from
 * outside this class.
 */
#include "ui/race/cVeloRanking.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/base/cTimer.h"
#include "cabinet/cRanker.h"
#include "carmodel/spec/ShiftJisText.h"
#include "player/cPrefNameDB.h"
#include "text/CodeUtils.h"
#include "ui/layout/cVeloObject.h"
#include "ui/screens/cVeloCourseRecord.h"

namespace {

constexpr long kFIRST_ROW_MODULE = 10;
constexpr long kROW_STRIDE = 10;
constexpr long kCAR_LIST = 1;
constexpr long kFIRST_FLAG_LIST = 2;
constexpr long kSECOND_FLAG_LIST = 3;
constexpr long kPITCH = 1; // the "$m[..]" every board text carries
constexpr const char* kNO_TEXT = "----";

// The letters in UTF-8, made Shift-JIS (450 bytes; the wave dash 0x8160 and the minus sign
// 0x817C) and then UCS-2, as a name is read, so that both sides use the same Unicode forms.
constexpr const char kLETTERS_UTF8[] =
    "あいうえおかきくけこがぎぐげごさしすせそざじずぜぞたちつてとだぢづでどなにぬねのはひふへほ"
    "ばびぶべぼぱぴぷぺぽまみむめもやゆよ゛゜らりるれろわをんっーぁぃぅぇぉゃゅょ"
    "アイウエオヴカキクケコガギグゲゴサシスセソザジズゼゾタチツテトダヂヅデドナニヌネノ"
    "ハヒフヘホバビブベボパピプペポマミムメモヤユヨ゛゜ラリルレロワヲンッーァィゥェォャュョ"
    "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ０１２３４５６７８９"
    "！？（）＜＞；：／＼＾～＋－＊＝・×○＠＿｜";

// Row 3 gives module 40 for its texts, and the pattern lists follow at 41, 42 and 43.
long rowModule(long row)
{
    return kROW_STRIDE * row + kFIRST_ROW_MODULE;
}

bool validRow(long row)
{
    return row >= 0 && row < cVeloRanking::kROWS;
}

struct LetterTable
{
    uint16_t letters[cVeloRanking::kLETTERS] = {};

    LetterTable()
    {
        // Two bytes a letter: the 450 bytes of the letters and their terminator fit in the 512.
        char sjis[2 * cVeloRanking::kLETTERS];
        // A failed conversion leaves the table empty, so shownName then turns every name into
        // dashes.
        if (shiftjis::fromUtf8(sjis, int(sizeof sjis), kLETTERS_UTF8) < 0)
            return;
        if (sarith::CodeUtils::convertStrSJIStoUCS2(letters, sjis, cVeloRanking::kLETTERS) < 0)
            letters[0] = 0;
    }
};

} // namespace

// Both tables are read with the same index, so a page comes back by the counterpart of the sweep
// that took it out: index 2 leaves with momlist 5 and returns with 6.
const int32_t cVeloRanking::sweepOutTbl[4] = {1, 3, 5, 7};
const int32_t cVeloRanking::sweepInTbl[4] = {2, 4, 6, 8};

const uint16_t* cVeloRanking::allowedLetters()
{
    // Built on the first call and kept for the rest of the run.
    static const LetterTable table;
    return table.letters;
}

const char* cVeloRanking::shownName(const char* sjisName)
{
    if (!sjisName)
        return kNO_TEXT;
    // One more unit than a name may have letters, so that a longer name is caught.
    uint16_t wide[kNAME_LETTERS_MAX + 2] = {};
    const int count =
        sarith::CodeUtils::convertStrSJIStoUCS2(wide, sjisName, kNAME_LETTERS_MAX + 2);
    // Covers an empty name and a failed conversion (0 or below) as well as a seventh letter, for
    // which the buffer has room.
    if (count <= 0 || count > kNAME_LETTERS_MAX)
        return kNO_TEXT;
    const uint16_t* letters = allowedLetters();
    for (int i = 0; i < count; ++i) {
        bool found = false;
        // The zero after the last letter ends the search, so the unused tail of the table is never
        // compared.
        for (int k = 0; k < kLETTERS && letters[k] != 0 && !found; ++k)
            found = letters[k] == wide[i];
        if (!found)
            return kNO_TEXT;
    }
    return sjisName;
}

long cVeloRanking::carPattern(uint16_t carId)
{
    const char* code = cVeloCourseRecord::carCode(carId);
    if (!code)
        return kCAR_UNKNOWN;
    // The index found is used directly as the pattern number, so the order of carName must match
    // the order of the patterns in the layout's car list.
    for (long i = 0; i < cVeloCourseRecord::kCAR_NAMES; ++i)
        if (strcasecmp(code, cVeloCourseRecord::carName[i]) == 0)
            return i;
    return kCAR_UNKNOWN;
}

const char* cVeloRanking::prefectureText(int32_t code, char* out, size_t size)
{
    // The range test comes first, so kNO_PREFECTURE (-1) gets the dashes without a lookup.
    if (code < 0 || code >= cPrefNameDB::kCOUNT || !cPrefNameDB::getName(code, out, size))
        return kNO_TEXT;
    return out;
}

bool cVeloRanking::setOlfTextArrayEx(long module, long element, const char* text, long m)
{
    char marked[128];
    // A null text leaves just the markup, and anything beyond 127 bytes, markup included, is cut.
    std::snprintf(marked, sizeof marked, "$m[%ld]%s", m, text ? text : "");
    return cVeloEffect::setOlfTextArrayEx(module, element, marked, true);
}

void cVeloRanking::setRanker(const cRanker* ranker, long row, long rank, int32_t prefecture)
{
    if (!validRow(row))
        return;
    const long texts = rowModule(row);
    const long lists = texts;
    if (!ranker) {
        // A space in every element and the blank patterns overwrite whatever entry the row showed
        // before; the rank is blanked too.
        for (long e = 0; e < kELEMENTS; ++e)
            setOlfTextArrayEx(texts, e, " ", kPITCH);
        setPatternList(lists + kCAR_LIST, 0, kCAR_BLANK, true);
        setPatternList(lists + kFIRST_FLAG_LIST, 0, kFLAG_BLANK, true);
        setPatternList(lists + kSECOND_FLAG_LIST, 0, kFLAG_BLANK, true);
        return;
    }
    char buffer[64];
    // The buffer serves several elements in turn, which works because setOlfTextArrayEx formats
    // each text into its own array before the next one overwrites it.
    std::snprintf(buffer, sizeof buffer, "%ld", rank);
    setOlfTextArrayEx(texts, kRANK, buffer, kPITCH);
    // The stored name is cut to its field whatever it held.
    char stored[cRanker::kNAME_SIZE];
    std::memcpy(stored, ranker->name, sizeof stored);
    // Ends the name even when the stored field is full and has no terminator.
    stored[sizeof stored - 1] = '\0';
    setOlfTextArrayEx(texts, kNAME, shownName(stored), kPITCH);
    // The board keeps the total as an unsigned word; above the signed range it reads as no time.
    setOlfTextArrayEx(texts, kTIME, createLapTimeString(long(int32_t(ranker->totalTime)), buffer),
                      kPITCH);
    setOlfTextArrayEx(texts, kPREFECTURE, prefectureText(prefecture, buffer, sizeof buffer),
                      kPITCH);
    long date = long(ranker->date);
    setOlfTextArrayEx(texts, kDATE, createLocalTimeString(date, buffer, sizeof buffer), kPITCH);
    setPatternList(lists + kCAR_LIST, 0, carPattern(ranker->carId), true);
    // Bit 0 is inverted and bit 1 is not: flags 1 gives patterns 0 and 0, flags 2 gives 1 and 1,
    // flags 0 gives 1 and 0.
    setPatternList(lists + kFIRST_FLAG_LIST, 0, 1 - (ranker->flags & 1), true);
    setPatternList(lists + kSECOND_FLAG_LIST, 0, (ranker->flags >> 1) & 1, true);
}

void cVeloRanking::setInvalidRanker(long row, long rank)
{
    if (!validRow(row))
        return;
    const long texts = rowModule(row);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld", rank);
    setOlfTextArrayEx(texts, kRANK, buffer, kPITCH);
    setOlfTextArrayEx(texts, kNAME, "------", kPITCH);
    setOlfTextArrayEx(texts, kTIME, "-'--\"---", kPITCH);
    setOlfTextArrayEx(texts, kPREFECTURE, "---", kPITCH);
    setOlfTextArrayEx(texts, kDATE, "----/--/--", kPITCH);
    setPatternList(texts + kCAR_LIST, 0, kCAR_UNKNOWN, true);
    setPatternList(texts + kFIRST_FLAG_LIST, 0, kFLAG_INVALID, true);
    setPatternList(texts + kSECOND_FLAG_LIST, 0, kFLAG_INVALID, true);
}

void cVeloRanking::sweepOut(long index)
{
    if (index < 0 || index > 3)
        return;
    // Remembered for sweepIn, which takes no index; before the first sweepOut it is 0.
    sweepIndex = int32_t(index);
    swapMomlist(0, 0, static_cast<unsigned long>(sweepOutTbl[index]), 1);
}

void cVeloRanking::sweepIn()
{
    swapMomlist(0, 0, static_cast<unsigned long>(sweepInTbl[sweepIndex]), 1);
}

int32_t cVeloRanking::nextState(int32_t state, int32_t deadline, int32_t now)
{
    // On the wrapping millisecond clock: the deadline lies behind now.
    const bool passed = int32_t(uint32_t(deadline) - uint32_t(now)) < 0;
    switch (state) {
    case 0:
        return 1;
    case 2:
        return passed ? 3 : 2;
    case 4:
        return passed ? 1 : 4;
    case 5:
        return passed ? 6 : 5;
    case 7:
        return passed ? 1 : 7;
    // States 1, 3 and 6 have no timed exit; they last until other code sets the state.
    default:
        return state;
    }
}

void cVeloRanking::tick(float)
{
    // Kept before the step, so a change made by this tick shows as previousState differing from
    // state.
    previousState = state;
    state = nextState(state, deadline, cTimer::now());
}
