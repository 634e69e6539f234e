#include "media/audio/CACueSheet.h"

#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/ValueFieldTemplates.h"
#include "media/audio/LibCAudio.h"

#include <cstring>

// Eight bytes at least: the number, the hash and an empty name's 16-bit length.
MORVANE_VALUE_TYPE_STORED(CAudio::CACueList, "CAudio::CACueList", CAudio::LibCAudio, 8, 8, 8)

namespace CAudio {

MORVANE_CLASS_IMPLEMENT(CACueSheet)

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const CACueList& cue)
{
    return op << cue.number << cue.hash << cue.name;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, CACueList& cue)
{
    return op >> cue.number >> cue.hash >> cue.name;
}

uint16_t hashCueName(const char* name)
{
    uint16_t h = 0;
    if (name == nullptr)
        return 0;
    for (const char* c = name; *c != '\0'; ++c) {
        const int32_t t = int32_t(h) + int32_t(static_cast<signed char>(*c));
        const int32_t r = t - 1225 * (t / 1225);
        h = uint16_t(uint32_t(r) & 0xFFFFu);
    }
    return h;
}

int32_t CACueSheet::getCueID(const char* name) const
{
    if (name == nullptr)
        return -1;
    const uint16_t h = hashCueName(name);
    const int count = int(_cuelist.getSize());
    for (int i = 0; i < count; ++i) {
        const CACueList& cue = _cuelist[i];
        const char* stored = cue.name.getText();
        // A number beyond the signed range names no cue (and would read as another answer).
        if (cue.hash == h && std::strcmp(stored != nullptr ? stored : "", name) == 0)
            return cue.number <= 0x7FFFFFFFu ? int32_t(cue.number) : -1;
    }
    return -1;
}

void CACueSheet::addCue(const char* name, uint32_t number)
{
    CACueList cue;
    cue.number = number;
    cue.name = name != nullptr ? name : "";
    cue.hash = hashCueName(name);
    // The vector is re-sized as a whole: keep the old entries across it.
    const int count = _cuelist.getSize() > 0 ? _cuelist.getSize() : 0;
    const morvane::Vector<CACueList> old = _cuelist;
    _cuelist.setArraySize(count + 1);
    for (int i = 0; i < count; ++i)
        _cuelist[i] = old[i];
    _cuelist[count] = cue;
}

} // namespace CAudio
