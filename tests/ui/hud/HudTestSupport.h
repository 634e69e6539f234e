/*
 * Looks up a layout module by its code and reads its parameter words or its text, changing
 * nothing. Plain values are read straight from a word, while digit cells and layer patterns are
 * reached through a table: a head with count and reference, then an entry, then the record, with
 * each hop checked for null. A failed lookup gives a marker such as kMISSING, -1 or a bracketed
 * text, so a test fails on a comparison instead of crashing. Values written to a block's members
 * appear here only after the block has passed them to its modules.
 */
#pragma once
// Reading back what the HUD blocks wrote into their layout's modules: counter values and
// override words, digit-cell colours, list patterns, texts.
#include <cstdint>
#include <cstring>
#include <string>

#include "layout/VlkMomBase.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/vlmOlfDraw.h"

namespace hudtest {

// The lowest integer, because 0 and -1 could be mistaken for real values.
constexpr int32_t kMISSING = INT32_MIN;

inline int32_t word(const cVeloEffect& e, long code, uint32_t w)
{
    _vlkMomBase* mom = e.getMom(code);
    // has() takes a count, so word w needs w + 1 words: reading word 18 needs 19.
    return mom && mom->param().has(w + 1) ? mom->param().s32(w) : kMISSING;
}

inline float floatWord(const cVeloEffect& e, long code, uint32_t w)
{
    _vlkMomBase* mom = e.getMom(code);
    return mom ? mom->param().f32(w) : -1.0f;
}

inline int32_t counterValue(const cVeloEffect& e, long code)
{
    return word(e, code, 18);
}

// Channel 0 red, 1 green, 2 blue, 3 alpha of digit cell `cell`; -1 when missing.
inline float cellColour(const cVeloEffect& e, long code, uint32_t cell, uint32_t channel)
{
    _vlkMomBase* mom = e.getMomOfKind(code, cVeloEffect::kID_COUNTER_DRAW);
    if (!mom)
        return -1.0f;
    const VlkMomParamView& v = mom->param();
    // Word 19 leads to the head: cell count, then the reference to the entries. The second word of
    // an entry leads to a record of eight words, whose last four are the colour, so alpha is word
    // 7.
    const uint32_t* head = v.follow<uint32_t>(19, 2);
    if (!head || cell >= head[0])
        return -1.0f;
    const uint32_t* entries = v.recordAt<uint32_t>(head[1], head[0]);
    const uint32_t* entry = entries ? v.recordAt<uint32_t>(entries[cell], 2) : nullptr;
    const uint32_t* rec = entry ? v.recordAt<uint32_t>(entry[1], 8) : nullptr;
    if (!rec)
        return -1.0f;
    float value;
    std::memcpy(&value, &rec[4 + channel], sizeof value);
    return value;
}

inline uint32_t cellCount(const cVeloEffect& e, long code)
{
    _vlkMomBase* mom = e.getMomOfKind(code, cVeloEffect::kID_COUNTER_DRAW);
    const uint32_t* head = mom ? mom->param().follow<uint32_t>(19, 2) : nullptr;
    return head ? head[0] : 0;
}

inline std::string text(const cVeloEffect& e, long code)
{
    auto* mom = static_cast<_vlmOlfDraw*>(e.getMomOfKind(code, cVeloEffect::kID_OLF_DRAW));
    return mom ? std::string(mom->text) : std::string("<no module>");
}

// Element i of a text-array module.
inline std::string arrayText(const cVeloEffect& e, long code, size_t element)
{
    auto* mom = static_cast<cVlmOlfArray*>(e.getMomOfKind(code, cVeloEffect::kID_OLF_ARRAY_TEXT));
    if (!mom)
        return "<no module>";
    return element < mom->entries.size() ? std::string(mom->entries[element].text) : "<no element>";
}

// The pattern of layer `layer` of a layer-draw module (its table in word 12); -1 when missing.
inline int32_t layerPattern(const cVeloEffect& e, long code, uint32_t layer)
{
    _vlkMomBase* mom = e.getMomOfKind(code, cVeloEffect::kID_LAYER_DRAW);
    if (!mom)
        return -1;
    const VlkMomParamView& v = mom->param();
    // The same walk as for digit cells, but from word 12, and the pattern is the first word of the
    // record.
    const uint32_t* head = v.follow<uint32_t>(12, 2);
    if (!head || layer >= head[0])
        return -1;
    const uint32_t* entries = v.recordAt<uint32_t>(head[1], head[0]);
    const uint32_t* entry = entries ? v.recordAt<uint32_t>(entries[layer], 2) : nullptr;
    const uint32_t* rec = entry ? v.recordAt<uint32_t>(entry[1], 1) : nullptr;
    return rec ? int32_t(rec[0]) : -1;
}

} // namespace hudtest
