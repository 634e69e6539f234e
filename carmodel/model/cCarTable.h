#pragma once
// Two small lookup tables of the car side: the maker order the car selection shows, and the
// chassis codes of the cars with their ids.
#include <cstdint>

class cCarData;

class cCarTable
{
public:
    struct CarEntry
    {
        char name[12];
        int32_t id;
    };
    static constexpr int kMAKERS = 7;
    static constexpr int kCARS = 26;
    static const uint32_t MakerTable[kMAKERS];
    static const CarEntry CarTable[kCARS];

    // The maker index at a selection position 0-6; 0 outside.
    static uint32_t getMaker(long position);
    // The car record's name equals `name` exactly (false for a null argument).
    static bool IsNameCmp(const cCarData* car, const char* name);
    // The id of the first entry named like the car record; -1 when none.
    static int32_t getId(const cCarData* car);
};
