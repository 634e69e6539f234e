/*
 * Puts the cabinet into its error condition once, in onCreate, and then holds a dialog on screen.
 * onTick merely waits for the TEST button in test mode, and onExit takes the dialog down. The UI
 * manager owns the dialog, so without a manager the error condition still holds but nothing is
 * shown.
 */
#include "seq/attract/seqErrorDisp.h"

#include "cabinet/cBackup.h"
#include "cabinet/cFeedback.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/system/sSystem.h"
#include "seq/SeqAppHooks.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

void servoOff()
{
    if (cFeedback* wheel = cFeedback::pInstance)
        wheel->servoOff();
}

} // namespace

void seqErrorDisp::makeName()
{
    setName("ErrorDisp");
}

// Codes without a text of their own fall back to the unknown error, so the dialog always gets a
// message.
const sDialogMsg& seqErrorDisp::messageOf(int32_t errorCode)
{
    switch (errorCode) {
    case 11: return rscDialogMessages::systemerr_jvs_com();
    case 12: return rscDialogMessages::systemerr_jvs_notfullfill();
    case 520: return rscDialogMessages::systemerr_eth0_linkdown();
    default: return rscDialogMessages::systemerr_unknown();
    }
}

void seqErrorDisp::onCreate(void*)
{
    _sInterfaceJvsManager::_bUseCredit = false;
    if (!seqAppTestMode() && g_seqAppHooks.stopSound)
        g_seqAppHooks.stopSound();
    seqAppSetPhaseMode(kPHASE_MODE);
    servoOff();
    // Only this bit is added; the other system flags stay as they are.
    _sSystem::ulFlags |= uint32_t(_sSystem::kFLAG_FIX_ACTIVE);
    cVeloManager* manager = cVeloManager::get();
    if (!manager)
        return;
    manager->createMessageDialog();
    if (cVeloMessageDialog* dialog = manager->messageDialog) {
        dialog->set(messageOf(seqAppErrorCode()));
        dialog->start();
    }
}

void seqErrorDisp::onTick(void*)
{
    const cUi* ui = cUi::pInstance;
    if (!seqAppTestMode() || !ui || !ui->isTestSwitchOn())
        return;
    // The servo is switched off again and the backup updated before the jump is prepared, since
    // kill() ends this screen's part.
    servoOff();
    if (cSystem* machine = cSystem::_pInstance) {
        if (cBackup* backup = machine->getBackup())
            backup->update();
    }
    arcade::_sArcadeManager::prepareJumpToTestMode();
    result = -1;
    kill();
}

void seqErrorDisp::onExit(void*)
{
    if (cVeloManager* manager = cVeloManager::get())
        manager->disposeMessageDialog();
}
