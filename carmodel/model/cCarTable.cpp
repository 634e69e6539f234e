#include "carmodel/model/cCarTable.h"

#include <cstring>

#include "player/database/cCarData.h"

const uint32_t cCarTable::MakerTable[kMAKERS] = {0, 1, 2, 4, 5, 3, 6};

const cCarTable::CarEntry cCarTable::CarTable[kCARS] = {
    {"KR16T", 0},  {"KR16L", 1},  {"KR15L", 2}, {"VM20", 3},   {"VYX10", 4},  {"GZR32", 5},
    {"GZR34", 6},  {"D13K", 7},   {"D14Q", 8},  {"D15", 9},    {"PDX13", 10}, {"PDX13K", 11},
    {"HF6", 12},   {"HF9", 13},   {"HT2", 14},  {"HQ1", 15},   {"LN9A", 16},  {"LN9B", 17},
    {"LN9C9", 18}, {"RW3S", 19},  {"RV3S", 20}, {"RE3P", 21},  {"MY6CE", 22}, {"PX8S5", 23},
    {"PXBF", 25},  {"KC11R", 26},
};

uint32_t cCarTable::getMaker(long position)
{
    return position >= 0 && position < kMAKERS ? MakerTable[position] : 0;
}

bool cCarTable::IsNameCmp(const cCarData* car, const char* name)
{
    return car && name && car->name == name;
}

int32_t cCarTable::getId(const cCarData* car)
{
    for (const CarEntry& entry : CarTable)
        if (IsNameCmp(car, entry.name))
            return entry.id;
    return -1;
}
