#pragma once
// The match interface of a versus race between the two linked cabinets of one shop. The id
// words of its real-time packets come from the game session's seats. The in-shop match client
// and its matching job are not part of this class yet: without them it answers as a match
// interface whose client is absent (no course, no start time, entry refused).
#include "net/cMatchInterface.h"

class cMatchInterfaceStoreNet : public cMatchInterface
{
public:
    // The second id word of a packet when the session has no opponent.
    static constexpr uint32_t kNO_OPPONENT = 0xFFFFFFFFu;
    static constexpr uint32_t kNO_COURSE = 0xFFFF00FFu;

    cMatchInterfaceStoreNet() = default;

    // Nothing to prepare without a match client; non-zero as the contract asks.
    int initialize() override { return 1; }
    // Deletes the UDP client singleton.
    void cleanup() override;
    // 0: matching cannot start without the match client.
    int entry() override { return 0; }
    // 1; the progress goes back to 0 unless it was 20 or 0 already.
    int leave() override;
    // 0 while progress is 11 or less; otherwise progress 13 and 1.
    int requestOpponentInfo() override;
    int getProgress() override { return nProgress; }
    // 0 unless progress is 20 or -1; the result word then (none yet: 0).
    int getResult() override { return 0; }
    void sendCourseSelectReady() override {}
    void sendCourseNumber(unsigned long course, bool boost) override;
    uint32_t getCourseNumber() override { return kNO_COURSE; }
    bool isBoostEnable() override { return false; }
    void sendRaceStartReady() override {}
    // -1: no start time without a client.
    int getStartTime() override { return -1; }

    // Offset 8: the session's own seat; offset 12: the other seat (own + 1, low bit) when the
    // session has an opponent, else 0xFFFFFFFF. Without a session both words are left as they
    // are. Returns 0.
    int encodePacket(void* packet) override;
    // Nothing: in-shop packets travel in the clear.
    void decodePacket(void* packet, long size) override;
};
