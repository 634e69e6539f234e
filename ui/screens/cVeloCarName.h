#pragma once
// The car name panel of the car list: the highlighted model's picture, drive system and gearbox,
// on "CAR020_type_car_name_m", and the model's name from the car database in text 4, where the
// generated layout has no picture of it. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloCarName : public cRawVeloEffect
{
public:
    static constexpr int kDRIVE_SIZE = 16; // 15 bytes and the terminator
    enum : long { kCODE_PICTURE = 1, kCODE_DRIVE = 2, kCODE_SPEED = 3, kCODE_NAME = 4 };

    int32_t car = 0; // flat car index
    char driveSystem[kDRIVE_SIZE] = "fr";

    cVeloCarName() = default;
    ~cVeloCarName() override = default;

    void start(long car);
    // Nothing when the car is the one shown.
    void change(long car);
    void decide();
    void end();
    // Copied whole characters only, at most 15 bytes.
    void setDriveSystem(const char* text);
    void setDriveSpeed(const char* text);
    void tick(float step) override;

private:
    void putCar();
};
