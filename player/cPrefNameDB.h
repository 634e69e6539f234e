#pragma once
// The prefectures a player's home area byte names: 47 entries in the traditional north-to-south
// order, indexed by the home area (0 to 46). Names are kept in UTF-8 here and handed out in
// Shift-JIS, as the player record and the ghost file hold texts.
#include <cstddef>
#include <cstdint>

class cPrefNameDB
{
public:
    static constexpr int32_t kCOUNT = 47;

    struct sPrefData
    {
        int32_t number;   // the prefecture's number, 1 to 47
        const char* name; // UTF-8
    };
    static const sPrefData _saPrefInfoArray[kCOUNT];

    // The Shift-JIS name of a home area into out (size bytes, terminator included); false, and
    // out empty, for an index outside 0 to 46 or a name that does not fit.
    static bool getName(int32_t homeArea, char* out, size_t size);
};
