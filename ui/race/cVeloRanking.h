#pragma once
// One page of a ranking board on "A100_ranking_l", trunk 0: ten rows, row n a text array of
// module 10n + 10 (elements rank, name, time, prefecture, date) and the pattern lists 10n + 11
// (car), 10n + 12 and 10n + 13 (the two flags); the page sweeps out and in on branch 0, leaf 0.
// Every text goes out with the character-pitch markup "$m[1]" in front. Main thread only.
//
//     cVeloRanking board(VELO_GAMEPATH(cVeloRanking::kSTEM));
//     board.initialize(0);
//     board.setRanker(entry, 0, 1);        // or setInvalidRanker(0, 1), or setRanker(nullptr, ...)
//     board.sweepOut(1); ... board.sweepIn();
#include <cstddef>
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cRanker;

class cVeloRanking : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "A100_ranking_l";
    static constexpr int32_t kROWS = 10;
    static constexpr int32_t kSWITCH_MS = 600; // one sweep
    // Patterns of the car list beyond the 26 cars, and of the flag lists.
    enum : long { kCAR_UNKNOWN = 26, kCAR_BLANK = 27, kFLAG_INVALID = 2, kFLAG_BLANK = 3 };
    enum : int32_t { kNO_PREFECTURE = -1 };
    // Elements of a row's text array.
    enum : long { kRANK = 0, kNAME = 1, kTIME = 2, kPREFECTURE = 3, kDATE = 4, kELEMENTS = 5 };
    static constexpr int32_t kNAME_LETTERS_MAX = 6;
    static constexpr int32_t kLETTERS = 256;
    static const int32_t sweepOutTbl[4];
    static const int32_t sweepInTbl[4];

    int32_t previousState = 0;
    int32_t state = 0; // cRankingBoard's states: 0 new, 1 ready, 2 to 7 the sweeps
    int32_t sweepIndex = 0;
    int32_t deadline = 0; // frame clock, ms
    uint8_t shown = 0;

    explicit cVeloRanking(const char* stem) : cVeloEffect(stem) {}

    // Row n of 0 to 9 from an entry; a null entry blanks the row. prefecture is the home-area
    // code (0 to 46) of the entry's driver; the stored entry has none, so the board passes
    // kNO_PREFECTURE.
    void setRanker(const cRanker* ranker, long row, long rank, int32_t prefecture = kNO_PREFECTURE);
    // Row n with dashes after its rank.
    void setInvalidRanker(long row, long rank);
    // A sweep index outside 0 to 3 is ignored.
    void sweepOut(long index);
    void sweepIn();
    using cVeloEffect::setOlfTextArrayEx;
    // text behind "$m[m]" in element `element` of text-array module `module` (remembered).
    bool setOlfTextArrayEx(long module, long element, const char* text, long m);

    void tick(float step) override;

    // The state after `state` at the frame clock's `now`: 0 becomes 1 at once, 2, 4, 5 and 7
    // become 3, 1, 6 and 1 once their deadline lies below now; the others stay.
    static int32_t nextState(int32_t state, int32_t deadline, int32_t now);
    // The 225 full-width letters a shown name may hold (UCS-2), the rest of the 256 zero.
    static const uint16_t* allowedLetters();
    // The name as it is shown: the stored Shift-JIS when it has 1 to 6 letters, all allowed;
    // otherwise "----".
    static const char* shownName(const char* sjisName);
    // The car pattern of a car id: its index in the abbreviation table by the car database's
    // name (case ignored), or kCAR_UNKNOWN.
    static long carPattern(uint16_t carId);
    // The Shift-JIS prefecture name of a home-area code into out, or "----" outside 0 to 46.
    static const char* prefectureText(int32_t code, char* out, size_t size);
};
