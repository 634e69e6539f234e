#include "app/CardNumber.h"

#include "app/RankingTables.h"

int shuffle7(int number)
{
    if (number < 0 || number > 0x7FFFFF)
        return -1;
    const sRankingTables& t = kRankingTables;
    uint32_t groups = 0;
    uint32_t sum = 0;
    for (int i = 0; i < sRankingTables::kGROUPS; ++i) {
        const uint32_t group = (uint32_t(number) >> (2 * i)) & 3u;
        groups |= (group ^ 3u) << (2 * t.groupPerm[i]);
        sum += group * t.groupWeights[i];
    }
    // The sum fills bits 23 to 30; a sum of 256 or more would reach the sign bit.
    return int((sum << 23) | (uint32_t(number) & 0x400000u) | groups);
}
