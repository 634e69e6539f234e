/*
 * Owns the effects and the loaded resources of the matching phase and steps them through it. The
 * waiting layouts go through requestLoadMatchingWait, then update(long) until
 * isMatchingWaitAvaiable is true, then startMatchingWait, Matching or Missing, and
 * endMatchingWait. The driver profile and the course wait panel are created on first use and fed
 * by the longer update. The destructor frees nothing, so destroy must be called before the object
 * goes away.
 */
#include "ui/screens/cVeloMatchingSubPack.h"

#include <cstring>
#include <string>

#include "player/database/cCourseDB.h"
#include "render/cRenderer.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/cVeloBattleInfo.h"

namespace {

constexpr const char* kMS_MATCHING = "Z010_matching_l";
constexpr const char* kMS_SELECTOR = "Selector";
constexpr unsigned long kMS_LOAD_BUDGET_MS = 10;
constexpr float kMS_MISSING_FADE_FRAMES = 30.0f;

// The Selector's four settings files: fields 14 to 17 of its first model set (light scattering,
// car fog, effect shader, toon shader).
constexpr int kMS_LIGHT_SCATTERING = 14;
constexpr int kMS_CAR_FOG = 15;
constexpr int kMS_EFFECT_SHADER = 16;
constexpr int kMS_SORVEL_SHADER = 17;

// Caption panel on trunk 2 of "Common_basic_m": icons (pattern list 1), text ids (array 2),
// strings (array 3).
constexpr long kCAPTION_TRUNK = 2;
constexpr long kCAPTION_ICONS = 1;
constexpr long kCAPTION_IDS = 2;
constexpr long kCAPTION_STRINGS = 3;

const cCourseData* selectorRecord()
{
    const cCourseDB* db = cCourseDB::_pInstance;
    if (!db)
        return nullptr;
    // Returns the first record whose name or section name matches. The field size bounds each
    // comparison, so it does not read past the array.
    for (const cCourseData& c : db->records)
        if (std::strncmp(c.name, kMS_SELECTOR, sizeof c.name) == 0 ||
            std::strncmp(c.sectionName, kMS_SELECTOR, sizeof c.sectionName) == 0)
            return &c;
    return nullptr;
}



} // namespace

void cVeloMatchingSubPack::initialize(cVeloEntryPack* pack)
{
    owner = pack;
    const cCourseData* selector = selectorRecord();
    cRenderer* renderer = cRenderer::_pInstance;
    if (!selector || !renderer)
        return;
    const cCourseModelSet& files = selector->modelSets[0];
    // Each results only in the renderer's own state; a missing file keeps the previous one.
    renderer->loadSorvelShaderSetting(files.files[kMS_SORVEL_SHADER]);
    renderer->loadLightScatteringSetting(files.files[kMS_LIGHT_SCATTERING]);
    renderer->loadCarFogSetting(files.files[kMS_CAR_FOG]);
    renderer->loadEffectShaderSetting(files.files[kMS_EFFECT_SHADER]);
}

long cVeloMatchingSubPack::requestLoadMatchingWait()
{
    // An existing storage means the load was already requested: 0 tells the caller that nothing
    // new was started, 1 that a load has begun.
    if (storage)
        return 0;
    cResourceList list;
    list.appendFile(VELO_GAMEPATH(kMS_MATCHING), cResourceList::kTYPE_VELOTRA);
    storage = new cResourceStorage;
    storage->initialize(&list);
    // The list is needed only until the storage has been initialized from it.
    list.destroy();
    storage->load(false);
    return 1;
}

bool cVeloMatchingSubPack::isMatchingWaitAvaiable() const
{
    return storage && storage->isCompletedLoad();
}

void cVeloMatchingSubPack::update(long)
{
    // Loading advances only through these calls, each with a budget of 10 ms, so the caller must
    // keep calling until the storage reports completion.
    if (storage && !storage->isCompletedLoad())
        storage->updateLoadingState(kMS_LOAD_BUDGET_MS);
}

void cVeloMatchingSubPack::startMatchingWait()
{
    // Both effects play the same loaded instance, the first on trunk 0 and the second on trunk 1.
    // Call this once isMatchingWaitAvaiable is true, since the instance comes from the storage.
    // Effects that already exist are kept and shown again.
    VlkDataInst* inst = storage ? storage->getVlkDataInst(VELO_GAMEPATH(kMS_MATCHING)) : nullptr;
    if (!matchingFirst) {
        matchingFirst = new cRawVeloEffect;
        matchingFirst->initialize(inst, 0, 1.0f);
    }
    if (!matchingSecond) {
        matchingSecond = new cRawVeloEffect;
        matchingSecond->initialize(inst, 1, 1.0f);
    }
    showEffect(matchingFirst, true);
    showEffect(matchingSecond, true);
}

void cVeloMatchingSubPack::Matching()
{
    // Switches both trunks together from the waiting list to list 1; an effect not yet created is
    // skipped.
    for (cRawVeloEffect* e : {matchingFirst, matchingSecond})
        if (e)
            e->swapMomlist(0, 0, 1, 1);
}

void cVeloMatchingSubPack::Missing()
{
    // Only starts a 30-frame fade; the waiting effects and their storage remain until
    // endMatchingWait.
    if (cVeloManager* manager = cVeloManager::get())
        manager->FadeOut(kMS_MISSING_FADE_FRAMES);
}

void cVeloMatchingSubPack::endMatchingWait()
{
    // The effects go before the storage because they play on the instance it supplied.
    destroyEffect(matchingSecond);
    destroyEffect(matchingFirst);
    if (storage) {
        storage->destroy();
        delete storage;
        storage = nullptr;
    }
}

void cVeloMatchingSubPack::startDriverProfile(const char* text, bool flag)
{
    if (!profile) {
        profile = new cVeloBattleInfo;
        profile->initialize(0);
    }
    profile->start();
    // The caption is filled once, when it is created. While it exists, text and flag of a further
    // call are not used.
    if (caption)
        return;
    caption = new cVeloEffect(VELO_GAMEPATH("Common_basic_m"));
    caption->initialize(kCAPTION_TRUNK);
    showEffect(caption, true);
    caption->swapMomlist(1, 0, 0, 1);
    caption->setOlfTextArrayEx(kCAPTION_STRINGS, 0, text ? text : " ", true);
    caption->setOlfTextArrayEx(kCAPTION_STRINGS, 1, " ", true);
    caption->setPatternList(kCAPTION_ICONS, 0, 3, true);
    // Of the three caption rows only the middle one depends on flag: icon 4 with text 8 when it is
    // set, icon 3 with text 15 when not.
    caption->setPatternList(kCAPTION_ICONS, 1, flag ? 4 : 3, true);
    caption->setPatternList(kCAPTION_ICONS, 2, 6, true);
    caption->setOlfTextArray(kCAPTION_IDS, 0, 15L, true);
    caption->setOlfTextArray(kCAPTION_IDS, 1, flag ? 8L : 15L, true);
    caption->setOlfTextArray(kCAPTION_IDS, 2, 4L, true);
}

void cVeloMatchingSubPack::endDriverProfile()
{
    if (profile)
        profile->end();
    showEffect(caption, false);
}

void cVeloMatchingSubPack::startWaitCrsSelection()
{
    if (waitCourse)
        return;
    waitCourse = new cVeloWaitCrsSelection;
    waitCourse->initialize(0);
    waitCourse->start();
}

void cVeloMatchingSubPack::endWaitCrsSelection()
{
    // The panel object is kept after its end and is released in destroy.
    if (waitCourse)
        waitCourse->end();
}

void cVeloMatchingSubPack::update(long tab, const cPlayerData* first, const cPlayerData* second,
                                  uint32_t code)
{
    // Each panel takes its part of the data only once it has been created, so this may be called
    // before either is started.
    if (waitCourse)
        waitCourse->update(code);
    if (profile)
        profile->update({int32_t(tab), first, second});
}

void cVeloMatchingSubPack::destroy()
{
    destroyEffect(caption);
    destroyEffect(waitCourse);
    destroyEffect(profile);
    endMatchingWait();
}
