#pragma once
// The description of a cue sheet, the root object of its ".qko" file: the kit's cue-sheet image,
// the name of the archive of an archive sheet, and the named cues with their numbers.
//
// A cue's stored name hash must follow hashCueName; getCueID finds a cue only by hash and name
// both, so an entry written with another hash is never found.
#include "core/morvane/Reflection.h"

#include <cstdint>

namespace morvane {
class PrimitiveOperator;
} // namespace morvane

namespace CAudio {

class LibCAudio;

// One named cue. Stream form: number (u32), hash (u16), name (string).
struct CACueList
{
    uint32_t number = 0; // cue index in the kit's sheet, or file index in the archive
    morvane::String name;
    uint16_t hash = 0;

    bool operator==(const CACueList& other) const
    {
        return number == other.number && hash == other.hash && name == other.name;
    }
};

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const CACueList& cue);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, CACueList& cue);

// The name hash: each byte taken as signed added to h, then the remainder of 1225 (division
// toward zero) kept as an unsigned 16-bit value. For ASCII names it is the byte sum mod 1225.
uint16_t hashCueName(const char* name);

} // namespace CAudio

MORVANE_VALUE_TYPE_EXTERN(CAudio::CACueList)

namespace CAudio {

#define CACueSheet_FIELDS(F)                                                                       \
    F(STRUCT, morvane::Image, _cuesheetbin, "morvane::Image", 1)                                   \
    F(TEXT, _afsname, 1)                                                                           \
    F(ARRAY, CAudio::CACueList, _cuelist, "CACueList", 1)

class CACueSheet : public morvane::Object
{
    MORVANE_CLASS(CAudio, CACueSheet, morvane::Object, LibCAudio)

public:
    // The number of the first cue whose hash and name match name exactly; -1 when none does
    // (an empty list, a null name, a stored number beyond the signed range). The empty name
    // matches only an entry named "" of hash 0.
    int32_t getCueID(const char* name) const;
    // Appends a cue with the hash of its name.
    void addCue(const char* name, uint32_t number);
};

} // namespace CAudio
