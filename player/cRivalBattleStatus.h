#pragma once
// The story results of the player against every rival: per course slot one word of 4-bit
// results (rival position p in bits 4p to 4p+3), the conquered courses, and which rivals the
// rival selection may offer. Rivals are named by their id strings in the rival database; their
// packed rival index gives the slot (bits 8-15) and the position (bits 16-18).
#include <cstdint>

class cRivalBattleStatus
{
public:
    static constexpr int kNUM_SLOTS = 12;
    static constexpr int kRIVALS_PER_SLOT = 8;
    enum RESULT : int32_t { NEVER_RACED = 0, NOT_BEATEN = 1, BEATEN = 2, BEATEN_AGAIN = 3 };

    // The three rivals that close the story: two on the KARVELO course, then the last rival of
    // the BORUN course; each opens when the one before it is beaten.
    static const char* const kSPECIAL_RIVALS[3];
    // The course whose last rival is the third special one; its other rivals conquer it.
    static const char* const kFINAL_COURSE;

    uint32_t results[kNUM_SLOTS];
    uint32_t conquered;    // bit s: course slot s conquered
    int32_t lastConquered; // slot conquered by the last setResult, -1 when none

    cRivalBattleStatus() { clear(); }
    virtual ~cRivalBattleStatus() = default;
    cRivalBattleStatus(const cRivalBattleStatus&) = default;
    cRivalBattleStatus& operator=(const cRivalBattleStatus&) = default;

    void clear();
    // Results and mask 0; lastConquered stays.
    void init();
    // The rival's result; -1 for a rival the database does not have.
    long getResult(const char* rivalId) const;
    // Records a story battle and returns the new result (-1 for an unknown rival).
    long setResult(const char* rivalId, bool won);
    // Whether the rival can be chosen. storyRounds is the player's count of completed story
    // rounds; it is limited to 0 to 99 and written back, and from 1 on every rival is open.
    bool isOpened(const char* rivalId, int32_t& storyRounds) const;

private:
    long resultAt(uint32_t rivalIndex) const;
};
