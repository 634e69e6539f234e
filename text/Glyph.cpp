#include "text/Glyph.h"

#include "core/morvane/ReflectionImpl.h"
#include "text/KerningInfo.h"
#include "text/Libsarith.h"

namespace sarith {

MORVANE_CLASS_IMPLEMENT(Glyph)

int32_t Glyph::getKerningAmount(uint16_t second) const
{
    // A count read from a file may claim more entries than the list holds.
    int count = kerning_info_cnt;
    if (count > kerning_info.getSize())
        count = kerning_info.getSize();
    if (count <= 0 || !kerning_info.getItems())
        return 0;
    int low = 0;
    int high = count - 1;
    while (low < high) {
        const int mid = (low + high) / 2;
        const KerningInfo* entry = kerning_info[mid];
        if (entry && entry->second < second)
            low = mid + 1;
        else
            high = mid;
    }
    const KerningInfo* found = kerning_info[low];
    return found && found->second == second ? found->amount : 0;
}

} // namespace sarith
