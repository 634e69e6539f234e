/*
 * Builds and tears down the services that 2D layouts need, then drives a list of effect handles
 * once per frame. The list holds plain handles; the walks look each one up in the effect handle
 * table again, so an effect freed elsewhere shows up as a failed look-up rather than a dangling
 * pointer. update() measures the frame's step, clamps it, steps the layout system and then the
 * effects, dropping finished ones from the list; draw() walks the list again without changing it.
 * Construction hands some services the address of others, so the order in construct() and the
 * destructor matters. The rest is small table arithmetic for car and rival indices.
 */
#include "ui/layout/cVeloManager.h"

#include <cmath>
#include <cstring>

#include "app/base/cTimer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/NuvoVelotraSystem.h"
#include "text/sFont.h"
#include "text/sFontDatabase.h"
#include "text/sFontManager.h"
#include "text/sOlfFontManager.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloGlobalSpace.h"

cVeloManager* g_pVeloManager = nullptr;
_sFontManager _FontManager;
_sFontDatabase _FontDB;

// Constant-initialised, so a static initialiser elsewhere that calls setResidentSteps() cannot
// have its table overwritten by this line later in start-up.
const cVeloManager::ResidentSteps* cVeloManager::s_pResidentSteps = nullptr;

const char* const cVeloManager::kFONT_FILES[kFONT_SLOTS][2] = {
    {"./data/FONT/Olf_FONT/Olf1KNovaGoth-B-U.olf", "./data/FONT/Olf_FONT/Olf1KNovaGoth-B-U-V.olf"},
    {"./data/FONT/Olf_FONT/Olf1KNovaBrush-B-U.olf", ""},
    {"./data/FONT/Olf_FONT/Olf1KMinchoV-B-U.olf", ""},
    {"./data/FONT/Olf_FONT/OlfGothL.olf", "./data/FONT/Olf_FONT/OlfGothL-U.olf"},
};

namespace {

// The scene managers layouts draw into, in registration order, with the runtime's environment
// number of each.
struct SceneManagerRow
{
    uint32_t id;
    unsigned long env;
};
constexpr SceneManagerRow kSCENE_MANAGERS[] = {
    {4, 1}, {3, 2}, {5, 3}, {9, 4}, {11, 5}, {6, 6}, {1, 7},
};
// The managers whose begun state the layout system's active flags follow.
constexpr uint32_t kACTIVE_FLAG_MANAGERS[] = {4, 3, 5, 9, 11, 6};

constexpr uint32_t kOLF_SCENE_MANAGER = 4;
constexpr uint32_t kDEFAULT_SCENE_MANAGER = 12;
constexpr unsigned long kBITMAP_FONT_SLOT = 1;

// Flat index of each maker's first car; the maker is the car id's second byte.
constexpr int32_t aIdxTbl[8] = {0, 5, 11, 15, 19, 21, 24, 25};

// Rival groups: the base index, the ids by kind and the index at which the group is left.
struct RivalGroup
{
    int32_t base;
    int32_t ids[6];
    int32_t idCount;
    // Exclusive: reaching this index already leaves the group.
    int32_t limit;
    int32_t nextGroup;
    // Given explicitly rather than taken from limit, since the two can differ: group 0 is left at
    // 2 but group 1 starts at 3. The last row leads back to group 0, index 0.
    int32_t nextIndex;
};
constexpr RivalGroup kRIVAL_GROUPS[6] = {
    {0, {0, 1, 2}, 3, 2, 1, 3},       {3, {3, 4, 5, 6}, 4, 7, 2, 7},
    {7, {7, 8, 9, 10}, 4, 10, 3, 11}, {11, {11, 12, 13, 14, 15, 16}, 6, 15, 4, 17},
    {17, {17, 18, 19}, 3, 19, 5, 20}, {20, {20, 21, 22, 23, 24, 15}, 6, 26, 0, 0},
};

_sOlfFontManager* olfManager()
{
    return _sOlfFontManager::_pInstance;
}

} // namespace

bool cVeloManager::setResidentSteps(const ResidentSteps* steps)
{
    s_pResidentSteps = steps;
    return true;
}

// Life cycle
// ------------------------------------------------------------------------------------------------

cVeloManager::cVeloManager() = default;

cVeloManager* cVeloManager::get()
{
    return g_pVeloManager;
}

// A second call does nothing. The pointer is stored before construct() runs, so code called during
// construction, such as the resident create step, already gets the manager from get().
void cVeloManager::initialize()
{
    if (g_pVeloManager)
        return;
    g_pVeloManager = new cVeloManager;
    g_pVeloManager->construct();
}

void cVeloManager::construct()
{
    // 1. The manager's own clock.
    timerId = cTimer::_pInstance ? cTimer::_pInstance->createTimer() : -1;

    // 2. Outline fonts. A font file that is missing leaves its slot empty.
    _sOlfFontManager* olf =
        _sOlfFontManager::create(_sSceneManager::get(kOLF_SCENE_MANAGER), kFONT_SLOTS);
    if (olf) {
        for (unsigned short slot = 0; slot < kFONT_SLOTS; ++slot) {
            const char* second = kFONT_FILES[slot][1][0] ? kFONT_FILES[slot][1] : nullptr;
            olf->setupSlotFromFile(slot, kFONT_SLOT_ITEMS, kFONT_FILES[slot][0], second, nullptr,
                                   nullptr, 0);
        }
        olf->setTransformMatrixMode(true);
    }

    // 3. The layout database.
    database = new cVeloDatabase;
    database->initialize();
    _sFont::_idEncoding = 0;

    // 4. The runtime's bitmap font, sampled linearly.
    if (_FontDB.createFromFile(kBITMAP_FONT, 0) && _FontDB.pTextureDatabase) {
        _sSerial::_sSceneDatabase* pages = _FontDB.pTextureDatabase;
        for (int16_t i = 0; i < pages->getTextureNumber(); ++i) {
            _sSerial::_sTexture* texture = pages->getTexture(i);
            if (!texture)
                continue;
            texture->minFilter = texture->magFilter = texture->mipFilter = 1;
            texture->resetParameter = 1;
        }
    }
    _FontManager.initialize(16, 512);
    if (_FontDB.pTextureDatabase)
        _FontManager.setDatabase(kBITMAP_FONT_SLOT, &_FontDB,
                                 _sSceneManager::get(kOLF_SCENE_MANAGER));

    // 5. The registry and the soft-control stack.
    cVeloGlobalSpace::Initialize();

    // 6. The layout system and its scene managers; a missing manager is not registered.
    NuvoVelotraSystem::initialize(1, _sSceneManager::get(kDEFAULT_SCENE_MANAGER), nullptr, 4096);
    if (NuvoVelotraSystem* system = NuvoVelotraSystem::_pInstance)
        for (const SceneManagerRow& row : kSCENE_MANAGERS)
            if (_sSceneManager* manager = _sSceneManager::get(row.id))
                system->addSceneManager(manager, &_FontManager, false, row.env);

    // 7. The game's module types.
    attachMomentum();

    // 8. The resident layouts.
    if (s_pResidentSteps && s_pResidentSteps->create)
        s_pResidentSteps->create(*this);
}

// The release step runs while the manager and its services are still whole. g_pVeloManager is
// cleared after the delete, so the destructor step can still reach the manager through get() as
// well.
void cVeloManager::destroy()
{
    if (!g_pVeloManager)
        return;
    if (s_pResidentSteps && s_pResidentSteps->release)
        s_pResidentSteps->release(*g_pVeloManager);
    delete g_pVeloManager;
    g_pVeloManager = nullptr;
}

// The destructor step comes first, while the database, registry and layout system still exist for
// the resident layouts to let go of.
cVeloManager::~cVeloManager()
{
    if (s_pResidentSteps && s_pResidentSteps->destructor)
        s_pResidentSteps->destructor(*this);
    if (timerId >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timerId);
    timerId = -1;
    _sOlfFontManager::destroy();
    if (database) {
        database->clear();
        delete database;
        database = nullptr;
    }
    cVeloGlobalSpace::Finalize();
    // The layout system was given the address of _FontManager, and _FontManager that of _FontDB,
    // so they go in the reverse order: user first, then what it points to.
    delete NuvoVelotraSystem::_pInstance;
    NuvoVelotraSystem::_pInstance = nullptr;
    _FontManager.terminate();
    _FontDB.destroy();
    execList.clear();
}

// Frame step
// ------------------------------------------------------------------------------------------------

float cVeloManager::measureStep()
{
    const sTimerData* slot =
        timerId >= 0 && cTimer::_pInstance ? cTimer::_pInstance->getTimer(timerId) : nullptr;
    int32_t now, prev;
    if (slot && slot->stopped) {
        now = prev = slot->stopTime;
    } else if (cTimer::_bIsPaused) {
        now = prev = cTimer::_nPauseTime;
    } else {
        now = cTimer::_nFrameTime - cTimer::_nBaseOffset;
        prev = cTimer::_nPrev - cTimer::_nBaseOffset;
    }
    // The slot's elapsed time is refreshed here as a side effect, from the same now, so it also
    // freezes while the timer is stopped or paused.
    if (cTimer::_pInstance && timerId >= 0)
        if (sTimerData* own = cTimer::_pInstance->getTimer(timerId))
            own->elapsed = int32_t(uint32_t(now) - uint32_t(own->start));
    // The clock is 32 bits: the difference is taken unsigned, then signed, across a wrap.
    const int32_t ms = int32_t(uint32_t(now) - uint32_t(prev));
    return float(ms) * 0.001f * 60.0f;
}

// Per frame
// ------------------------------------------------------------------------------------------------

void cVeloManager::update()
{
    if (g_pVeloManager)
        g_pVeloManager->onUpdate();
}

void cVeloManager::draw()
{
    if (g_pVeloManager)
        g_pVeloManager->onDraw();
}

// An effect is done when it is marked dead, its playback has finished, or it is auto-released with
// a lifeTime of practically zero. The test is on the absolute value, so a negative lifeTime such
// as -1 does not count as run out.
bool cVeloManager::dropped(const cVeloEffect* e) const
{
    const bool spent = e->autoRelease && std::fabs(e->lifeTime) < 1.1920929e-07f;
    return e->dead || e->CheckFinish() || spent;
}

void cVeloManager::onUpdate()
{
    const ResidentSteps* r = s_pResidentSteps;
    // The dialog gets this raw step, while the fade count and the effects get the clamped one;
    // moving the clamp up would change the dialog's timing after a stall.
    float step = measureStep();
    lastStep = step;
    if (r && r->dialogUpdate)
        r->dialogUpdate(*this, step);
    if (_sOlfFontManager* olf = olfManager()) {
        olf->clear();
        olf->update();
    }
    // A stall (loading) counts as one frame, so layouts do not jump.
    if (step > kMAX_STEP)
        step = 1.0f;
    lastClampedStep = step;
    if (r && r->fadeCount)
        r->fadeCount(*this, step);
    NuvoVelotraSystem::update();
    if (r && r->noticeFollow)
        r->noticeFollow(*this);

    // Effects may start or destroy effects while they update: the walk goes over the list as it
    // was, and takes each effect from the handle table when its turn comes.
    std::vector<int32_t> handles;
    // Swapping takes the kept buffer's storage and leaves _walkBuffer empty, so a nested walk
    // cannot overwrite the handles being read here. The swap after the loop returns the storage
    // for the next frame.
    handles.swap(_walkBuffer);
    handles.assign(execList.begin(), execList.end());
    cVeloEffectManager* table = cVeloEffectManager::get();
    // A handle added during this walk is not in the copy: its effect is first updated next frame,
    // though onDraw() copies the list afresh and can draw it in this one.
    for (const int32_t h : handles) {
        cVeloEffect* e = table ? table->getEffect(h) : nullptr;
        // The second test catches a look-up that yields an effect belonging to a different handle;
        // that effect must not be run under the old one.
        if (!e || e->handle != h) {
            eraseHandle(h); // freed while still listed
            continue;
        }
        // Resident effects stay listed even when finished, so they can be started again without
        // being added anew. Erasing takes the handle off the list and does not delete the effect
        // here.
        if (!e->resident && dropped(e)) {
            eraseHandle(h);
            continue;
        }
        e->onUpdate(step);
    }

    _walkBuffer.swap(handles);
    if (r && r->iconRebuild)
        r->iconRebuild(*this);
    if (r && r->fadeRebuild)
        r->fadeRebuild(*this);
}

// Draws in list order, so later handles come after earlier ones; the message dialog follows the
// list and the outline font manager draws last.
void cVeloManager::onDraw()
{
    std::vector<int32_t> handles;
    handles.swap(_walkBuffer);
    handles.assign(execList.begin(), execList.end());
    cVeloEffectManager* table = cVeloEffectManager::get();
    for (const int32_t h : handles) {
        cVeloEffect* e = table ? table->getEffect(h) : nullptr;
        // Unlike the update walk, this one skips finished resident effects too, and leaves the
        // list as it is; removal is left to onUpdate().
        if (!e || e->handle != h || dropped(e))
            continue;
        e->onDraw();
    }
    _walkBuffer.swap(handles);
    if (s_pResidentSteps && s_pResidentSteps->dialogDraw)
        s_pResidentSteps->dialogDraw(*this);
    if (_sOlfFontManager* olf = olfManager())
        olf->draw();
}

// Copies the begun state of the listed scene managers into the layout system before preTrunkDraw()
// runs. A scene manager that does not exist is passed on as disabled.
void cVeloManager::begin()
{
    NuvoVelotraSystem* system = NuvoVelotraSystem::_pInstance;
    if (!g_pVeloManager || !system)
        return;
    for (const uint32_t id : kACTIVE_FLAG_MANAGERS) {
        const _sSceneManager* manager = _sSceneManager::get(id);
        system->setSceneManagerEnable(id, manager && manager->isBeginPacketList());
    }
    system->preTrunkDraw();
}

void cVeloManager::end()
{
    if (g_pVeloManager && NuvoVelotraSystem::_pInstance)
        NuvoVelotraSystem::_pInstance->postTrunkDraw();
}

// Execution list and look-ups
// ------------------------------------------------------------------------------------------------

void cVeloManager::addExecHandle(long handle)
{
    execList.push_back(int32_t(handle));
}

// Removes the first match and answers 1, or 0 when the handle is negative or not listed. It
// returns straight after the erase, which invalidates the iterator.
long cVeloManager::eraseHandle(long handle)
{
    if (handle < 0)
        return 0;
    for (auto it = execList.begin(); it != execList.end(); ++it) {
        if (*it == handle) {
            execList.erase(it);
            return 1;
        }
    }
    return 0;
}

// Returns the first listed effect whose name matches exactly, case included. Effects that exist
// but are not on the execution list are not found.
cVeloEffect* cVeloManager::find(const char* stem) const
{
    cVeloEffectManager* table = cVeloEffectManager::get();
    if (!stem || !table)
        return nullptr;
    for (const int32_t h : execList) {
        cVeloEffect* e = table->getEffect(h);
        if (e && std::strcmp(e->name, stem) == 0)
            return e;
    }
    return nullptr;
}

cVeloData* cVeloManager::getData(cVeloEffect* effect)
{
    return database ? database->find(effect) : nullptr;
}

void cVeloManager::load()
{
    cVeloEffectManager* table = cVeloEffectManager::get();
    // A copy, so that a load() which adds or erases handles does not invalidate the loop's
    // iterators.
    const std::vector<int32_t> handles = execList;
    for (const int32_t h : handles)
        if (cVeloEffect* e = table ? table->getEffect(h) : nullptr)
            e->load();
}

void cVeloManager::clearFontCacheAll()
{
    if (_sOlfFontManager* olf = olfManager())
        olf->clearCacheAll();
}

// Example: id 0x0203 has maker 2 and low byte 3, so the result is 11 + 3 = 14. Bits above the
// second byte are ignored.
long cVeloManager::convCarId(long id)
{
    const uint32_t maker = (uint32_t(id) >> 8) & 0xFF;
    // A maker past the table: the flat index past the last car.
    if (maker >= 8)
        return 26;
    return aIdxTbl[maker] + (id & 0xFF);
}

// Rivals
// ------------------------------------------------------------------------------------------------

void cVeloManager::setRival(long group, long number)
{
    rivalGroup = int32_t(group);
    rivalNumber = int32_t(number);
    if (group >= 0 && group < 6)
        rivalIndex = kRIVAL_GROUPS[group].base + int32_t(number);
    else
        rivalIndex += int32_t(number);
}

// Example: from group 0, index 0, the first call gives index 1; the second reaches the limit 2 and
// moves on to group 1, index 3, number 0. Outside the known groups the two counters just keep
// rising.
void cVeloManager::incRival()
{
    ++rivalIndex;
    ++rivalNumber;
    if (rivalGroup < 0 || rivalGroup >= 6)
        return;
    const RivalGroup& g = kRIVAL_GROUPS[rivalGroup];
    if (rivalIndex < g.limit)
        return;
    rivalGroup = g.nextGroup;
    rivalIndex = g.nextIndex;
    rivalNumber = 0;
}

long cVeloManager::getRivalID(long group, long kind)
{
    if (group < 0 || group >= 6)
        return 0;
    const RivalGroup& g = kRIVAL_GROUPS[group];
    // Group 0 answers only for kinds 1 and 2; kind 0 and the rest give its first id, 0.
    if (kind < 0 || kind >= g.idCount)
        return 0;
    return g.ids[kind];
}

VlkMomServer* cVeloManager::getMomentumServer() const
{
    NuvoVelotraSystem* system = NuvoVelotraSystem::_pInstance;
    return system ? system->getMomentumServer() : nullptr;
}
