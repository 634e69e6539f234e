/*
 * Asks the database for the network settings through a queued job, then applies the reply or the
 * defaults and ends. tickInitialize starts the job and the deadline; tickPolling waits for the job
 * to settle. The job is given pointers to this object's own arrays, so the step must not end while
 * the job may still write to them.
 */
#include "app/main/seqInitNetConfig.h"

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "net/cNetStatMonitor.h"
#include "player/cCardIF.h"
#include "player/cPlayerDB.h"

void seqInitNetConfig::makeName()
{
    setName("InitNetConfig");
}

// The flags belong to the network monitor and all have to hold at the same moment; without a
// monitor the answer is false.
bool seqInitNetConfig::isDatabaseUsable()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    return monitor && monitor->isLinkUp() && !monitor->bStoreNotConfirmed.load()
           && monitor->bStoreOk.load() && monitor->isQuarnetAuthorized()
           && monitor->bDBServerAlive.load();
}

void seqInitNetConfig::onCreate(void*)
{
    deadline = 0;
    changeState(Initialize);
}

void seqInitNetConfig::onTick(void*)
{
    if (state == Initialize)
        tickInitialize();
    else if (state == Polling)
        tickPolling();
}

void seqInitNetConfig::useDefaults()
{
    if (cSystem* machine = cSystem::_pInstance)
        machine->_netConfig.setDefaultSetting();
    applied = 0;
    nuvo::Platform::printf("[seqInitNetConfig] the network configuration defaults\n");
}

void seqInitNetConfig::tickInitialize()
{
    cPlayerDB* db = cPlayerDB::_pInstance;
    if (!isDatabaseUsable() || !db) {
        useDefaults();
        kill();
        return;
    }
    job.reset();
    // Cleared so that a -1 left in the mark value by an earlier request cannot pass for a valid
    // reply.
    for (int32_t i = 0; i < kVALUES; ++i)
        values[i] = secondBlock[i] = 0;
    db->getConfig(&job, values, secondBlock);
    deadline = cTimer::now() + kREPLY_MS;
    changeState(Polling);
}

void seqInitNetConfig::tickPolling()
{
    // Passing the deadline does not end the step: it asks for the job to stop, again on each later
    // tick, and the state test below still waits for it to settle.
    if (int32_t(uint32_t(cTimer::now()) - uint32_t(deadline)) >= 0) {
        timedOut = true;
        cJobThread* queue = cJobThread::_pInstance;
        // A job a worker already runs cannot be taken back: it is asked to stop instead.
        if (queue && !queue->cancelJob(&job))
            queue->terminateJob(&job);
    }
    const int32_t s = job.getState();
    if (s != cJobDesc::STATE_IDLE && s != cJobDesc::STATE_CANCELLED && s != cJobDesc::STATE_DONE)
        return;
    // A finished job is not enough: its result must be 0 and the mark must be present. A job that
    // settles this way after the deadline is still applied.
    if (s == cJobDesc::STATE_DONE && cCardIF::jobResult(&job) == 0 && values[kMARK_INDEX] == -1) {
        if (cSystem* machine = cSystem::_pInstance)
            machine->_netConfig.applySetting(values);
        applied = 1;
        nuvo::Platform::printf("[seqInitNetConfig] the server's network configuration applied\n");
    } else {
        useDefaults();
    }
    kill();
}

void seqInitNetConfig::onDraw(void*)
{
    const long column = long(_sSystem::ulWindowSizeX / 16) - 10;
    const long row = long(_sSystem::ulWindowSizeY / 32);
    // The timeout text stays up only while the stopped job is still settling.
    if (state == Polling && timedOut)
        _sFix::put(column, row, _sFix::FIX_COLOR_BLUE, "%s", "netconfig timed out");
    else
        _sFix::put(column, row, _sFix::FIX_COLOR_WHITE, "%s", "Getting netconfig...");
}
