#pragma once
// _vlmDBAccess (2047): the exchange point of the car model view (cVeloDB, ui/layout/cVeloDB.h):
// the view writes the car id, colour, reload and display values into its state and reads back
// the placement of the module's leaf, taken from the leaf's matrix every execution step. Filed
// under its code; its draw step does nothing.
#include <memory>

#include "ui/layout/cVeloDB.h"
#include "ui/modules/VlmGameMom.h"

struct cCarState;

class _vlmDBAccess : public cVlmGameMom, public cVeloDBAccessTarget
{
public:
    static constexpr uint32_t kPARAM_WORDS = 2;
    static uint32_t GetId() { return 2047; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmDBAccess(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmDBAccess() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    sVeloDBAccessState& dbAccessState() override { return state; }
    // The car loaded by the view's screen object takes its colour there: nothing to do here.
    void changeColor() override {}

    // Initialised with the module and read by none of its steps.
    std::unique_ptr<cCarState> carState;
    sVeloDBAccessState state;
};
