#pragma once
// The maker choice of the car selection: the enabled makers' logos in a row with a cursor, and a
// large logo of the maker at the cursor on a layout of its own ("CAR010_make_logo_m"). The entry
// pack creates it on "CAR010_make_menu_m" and forwards the car-selection sequence's calls; it
// reads no input. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloMakerSelect : public cRawVeloEffect
{
public:
    static constexpr int kMAX_MAKERS = 8;
    static constexpr long kNO_LOGO = 8;

    enum MOMENTUM_LIST_ID : int32_t { LIST_START = 0, LIST_SELECT = 1, LIST_NONE = 2, LIST_END = 3 };
    // Module codes of the menu layout and of the logo layout.
    enum : long { kCODE_HIDE = 1, kCODE_CURSOR = 2, kCODE_LOGOS = 3, kCODE_LOGO = 4 };

    int32_t cursor = 0; // into the enabled-maker list
    int32_t makers[kMAX_MAKERS] = {};
    int32_t makerCount = 0;
    cVeloEffect* logo = nullptr; // owned

    cVeloMakerSelect();
    ~cVeloMakerSelect() override;

    using cRawVeloEffect::initialize;
    long initialize(VlkDataInst* inst, unsigned long trunkIndex, float rate) override;
    void destroy() override;

    // Appends a maker. More than 8 are ignored (the layout has 8 places).
    void setEnableMaker(long maker);
    // The maker at the cursor; 0 while none is enabled.
    long getMaker() const;

    void start() { setCurrentMomentumList(LIST_START); }
    void select() { setCurrentMomentumList(LIST_SELECT); }
    void none() { setCurrentMomentumList(LIST_NONE); }
    void end() { setCurrentMomentumList(LIST_END); }
    // Wrapping over the enabled makers; then the selection list.
    void incCursor();
    void decCursor();
    void setCurrentMomentumList(MOMENTUM_LIST_ID id);
    // Every logo hidden and blank.
    void setDisableMakerAll();

    void tick(float step) override;
};
