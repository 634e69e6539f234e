/*
 * Holds car selection's rules as functions of their arguments alone, without any state between
 * calls. The searches share one test of whether a car is offered and report a failed search as
 * kNONE, which callers must check before using the result as an index. The other functions turn a
 * flag word or a car id into a value or a text, with a fallback for input they do not know.
 */
#include "seq/select/CarSelectRules.h"

#include <algorithm>

#include "player/database/cCarDB.h"

namespace car_select {

namespace {

bool shown(const sCarMaker& maker, long car)
{
    return car >= 0 && size_t(car) < maker.cars.size() && !maker.cars[size_t(car)].isDisabled();
}

// Tries the other cars of the maker, each once; the starting car is not among them. Adding count
// after the first remainder keeps the index from going negative: from car 0 of 5 with step -1, -1
// becomes 4.
long walk(const sCarMaker& maker, long car, long step)
{
    const long count = long(maker.cars.size());
    if (count <= 1)
        return kNONE;
    for (long i = 1; i < count; ++i) {
        const long c = ((car + step * i) % count + count) % count;
        if (shown(maker, c))
            return c;
    }
    return kNONE;
}

} // namespace

long countShown(const sCarMaker& maker)
{
    return long(std::count_if(maker.cars.begin(), maker.cars.end(),
                              [](const cCarData& car) { return !car.isDisabled(); }));
}

long getFirstCarIndex(const sCarMaker& maker)
{
    for (long c = 0; c < long(maker.cars.size()); ++c)
        if (shown(maker, c))
            return c;
    return kNONE;
}

long getNextCarIndex(const sCarMaker& maker, long car)
{
    return walk(maker, car, +1);
}

long getPreviousCarIndex(const sCarMaker& maker, long car)
{
    return walk(maker, car, -1);
}

// Falls from both ends of the list towards its middle: of 8 makers, 0 and 7 get 3, 1 and 6 get 2,
// and 3 and 4 get 0. With an odd count the middle one gets -1, as maker 3 of 7 does.
long creationPriority(long maker, long makers)
{
    return makers / 2 - std::min(maker, makers - 1 - maker) - 1;
}

int32_t driveSystem(uint32_t flags, int32_t previous)
{
    int32_t drive = previous;
    const bool b9 = (flags & 0x200u) != 0, b10 = (flags & 0x400u) != 0;
    if (b9 && b10)
        drive = DRIVE_4WD;
    else if (b9)
        drive = DRIVE_FF;
    else if (b10)
        drive = DRIVE_FR;
    // Tested last so that bit 8 overrides the other two: 0x600 gives 4WD, but 0x700 gives MR.
    if (flags & 0x100u)
        drive = DRIVE_MR;
    return drive;
}

const char* driveText(int32_t drive)
{
    // The order must match the DRIVE values, which index it.
    static const char* const kTEXTS[4] = {"4WD", "FF", "FR", "MR"};
    return drive >= 0 && drive < 4 ? kTEXTS[drive] : kTEXTS[0];
}

const char* speedText(uint32_t flags)
{
    return (flags & 0x800u) ? "6 speed" : "5 speed";
}

const char* revCue(long carId)
{
    struct Row
    {
        long first, last;
        const char* cue;
    };
    // Both ends of a range are included, and the ranges do not overlap, so the order of the rows
    // is free. 0x104 gives "SE:REV_D13", while an id in a gap, such as 0x006, gets the cue after
    // the loop.
    static const Row kROWS[] = {
        {0x000, 0x002, "SE:REV_KR16"}, {0x003, 0x003, "SE:REV_VANTA"},
        {0x004, 0x004, "SE:REV_VEXA"}, {0x005, 0x005, "SE:REV_VANTS"},
        {0x100, 0x101, "SE:REV_GZR"},  {0x102, 0x105, "SE:REV_D13"},
        {0x700, 0x700, "SE:REV_D13"},  {0x200, 0x203, "SE:REV_HF9"},
        {0x300, 0x301, "SE:REV_RV"},   {0x302, 0x302, "SE:REV_ROTA4"},
        {0x303, 0x303, "SE:REV_MYRA"}, {0x400, 0x401, "SE:REV_PAXS"},
        {0x500, 0x502, "SE:REV_LYNX"}, {0x600, 0x600, "SE:REV_KOBO"},
    };
    for (const Row& row : kROWS)
        if (carId >= row.first && carId <= row.last)
            return row.cue;
    return "SE:KETTEI_NORM";
}

} // namespace car_select
