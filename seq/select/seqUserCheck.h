#pragma once
// The card data view: profile, garage, battle record, best times on dry and wet roads, the
// time-attack pass page (English cabinets) and the settings page. VIEW CHANGE turns the page,
// START (or 30 s without it) leaves. The view queues the card's power-off count when it starts;
// when it ends the record's pending cheat penalty is applied and the settings go back into the
// session's options (also when the view is ended from outside).
#include <cstdint>

#include "app/cJobDesc.h"
#include "app/cSequence.h"
#include "seq/select/SelectIo.h"
#include "seq/select/UserCheckRules.h"
#include "ui/screens/cVeloCardDataView.h"

class seqUserCheck : public cSequence
{
public:
    enum STATE : int32_t { STATE_LOAD = 1, STATE_BROWSE = 2, STATE_LEAVE = 3 };
    static constexpr int32_t kTIME_LIMIT_MS = 30000;
    static constexpr int32_t kWARNINGS = 10;
    static constexpr int32_t kLEAVE_MS = 500;
    static constexpr uint32_t kLAMPS_BROWSE = 192;
    static constexpr uint32_t kLAMPS_SETTINGS = 49347;

    int32_t page = 0;
    int32_t configCursor = 0;
    user_check::Settings settings;
    cJobDesc job; // the card's power-off count write
    select_io::StepLimit limit;
    select_io::LimitDisplay timeLeft;
    int32_t leaveStart = 0;
    select_io::CueLog cues;
    // The pages and the guide; made in the load state when the layout manager runs.
    cVeloCardDataView view;
    int32_t guideMomlist = -1; // the guide's look shown last

    explicit seqUserCheck(cJobDesc* sessionJob);

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void*) override {}
    void onDraw(void* arg) override;
    void makeName() override;

    // Fills the shown page from the session's record (and the settings page from the settings).
    void fillPage();

private:
    void tickBrowse(uint32_t keys, int32_t now);
    void showPage();
    void refreshGuide(int32_t momlist);
};
