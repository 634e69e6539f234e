/*
 * Runs the boot steps one at a time as child sequences. onCreate starts the first through runFrom;
 * when a child ends, childTerminationHandler finds the table entry whose state is the current one
 * and passes its next to runFrom. The next links carry the order, so the state numbers need not
 * rise: 0, 5, 2, 4, 1, 3.
 */
#include "app/main/seqInitialize.h"

#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqInitCard.h"
#include "app/main/seqInitModel.h"
#include "app/main/seqInitNetConfig.h"
#include "app/main/seqInitNetwork.h"
#include "app/main/seqInitSystem.h"
#include "app/main/seqInitWheel.h"
#include "core/nuvoset/Platform.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace {

// Gives every step type a maker of the same signature, so the table can hold plain function
// pointers and a step is built only when its turn comes.
template <class Step>
cSequence* makeStep()
{
    return new Step;
}

} // namespace

// The boot order: system, model, wheel, card, network, network configuration.
const seqInitialize::BootStep seqInitialize::kBootSteps[] = {
    {0, "seqInitSystem", &makeStep<seqInitSystem>, 5},
    {5, "seqInitModel", &makeStep<seqInitModel>, 2},
    {2, "seqInitWheel", &makeStep<seqInitWheel>, 4},
    {4, "seqInitCard", &makeStep<seqInitCard>, 1},
    {1, "seqInitNetwork", &makeStep<seqInitNetwork>, 3},
    {3, "seqInitNetConfig", &makeStep<seqInitNetConfig>, seqInitialize::kEND},
};
const int32_t seqInitialize::kBootStepCount =
    int32_t(sizeof(seqInitialize::kBootSteps) / sizeof(seqInitialize::kBootSteps[0]));

void seqInitialize::makeName()
{
    setName("Initialize");
}

void seqInitialize::onCreate(void*)
{
    if (cApplication* app = cApplication::pInst) {
        app->playMode = kPLAY_MODE_BOOT;
        app->sceneKind = 0;
    }
    runFrom(kBootSteps[0].state);
    // The boot runs behind a plain notice.
    if (cVeloManager* manager = cVeloManager::get())
        manager->createMessageDialog();
    if (cVeloMessageDialog* dialog = messageDialog()) {
        dialog->set(kINITIALIZING_KIND, false, "Initializing ...", nullptr, nullptr, nullptr);
        dialog->start();
    }
}

cVeloMessageDialog* seqInitialize::messageDialog()
{
    cVeloManager* manager = cVeloManager::get();
    return manager ? manager->messageDialog : nullptr;
}

void seqInitialize::onExit(void*)
{
    if (cVeloMessageDialog* dialog = messageDialog()) {
        dialog->end();
        // The manager cannot be null here, since messageDialog() found the dialog through it.
        cVeloManager::get()->disposeMessageDialog();
    }
}

// Both arguments are ignored, so a step that failed still leads to the next one. The look-up
// relies on state being what runFrom last set.
void seqInitialize::childTerminationHandler(long, long)
{
    for (const BootStep& step : kBootSteps) {
        if (step.state == state) {
            runFrom(step.next);
            return;
        }
    }
}

void seqInitialize::runFrom(int32_t stepState)
{
    while (stepState != kEND) {
        const BootStep* step = nullptr;
        for (const BootStep& candidate : kBootSteps) {
            if (candidate.state == stepState)
                step = &candidate;
        }
        // A state number that is not in the table ends the chain just as kEND does.
        if (!step)
            break;
        cSequenceManager* manager = cSequenceManager::_pInstance;
        // Without a sequence manager no step can run: the loop passes through all six, records
        // them as skipped and still ends with result 1.
        if (step->make && manager) {
            if (startedCount < int32_t(sizeof(started) / sizeof(started[0])))
                started[startedCount++] = step->name;
            manager->regist(step->make(), slot);
            // Records which step is running; childTerminationHandler needs it to find the step
            // that follows.
            changeState(step->state);
            return;
        }
        nuvo::Platform::printf("[seqInitialize] boot step %s is not in the program yet\n",
                               step->name);
        if (skippedCount < int32_t(sizeof(skipped) / sizeof(skipped[0])))
            skipped[skippedCount++] = step->name;
        stepState = step->next;
    }
    result = 1;
    kill();
}
