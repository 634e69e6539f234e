#pragma once
// The sample cars of the maker at the maker choice's cursor: up to nine offered models in three
// rows of three, on "CAR010_make_car_sample_m". Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloMakerCarSample : public cRawVeloEffect
{
public:
    static constexpr int kSLOTS = 9;
    enum : long { kCODE_FIRST = 1, kCODE_SECOND = 2 };

    int32_t maker = 0;
    int32_t sampleCount = 0;
    int32_t slots[kSLOTS] = {}; // flat car indexes, car_order::kEMPTY_SLOT when empty

    cVeloMakerCarSample() = default;
    ~cVeloMakerCarSample() override = default;

    // The maker's offered models in table order, at most nine; the rest of the slots empty.
    void setMaker(long maker);
    void start();
    void end();
    // Places each row's cars centred (see placeRow).
    void tick(float step) override;

    // The three values a row of slots (a, b, c) writes: one car or none as they stand, two cars
    // swapped, three reversed.
    static void placeRow(const int32_t in[3], int32_t out[3]);
};
