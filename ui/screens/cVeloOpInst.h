#pragma once
// The operation instruction panel: a title and three button rows, each a button picture and a
// text, on trunk 2 of "Common_basic_m". The calling sequence sets the members, applies them
// with setparam() and shows and hides the panel itself (branch 1, leaf 0: momlist 0 shown, 3
// hidden). Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloOpInst : public cVeloEffect
{
public:
    static constexpr int32_t kTRUNK = 2;
    static constexpr int32_t kROWS = 3;

    int32_t titleNumber = -1;        // a text of the layout's string pool
    int32_t titleNumber2 = -1;       // a second line from the pool under it; -1 none
    const char* titleText1 = nullptr; // before the title number
    const char* titleText2 = nullptr;
    int32_t buttonKind[kROWS] = {-1, -1, -1};
    const char* rowText[kROWS] = {};
    int32_t rowTextNumber[kROWS] = {-1, -1, -1}; // before the row texts

    explicit cVeloOpInst(const char* stem);
    ~cVeloOpInst() override;

    void setparam();
};

cVeloOpInst* createOpInst();
void disposeOpInst(cVeloOpInst* panel);
