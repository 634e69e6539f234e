/*
 * Gives back its one reference on a text table either in Destroy, which nulls the pointer, or,
 * failing that, in the destructor.
 */
#include "layout/adaptor/OvSarithFont.h"

#include "layout/SarithTextTable.h"

OvSarithFont::OvSarithFont(sarith_text_table_morvane::SarithTextTable* table)
    : OvContainer(nullptr), _pTextTable(table)
{}

OvSarithFont::~OvSarithFont()
{
    if (_pTextTable)
        _pTextTable->unlink();
}

int OvSarithFont::Destroy()
{
    if (_pTextTable) {
        _pTextTable->unlink();
        _pTextTable = nullptr;
    }
    SetDeleteDelay(1);
    return OvContainer::Destroy();
}
