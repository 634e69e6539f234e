/*
 * Hands out small integer handles for effects and maps them back; the table, the free list and the
 * count change together, so each handle is either queued as free or occupied.
 */
#include "ui/layout/cVeloEffectManager.h"

#include "ui/layout/cVeloEffect.h"

cVeloEffectManager* cVeloEffectManager::_mySelf = nullptr;

cVeloEffectManager::cVeloEffectManager()
{
    for (int32_t h = 0; h < kHANDLES; ++h)
        _free.push_back(h);
}

void cVeloEffectManager::create()
{
    if (!_mySelf)
        _mySelf = new cVeloEffectManager;
}

void cVeloEffectManager::destroy()
{
    delete _mySelf;
    _mySelf = nullptr;
}

long cVeloEffectManager::addEffect(cVeloEffect* effect)
{
    if (_free.empty() || !effect)
        return -1;
    const int32_t h = _free.front();
    _free.pop_front();
    _table[h] = effect;
    effect->handle = h;
    ++_used;
    return h;
}

void cVeloEffectManager::deleteEffect(long handle)
{
    // The occupied test also stops a second delete of one handle from queuing it twice, which
    // would later give two effects the same slot.
    if (handle < 0 || handle >= kHANDLES || !_table[handle])
        return;
    _table[handle] = nullptr;
    _free.push_back(int32_t(handle));
    --_used;
}
