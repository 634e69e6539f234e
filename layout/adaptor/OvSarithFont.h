#pragma once
// A text-table resource of a layout. Destroy drops the wrapper's reference on the table at once
// (the text modules read it while they run, never the engine's draw) and lists the wrapper.
#include "layout/adaptor/ZrBase.h"

namespace sarith_text_table_morvane {
class SarithTextTable;
}

class OvSarithFont : public OvContainer
{
public:
    // Takes over one reference of the table (the one the data instance's deserialisation gave);
    // the table may be null. Main thread only.
    explicit OvSarithFont(sarith_text_table_morvane::SarithTextTable* table);
    // Drops the reference when Destroy did not.
    ~OvSarithFont() override;
    OvSarithFont(const OvSarithFont&) = delete;
    OvSarithFont& operator=(const OvSarithFont&) = delete;

    // Drops the table's reference, forgets it and lists the wrapper. Returns 1.
    int Destroy();

    // Null after Destroy.
    sarith_text_table_morvane::SarithTextTable* GetTextTable() const { return _pTextTable; }

private:
    sarith_text_table_morvane::SarithTextTable* _pTextTable;
};
