/*
 * Shows the entries of three groups of dialog messages one by one, driven by a small state machine
 * in tick. The view state opens the current entry and waits for a key, the change state closes it
 * and takes over the next one, and the end state kills the sequence. show and close both choose
 * their dialog by kind. The code counts on changeState setting stateCount to 0, which marks the
 * first tick of a state.
 */
#include "devtools/seqDialogViewer.h"

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "devtools/DevToolRegistry.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCardDialog.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

// The menu row "Dialog Viewer".
const DevToolRegistrar kDialogViewerTool(19, "seqDialogViewer", []() -> cSequence* { return new seqDialogViewer; });

// Looked up on each use because the manager holds this dialog; null without a manager or before
// the dialog exists.
cVeloMessageDialog* messageDialog()
{
    cVeloManager* manager = cVeloManager::get();
    return manager != nullptr ? manager->messageDialog : nullptr;
}

} // namespace

void seqDialogViewer::makeName()
{
    setName("seqDialogViewer");
}

int32_t seqDialogViewer::tableSize(int32_t k)
{
    switch (k) {
    case KIND_ERROR:
        return rscCardError::count() + rscCardResume::count();
    case KIND_CARD:
        return rscCardDialog::count();
    case KIND_MESSAGE:
        return rscDialogMessages::count();
    default:
        return 0;
    }
}

// The error kind joins two tables, errors first and resume messages after them: with 10 errors,
// index 12 is resume entry 2. The pointer's real type depends on the kind, and show casts it back,
// so the cases here and there must agree.
const void* seqDialogViewer::tableEntry(int32_t k, int32_t i)
{
    switch (k) {
    case KIND_ERROR:
        return i < rscCardError::count() ? static_cast<const void*>(rscCardError::at(i))
                                         : rscCardResume::at(i - rscCardError::count());
    case KIND_CARD:
        return rscCardDialog::at(i);
    case KIND_MESSAGE:
        return rscDialogMessages::at(i);
    default:
        return nullptr;
    }
}

void seqDialogViewer::onCreate(void*)
{
    changeState(STATE_INITIALIZE);
    cardDialog = createCardDialog();
    errorDialog = createErrorDialog();
    if (cVeloManager* manager = cVeloManager::get())
        manager->createMessageDialog();
}

void seqDialogViewer::onTick(void*)
{
    tick(cUi::pInstance != nullptr ? cUi::pInstance->_ulTrigger : 0);
}

void seqDialogViewer::show()
{
    const void* entry = tableEntry(kind, message);
    shownMessage = entry;
    // Taken even when there is no entry, since tick measures its key lockout from this time.
    shownTime = cTimer::now();
    if (entry == nullptr)
        return;
    switch (kind) {
    case KIND_ERROR:
        if (errorDialog != nullptr) {
            errorDialog->set(1, *static_cast<const sErrorMsg*>(entry));
            errorDialog->start();
        }
        break;
    case KIND_CARD:
        if (cardDialog != nullptr) {
            cardDialog->set(1, *static_cast<const sMsgLangSet*>(entry));
            // The appearance effect runs only for the first card message; later ones reuse the
            // dialog with new text.
            if (cardDialog->firstShow) {
                showEffect(cardDialog, true);
                cardDialog->firstShow = 0;
            }
            cardOpen = true;
            cardDialog->swapMomlist(0, 0, 0, 1);
            cardDialog->setparam(true);
            cardDialog->closeTime = cTimer::now() + kLOCKOUT_MS;
        }
        break;
    case KIND_MESSAGE:
        if (cVeloMessageDialog* dialog = messageDialog()) {
            dialog->set(*static_cast<const sDialogMsg*>(entry));
            dialog->start();
        }
        break;
    default:
        break;
    }
}

void seqDialogViewer::close()
{
    switch (kind) {
    case KIND_ERROR:
        if (errorDialog != nullptr)
            errorDialog->stop();
        break;
    case KIND_CARD:
        if (cardDialog != nullptr) {
            cardDialog->swapMomlist(0, 0, cardOpen ? 3 : 2, 1);
            cardDialog->setparam(false);
            cardDialog->closeTime = cTimer::now() + kLOCKOUT_MS;
        }
        break;
    case KIND_MESSAGE:
        if (cVeloMessageDialog* dialog = messageDialog())
            dialog->end();
        break;
    default:
        break;
    }
}

void seqDialogViewer::tick(uint32_t trigger)
{
    switch (state) {
    case STATE_INITIALIZE:
        kind = message = nextKind = nextMessage = 0;
        changeState(STATE_VIEW);
        return;
    case STATE_VIEW: {
        // The first tick only opens the dialog. Keys are read on later ticks, once kLOCKOUT_MS has
        // passed since it was shown.
        if (stateCount == 0) {
            stateCount = 1;
            show();
            return;
        }
        if (cTimer::now() - shownTime < kLOCKOUT_MS)
            return;
        const int32_t size = tableSize(kind);
        if (trigger & cUi::KEY_LEFT_SELECT) {
            // Kinds wrap at both ends, and changing the kind restarts at message 0, because an
            // index from one table may not exist in another.
            nextKind = kind - 1 < 0 ? kKINDS - 1 : kind - 1;
            nextMessage = 0;
        } else if (trigger & cUi::KEY_RIGHT_SELECT) {
            nextKind = kind + 1 >= kKINDS ? 0 : kind + 1;
            nextMessage = 0;
        } else if (trigger & cUi::KEY_UP) {
            nextKind = kind;
            // The end is found by probing the next entry: a null one means the current message is
            // the last, and the choice wraps to 0.
            nextMessage = tableEntry(kind, message + 1) == nullptr ? 0 : message + 1;
        } else if (trigger & cUi::KEY_DOWN) {
            nextKind = kind;
            // Going below 0 wraps to the last entry, so a table of 5 goes from 0 to 4. An empty
            // table stays at 0 instead of giving -1.
            nextMessage = message - 1 < 0 ? (size > 0 ? size - 1 : 0) : message - 1;
        } else {
            if (trigger & cUi::KEY_EXIT)
                changeState(STATE_END);
            return;
        }
        changeState(STATE_CHANGE);
        return;
    }
    case STATE_CHANGE:
        if (stateCount == 0) {
            stateCount = 1;
            close();
            return;
        }
        if (cTimer::now() - shownTime < kLOCKOUT_MS)
            return;
        // The new choice takes effect only after close has run, since close finds the open dialog
        // through the old kind.
        kind = nextKind;
        message = nextMessage;
        changeState(STATE_VIEW);
        return;
    case STATE_END:
        kill();
        return;
    default:
        return;
    }
}

void seqDialogViewer::onExit(void*)
{
    // The card and error dialogs are held by this sequence and disposed of directly, while the
    // message dialog goes back through the manager that created it.
    disposeCardDialog(cardDialog);
    cardDialog = nullptr;
    disposeErrorDialog(errorDialog);
    errorDialog = nullptr;
    if (cVeloManager* manager = cVeloManager::get())
        manager->disposeMessageDialog();
}
