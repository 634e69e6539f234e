#pragma once
// Our stand-in for the card unit's daemon: it creates the mailbox segment and answers the game's
// commands from a folder of card files (platform/cardunit/CardFileRecord.h). The card in the
// unit is one ".crd" file of the folder; a card drawn out of the stocker becomes a new file.
// Writes go through a temporary file, a flush and a rename, so a killed daemon never leaves a
// half-written card. Each printed card face is composed, area by area, into a 556 x 400 PBM
// picture "print-<card id>-<n>.pbm" in the folder.
//
// A test (or a developer) drives the unit's side through control lines:
//   insert NAME     the card file NAME (a plain name inside the folder) is in the unit
//   remove          the card is taken out
//   stock N         blank cards left in the stocker
//   fail CMD CODE   the next command CMD (decimal or 0x hex) is answered with CODE, not carried out
//   stall CMD       the next command CMD is taken and never answered (until a cancel)
//   quit            the daemon ends
// and reads one line for every command the daemon took: "cmd 0xCC arg 0xAAAAAAAA ret 0xRR".
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cardunit/CardFileRecord.h"

namespace cardunit {

class CardUnitDaemon
{
public:
    // folder: the card folder; log: where the command lines go (null: nowhere).
    CardUnitDaemon(std::string folder, std::FILE* log);
    ~CardUnitDaemon();
    CardUnitDaemon(const CardUnitDaemon&) = delete;
    CardUnitDaemon& operator=(const CardUnitDaemon&) = delete;

    // Creates (or takes over) the segment of `key` with mode 0660 and clears it; false when the
    // system refuses.
    bool create(int key);
    // Detaches and removes the segment.
    void destroy();
    uint8_t* mailbox() { return mMailbox; }
    // The segment's id, -1 when there is none.
    int segment() const { return mSegment; }

    // One control line; false for "quit".
    bool control(const std::string& line);
    // Looks at the mailbox once: takes a new command, or goes on with a waiting one.
    void poll();
    // Set after a "quit" or an accepted stop command.
    bool finished() const { return mFinished; }

private:
    struct Injection
    {
        int command;
        int code; // -1: stall
    };

    std::string mFolder;
    std::FILE* mLog;
    int mSegment = -1;
    uint8_t* mMailbox = nullptr;
    uint16_t mSeenSequence = 0;
    bool mFinished = false;

    // The command being worked on (busy bit held), -1 when none.
    int mPending = -1;
    uint32_t mPendingArgument = 0;
    bool mPendingStalled = false;
    bool mWaitShown = false; // the "waiting" line of a waiting load was written

    std::string mCardName; // the inserted card's file name, empty when none
    int mStock = 100;
    uint16_t mCounter2 = 0; // the unit's counter 2 (control line "counter2 N"; CMD_COUNTER 2 steps it)
    int mNextName = 0;
    std::vector<Injection> mInjections;
    uint32_t mRandom = 0x2545F491u;

    // The print in progress: 400 rows of 70 bytes, PBM order.
    std::vector<uint8_t> mCanvas;
    uint32_t mPrintCount = 0;

    void refreshStatus();
    void begin(int command, uint32_t argument);
    // Works on the pending command; true when it was answered.
    bool work();
    void answer(uint8_t code);
    bool readCard(sCardFileHeader* header, uint8_t* image) const;
    bool writeCard(const sCardFileHeader& header, const uint8_t* image) const;
    void showCard(const sCardFileHeader& header);
    uint8_t drawout();
    void printArea(int line, int x, int h, int w, bool first, bool last);
    bool savePrint(uint32_t cardId);
    uint32_t nextRandom();
};

} // namespace cardunit
