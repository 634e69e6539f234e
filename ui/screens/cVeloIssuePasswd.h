#pragma once
// The panel that shows a player's temporary web password at the end of a session: a layout
// effect on "GOV000_issuePassword_l" whose counter 0 carries the four digits. Branch 0, leaf 0
// switched to module list 1 plays its closing. It has no frame work of its own.
#include "ui/layout/cVeloEffect.h"

class cVeloIssuePasswd : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "GOV000_issuePassword_l";
    static constexpr long kTRUNK = 0;
    static constexpr long kPASSWORD_COUNTER = 0;

    cVeloIssuePasswd();
    void tick(float step) override;
};
