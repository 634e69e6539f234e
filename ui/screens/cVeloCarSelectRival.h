#pragma once
// The rival face panel of the car list: the story characters who drive the highlighted model,
// their faces and names, on a layout of its own ("CAR020_type_rivaltype_m"). Main thread only.
#include "ui/layout/cVeloEffect.h"

class cVeloCarSelectRival
{
public:
    static constexpr long kNO_FACE = 63;
    static constexpr int kNAME_SIZE = 128;
    enum : long {
        kCODE_NAME0 = 10,
        kCODE_NAME1 = 11,
        kCODE_FACE0 = 13,
        kCODE_FACE1 = 14,
        kCODE_UV0_A = 16,
        kCODE_UV1_A = 17,
        kCODE_UV0_B = 19,
        kCODE_UV1_B = 20,
    };

    cVeloEffect* effect = nullptr; // owned

    // Makes the effect, starts it on trunk 0 and hides it.
    cVeloCarSelectRival();
    virtual ~cVeloCarSelectRival();
    cVeloCarSelectRival(const cVeloCarSelectRival&) = delete;
    cVeloCarSelectRival& operator=(const cVeloCarSelectRival&) = delete;

    void start(long car);
    void calc(long car);
    void decide(long car);
    // The faces and names of the drivers of a flat car index; a car outside the table shows none.
    void setCharacterFace(long car);

    // The face tables by flat car index (kNO_FACE for none) and the names.
    static long firstFace(long car);
    static long secondFace(long car);
    static const char* firstName(long car, bool japanese);
    static const char* secondName(long car, bool japanese);
};
