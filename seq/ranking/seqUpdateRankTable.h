#pragma once
// One full refresh of the four kinds of ranking tables as a scene: its parent registers it and
// learns of the end through its child-termination call. Ends at once when no source is
// reachable.
#include <cstdint>

#include "app/cSequence.h"
#include "seq/ranking/cRankingUpdater.h"

class seqUpdateRankTable : public cSequence
{
public:
    enum : int32_t { STATE_START = 3, STATE_WAIT = 4 };
    static constexpr long kJOB_TIMEOUT_MS = 20000;

    cRankingUpdater updater;

    seqUpdateRankTable();
    ~seqUpdateRankTable() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void makeName() override;

    // The boot's maker (a fresh scene each time).
    static cSequence* make();
};
