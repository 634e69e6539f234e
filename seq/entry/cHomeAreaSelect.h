#pragma once
// The home-area list of card creation: the 47 prefectures in display order, each labelled with
// its Shift-JIS name and carrying its row of the prefecture table. The display order is the
// table's own (north to south), so a display position is also the row that is stored.
#include "app/base/tSelecter.h"
#include "player/cPrefNameDB.h"

class cHomeAreaSelect : public tSelecter<const cPrefNameDB::sPrefData>
{
public:
    static constexpr long kCOUNT = cPrefNameDB::kCOUNT;

    // All 47 items, enabled; the cursor on `home` (0 for a value outside 0 to 46).
    explicit cHomeAreaSelect(long home);

    // The table row of the item at the cursor, the value the player record stores (0 to 46).
    long currentRow();
};
