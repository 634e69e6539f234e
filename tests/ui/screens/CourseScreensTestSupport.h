#pragma once
// What the course selection and matching screen tests share: raw effects started on a generated
// layout taken from the layout database, and read-backs of the records their setters write (the
// loaded layout's own parameter records).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "carmodel/spec/ShiftJisText.h"
#include "layout/VlkMomBase.h"
#include "player/database/cCarDB.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloManager.h"

namespace coursetest {

// One generated layout held from the manager's database while the object lives.
class HeldLayout
{
public:
    explicit HeldLayout(const char* stem)
    {
        if (cVeloManager::get() && cVeloManager::get()->database)
            data = cVeloManager::get()->database->find(VELO_GAMEPATH(stem));
        EXPECT_NE(inst(), nullptr) << stem;
    }
    ~HeldLayout()
    {
        if (data && cVeloManager::get() && cVeloManager::get()->database)
            cVeloManager::get()->database->erase(data);
    }
    HeldLayout(const HeldLayout&) = delete;
    HeldLayout& operator=(const HeldLayout&) = delete;
    VlkDataInst* inst() const { return data ? data->getDataInst() : nullptr; }

    cVeloData* data = nullptr;
};

// Word `word` of element k of a table module (the counted list at record word `table`), or
// nullptr when the module or element is not there.
inline const uint32_t* tableWord(const cVeloEffect& e, long code, uint32_t table, long k,
                                 uint32_t word)
{
    const _vlkMomBase* mom = e.getMom(code);
    if (!mom)
        return nullptr;
    const VlkMomParamView& view = mom->param();
    const uint32_t* head = view.follow<uint32_t>(table, 2);
    if (!head || k < 0 || uint64_t(k) >= head[0])
        return nullptr;
    const uint32_t* entries = view.recordAt<uint32_t>(head[1], head[0]);
    const uint32_t* entry = entries ? view.recordAt<uint32_t>(entries[k], 2) : nullptr;
    const uint32_t* rec = entry ? view.recordAt<uint32_t>(entry[1], word + 1) : nullptr;
    return rec ? rec + word : nullptr;
}

// Layer draws: the table at word 12, pattern word 0, colour id word 2, alpha word 12.
inline long layerPattern(const cVeloEffect& e, long code, long layer)
{
    const uint32_t* w = tableWord(e, code, 12, layer, 0);
    return w ? long(int32_t(*w)) : -1000;
}
inline long layerMotion(const cVeloEffect& e, long code, long layer)
{
    const uint32_t* w = tableWord(e, code, 12, layer, 1);
    return w ? long(int32_t(*w)) : -1000;
}
inline long layerColourId(const cVeloEffect& e, long code, long layer)
{
    const uint32_t* w = tableWord(e, code, 12, layer, 2);
    return w ? long(*w) : -1000;
}
inline float layerAlpha(const cVeloEffect& e, long code, long layer)
{
    const uint32_t* w = tableWord(e, code, 12, layer, 12);
    float f = -1.0f;
    if (w)
        std::memcpy(&f, w, sizeof f);
    return f;
}
inline long layerDisabled(const cVeloEffect& e, long code)
{
    const _vlkMomBase* mom = e.getMom(code);
    return mom ? long(mom->param().u32(0)) : -1000;
}
// Pattern lists: the table at word 17, colour words 4 to 7, pattern word 8.
inline long listPattern(const cVeloEffect& e, long code, long entry)
{
    return e.getPatternList(code, entry);
}
inline float listColour(const cVeloEffect& e, long code, long entry, uint32_t channel)
{
    const uint32_t* w = tableWord(e, code, 17, entry, 4 + channel);
    float f = -1.0f;
    if (w)
        std::memcpy(&f, w, sizeof f);
    return f;
}
// The number a pushed setter stored, or -1000 when none.
inline long pushed(const cVeloEffect& e, long code, long index = 0)
{
    const sSoftCtrlPacket* p = screentest::packet(&e, code, index);
    return p ? long(p->value) : -1000;
}

// A car database of the given makers' model codes, installed while it lives.
class ScopedCars : public cCarDB
{
public:
    explicit ScopedCars(std::initializer_list<std::initializer_list<const char*>> byMaker)
        : saved(cCarDB::_pInstance)
    {
        for (const auto& codes : byMaker) {
            sCarMaker maker;
            for (const char* code : codes) {
                cCarData car;
                car.name = code;
                maker.cars.push_back(std::move(car));
            }
            makers.push_back(std::move(maker));
        }
        makerCount = int32_t(makers.size());
        cCarDB::_pInstance = this;
    }
    ~ScopedCars() override { cCarDB::_pInstance = saved; }
    ScopedCars(const ScopedCars&) = delete;
    ScopedCars& operator=(const ScopedCars&) = delete;
    int prepare() override { return 0; }

    cCarDB* saved;
};

// A UTF-8 constant in the Shift-JIS the screens put.
inline std::string sjis(const std::string& utf8)
{
    char out[256];
    EXPECT_GE(shiftjis::fromUtf8(out, int(sizeof out), utf8.c_str()), 0) << utf8;
    return out;
}

} // namespace coursetest
