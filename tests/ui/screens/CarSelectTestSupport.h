#pragma once
// What the car selection screens' tests share: a car database of the 26 models of the fixed car
// order (some disabled or with colours as a test needs), installed while it lives, and a layout
// loaded through an effect whose data instance the raw screens start on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"

namespace selecttest {

class CarDatabase : public cCarDB
{
public:
    // Models per maker of the fixed order: 5, 6, 4, 4, 2, 3, 1, 1.
    CarDatabase() : saved(cCarDB::_pInstance)
    {
        const int models[8] = {5, 6, 4, 4, 2, 3, 1, 1};
        for (int m = 0; m < 8; ++m) {
            sCarMaker maker;
            maker.name = "Maker " + std::to_string(m);
            for (int i = 0; i < models[m]; ++i) {
                cCarData car;
                car.name = maker.name + " model " + std::to_string(i);
                maker.cars.push_back(std::move(car));
            }
            makers.push_back(std::move(maker));
        }
        makerCount = 8;
        cCarDB::_pInstance = this;
    }
    ~CarDatabase() override { cCarDB::_pInstance = saved; }
    int prepare() override { return 0; }

    cCarData& car(uint16_t id) { return makers[id >> 8].cars[id & 0xFF]; }
    void disable(uint16_t id) { car(id).carFlags |= cCarData::kFLAG_DISABLED; }

    cCarDB* saved;
};

// A layout held by an effect on trunk 0 (hidden), whose data instance the raw screens run on.
class HeldLayout
{
public:
    explicit HeldLayout(const char* stem) : holder(VELO_GAMEPATH(stem))
    {
        holder.initialize(0);
        holder.active = holder.visible = 0;
        EXPECT_TRUE(inst() != nullptr) << stem;
    }
    ~HeldLayout() { holder.destroy(); }
    VlkDataInst* inst() const
    {
        return holder.getVeloData() ? holder.getVeloData()->getDataInst() : nullptr;
    }

    cVeloEffect holder;
};

} // namespace selecttest
