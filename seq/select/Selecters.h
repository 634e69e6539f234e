#pragma once
// The list classes of car selection, garage and mode selection: one run-time class per list over
// the selection cursor. They add no behaviour; the maker list keeps the count of offered cars per
// maker.
#include <cstdint>

#include "app/base/tSelecter.h"

struct cCarSpec;

// One row of the mode table: the list's label, the exit code, the bookkeeping play kind and
// whether the mode is offered now.
struct selGameMode
{
    const char* name;
    int32_t result;
    int32_t index;
    int32_t offered;
};

class MakerSelecter : public tSelecter<char*>
{
public:
    long* carCount = nullptr; // one per maker, owned
    ~MakerSelecter() override { delete[] carCount; }
};
class CarSelecter : public tSelecter<char*>
{};
class ColorSelecter : public tSelecter<char*>
{};
class MissionSelecter : public tSelecter<char*>
{};
class NumberAreaSelecter : public tSelecter<unsigned long>
{};
class cGameModeSelecter : public tSelecter<selGameMode>
{};
class GarageSelecter : public tSelecter<cCarSpec>
{};
class DisposeSelecter : public tSelecter<char*>
{};
