// Loading scene files: from a memory image or a file at once, through a load job on the engine
// thread pool, and streamed with separately stored image data; the checks every load makes; and
// writing a database back.
#include <chrono>
#include <cstring>
#include <thread>

#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/StreamHeader.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabaseContents.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/system/sSystem.h"

namespace _sSerial {

namespace {

constexpr uint32_t kStreamHeaderSize = morvane::StreamHeader::SIZE;
// How long a load job's destructor waits for a worker still reading (a misuse: see LoadObj).
constexpr int kJobWaitMilliseconds = 30000;

// Decides what a read gave: the database (with the link the caller then owns) and the code.
int32_t classifyRead(morvane::Serializer* ser, morvane::Object* root, _sSceneDatabase** out)
{
    *out = nullptr;
    if (root) {
        if (_sSceneDatabase* db = _sSceneDatabase::dynamicCast(root)) {
            *out = db;
            return _sSceneDatabase::kLOAD_OK;
        }
        root->unlink();
        return _sSceneDatabase::kLOAD_NOT_DATABASE;
    }
    const morvane::ObjectDatabase* read = ser->getDatabase();
    if (!read || read->isResolved() || read->getNumObjects() <= 0)
        return _sSceneDatabase::kLOAD_REFUSED;
    morvane::Object* first = read->getObject(0);
    if (!first)
        return _sSceneDatabase::kLOAD_REFUSED;
    _sSceneDatabase* db = _sSceneDatabase::dynamicCast(first);
    if (!db)
        return _sSceneDatabase::kLOAD_NOT_DATABASE;
    db->link();
    *out = db;
    return _sSceneDatabase::kLOAD_UNRESOLVED;
}

// The length of the object stream that a memory image starts with, from its header: 0 when the
// image does not start with a stream header (the reader then refuses it with its own message).
uint64_t streamLength(const unsigned char* data, uint32_t size)
{
    morvane::StreamHeader header;
    if (!data
        || morvane::parseStreamHeader(data, size, &header) != morvane::StreamHeader::RESULT_OK)
        return 0;
    return header.getStreamSize();
}

// Reads with ser and applies the checks of every load; a database that fails them is dropped.
int32_t readChecked(morvane::Serializer* ser, const unsigned char* data, uint32_t size,
                    const char* path, _sSceneDatabase** out)
{
    *out = nullptr;
    if (!path && streamLength(data, size) > size) {
        nuvo::Platform::printf("[_sSceneDatabase] err: scene stream of %llu bytes cut to %u\n",
                               static_cast<unsigned long long>(streamLength(data, size)),
                               unsigned(size));
        return _sSceneDatabase::kLOAD_REFUSED;
    }
    morvane::Object* root =
        path ? ser->deserialize(path, nullptr) : ser->deserializeFromMemory(data, size, 0);
    int32_t code = classifyRead(ser, root, out);
    if (*out && !(*out)->checkContents()) {
        (*out)->unlink();
        *out = nullptr;
        code = _sSceneDatabase::kLOAD_REFUSED;
    }
    return code;
}

} // namespace

bool _sSceneDatabase::checkContents() const
{
    // Separate image data lies after the stream in image-list order: each share must start at a
    // non-zero offset, after the previous share, and end within 32 bits.
    uint64_t end = 0;
    for (int i = 0; i < textureImage.getSize(); ++i) {
        const _sTextureImage* image = textureImage[i];
        if (!image || image->getSeparateImageSize() == 0)
            continue;
        const uint64_t offset = image->getSeparateImageOffset();
        const uint64_t share = image->getSeparateImageSize();
        if (offset == 0 || offset < end || offset + share > 0xffffffffull) {
            nuvo::Platform::printf("[_sSceneDatabase] err: texture image %d: separate data at %u "
                                   "(%u bytes) is out of order or range\n",
                                   i, unsigned(offset), unsigned(share));
            return false;
        }
        end = offset + share;
    }
    return true;
}

void _sSceneDatabase::takeSerializer(morvane::Serializer* ser, uint32_t bank, uint32_t id)
{
    _pSerializer = ser;
    _ulBankNumber = bank;
    _ulEntryId = id;
}

// ---- Loading at once ----

_sSceneDatabase* _sSceneDatabase::loadAtOnce(void* data, uint32_t size, const char* path,
                                             uint32_t bank, uint32_t id)
{
    if (!path && (!data || size == 0))
        return nullptr;
    if (id == 0)
        id = getEntryID();

    if (_sSystem::ulFlags & _sSystem::kFLAG_DATABASE_REUSE) {
        morvane::Serializer* header = new morvane::Serializer();
        morvane::ObjectDatabase* read =
            path ? header->deserializeHeaderOnly(path, nullptr)
                 : header->deserializeFromMemoryHeaderOnly(data, size, 0);
        _sSceneDatabase* shared = read ? getByName(read->getName().getText()) : nullptr;
        delete header;
        if (shared) {
            shared->link();
            return shared;
        }
    }

    if (id == 0 || id >= kTableSize) {
        nuvo::Platform::printf("[_sSceneDatabase] err: no table slot for the scene database "
                               "(slot %u)\n",
                               unsigned(id));
        return nullptr;
    }

    morvane::Serializer* ser = new morvane::Serializer();
    _sSceneDatabase* db = nullptr;
    readChecked(ser, static_cast<const unsigned char*>(data), size, path, &db);
    if (!db) {
        delete ser;
        return nullptr;
    }
    db->takeSerializer(ser, bank, id);
    if (!path)
        db->fileSize = size;
    db->initialize();
    return db;
}

_sSceneDatabase* _sSceneDatabase::createFromMemory(void* data, uint32_t size, uint32_t bank,
                                                   uint32_t id)
{
    return loadAtOnce(data, size, nullptr, bank, id);
}

_sSceneDatabase* _sSceneDatabase::createFromFile(const char* path, uint32_t bank, uint32_t id)
{
    if (!path)
        return nullptr;
    return loadAtOnce(nullptr, 0, path, bank, id);
}

// ---- Reading with a given serializer ----

int32_t _sSceneDatabase::deserializeFromMemory(_sSceneDatabase** out, morvane::Serializer* ser,
                                               const unsigned char* data, uint32_t size,
                                               uint32_t bank, uint32_t id)
{
    if (!out)
        return kLOAD_REFUSED;
    *out = nullptr;
    if (!ser || !data || size == 0)
        return kLOAD_REFUSED;
    _sSceneDatabase* db = nullptr;
    const int32_t code = readChecked(ser, data, size, nullptr, &db);
    if (db) {
        db->takeSerializer(ser, bank, id);
        db->fileSize = size;
        *out = db;
    }
    return code;
}

int32_t _sSceneDatabase::deserializeFromFile(_sSceneDatabase** out, morvane::Serializer* ser,
                                             const char* path, uint32_t bank, uint32_t id)
{
    if (!out)
        return kLOAD_REFUSED;
    *out = nullptr;
    if (!ser || !path)
        return kLOAD_REFUSED;
    _sSceneDatabase* db = nullptr;
    const int32_t code = readChecked(ser, nullptr, 0, path, &db);
    if (db) {
        db->takeSerializer(ser, bank, id);
        *out = db;
    }
    return code;
}

int32_t _sSceneDatabase::verifyFromMemory(const void* data, uint32_t size)
{
    if (!data || size == 0)
        return kLOAD_REFUSED;
    morvane::Serializer* ser = new morvane::Serializer();
    _sSceneDatabase* db = nullptr;
    const int32_t code =
        readChecked(ser, static_cast<const unsigned char*>(data), size, nullptr, &db);
    if (db)
        db->unlink();
    delete ser;
    return code;
}

bool _sSceneDatabase::write(_sSceneDatabase* db, const char* path)
{
    if (!db || !path)
        return false;
    morvane::Serializer* ser = new morvane::Serializer();
    const bool written = ser->serialize(db, path, nullptr, nullptr);
    delete ser;
    return written;
}

_sSceneDatabase* _sSceneDatabase::createPlaceholder(uint32_t id)
{
    _sSceneDatabase* placeholder = _create();
    if (!placeholder)
        return nullptr;
    placeholder->name.set(kPlaceholderName);
    placeholder->fullName.set(kPlaceholderName);
    placeholder->_ulEntryId = id;
    placeholder->_ulStateFlags |= kFLAG_PLACEHOLDER;
    return placeholder;
}

// ---- Load job ----

_sSceneDatabase::LoadObj::LoadObj(void* data, uint32_t size, uint32_t bank, uint32_t id)
    : _pSource(data), _ulSize(size), _ulBankNumber(bank), _ulEntryId(id), _pSerializer(nullptr),
      _pDatabase(nullptr), _lStatus(kLOAD_NOT_STARTED), _bQueued(false), _done(0)
{}

_sSceneDatabase::LoadObj::~LoadObj()
{
    if (_bQueued && !isDone()) {
        // Destroying a queued or running job is a caller's error; the worker still writes into
        // it, so wait for it rather than free memory under it.
        for (int waited = 0; !isDone() && waited < kJobWaitMilliseconds; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        NUVO_ASSERT(isDone());
    }
    if (!_pDatabase)
        return;
    _sSceneDatabase* db = _pDatabase;
    handOver();
    db->destroy();
}

void _sSceneDatabase::LoadObj::set(void* data, uint32_t size, uint32_t bank, uint32_t id)
{
    _pSource = data;
    _ulSize = size;
    _ulBankNumber = bank;
    _ulEntryId = id;
}

bool _sSceneDatabase::LoadObj::create()
{
    if (_bQueued && !isDone())
        return false;
    _bQueued = false;
    if (!_sSystem::pThreadPool)
        return false;
    // A result not handed over yet would be lost.
    if (_pDatabase)
        return false;
    if (_ulEntryId == 0)
        _ulEntryId = _sSceneDatabase::getEntryID();
    if (_ulEntryId == 0 || _ulEntryId >= kTableSize
        || _sSceneState::pSceneDatabaseList[_ulEntryId]) {
        nuvo::Platform::printf("[_sSceneDatabase] err: no table slot for the load job (slot %u)\n",
                               unsigned(_ulEntryId));
        _lStatus = kLOAD_REFUSED;
        _done.store(1, std::memory_order_release);
        return false;
    }
    _sSceneDatabase* placeholder = createPlaceholder(_ulEntryId);
    if (!placeholder) {
        _lStatus = kLOAD_REFUSED;
        _done.store(1, std::memory_order_release);
        return false;
    }
    _sSceneState::setSceneDatabase(_ulEntryId, placeholder);

    _done.store(0, std::memory_order_relaxed);
    _pDatabase = nullptr;
    _pSerializer = nullptr;
    _lStatus = kLOAD_RUNNING;
    _job.function = &procDeserialize;
    _job.argument = this;
    _job.next = nullptr;
    _job.dropped = &procDropped;
    _bQueued = true;
    _sSystem::pThreadPool->addJob(&_job);
    return true;
}

void _sSceneDatabase::LoadObj::procDeserialize(void* argument, dravik::WorkerThread*)
{
    LoadObj* job = static_cast<LoadObj*>(argument);
    morvane::Serializer* ser = new morvane::Serializer();
    job->_pSerializer = ser;
    job->_pDatabase = nullptr;
    _sSceneDatabase* db = nullptr;
    int32_t code = kLOAD_REFUSED;
    if (job->_pSource && job->_ulSize > 0)
        code = readChecked(ser, static_cast<const unsigned char*>(job->_pSource), job->_ulSize,
                           nullptr, &db);
    if (db) {
        db->takeSerializer(ser, job->_ulBankNumber, job->_ulEntryId);
        db->fileSize = job->_ulSize;
    } else {
        delete ser;
        job->_pSerializer = nullptr;
    }
    job->_pDatabase = db;
    job->_lStatus = code;
    job->_done.store(1, std::memory_order_release);
}

void _sSceneDatabase::LoadObj::procDropped(void* argument)
{
    // Taken off the queue before it ran: no database; the placeholder keeps the slot.
    LoadObj* job = static_cast<LoadObj*>(argument);
    job->_lStatus = kLOAD_REFUSED;
    job->_done.store(1, std::memory_order_release);
}

void _sSceneDatabase::LoadObj::handOver()
{
    _sSceneDatabase* db = _pDatabase;
    _pDatabase = nullptr;
    _pSerializer = nullptr;
    if (_ulEntryId >= kTableSize)
        return;
    _sSceneDatabase* occupant = _sSceneState::pSceneDatabaseList[_ulEntryId];
    if (occupant && occupant != db && occupant->isPlaceholder()) {
        _sSceneState::pSceneDatabaseList[_ulEntryId] = nullptr;
        occupant->unlink();
    }
    _sSceneState::setSceneDatabase(_ulEntryId, db);
}

_sSceneDatabase* _sSceneDatabase::LoadObj::initialize(bool skipInitialize)
{
    if (!isDone() || !_pDatabase)
        return nullptr;
    _sSceneDatabase* db = _pDatabase;
    if (!skipInitialize)
        db->initialize();
    handOver();
    return db;
}

// ---- Streamed loading ----

int32_t _sSceneDatabase::readSeparateImageHeaderCallback(void* ctx, void* data, long size)
{
    StreamContext* context = static_cast<StreamContext*>(ctx);
    if (!context || !data || size < long(kStreamHeaderSize))
        return -1;
    morvane::StreamHeader header;
    if (morvane::parseStreamHeader(data, size_t(size), &header)
        != morvane::StreamHeader::RESULT_OK) {
        nuvo::Platform::printf(
            "[_sSceneDatabase] err: streamed scene file is not an object stream\n");
        return -1;
    }
    const uint32_t body = header.bodySize;
    // The length is returned as a signed 32-bit value.
    if (body > uint32_t(0x7fffffff) - kStreamHeaderSize) {
        nuvo::Platform::printf("[_sSceneDatabase] err: streamed scene file body of %u bytes is too "
                               "large\n",
                               unsigned(body));
        return -1;
    }
    context->ulState = kSTREAM_HEADER;
    return int32_t(kStreamHeaderSize + body);
}

int32_t _sSceneDatabase::readSeparateImageNormalCallback(void* ctx, void* data, long size)
{
    StreamContext* context = static_cast<StreamContext*>(ctx);
    if (!context)
        return -1;
    if (!context->pLoadObj) {
        if (!data || size <= 0 || static_cast<unsigned long>(size) > 0xffffffffu)
            return -1;
        context->pLoadObj = new LoadObj(data, uint32_t(size), 0, 0);
        if (!context->pLoadObj->create() && !context->pLoadObj->isDone()) {
            // Without a thread pool the job would never finish: end the load here.
            nuvo::Platform::printf(
                "[_sSceneDatabase] err: streamed load cannot start a load job\n");
            delete context->pLoadObj;
            context->pLoadObj = nullptr;
            context->pDatabase = nullptr;
            context->ulState = kSTREAM_LOADED;
            return -1;
        }
        return 0;
    }
    if (!context->pLoadObj->isDone())
        return 0;
    _sSceneDatabase* db = context->pLoadObj->initialize(false);
    context->pDatabase = db;
    delete context->pLoadObj;
    context->pLoadObj = nullptr;
    context->ulState = kSTREAM_LOADED;
    if (!db)
        return -1;
    const uint32_t separate = db->getSeparateImageSize();
    if (separate == 0 || separate > 0x7fffffffu)
        return -1;
    return int32_t(separate);
}

int32_t _sSceneDatabase::readSeparateImageStreamCallback(void* ctx, void* data, long size)
{
    StreamContext* context = static_cast<StreamContext*>(ctx);
    if (!context)
        return -1;
    _sSceneDatabase* db = context->pDatabase;
    if (!db || !db->isSeparateImage()) {
        context->ulState = kSTREAM_COMPLETE;
        return -1;
    }
    if (!data || size < 0)
        return -1;
    const uint32_t block =
        static_cast<unsigned long>(size) > 0xffffffffu ? 0xffffffffu : uint32_t(size);
    const int32_t taken = db->readSeparateImage(data, block);
    if (taken < 0)
        return -1;
    if (!db->isSeparateImageLoadFinish())
        return taken;
    context->ulState = kSTREAM_COMPLETE;
    return -1;
}

int32_t _sSceneDatabase::readSeparateImageCancelCallback(void* ctx, void*, long)
{
    StreamContext* context = static_cast<StreamContext*>(ctx);
    if (!context)
        return -1;
    switch (context->ulState) {
    case kSTREAM_START:
        return 0;
    case kSTREAM_HEADER:
        if (context->pLoadObj && !context->pLoadObj->isDone())
            return 0; // the worker still reads: ask again later
        delete context->pLoadObj;
        context->pLoadObj = nullptr;
        context->ulState = kSTREAM_CANCELLED;
        return -1;
    case kSTREAM_LOADED:
    case kSTREAM_COMPLETE:
        if (context->pDatabase)
            context->pDatabase->destroy();
        context->pDatabase = nullptr;
        return 0;
    default:
        if (context->pLoadObj && !context->pLoadObj->isDone())
            return 0;
        delete context->pLoadObj;
        context->pLoadObj = nullptr;
        context->ulState = kSTREAM_CANCELLED;
        return -1;
    }
}

} // namespace _sSerial
