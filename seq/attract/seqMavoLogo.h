#pragma once
// The maker's logo of the attract loop, with the cabinet's two board ids. Beside it one ranking
// board is downloaded; the logo holds still after 3 s until the download is done, then plays
// 3.25 s more. The loop's signals only ask for the end, which comes once the download is idle.
#include <cstdint>

#include "app/cSequence.h"
#include "seq/ranking/cRankingUpdater.h"

class seqMavoLogo : public cSequence
{
public:
    enum : int32_t { STATE_WAIT = 0, STATE_PLAY = 1, STATE_HOLD = 2, STATE_RESUMED = 3 };
    enum : int32_t { STEP_NOT_STARTED = 0, STEP_RUNNING = 1, STEP_STOPPING = 2, STEP_DONE = 3 };
    static constexpr int32_t kBOARD_ID_TICK = 6;
    static constexpr int32_t kHOLD_AFTER_MS = 3000;
    static constexpr int32_t kRESUMED_MS = 3250;
    static constexpr long kDEADLINE_MS = 15000;

    // The board the next maker logo updates: 1, 2, 4, 8 in turn.
    static uint32_t _rankingUpdateFlag;

    int32_t timer = -1;
    int32_t tickCount = 0;
    int32_t resumeTime = 0;
    int32_t remembered = 0;
    bool endRequested = false;
    cRankingUpdater updater;
    int32_t updateStep = STEP_NOT_STARTED;

    seqMavoLogo() = default;
    ~seqMavoLogo() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void*) override {}
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

    // The flag after flag: doubled, back to 1 past the in-shop car-best board.
    static uint32_t nextUpdateFlag(uint32_t flag);

private:
    int32_t elapsed() const;
    // False when the sequence ended.
    bool stepDownload();
    void finish();
};
