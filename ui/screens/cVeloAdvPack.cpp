/*
 * Keeps one logo effect for as long as the pack is initialised and switches it through its active
 * and visible flags, so showing it creates nothing. initialize makes and hides it, and the start
 * and stop methods toggle it. destroy and the destructor both delete it and null the pointer, so
 * the second of them finds nothing left to free.
 */
#include "ui/screens/cVeloAdvPack.h"

#include "app/TextHelpers.h"
#include "layout/VlkTrunk.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"

namespace {

void advHide(cVeloEffect* effect)
{
    effect->active = 0;
    effect->visible = 0;
}

} // namespace

cVeloAdvPack::~cVeloAdvPack()
{
    if (logo != nullptr) {
        advHide(logo);
        logo->destroy();
        delete logo;
        logo = nullptr;
    }
}

void cVeloAdvPack::initialize()
{
    cVeloPack::initialize();
    if (logo == nullptr)
        logo = new cVeloEffect(VELO_GAMEPATH(kLOGO_STEM));
    logo->initialize(0);
    advHide(logo);
    if (cVeloManager* manager = cVeloManager::get())
        manager->stopLoadingScreen();
}

void cVeloAdvPack::destroy()
{
    if (!initialised)
        return;
    if (logo != nullptr) {
        logo->destroy();
        delete logo;
        logo = nullptr;
    }
    cVeloPack::destroy();
}

void cVeloAdvPack::startMavoLogo()
{
    if (logo == nullptr)
        return;
    logo->active = 1;
    logo->visible = 1;
    // Hiding changes only the two flags, so the trunk is restarted here or the logo could resume
    // part way through.
    if (VlkTrunk* trunk = logo->getTrunk())
        trunk->Restart();
    logo->swapMomlist(0, 0, isRegionJapan() ? 0 : 1, 1);
}

void cVeloAdvPack::stopMavoLogo()
{
    if (logo != nullptr)
        advHide(logo);
}

void cVeloAdvPack::setMainBoardID(const char* text)
{
    if (logo != nullptr)
        logo->setOlfTextArrayEx(kBOARD_ID_CODE, kMAIN_BOARD_SLOT, text, true);
}

void cVeloAdvPack::setMediaBoardID(const char* text)
{
    if (logo != nullptr)
        logo->setOlfTextArrayEx(kBOARD_ID_CODE, kMEDIA_BOARD_SLOT, text, true);
}
