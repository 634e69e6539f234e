#include "filesystem/ostrel/decoder/Decoder.h"

#include <algorithm>
#include <chrono>

#include "core/dravik/CriticalSection.h"
#include "core/dravik/Thread.h"
#include "core/dravik/WorkerThread.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/StreamAdapterLZW.h"
#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/File.h"
#include "filesystem/ostrel/FileManager.h"

namespace ostrel {

Decoder::Function Decoder::_pfnDecompressorTbl[kDECOMPRESSOR_COUNT] = {
    &Decoder::decompressorRAW, // 0: stored plain
    &Decoder::decompressorLZW, // 1: LZW
    nullptr,
};
Decoder::Function Decoder::_pfnDecryptorTbl[kDECRYPTOR_COUNT] = {
    &Decoder::decryptorRAW, // 0: not encrypted
};
std::atomic<uint32_t> Decoder::_nLimitterBytes{kDEFAULT_LIMITTER_BYTES};
std::atomic<uint32_t> Decoder::_nDecodingCount{0};
std::atomic<uint8_t> Decoder::_bCancelAll{0};
dravik::CriticalSection* Decoder::_pCS = nullptr;
std::atomic<uint32_t> Decoder::_nPauseIntervalUs{kDEFAULT_PAUSE_INTERVAL_US};

namespace {

// A job that has published its result clears its flags within microseconds; this bound only
// keeps a broken pool from hanging the caller.
constexpr long kTailWaitUs = 1000000;

} // namespace

Decoder::Decoder(File* file)
    : _pFile(file), _pInput(nullptr), _pOutput(nullptr), _nInputSize(0), _nOutputSize(0),
      _nCompressionKind(0), _nEncryptionKind(0), _nStatus(STATUS_NONE), _bCancel(0), _bBusy(0),
      _job(), _nInputCapacity(0), _nSteps(0), _nPauses(0)
{}

Decoder::~Decoder()
{
    stop();
}

void Decoder::initialize()
{
    _nLimitterBytes.store(kDEFAULT_LIMITTER_BYTES);
    _nDecodingCount.store(0);
    _bCancelAll.store(0);
    _nPauseIntervalUs.store(kDEFAULT_PAUSE_INTERVAL_US);
    if (_pCS == nullptr)
        _pCS = nuvo::create<dravik::CriticalSection>();
}

void Decoder::terminate()
{
    if (_pCS == nullptr)
        return;
    nuvo::destroy(_pCS);
    _pCS = nullptr;
}

void Decoder::copyFromFile()
{
    _pInput = _pFile->_pReadBuffer;
    _pOutput = _pFile->_pDestination;
    _nInputSize = _pFile->_nStoredSize;
    _nOutputSize = _pFile->_nSize;
    _nCompressionKind = _pFile->_nCompressionKind;
    _nEncryptionKind = _pFile->_nEncryptionKind;
    _nInputCapacity = _pFile->_pReadBuffer != nullptr ? _pFile->_nReadCapacity : 0;
    _nSteps.store(0, std::memory_order_relaxed);
    _nPauses.store(0, std::memory_order_relaxed);
}

void Decoder::waitForTail()
{
    // Only a job that has already moved its file out of the decoding state is in its tail.
    if (!isBusy() || _pFile->getState() == File::STATE_DECODING)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kTailWaitUs);
    while (isBusy() && std::chrono::steady_clock::now() < deadline)
        dravik::sleep(1);
}

bool Decoder::decodeRequest()
{
    waitForTail();
    if (isBusy())
        return false;
    FileManager* manager = FileManager::_pInstance;
    dravik::ThreadPool* pool = manager != nullptr ? manager->getThreadPool() : nullptr;
    if (pool == nullptr)
        return false;
    copyFromFile();
    {
        dravik::CriticalLock guard(_pCS);
        _nDecodingCount.fetch_add(1);
        _bCancel.store(0);
    }
    _bBusy.store(1, std::memory_order_release);
    _nStatus.store(STATUS_REQUESTED, std::memory_order_release);
    _job.function = &Decoder::procDecode;
    _job.argument = this;
    _job.next = nullptr;
    _job.dropped = &Decoder::procDropped;
    pool->addJob(&_job);
    return true;
}

bool Decoder::decode()
{
    waitForTail();
    if (isBusy())
        return false;
    copyFromFile();
    _bCancel.store(0);
    _bBusy.store(1, std::memory_order_release);
    _nStatus.store(STATUS_REQUESTED, std::memory_order_release);
    run(nullptr);
    finish(false);
    return getStatus() == STATUS_DONE;
}

bool Decoder::isCancelRequested(dravik::WorkerThread* worker) const
{
    if (_bCancel.load() != 0 || _bCancelAll.load() != 0)
        return true;
    return worker != nullptr && (!worker->isValid() || worker->isCanceled());
}

void Decoder::run(dravik::WorkerThread* worker)
{
    // A job cancelled before it began ends at once: stop() and stopAll() then wait no longer
    // than the pool takes to reach it.
    if (worker != nullptr && isCancelRequested(worker)) {
        _nStatus.store(STATUS_CANCELLED);
        return;
    }
    // No decryption is known for any kind but 0: such data fails rather than be delivered as
    // if it were plain. The same holds for a compression kind without a decompressor.
    if (_nEncryptionKind >= kDECRYPTOR_COUNT || _pfnDecryptorTbl[_nEncryptionKind] == nullptr
        || _nCompressionKind >= kDECOMPRESSOR_COUNT
        || _pfnDecompressorTbl[_nCompressionKind] == nullptr) {
        _nStatus.store(STATUS_ERROR);
        return;
    }
    _pfnDecompressorTbl[_nCompressionKind](this, worker);
}

void Decoder::finish(bool counted)
{
    File* file = _pFile;
    if ((file->_nFlags & File::FLAG_POOL) == 0)
        file->freeReadBuffer();

    const uint32_t status = getStatus();
    uint32_t state = File::STATE_STOPPED;
    if (status == STATUS_DONE) {
        if (file->_pfnCallback != nullptr)
            state = File::STATE_CALLBACK_PENDING;
        else if ((file->_nFlags & File::FLAG_POOL) != 0)
            state = File::STATE_POOLED;
        else
            state = File::STATE_LOADED;
    } else if (status == STATUS_ERROR) {
        state = File::STATE_FAILED;
    }
    // A cancelled file left the callback wait list: whatever the decode reached, it ends stopped
    // so that it is neither called back nor left waiting for a callback that never comes.
    if (_bCancel.load() != 0)
        state = File::STATE_STOPPED;

    // The file's end state is published before the decode stops counting: whoever sees every
    // decode stopped must also see where each file ended.
    file->setState(state);
    {
        dravik::CriticalLock guard(_pCS);
        if (counted && _nDecodingCount.load() > 0 && _nDecodingCount.fetch_sub(1) == 1)
            _bCancelAll.store(0);
        _bCancel.store(0);
    }
    // The last write of the job: from here on the owner may delete this decoder.
    _bBusy.store(0, std::memory_order_release);
}

void Decoder::procDecode(void* argument, dravik::WorkerThread* worker)
{
    Decoder* decoder = static_cast<Decoder*>(argument);
    decoder->run(worker);
    decoder->finish(true);
}

void Decoder::procDropped(void* argument)
{
    // The pool dropped the job before it ran: the decode ends as cancelled, so that nobody waits
    // for a job that will never run.
    Decoder* decoder = static_cast<Decoder*>(argument);
    decoder->_nStatus.store(STATUS_CANCELLED);
    decoder->finish(true);
}

void Decoder::cancel()
{
    dravik::CriticalLock guard(_pCS);
    _bCancel.store(1);
}

void Decoder::stop()
{
    if (!isBusy())
        return;
    {
        dravik::CriticalLock guard(_pCS);
        _bCancel.store(1);
    }
    while (isBusy())
        dravik::sleep(1);
}

void Decoder::cancelAll()
{
    dravik::CriticalLock guard(_pCS);
    // Set only while decodes run: the flag is cleared when the count falls to 0, so a flag set
    // with none running would cancel every later decode.
    if (_nDecodingCount.load() > 0)
        _bCancelAll.store(1);
}

void Decoder::stopAll()
{
    if (_nDecodingCount.load() == 0)
        return;
    {
        dravik::CriticalLock guard(_pCS);
        if (_nDecodingCount.load() > 0)
            _bCancelAll.store(1);
    }
    while (_nDecodingCount.load() > 0)
        dravik::sleep(1);
}

bool Decoder::isStoppedAll()
{
    return _nDecodingCount.load() == 0;
}

void Decoder::setLimitterBytes(unsigned long bytes)
{
    const uint32_t limit = static_cast<uint32_t>(
        std::clamp<unsigned long>(bytes, kMINIMUM_LIMITTER_BYTES, UINT32_MAX));
    dravik::CriticalLock guard(_pCS);
    _nLimitterBytes.store(limit);
}

void Decoder::setPauseIntervalMicroseconds(unsigned long microseconds)
{
    _nPauseIntervalUs.store(
        static_cast<uint32_t>(std::min<unsigned long>(microseconds, UINT32_MAX)));
}

bool Decoder::decompressorRAW(Decoder* decoder, dravik::WorkerThread*)
{
    decoder->_nStatus.store(STATUS_RUNNING);
    // The copy reads only bytes that were read into the buffer.
    if (decoder->_nOutputSize > decoder->_nInputCapacity
        || (decoder->_nOutputSize > 0
            && (decoder->_pInput == nullptr || decoder->_pOutput == nullptr))) {
        decoder->_nStatus.store(STATUS_ERROR);
        return false;
    }
    if (decoder->_nOutputSize > 0)
        nuvo::Platform::fastMemCopy(decoder->_pOutput, decoder->_pInput, decoder->_nOutputSize);
    decoder->_nStatus.store(STATUS_DONE);
    return true;
}

bool Decoder::decompressorLZW(Decoder* decoder, dravik::WorkerThread* worker)
{
    decoder->_nStatus.store(STATUS_RUNNING);
    const uint32_t outputSize = decoder->_nOutputSize;
    uint8_t* const output = decoder->_pOutput;
    if (decoder->_pInput == nullptr || (outputSize > 0 && output == nullptr)
        || decoder->_nInputSize > decoder->_nInputCapacity) {
        decoder->_nStatus.store(STATUS_ERROR);
        return false;
    }

    morvane::MemoryStream* memory = nuvo::create<morvane::MemoryStream>();
    morvane::StreamAdapterLZW* adapter = nuvo::create<morvane::StreamAdapterLZW>();
    if (memory == nullptr || adapter == nullptr) {
        nuvo::destroy(memory);
        nuvo::destroy(adapter);
        decoder->_nStatus.store(STATUS_ERROR);
        return false;
    }
    memory->initializeReadBuffer(decoder->_pInput, decoder->_nInputSize);
    adapter->attach(memory, true);
    adapter->initializeRead();

    uint32_t total = 0;
    if (worker != nullptr) {
        using Clock = std::chrono::steady_clock;
        const uint32_t pauseInterval = _nPauseIntervalUs.load();
        Clock::duration sincePause{};
        for (;;) {
            // The limit is read at every step: a change reaches running decodes too. Never more
            // than the destination has left, whatever the stream holds.
            const uint32_t ask = std::min(_nLimitterBytes.load(), outputSize - total);
            if (ask == 0)
                break;
            Clock::time_point const begin = Clock::now();
            const uint32_t got = adapter->read(output + total, ask);
            sincePause += Clock::now() - begin;
            decoder->_nSteps.fetch_add(1, std::memory_order_relaxed);
            total += got;
            if (got < ask || total == outputSize)
                break;
            if (pauseInterval == 0 || sincePause >= std::chrono::microseconds(pauseInterval)) {
                Clock::time_point const pauseBegin = Clock::now();
                worker->sleep(1);
                decoder->_nPauses.fetch_add(1, std::memory_order_relaxed);
                // The next pause waits until eight times this pause's real length has been spent
                // decoding (at least the interval), however long the platform's pause turned out.
                Clock::duration const took = Clock::now() - pauseBegin;
                sincePause = pauseInterval == 0 ? Clock::duration{}
                                                : std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::microseconds(pauseInterval))
                                                      - kWORK_PER_PAUSE * took;
                if (sincePause > Clock::duration{})
                    sincePause = Clock::duration{};
            }
            if (decoder->isCancelRequested(worker)) {
                nuvo::destroy(adapter);
                decoder->_nStatus.store(STATUS_CANCELLED);
                return false;
            }
        }
    } else {
        total = adapter->read(output, outputSize);
    }

    // A stream that decodes to more than the entry's size is as damaged as a short one: its
    // size field cannot be trusted, and the bytes behind it would be lost silently.
    bool intact =
        !adapter->isRefused() && adapter->getStreamState() != morvane::Stream::STREAM_STATE_FAILED;
    if (intact && total == outputSize) {
        uint8_t extra = 0;
        intact = adapter->read(&extra, 1) == 0
                 && adapter->getStreamState() != morvane::Stream::STREAM_STATE_FAILED;
    }
    nuvo::destroy(adapter);
    const bool done = intact && total == outputSize;
    decoder->_nStatus.store(done ? STATUS_DONE : STATUS_ERROR);
    return done;
}

bool Decoder::decryptorRAW(Decoder* decoder, dravik::WorkerThread*)
{
    decoder->_nStatus.store(STATUS_DONE);
    return true;
}

} // namespace ostrel
