/*
 * Loads a named layout, turns each of its trunks into an effect and keeps them on screen until a
 * timer runs out or a signal allowed by the mask arrives. Signals outside the mask are remembered,
 * and the last of them can still decide the result at time-out. The timer and lamp go on exit, the
 * effects and their storage at destruction.
 */
#include "seq/attract/seqLogo.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "core/nuvoset/Platform.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkTrunk.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloBackGround.h"

seqLogo::seqLogo(const char* layout, unsigned long signalMask, unsigned long showMs,
                 float layoutSpeed)
    : mask(uint32_t(signalMask)), showTimeMs(uint32_t(showMs)), speed(layoutSpeed)
{
    // A null layout becomes an empty name, and a longer one is cut to kNAME_SIZE - 1 characters.
    std::snprintf(layoutName, sizeof layoutName, "%s", layout ? layout : "");
}

seqLogo::~seqLogo()
{
    // The effects were set up on data obtained from storage, so they are destroyed before it.
    for (cRawVeloEffect*& effect : effects)
        destroyEffect(effect);
    effects.clear();
    if (storage) {
        storage->destroy();
        delete storage;
        storage = nullptr;
    }
}

void seqLogo::makeName()
{
    setName("seqLogo");
}

uint32_t seqLogo::maskBitOf(long signal)
{
    switch (signal) {
    case 4: return MASK_COIN;
    case 1: return MASK_PLAY;
    case 5: return MASK_LIVE;
    case 6: return MASK_RANKING;
    default: return 0;
    }
}

void seqLogo::onCreate(void*)
{
    timer = cTimer::_pInstance ? cTimer::_pInstance->createTimer() : -1;
    if (cVeloManager* manager = cVeloManager::get())
        manager->clearFontCacheAll();
    cResourceList list;
    list.initialize();
    list.appendFile(layoutName, cResourceList::kTYPE_VELOTRA);
    storage = new cResourceStorage;
    storage->initialize(&list);
    storage->load(true);
    list.destroy();
    // A layout that does not load leaves the screen empty for its show time.
    VlkDataInst* data = storage->getVlkDataInst(layoutName);
    const uint32_t trunks = data ? data->GetTrunkDataNum() : 0;
    if (!data)
        nuvo::Platform::printf("[seqLogo] %s did not load\n", layoutName);
    for (uint32_t i = 0; i < trunks; ++i) {
        cRawVeloEffect* effect = nullptr;
        if (i == 0) {
            effect = new cRawVeloEffect;
        } else {
            auto* back = new cRawVeloBack;
            back->setSceneManager(kBACK_SCENE_MANAGER);
            effect = back;
        }
        effect->initialize(data, i, 1.0f);
        effects.push_back(effect);
    }
    // A layout with a single trunk has no back layer to set, hence the size test.
    if (effects.size() > 1 && effects[1]->getTrunk())
        effects[1]->getTrunk()->SetCurrentMomlistId(1, 1, 3);
    for (cRawVeloEffect* effect : effects) {
        effect->timeScale = speed;
        showEffect(effect, true);
    }
    if (mask & MASK_RANKING) {
        cUi::lightPatternMask[1] |= kLAMP_BIT;
        cUi::restartLightPattern();
    }
}

void seqLogo::onTick(void*)
{
    if (timer < 0 || !cTimer::_pInstance)
        return;
    // The limit itself still shows: with 5000 the screen ends at the first reading of 5001 or
    // more.
    if (uint32_t(cTimer::_pInstance->updateTimer(timer)) <= showTimeMs)
        return;
    // Only the last remembered signal counts: 5 followed by a masked-out 1 leaves the result
    // untouched.
    if (remembered == 5)
        result = 5;
    kill();
}

bool seqLogo::parentSignalHandler(long senderSlot, long signal, void*)
{
    if (senderSlot != parent)
        return false;
    // With mask 3, signal 4 maps to bit 1 and ends the screen, while signal 5 maps to bit 4 and is
    // only remembered.
    const uint32_t bit = maskBitOf(signal);
    if (bit != 0 && (mask & bit) != 0) {
        result = int32_t(signal);
        kill();
        return true;
    }
    remembered = int32_t(signal);
    return false;
}

void seqLogo::onExit(void*)
{
    // Same test as in onCreate, so a screen that did not set the lamp bit does not clear it.
    if (mask & MASK_RANKING) {
        cUi::lightPatternMask[1] &= ~kLAMP_BIT;
        cUi::restartLightPattern();
    }
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    timer = -1;
}
