#pragma once
// The car list of the chosen maker: its offered models in the fixed car order, six car frames
// with the frame at the cursor highlighted, on "CAR020_type_menu_m". Main thread only.
#include <cstdint>
#include <vector>

#include "ui/layout/cVeloEffect.h"

class cVeloCarSelect : public cRawVeloEffect
{
public:
    static const unsigned long s_ulDefaultSelectorNumber; // 6 car frames

    using MAKER_INDEX = long;
    enum MOMENTUM_LIST_ID : int32_t { LIST_START = 0, LIST_END = 1 };

    uint32_t cursor = 0;
    int32_t maker = 0;
    std::vector<int32_t> cars; // flat car indexes
    VlkDataInst* data = nullptr; // not owned

    cVeloCarSelect() = default;
    ~cVeloCarSelect() override = default;

    using cRawVeloEffect::initialize;
    long initialize(VlkDataInst* inst, unsigned long trunkIndex, float rate) override;

    void start(MAKER_INDEX maker);
    void end();
    void setMaker(MAKER_INDEX maker);
    // Past the end: the last car, or 0 for a list of fewer than two.
    void setCursor(unsigned long index);
    void incCursor();
    void decCursor();
    void setCurrentMomentumList(MOMENTUM_LIST_ID id);

    // The frame patterns of codes 1 to 6 (see the tables in the .cpp).
    void disableSelector(unsigned long frame);
    void setSelectedStatus(unsigned long frame, bool selected);
    // Every listed frame marked, the cursor's highlighted.
    void flushMomParam();

    void tick(float step) override;

    // The flat index at the cursor; -1 for an empty list.
    long getCurrentCar() const;
};
