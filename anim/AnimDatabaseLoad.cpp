// Background loads of animation databases: the pool worker reads the stream, the main thread
// registers what it read when it next calls into the registry (see AnimDatabase.h).
#include "anim/AnimDatabase.h"

#include "core/nuvoset/Platform.h"
#include "engine/system/sSystem.h"

#include <chrono>
#include <thread>

namespace pelo {

namespace {

// How long a load job's destructor waits for a worker still reading it (a caller's misuse).
constexpr int kJobWaitMilliseconds = 30000;

} // namespace

AnimDatabase::LoadObj* AnimDatabase::LoadObj::_pPendingFirst = nullptr;

AnimDatabase::LoadObj::LoadObj(void* buffer, unsigned long size, unsigned long id)
    : pBuffer(buffer), bufferSize(static_cast<uint32_t>(size)),
      databaseID(static_cast<uint32_t>(id))
{}

AnimDatabase::LoadObj::~LoadObj()
{
    if (_readState.load(std::memory_order_acquire) == kREAD_QUEUED) {
        // The worker still writes into this job: wait rather than free memory under it.
        for (int waited = 0; _readState.load(std::memory_order_acquire) == kREAD_QUEUED
                             && waited < kJobWaitMilliseconds;
             ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        NUVO_ASSERT(_readState.load(std::memory_order_acquire) != kREAD_QUEUED);
    }
    unlinkPending();
    if (_pRead) {
        _pRead->unlink();
        _pRead = nullptr;
    }
    releaseReservation();
    initialize();
}

void AnimDatabase::LoadObj::initialize()
{
    pBuffer = nullptr;
    bufferSize = 0;
    databaseID = 0;
    pDatabase = nullptr;
    bFinished = false;
}

void AnimDatabase::LoadObj::releaseReservation()
{
    if (!_bReserved)
        return;
    _bReserved = false;
    AnimDatabase** slot = slotOf(databaseID);
    if (slot && *slot == kDUMMY_ANIM_DATABASE)
        *slot = nullptr;
}

void AnimDatabase::LoadObj::set(void* buffer, unsigned long size, unsigned long id)
{
    // A queued job's buffer and id are the worker's until it completes.
    const int state = _readState.load(std::memory_order_acquire);
    if (state == kREAD_QUEUED)
        return;
    // A read not collected yet registers first, so that nothing it read is lost.
    if (state == kREAD_DONE)
        complete();
    releaseReservation();
    pBuffer = buffer;
    bufferSize = size > 0xFFFFFFFFul ? 0 : static_cast<uint32_t>(size);
    pDatabase = nullptr;
    bFinished = false;
    _bSkipRead = false;
    _bAutoID = id == 0;
    if (_initializeFlag && id == 0)
        id = findFreeID();
    databaseID = static_cast<uint32_t>(id > 0xFFFFFFFFul ? 0xFFFFFFFFul : id);
    AnimDatabase** slot = slotOf(id);
    if (!slot)
        return;
    // A registered database is the result as it stands; its slot is never overwritten.
    if (isRegistered(*slot)) {
        _bSkipRead = true;
        return;
    }
    *slot = kDUMMY_ANIM_DATABASE;
    _bReserved = true;
}

bool AnimDatabase::LoadObj::create()
{
    if (!_sSystem::pThreadPool)
        return false;
    const int state = _readState.load(std::memory_order_acquire);
    if (state == kREAD_QUEUED)
        return false;
    if (state == kREAD_DONE)
        complete();
    // The classes the stream may hold register here, on the main thread, before any read.
    ensureInitialized();
    pDatabase = nullptr;
    bFinished = false;
    _pNextPending = _pPendingFirst;
    _pPendingFirst = this;
    _readState.store(kREAD_QUEUED, std::memory_order_release);
    job.function = &procDeserialize;
    job.argument = this;
    job.next = nullptr;
    job.dropped = &procDropped;
    _sSystem::pThreadPool->addJob(&job);
    return true;
}

bool AnimDatabase::LoadObj::poll()
{
    collectLoads();
    return bFinished;
}

void AnimDatabase::LoadObj::procDeserialize(void* argument, dravik::WorkerThread*)
{
    LoadObj* load = static_cast<LoadObj*>(argument);
    AnimDatabase* read = nullptr;
    if (!load->_bSkipRead)
        read = readStream(load->pBuffer, load->bufferSize);
    load->_pRead = read;
    load->_readState.store(kREAD_DONE, std::memory_order_release);
}

void AnimDatabase::LoadObj::procDropped(void* argument)
{
    // Taken off the queue before it ran: nothing read.
    LoadObj* load = static_cast<LoadObj*>(argument);
    load->_pRead = nullptr;
    load->_readState.store(kREAD_DONE, std::memory_order_release);
}

void AnimDatabase::LoadObj::unlinkPending()
{
    for (LoadObj** link = &_pPendingFirst; *link; link = &(*link)->_pNextPending) {
        if (*link == this) {
            *link = _pNextPending;
            break;
        }
    }
    _pNextPending = nullptr;
}

void AnimDatabase::LoadObj::complete()
{
    unlinkPending();
    AnimDatabase* read = _pRead;
    _pRead = nullptr;
    _readState.store(kREAD_IDLE, std::memory_order_relaxed);
    ensureInitialized();

    unsigned long id = databaseID;
    AnimDatabase* result = nullptr;
    AnimDatabase** slot = slotOf(id);
    if (id != 0 && !slot) {
        // Out of range: refused, nothing reserved.
    } else if (slot && isRegistered(*slot)) {
        result = *slot;
    } else if (read) {
        if (id == 0)
            id = findFreeID();
        if (id != 0 && registAnimDatabase(read, id)) {
            result = read;
            read = nullptr;
            // The reservation is the database's slot now.
            _bReserved = false;
        }
    }
    if (read && read != result)
        read->unlink();
    // A failed read gives its id back at once instead of holding it until terminate.
    releaseReservation();
    databaseID = static_cast<uint32_t>(id);
    pDatabase = result;
    bFinished = true;
}

void AnimDatabase::LoadObj::abandonPending()
{
    LoadObj* load = _pPendingFirst;
    while (load) {
        LoadObj* next = load->_pNextPending;
        // The slots go with the table; an id the job chose is chosen again when it registers.
        load->_bReserved = false;
        if (load->_bAutoID)
            load->databaseID = 0;
        if (load->_readState.load(std::memory_order_acquire) == kREAD_DONE) {
            load->unlinkPending();
            if (load->_pRead)
                load->_pRead->unlink();
            load->_pRead = nullptr;
            load->_readState.store(kREAD_IDLE, std::memory_order_relaxed);
            load->pDatabase = nullptr;
            load->bFinished = true;
        }
        load = next;
    }
}

void AnimDatabase::collectLoads()
{
    // complete() registers, and registration never collects: no nesting to guard against.
    LoadObj* load = LoadObj::_pPendingFirst;
    while (load) {
        LoadObj* next = load->_pNextPending;
        if (load->_readState.load(std::memory_order_acquire) == LoadObj::kREAD_DONE)
            load->complete();
        load = next;
    }
}

} // namespace pelo
