// Fuzz target: a lines file of the rival's monologue loaded from memory, then walked in its
// shuffled order with every part and condition read and every condition evaluated against facts
// drawn from the input. Checked: a refused file is an empty set, a walk visits each entry not yet
// marked used once, cue names stay terminated within their 64 bytes. The input's first 256 bytes
// are also evaluated as a bare condition.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "race/rival/cMonologueCondition.h"
#include "race/rival/cMonologueResource.h"

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cMonologueCondition facts;
    const uint8_t seed = size > 0 ? data[size - 1] : 0;
    facts.playerCar = 266 + seed % 27;
    facts.attributes[0] = seed & 1 ? 293 + seed % 11 : -1;
    facts.facts.tuneCount = seed % 36;
    facts.facts.wet = seed >> 7;
    facts.facts.female = (seed >> 6) & 1;
    for (int s = 0; s < cMonologueCondition::kSTAGES; ++s)
        facts.facts.stages[s] = (seed + s) & 7;
    facts.execute(seed, seed);

    cMonologueResource lines;
    const bool loaded = lines.initializeFromMemory(data, size, (seed & 2) != 0);
    check(loaded || lines.getCount() == 0);
    // Entries whose file already holds the used mark are never offered.
    int32_t unused = 0;
    for (long i = 0; i < long(lines.getOrder().size()); ++i)
        unused += (lines.entryAt(i)->flags & MONOLOGUE::VOICEHEADER::FLAG_USED) == 0;
    long cursor = -1;
    int32_t visited = 0;
    while (MONOLOGUE::VOICEHEADER* entry = lines.findNextUnused(cursor)) {
        check(++visited <= lines.getCount());
        for (long k = 0; k < entry->partCount; ++k) {
            const MONOLOGUE::VOICEPART* part = cMonologueResource::partOf(entry, k);
            check(part != nullptr && std::memchr(part->cue, '\0', sizeof part->cue) != nullptr);
        }
        (void)facts.testCondition(cMonologueResource::conditionOf(entry));
        entry->flags |= MONOLOGUE::VOICEHEADER::FLAG_USED;
    }
    check(visited == unused);
    cursor = -1;
    check(lines.findNextUnused(cursor) == nullptr);

    // A bare condition: the count word and 63 words behind it, zero past the input.
    std::vector<int32_t> words(1 + MONOLOGUE::CONDITION::kMAX_WORDS, 0);
    std::memcpy(words.data(), data, size < words.size() * 4 ? size : words.size() * 4);
    (void)facts.testCondition(reinterpret_cast<const MONOLOGUE::CONDITION*>(words.data()));
    return 0;
}
