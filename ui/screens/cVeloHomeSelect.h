#pragma once
// The home area choice of a new card, on "S120_card_input_m": the scrolling list of the 47 home
// areas with its highlighted row (cVeloHomeMenu, trunk 3) and the panel that shows the area
// chosen, its name, map position and picture (cVeloHomeSelect, trunk 2). The areas' names and
// pictures, and the list's two "more" markers, are the layout's static texts and patterns. The
// new-card screens own both and write their cursor every frame. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloHomeMenu : public cRawVeloEffect
{
public:
    static constexpr int32_t kAREAS = 47;
    static constexpr int32_t kROWS = 13;
    // Static texts after the areas: the markers of more entries above and below.
    static constexpr long kMORE_ABOVE = 47;
    static constexpr long kMORE_BELOW = 48;
    enum : long { kCODE_LIST = 3, kCODE_HIGHLIGHT = 4 };

    int32_t cursor = 0; // the home area 0..46

    cVeloHomeMenu() = default;
    ~cVeloHomeMenu() override = default;

    // Writes the visible rows and the highlight, every frame, where the trunk has them.
    void tick(float step) override;
    // Whether the trunk this screen plays holds a module of the code.
    bool holds(long code) const;

    // The first area of rows 1..11 for a cursor: the cursor rests on row 6 while it can.
    static int32_t topOf(int32_t cursor);
    // The static text of a list row for a cursor.
    static long rowText(int32_t cursor, int32_t row);
    // The highlight's row parameter: the cursor's list row plus 4.
    static long highlightOf(int32_t cursor);
};

class cVeloHomeSelect : public cRawVeloEffect
{
public:
    static constexpr int32_t kPLACE_FIRST = 7;
    static constexpr int32_t kPLACE_LAST = 13;
    enum : long { kCODE_MAP = 1, kCODE_PICTURE = 2, kCODE_NAME = 5, kCODE_MARK = 6 };

    int32_t place = 0;
    int32_t area = 0; // written by the owner

    cVeloHomeSelect() = default;
    ~cVeloHomeSelect() override = default;

    using cRawVeloEffect::initialize;
    // place := 7 when the trunk started.
    long initialize(VlkDataInst* inst, unsigned long trunk, float rate) override;
    // 7..13, wrapping; each returns the new place.
    long incPlace();
    long decPlace();
    // Writes the area into the map value, the picture and mark words and the name text.
    void tick(float step) override;
};
