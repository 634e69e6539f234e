/*
 * Makes the attract loop and the error display for the root, first pointing the scenes' hooks at
 * small adapters that reach the running application and its audio.
 */
#include "app/main/AttractChildren.h"

#include "app/main/cApplication.h"
#include "media/audio/caAppAudio.h"
#include "seq/SeqAppHooks.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/attract/seqErrorDisp.h"
#include "seq/replay/seqLiveRace.h"
#include "seq/replay/seqSuperPlay.h"

namespace {

bool appTestMode()
{
    const cApplication* app = cApplication::pInst;
    return app != nullptr && app->testMode;
}

int32_t appErrorCode()
{
    const cApplication* app = cApplication::pInst;
    return app != nullptr ? app->errorCode : 0;
}

void appSetPhaseMode(int32_t word)
{
    cApplication* app = cApplication::pInst;
    if (!app)
        return;
    // The word carries two halves: 0x00020003 gives sceneKind 2 and playMode 3. A negative word
    // gives a negative sceneKind.
    app->sceneKind = word >> 16;
    app->playMode = word & 0xFFFF;
}

void appStopSound()
{
    g_caAppAudio.stopStreams();
}

cSequence* makeGhostReplay(int32_t ghostType)
{
    return new seqSuperPlay(seqSuperPlay::GHOSTTYPE(ghostType));
}

cSequence* makeLiveRace()
{
    return new seqLiveRace;
}

} // namespace

void installSeqAppHooks()
{
    g_seqAppHooks.isTestMode = &appTestMode;
    g_seqAppHooks.errorCode = &appErrorCode;
    g_seqAppHooks.setPhaseMode = &appSetPhaseMode;
    g_seqAppHooks.stopSound = &appStopSound;
    seqAdvertise::s_makeGhostReplay = &makeGhostReplay;
    seqAdvertise::s_makeLiveRace = &makeLiveRace;
}

cSequence* makeAdvertiseChild()
{
    // Both makers install the hooks before building their scene, so either may come first; a
    // repeat only stores the same pointers again.
    installSeqAppHooks();
    return new seqAdvertise;
}

cSequence* makeErrorDispChild()
{
    installSeqAppHooks();
    return new seqErrorDisp;
}
