#pragma once
// The attract loop's ranking boards: the four boards are downloaded in the background while the
// display turns a page every 5 s (longer while it holds a page). Ends with 0 when the display is
// finished, or with the first signal of the loop, in both cases once the download is idle.
#include <cstdint>

#include "app/cSequence.h"
#include "engine/scene/math/sColor8.h"
#include "seq/ranking/cRankingPlayer.h"
#include "seq/ranking/cRankingUpdater.h"

class seqRanking : public cSequence
{
public:
    static constexpr int32_t kPAGE_MS = 5000;
    static constexpr uint32_t kLAMP_MASK = 0xC043;
    static constexpr long kDEADLINE_MS = 15000;
    static constexpr uint32_t kSCREEN_MANAGER = 4;

    cRankingPlayer player;
    int32_t pageDeadline = 0;
    _sSerial::_sColor8 savedBackground = _sSerial::_sColor8::zero;
    bool savedClear = false;
    cRankingUpdater updater;
    bool endRequested = false;
    int32_t remembered = 0;

    seqRanking() = default;
    ~seqRanking() override = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void* arg) override;
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

private:
    bool created = false;
};
