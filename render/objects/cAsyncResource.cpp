/*
 * Takes a resource from a file name to a usable object through one state word: initialize names
 * the file, load starts the read, onLoadedResource receives the bytes and onPostProcess ends in
 * complete or failed. A background load advances by one step at each updateLoadingState call, so
 * the owner has to keep calling it; a synchronous load runs the same handlers in a loop before it
 * returns. The scene database adds a stage word of its own to pass the bytes to a worker and take
 * the result back. The layout resource reads nothing itself: it drives two raw-data resources and
 * builds its instance from their bytes.
 */
#include "render/objects/cAsyncResource.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/base/cFileUtil.h"
#include "app/base/cTGAImage.h"
#include "app/cJobThread.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sSceneState.h"
#include "filesystem/ostrel/File.h"
#include "layout/VlkDataInst.h"
#include "layout/ZrChunk.h"
#include "layout/adaptor/OvTexture.h"
#include "render/objects/cModelObject.h"

namespace {

// Waits for a running deserialisation at most this long; a worker that never ends would write
// into a freed resource.
constexpr int kSTOP_WAIT_MS = 10000;

// The layout runtime's kind code of a texture resource.
constexpr uint32_t kKIND_OTXR = 0x4F545852u;

} // namespace

// ---- cAsyncResource ----

cAsyncResource::~cAsyncResource()
{
    delete m_pFile;
    delete[] m_pFileName;
}

const char* cAsyncResource::getStateName(STATE state)
{
    switch (state) {
    case kSTATE_UNKNOWN: return "kSTATE_UNKNOWN";
    case kSTATE_INITIALIZED: return "kSTATE_INITIALIZED";
    case kSTATE_READING: return "kSTATE_READING";
    case kSTATE_POSTPROCESS: return "kSTATE_POSTPROCESS";
    case kSTATE_COMPLETE: return "kSTATE_COMPLETE";
    case kSTATE_FAILED_TO_READ: return "kSTATE_FAILED_TO_READ";
    case kSTATE_MAX: return "kSTATE_MAX";
    }
    // Reached only by a value outside the enumeration, such as 7.
    return "UNKNOWN";
}

// load hands the resource itself over as the last argument, so this plain function can find the
// object again and the virtual call picks the handler of its type.
void cAsyncResource::_onLoadedResource(void* data, long size, void* resource)
{
    if (resource)
        static_cast<cAsyncResource*>(resource)->onLoadedResource(data, size);
}

// A null name is stored as an empty string. The old name is freed before the copy, so fileName
// must not point into it. The stored length counts the terminator: "abc" gives 4.
bool cAsyncResource::copyName(const char* fileName)
{
    freeName();
    const char* name = fileName ? fileName : "";
    const size_t n = std::strlen(name);
    m_pFileName = new char[n + 1];
    std::memcpy(m_pFileName, name, n + 1);
    m_ulNameLength = uint32_t(n + 1);
    return true;
}

void cAsyncResource::freeName()
{
    delete[] m_pFileName;
    m_pFileName = nullptr;
    m_ulNameLength = 0;
}

// Leaves the resource in the only state that load accepts, so a resource that has completed or
// failed must come through here again before another load.
bool cAsyncResource::initialize(const char* fileName)
{
    copyName(fileName);
    delete m_pFile;
    m_pFile = new ostrel::File();
    m_eState = kSTATE_INITIALIZED;
    return true;
}

void cAsyncResource::destroy()
{
    if (m_pFile) {
        // Stopped before it is deleted, because a request may still be outstanding with this
        // object as its callback argument.
        m_pFile->stop();
        delete m_pFile;
        m_pFile = nullptr;
    }
    freeName();
    m_eState = kSTATE_UNKNOWN;
}

void cAsyncResource::runPostProcessing()
{
    // Ends only when onPostProcess changes the state, so an override must get to complete or
    // failed after a finite number of calls. A scene database takes several turns: one to start
    // the job, some to wait, one to collect.
    while (m_eState == kSTATE_POSTPROCESS)
        onPostProcess();
}

bool cAsyncResource::loadHostFile()
{
    FILE* file = cFileUtil::fopen(getFileName(), "rb");
    if (!file) {
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    // Opening a directory can succeed on some systems, so the type is checked as well as the size.
    // A file of exactly kSYNC_READ_LIMIT bytes is still accepted.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
        || size_t(info.st_size) > kSYNC_READ_LIMIT) {
        std::fclose(file);
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    const size_t size = size_t(info.st_size);
    // A file of 102399 bytes goes into the member buffer and one of 102400 gets a heap block; own
    // stays null in the first case, so the delete below does nothing.
    uint8_t* own = size >= kREAD_BUFFER_BYTES ? new uint8_t[size] : nullptr;
    uint8_t* buffer = own ? own : m_readBuffer;
    // An empty file counts as read. The handler then decides: the scene database and the image
    // both end as failed on zero bytes.
    const bool read = size == 0 || std::fread(buffer, 1, size, file) == size;
    if (read) {
        // Post-processing has to finish before the buffer is released, since a scene database
        // keeps only a pointer to these bytes and its worker reads them there.
        onLoadedResource(buffer, long(size));
        runPostProcessing();
    } else {
        m_eState = kSTATE_FAILED_TO_READ;
    }
    delete[] own;
    std::fclose(file);
    // True says that the bytes were read, not that they could be used; the state tells that.
    return read;
}

bool cAsyncResource::load(bool synchronous)
{
    if (m_eState != kSTATE_INITIALIZED || !m_pFile)
        return false;
    if (synchronous)
        return loadHostFile();
    if (!m_pFile->loadAutoRequest(getFileName(), &_onLoadedResource, this, kREQUEST_PRIORITY)) {
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    // The completion may already have run (a file manager that serves at once).
    if (m_eState == kSTATE_INITIALIZED)
        m_eState = kSTATE_READING;
    // True means that the request was accepted; the outcome shows later in the state.
    return true;
}

void cAsyncResource::updateLoadingState()
{
    // Only failure is polled here. Success arrives through the callback, which sets the
    // post-processing state itself.
    if (m_eState == kSTATE_READING) {
        if (m_pFile && (m_pFile->getState() == ostrel::File::STATE_FAILED
                        || m_pFile->getState() == ostrel::File::STATE_STOPPED))
            m_eState = kSTATE_FAILED_TO_READ;
    } else if (m_eState == kSTATE_POSTPROCESS) {
        onPostProcess();
    }
}

// ---- cAsyncSceneDatabase ----

bool cAsyncSceneDatabase::initialize(const char* fileName)
{
    m_stage.store(kSTAGE_IDLE, std::memory_order_relaxed);
    m_ulPlaceholder = 0;
    m_pData = nullptr;
    m_ulDataSize = 0;
    m_pRead = nullptr;
    m_job.reset();
    return cAsyncResource::initialize(fileName);
}

void cAsyncSceneDatabase::onLoadedResource(void* data, long size)
{
    // Keeps the pointer without copying, so the buffer must live until the last post-processing
    // step frees it. No worker knows of the bytes yet, which is why a relaxed store is enough.
    m_pData = data;
    m_ulDataSize = size > 0 ? uint32_t(size) : 0;
    m_stage.store(kSTAGE_READY, std::memory_order_relaxed);
    m_eState = kSTATE_POSTPROCESS;
}

int32_t cAsyncSceneDatabase::onDeserialize(cJobDesc* job)
{
    auto* resource = static_cast<cAsyncSceneDatabase*>(job->userData);
    _sSerial::_sSceneDatabase* database = nullptr;
    if (resource->m_pData && resource->m_ulDataSize > 0) {
        auto* serializer = new morvane::Serializer();
        _sSerial::_sSceneDatabase::deserializeFromMemory(
            &database, serializer, static_cast<const unsigned char*>(resource->m_pData),
            resource->m_ulDataSize, 1, resource->m_ulPlaceholder);
        // The serializer is deleted here only when no database came out of it.
        if (!database)
            delete serializer;
    }
    resource->m_pRead = database;
    // Must stay the last access to the resource: the release store makes m_pRead visible to the
    // main thread, and a waiting destroy may go on to tear the resource down as soon as it sees
    // this stage.
    resource->m_stage.store(kSTAGE_DONE, std::memory_order_release);
    return 0;
}

void cAsyncSceneDatabase::onPostProcess()
{
    // Each call does one of three things by stage: start the job, wait, or collect the result.
    const int32_t stage = m_stage.load(std::memory_order_acquire);
    if (stage == kSTAGE_READY) {
        // The placeholder holds the entry id while the worker runs, and the same id is given to
        // the deserialiser. An id of 0 means that there is no placeholder, and the later steps
        // skip it.
        m_ulPlaceholder = _sSerial::_sSceneDatabase::getEntryID();
        if (m_ulPlaceholder != 0) {
            if (_sSerial::_sSceneDatabase* placeholder =
                    _sSerial::_sSceneDatabase::createPlaceholder(m_ulPlaceholder))
                _sSerial::_sSceneDatabase::entrySceneDatabase(m_ulPlaceholder, placeholder);
            else
                m_ulPlaceholder = 0;
        }
        // Stored before the job is queued. A quick worker could store kSTAGE_DONE before addJob
        // returns, and setting the running stage after that would overwrite it and leave the
        // resource waiting for ever.
        m_stage.store(kSTAGE_RUNNING, std::memory_order_relaxed);
        m_job.reset();
        m_job.userData = this;
        m_job.callback = &onDeserialize;
        // Without a job queue (tools, the fuzz target) the bytes deserialise here.
        if (!cJobThread::_pInstance || cJobThread::_pInstance->addJob(&m_job) != 1)
            onDeserialize(&m_job);
        // Returns even when the bytes were deserialised right here; the next call finds
        // kSTAGE_DONE and collects.
        return;
    }
    if (stage != kSTAGE_DONE) {
        // Waiting for the worker; a synchronous load asks again at once, so it yields.
        std::this_thread::yield();
        return;
    }
    _sSerial::_sSceneDatabase* database = m_pRead;
    m_pRead = nullptr;
    if (database) {
        m_pSceneDatabase = database;
        m_eState = kSTATE_COMPLETE;
        if (s_bDeserializeOnly) {
            destroyDummySceneDatabase();
            m_ulPlaceholder = 0;
        } else {
            // Done here and not in onDeserialize because initialising may reach GL, which belongs
            // to the main thread.
            database->initialize();
            if (database->isDependencyComplete())
                database->deleteTextureFile();
            // The placeholder leaves the slot before the real database is set under the same id.
            // m_ulPlaceholder keeps its value through this call, so it still names the slot.
            destroyDummySceneDatabase();
            if (m_ulPlaceholder != 0)
                _sSceneState::setSceneDatabase(m_ulPlaceholder, database);
        }
    } else {
        // The placeholder stays entered after a failure until destroy takes it out.
        m_eState = kSTATE_FAILED_TO_READ;
    }
    // The worker read straight from this buffer, so it can go only now that the stage shows the
    // job is done.
    if (m_pFile)
        m_pFile->freeAutoBuffer();
    m_pData = nullptr;
    m_ulDataSize = 0;
    m_stage.store(kSTAGE_IDLE, std::memory_order_relaxed);
}

void cAsyncSceneDatabase::destroyDummySceneDatabase()
{
    if (m_ulPlaceholder == 0)
        return;
    // The slot may hold the real database by now, as it does when destroy follows a completed
    // load; the check makes sure that only a placeholder is taken out.
    _sSerial::_sSceneDatabase* occupant = _sSerial::_sSceneDatabase::get(m_ulPlaceholder);
    if (occupant && occupant->isPlaceholder()) {
        _sSerial::_sSceneDatabase::entrySceneDatabase(m_ulPlaceholder, nullptr);
        occupant->unlink();
    }
}

void cAsyncSceneDatabase::destroy()
{
    if (m_stage.load(std::memory_order_acquire) == kSTAGE_RUNNING) {
        const bool cancelled = cJobThread::_pInstance && cJobThread::_pInstance->cancelJob(&m_job);
        if (cancelled) {
            // A cancelled job never runs its callback, so nobody else would move the stage on from
            // running.
            m_stage.store(kSTAGE_IDLE, std::memory_order_relaxed);
        } else {
            int waited = 0;
            while (m_stage.load(std::memory_order_acquire) == kSTAGE_RUNNING
                   && waited < kSTOP_WAIT_MS) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++waited;
            }
            if (m_stage.load(std::memory_order_acquire) == kSTAGE_RUNNING)
                nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL,
                                          "cAsyncSceneDatabase : the deserialisation of %s still "
                                          "runs %d ms after its destroy; its worker would write "
                                          "into freed memory.\n",
                                          getFileName(), kSTOP_WAIT_MS);
        }
    }
    // The job's descriptor may still be held by the queue for a moment after its last write.
    for (int waited = 0; m_job.isInFlight() && waited < kSTOP_WAIT_MS; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker had finished but onPostProcess had not collected the result, so it is still owned
    // here.
    if (m_pRead) {
        m_pRead->destroy();
        m_pRead = nullptr;
    }
    destroyDummySceneDatabase();
    if (m_pSceneDatabase) {
        m_pSceneDatabase->destroy();
        m_pSceneDatabase = nullptr;
    }
    m_pData = nullptr;
    m_ulDataSize = 0;
    m_ulPlaceholder = 0;
    m_stage.store(kSTAGE_IDLE, std::memory_order_relaxed);
    // Comes last: it frees the file handle, whose buffer the worker may have been reading, and the
    // name that the diagnosis prints.
    cAsyncResource::destroy();
}

// ---- cAsyncTGAImage ----

void cAsyncTGAImage::onLoadedResource(void* data, long size)
{
    delete m_pImage;
    m_pImage = new cTGAImage();
    // Parsing happens inside the callback, so the file's buffer can be freed straight after it,
    // whether the image was good or not.
    const bool parsed = data && size > 0
                        && m_pImage->initialize(static_cast<const unsigned char*>(data),
                                                static_cast<unsigned long>(size));
    if (m_pFile)
        m_pFile->freeAutoBuffer();
    if (!parsed) {
        m_pImage->destroy();
        delete m_pImage;
        m_pImage = nullptr;
        m_eState = kSTATE_FAILED_TO_READ;
        return;
    }
    m_eState = kSTATE_POSTPROCESS;
}

void cAsyncTGAImage::onPostProcess()
{
    // The image is ready already; this step only lets getTGAImage hand it out.
    m_eState = kSTATE_COMPLETE;
}

void cAsyncTGAImage::destroy()
{
    if (m_pImage) {
        m_pImage->destroy();
        delete m_pImage;
        m_pImage = nullptr;
    }
    cAsyncResource::destroy();
}

// ---- cAsyncRawData ----

bool cAsyncRawData::load(bool synchronous)
{
    if (m_eState != kSTATE_INITIALIZED || !m_pFile)
        return false;
    // Both modes go through the file handle here, while the base class reads a host file directly
    // when synchronous.
    if (!m_pFile->open(getFileName(), !synchronous)) {
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    const unsigned long size = m_pFile->getSize();
    // An empty file completes at once without a buffer or a callback; getRawData then gives null
    // although the state is complete.
    if (size == 0) {
        m_pFile->close();
        m_eState = kSTATE_COMPLETE;
        return true;
    }
    // Unlike in the base class, the limit holds for background loads too, since the buffer is
    // allocated here in both modes.
    if (size > kSYNC_READ_LIMIT) {
        m_pFile->close();
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    delete[] m_pBytes;
    m_pBytes = new uint8_t[size];
    m_ulBytes = 0;
    if (synchronous) {
        if (!m_pFile->load(m_pBytes)) {
            m_pFile->close();
            m_eState = kSTATE_FAILED_TO_READ;
            return false;
        }
        // Passes the real size, because getSize, which sized the buffer, may be rounded up.
        onLoadedResource(m_pBytes, m_pFile->getRealSize());
        runPostProcessing();
        return true;
    }
    if (!m_pFile->loadRequest(m_pBytes, &_onLoadedResource, this, kREQUEST_PRIORITY)) {
        m_pFile->close();
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    if (m_eState == kSTATE_INITIALIZED)
        m_eState = kSTATE_READING;
    return true;
}

void cAsyncRawData::onLoadedResource(void*, long size)
{
    // The bytes are in the buffer already; the real size is never above the rounded one.
    m_ulBytes = size > 0 ? uint32_t(size) : 0;
    if (m_pFile)
        m_pFile->close();
    m_eState = kSTATE_POSTPROCESS;
}

// The bytes stay owned by this resource, so the pointer is good only until destroy.
ZrChunk* cAsyncRawData::getRawData() const
{
    return m_eState == kSTATE_COMPLETE && m_ulBytes > 0 ? reinterpret_cast<ZrChunk*>(m_pBytes)
                                                         : nullptr;
}

void cAsyncRawData::destroy()
{
    // A running request writes into m_pBytes, so it is stopped before the buffer is freed; the
    // stop in the base destroy would come too late.
    if (m_pFile)
        m_pFile->stop();
    delete[] m_pBytes;
    m_pBytes = nullptr;
    m_ulBytes = 0;
    cAsyncResource::destroy();
}

// ---- cAsyncVlkDataInst ----

bool cAsyncVlkDataInst::initialize(const char* fileName)
{
    // The base initialize is not called, as the two parts have file handles of their own. "menu"
    // leads to "menu.vld" and "menu.vlr".
    copyName(fileName);
    const size_t n = std::strlen(getFileName());
    // 255 characters, 4 for the extension and the terminator make exactly 260; a longer stem would
    // be cut and name another file.
    if (n > kMAX_STEM) {
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    char name[260];
    m_pNative = new cAsyncRawData();
    std::snprintf(name, sizeof name, "%s.vld", getFileName());
    m_pNative->initialize(name);
    m_pResource = new cAsyncRawData();
    std::snprintf(name, sizeof name, "%s.vlr", getFileName());
    m_pResource->initialize(name);
    m_eState = kSTATE_INITIALIZED;
    return true;
}

// Needs the ".vld" bytes. An empty ".vlr" file is accepted, and the instance then has no resource
// attached.
bool cAsyncVlkDataInst::makeDataInst(bool asyncLoading)
{
    ZrChunk* native = m_pNative ? m_pNative->getRawData() : nullptr;
    if (!native)
        return false;
    m_pDataInst = new VlkDataInst(native, m_pNative->getRawDataBytes(), asyncLoading);
    m_pDataInst->setName(getFileName());
    if (ZrChunk* resources = m_pResource ? m_pResource->getRawData() : nullptr)
        m_pDataInst->AttachResource(resources, m_pResource->getRawDataBytes(), 0);
    return true;
}

bool cAsyncVlkDataInst::load(bool synchronous)
{
    if (m_eState != kSTATE_INITIALIZED || !m_pNative || !m_pResource)
        return false;
    if (!m_pNative->load(synchronous) || !m_pResource->load(synchronous)) {
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    if (!synchronous) {
        m_eState = kSTATE_READING;
        return true;
    }
    // Both parts are here: the instance is made with its databases read at once and the
    // resource registered, so a synchronous layout is complete when the call returns.
    if (!makeDataInst(false)) {
        m_eState = kSTATE_FAILED_TO_READ;
        return false;
    }
    // Set first because runPostProcessing does nothing in any other state.
    m_eState = kSTATE_POSTPROCESS;
    runPostProcessing();
    return true;
}

void cAsyncVlkDataInst::updateLoadingState()
{
    if (m_eState == kSTATE_READING) {
        // Both parts advance before either is judged. A failure of one fails the whole even if the
        // other is complete, and the callback is called by hand with arguments it ignores.
        m_pNative->updateLoadingState();
        m_pResource->updateLoadingState();
        if (m_pNative->getState() == kSTATE_FAILED_TO_READ
            || m_pResource->getState() == kSTATE_FAILED_TO_READ)
            m_eState = kSTATE_FAILED_TO_READ;
        else if (m_pNative->getState() == kSTATE_COMPLETE
                 && m_pResource->getState() == kSTATE_COMPLETE)
            onLoadedResource(nullptr, 0);
    } else if (m_eState == kSTATE_POSTPROCESS) {
        onPostProcess();
    }
}

void cAsyncVlkDataInst::onLoadedResource(void*, long)
{
    m_eState = kSTATE_POSTPROCESS;
}

void cAsyncVlkDataInst::onPostProcess()
{
    // In a background load the first call only builds the instance and later calls wait for its
    // loading. A synchronous load has built it already and goes straight to registration.
    if (!m_pDataInst) {
        if (!makeDataInst(true))
            m_eState = kSTATE_FAILED_TO_READ;
        return;
    }
    if (m_pDataInst->_bAsyncLoading && !m_pDataInst->GetLoadObj().isFinished()) {
        std::this_thread::yield();
        return;
    }
    if (m_eState == kSTATE_COMPLETE)
        return;
    // Registration runs while the ".vlr" bytes still exist; they are released right after it,
    // while the ".vld" bytes stay until destroy.
    m_pDataInst->registResources();
    if (m_pResource) {
        m_pResource->destroy();
        delete m_pResource;
        m_pResource = nullptr;
    }
    if (cModelObject::s_pCacheTextureHook)
        for (uint32_t slot = 0; slot < m_pDataInst->GetResourceNum(); ++slot) {
            if (m_pDataInst->GetResourceKind(slot) != kKIND_OTXR)
                continue;
            // A texture slot holds the layout's texture container, not its scene database.
            auto* container = static_cast<OvContainer*>(m_pDataInst->GetResourcePtr(slot));
            const auto* texture = static_cast<const OvTexture*>(container);
            const int32_t surfaces = texture ? texture->GetSurfaceNumber() : 0;
            for (int32_t t = 0; t < surfaces; ++t)
                if (_sSerial::_sTexture* surface = texture->GetSurface(t))
                    cModelObject::s_pCacheTextureHook(surface);
        }
    m_eState = kSTATE_COMPLETE;
}

void cAsyncVlkDataInst::destroy()
{
    // The instance was built on the bytes of the parts, so it goes before them.
    delete m_pDataInst;
    m_pDataInst = nullptr;
    for (cAsyncRawData** part : {&m_pResource, &m_pNative})
        if (*part) {
            (*part)->destroy();
            delete *part;
            *part = nullptr;
        }
    freeName();
    m_eState = kSTATE_UNKNOWN;
}
