/*
 * Makes one pack for each type value and passes update and draw to the selected one. setCurrent
 * only moves the pointer and the type; until the pack's initialised flag is set, update and draw
 * skip it. The step a pack returns is kept in timeRate, which holds its last value while no
 * initialised pack is current.
 */
#include "ui/layout/cVeloPackManager.h"

#include <cstddef>

#include "ui/layout/cVeloPack.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloRivalPack.h"
#include "ui/screens/cVeloAdvPack.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloShopPack.h"

cVeloPackManager* g_pVeloPackManager = nullptr;

namespace {

// The pack of each type, in type order: each constructor takes its timer slot in that order.
cVeloPack* makePack(int32_t type)
{
    // Types without a class of their own (0, 3 and 7) get the plain pack, so that no index in
    // packs is left without an object.
    switch (type) {
    case cVeloPackManager::AP_ENTRY:
        return new cVeloEntryPack;
    case cVeloPackManager::AP_RIVAL:
        return new cVeloRivalPack;
    case cVeloPackManager::AP_GAME:
        return new cVeloGamePack;
    case cVeloPackManager::AP_ADV:
        return new cVeloAdvPack;
    case cVeloPackManager::AP_SHOP:
        return new cVeloShopPack;
    default:
        return new cVeloPack;
    }
}

} // namespace

cVeloPackManager* cVeloPackManager::get()
{
    return g_pVeloPackManager;
}

void cVeloPackManager::initialize()
{
    // A second set of packs would take eight more timer slots and shadow the first.
    if (g_pVeloPackManager)
        return;
    auto* manager = new cVeloPackManager;
    // Set before the packs are made, so get() already answers while their constructors run.
    g_pVeloPackManager = manager;
    // Pushing in type order makes the index equal the type, which setCurrent relies on.
    for (int32_t type = 0; type < AP_TYPES; ++type)
        manager->packs.push_back(makePack(type));
    // The race reaches its HUD only while the game pack is current.
    g_raceHudHooks.pGetGamePack = &cVeloGamePack::currentHud;
}

void cVeloPackManager::destroy()
{
    cVeloPackManager* manager = g_pVeloPackManager;
    if (!manager)
        return;
    // The hook goes first, so the race has no way into the pack set while it is torn down. The
    // global pointer goes last, so get() still answers during the packs' destroy().
    g_raceHudHooks.pGetGamePack = nullptr;
    manager->clear();
    delete manager;
    g_pVeloPackManager = nullptr;
}

cVeloPackManager::~cVeloPackManager()
{
    clear();
}

float cVeloPackManager::getTimeRate()
{
    return g_pVeloPackManager ? g_pVeloPackManager->timeRate : 0.0f;
}

void cVeloPackManager::setCurrent(AP_TYPE type)
{
    // AP_NONE passes this test and selects the plain pack at index 0; only resetCurrent and clear
    // leave current null. The pack selected before is not destroyed here.
    if (type < 0 || std::size_t(type) >= packs.size())
        return;
    current = packs[std::size_t(type)];
    currentType = type;
}

cVeloPack* cVeloPackManager::getCurrent(AP_TYPE type) const
{
    // The typed getters cast without a check and rest on this comparison: makePack built exactly
    // that class for that type.
    return currentType == type ? current : nullptr;
}

cVeloEntryPack* cVeloPackManager::getEntryPack() const
{
    return static_cast<cVeloEntryPack*>(getCurrent(AP_ENTRY));
}

cVeloRivalPack* cVeloPackManager::getRivalPack() const
{
    return static_cast<cVeloRivalPack*>(getCurrent(AP_RIVAL));
}

cVeloGamePack* cVeloPackManager::getGamePack() const
{
    return static_cast<cVeloGamePack*>(getCurrent(AP_GAME));
}

void cVeloPackManager::destroyCurrent()
{
    if (current)
        current->destroy();
}

void cVeloPackManager::resetCurrent()
{
    if (current && current->initialised)
        current->destroy();
    current = nullptr;
    currentType = AP_NONE;
}

void cVeloPackManager::update()
{
    if (current && current->initialised)
        timeRate = current->onUpdate();
}

void cVeloPackManager::draw()
{
    if (current && current->initialised)
        current->onDraw();
}

void cVeloPackManager::clear()
{
    for (cVeloPack* pack : packs) {
        // The base destructor only returns the timer slot, so a pack still initialised has to be
        // destroyed before it is deleted.
        if (pack->initialised)
            pack->destroy();
        delete pack;
    }
    packs.clear();
    current = nullptr;
    currentType = AP_NONE;
}

cVeloAdvPack* cVeloPackManager::getAdvScreenPack() const
{
    return static_cast<cVeloAdvPack*>(getCurrent(AP_ADV));
}

cVeloShopPack* cVeloPackManager::getShopScreenPack() const
{
    return static_cast<cVeloShopPack*>(getCurrent(AP_SHOP));
}
