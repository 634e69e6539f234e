/*
 * Looks up shared screen objects through their singletons on each call and keeps nothing itself.
 * Each lookup tests the links it follows, so a missing manager or session yields null.
 */
#include "seq/online/OnlineScreen.h"

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "player/cGameSession.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace online_screen {

cVeloMessageDialog* layoutDialog()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

bool dialogEnded()
{
    const cVeloMessageDialog* dialog = layoutDialog();
    // A missing dialog counts as ended, so a sequence waiting for it to close moves on.
    return dialog == nullptr || dialog->isEnd();
}

void closeLayoutDialog()
{
    if (cVeloMessageDialog* dialog = layoutDialog())
        dialog->end();
}

cVeloEntryPack* entryPack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getEntryPack() : nullptr;
}

cVeloMatchingSubPack* matchingPack()
{
    cVeloEntryPack* entry = entryPack();
    return entry ? entry->getMatching() : nullptr;
}

cMatchInterface* match()
{
    cGameSession* session = cGameSession::_pInstance;
    return session ? session->getMatchInterface() : nullptr;
}

bool past(int32_t time)
{
    // The signed difference keeps the test right when the clock wraps. Time itself is not yet
    // past.
    return int32_t(cTimer::now() - time) > 0;
}

bool english()
{
    const cSystem* machine = cSystem::_pInstance;
    // Any nonzero language counts as English; without a machine the answer is false.
    return machine != nullptr && machine->getLanguage() != 0;
}

} // namespace online_screen
