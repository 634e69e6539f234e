/*
 * Fills the list row by row from the prefecture table and turns the chosen item back into its row
 * number.
 */
#include "seq/entry/cHomeAreaSelect.h"

cHomeAreaSelect::cHomeAreaSelect(long home)
{
    for (long row = 0; row < kCOUNT; ++row) {
        char name[32];
        // A row without a name is still added, blank, since skipping it would shift the later
        // positions.
        if (!cPrefNameDB::getName(int32_t(row), name, sizeof name))
            name[0] = '\0';
        addItem(name, &cPrefNameDB::_saPrefInfoArray[row], true);
    }
    setCursor(home >= 0 && home < kCOUNT ? home : 0);
}

long cHomeAreaSelect::currentRow()
{
    const cPrefNameDB::sPrefData* row = getCurrent()->data;
    const long index = long(row - cPrefNameDB::_saPrefInfoArray);
    return index >= 0 && index < kCOUNT ? index : 0;
}
