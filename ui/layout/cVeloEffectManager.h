#pragma once
// The table of 256 effect handles through which the layout manager's execution list names its
// effects: handles are plain indexes into a flat table, so the per-frame walk is a list of
// integers. Free handles are taken from the front of a list and given back at its back, so a
// freed handle is reused only after every never-used and earlier-freed one.
//
//     cVeloEffectManager::create();
//     long h = cVeloEffectManager::get()->addEffect(effect);   // -1 when all 256 are in use
//     cVeloEffect* e = cVeloEffectManager::get()->getEffect(h);
//     cVeloEffectManager::get()->deleteEffect(h);
//     cVeloEffectManager::destroy();
//
// Main thread only.
#include <cstdint>
#include <deque>

class cVeloEffect;

class cVeloEffectManager
{
public:
    static constexpr long kHANDLES = 256;

    static void create();
    static void destroy();
    static cVeloEffectManager* get() { return _mySelf; }

    // The front free handle, stored in the effect's handle; -1 when none is free.
    long addEffect(cVeloEffect* effect);
    // Frees an occupied handle; a free or invalid one changes nothing.
    void deleteEffect(long handle);
    cVeloEffect* getEffect(long handle) const
    {
        return handle >= 0 && handle < kHANDLES ? _table[handle] : nullptr;
    }
    long getUsedCount() const { return _used; }

    static cVeloEffectManager* _mySelf;

private:
    cVeloEffectManager();

    cVeloEffect* _table[kHANDLES] = {};
    std::deque<int32_t> _free;
    int32_t _used = 0;
};
