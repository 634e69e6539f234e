/*
 * Puts together the 2D overlay of a replay or live view from separate layout effects: titles,
 * driver status and, in a live view, a challenger notice. The display type decides which are made,
 * and the language picks their layouts. This object owns the effects, and terminate tears them
 * down; initialize calls it first, so it can be called again for another view.
 */
#include "ui/race/cVeloReplay2D.h"

#include <cstring>

#include "app/TextHelpers.h"
#include "engine/database/common/sSceneDatabase.h"
#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "net/cStoreMonitor.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/race/cVeloReplayChallenger.h"
#include "ui/race/cVeloReplayStatus.h"

namespace {

// Takes the pointer by reference so that the member itself becomes null, which makes a second
// terminate harmless.
template <class T>
void release(T*& effect)
{
    if (!effect)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}

cVeloEffect* startShown(const char* stem, long trunk)
{
    auto* effect = new cVeloEffect(VELO_GAMEPATH(stem));
    effect->initialize(trunk);
    effect->visible = 1;
    effect->active = 1;
    return effect;
}

// The notice's places, authored per branch: the second word of the record that the first
// module of each branch's first leaf points to.
void placeNotice(cVeloEffect& notice)
{
    const cVeloData* data = notice.getVeloData();
    VlkDataInst* inst = data ? data->getDataInst() : nullptr;
    if (!inst)
        return;
    const float places[3] = {192.0f, 190.0f, 128.0f};
    // Selection goes down from trunk to module and is redone for each branch; a branch that lacks
    // any level is skipped and the others still get their place.
    for (uint32_t branch = 0; branch < 3; ++branch) {
        if (!inst->SetCurrentTrunkData(0) || !inst->SetCurrentBranchData(branch)
            || !inst->SetCurrentLeafData(0)
            || !inst->SetCurrentMomData(uint32_t(VlkDataInst::kFIRST_MOMLIST), 0))
            continue;
        const _vldMom* mom = inst->_pCurrentMom;
        // Word 1 is written, so the record must have at least two words.
        uint32_t* record = mom && mom->paramNum >= 2 ? inst->NativeRecord<uint32_t>(mom->param, 2)
                                                     : nullptr;
        // Copies the float's bits into the integer word; an assignment would convert 192.0 to the
        // integer 192.
        if (record)
            std::memcpy(&record[1], &places[branch], sizeof places[branch]);
    }
}

} // namespace

bool cVeloReplay2D::showsChallenger()
{
    const cStoreMonitor* monitor = cStoreMonitor::_pInstance;
    if (!monitor)
        return false;
    // Loaded once, so both comparisons judge the same value even if the state changes in between.
    const int32_t link = monitor->nLinkState.load();
    return (link == cStoreMonitor::LINK_COUNTING || link == cStoreMonitor::LINK_LINKED)
           && monitor->bAcceptChallenge.load();
}

void cVeloReplay2D::initialize(cActor* actor1, cActor* actor2, long battleValue, DISPTYPE type)
{
    terminate();
    if (type == DISP_REPLAY_NO_STATUS) {
        titleB = startShown(kTITLE, 3);
        // Momlist 1 of trunk 3 marks the view without status; the views with status use momlist 0
        // of the same trunk.
        titleB->swapMomlist(0, 0, 1, 1);
        return;
    }
    // Any other type shows nothing, and the previous view is already gone.
    if (type != DISP_REPLAY && type != DISP_LIVE)
        return;
    const char* stem = isLanguageEnglish() ? kTITLE_ENGLISH : kTITLE;
    titleA = startShown(stem, type == DISP_REPLAY ? 1 : 2);
    titleB = startShown(stem, 3);
    titleB->swapMomlist(0, 0, 0, 1);

    status = new cVeloReplayStatus(VELO_GAMEPATH(stem));
    // The status gets its actors, driver count and mode before initialize and start run.
    status->actor1 = actor1;
    status->actor2 = actor2;
    status->drivers = actor2 ? 2 : 1;
    status->character1 = cVeloReplayStatus::extractGhostCharacter(actor1);
    status->character2 = cVeloReplayStatus::extractGhostCharacter(actor2);
    status->battleValue = int32_t(battleValue);
    status->winCount = -1;
    status->live = type == DISP_LIVE;
    status->initialize(0);
    status->start();

    if (type != DISP_LIVE || !actor1 || !showsChallenger())
        return;
    challenger = new cVeloReplayChallenger(
        VELO_GAMEPATH(isLanguageJapanese() ? kCHALLENGER_JAPANESE : kCHALLENGER));
    challenger->createMessage(actor1);
    challenger->initialize(0);
    // Edits the notice's layout data and silently does nothing without it, hence its place after
    // initialize.
    placeNotice(*challenger);
}

void cVeloReplay2D::terminate()
{
    release(titleA);
    release(titleB);
    release(status);
    release(challenger);
    // Unlike the effects above, corner is ended by destroy alone, with no delete.
    if (corner)
        corner->destroy();
    corner = nullptr;
    cornerTexture = nullptr;
}
