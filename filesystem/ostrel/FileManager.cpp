/*
 * Maps paths of the form "volume:path" to registered volumes and gives files the accessors,
 * attributes and queue places they need to be read. resolve picks the volume, by name or by
 * default, attachAccessor takes an accessor from it, and loadRequest puts the file in the request
 * queue. Playback takes the same path lookup but hands the sound kit a name or a sector range
 * instead of an accessor. The volume table, the queue and the thread pool are shared state that
 * initialize sets up and terminate takes down in a fixed order.
 */
#include "filesystem/ostrel/FileManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/dravik/ThreadPool.h"
#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/CallbackWaitList.h"
#include "filesystem/ostrel/FileAccessorADX.h"
#include "filesystem/ostrel/RequestQueue.h"
#include "filesystem/ostrel/VolumeISO.h"
#include "filesystem/ostrel/decoder/Decoder.h"
#include "filesystem/ostrel/platform/linux/Platform.h"
#include "platform/soundkit/MoviePlayer.h"
#include "platform/soundkit/adx_talk.h"

namespace ostrel {

// Set by initialize as well as by create, and cleared by terminate if it still points to the
// manager being taken down.
FileManager* FileManager::_pInstance = nullptr;

namespace {

const char kIsoName[] = "ISO";
// parsePath refuses paths whose volume name is exactly this text, so "MFS:a" opens nothing even if
// a volume of that name is registered.
const char kReservedPrefix[] = "MFS";

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and destruction

FileManager* FileManager::create(dravik::ThreadPool* pool, unsigned long workerCount,
                                 platform::InitParameter* parameter)
{
    // An existing manager is returned as it is; the arguments of this call are then ignored.
    if (_pInstance != nullptr)
        return _pInstance;
    // Without a pool to borrow, at least one worker is needed for a pool of its own.
    if (pool == nullptr && workerCount == 0)
        return nullptr;
    FileManager* manager = nuvo::create<FileManager>(pool, workerCount, parameter);
    if (manager == nullptr)
        return nullptr;
    // The constructor cannot report that initialize failed, so the result is read from the
    // members: each step that can fail leaves one of these null or the volume count at 0.
    if (manager->_pRequestQueue == nullptr || manager->_pCallbackWaitList == nullptr
        || manager->_pThreadPool == nullptr || manager->_nVolumeCount == 0) {
        nuvo::destroy(manager);
        return nullptr;
    }
    _pInstance = manager;
    return manager;
}

void FileManager::destroy()
{
    FileManager* manager = _pInstance;
    if (manager == nullptr)
        return;
    nuvo::destroy(manager);
    _pInstance = nullptr;
}

FileManager::FileManager(dravik::ThreadPool* pool, unsigned long workerCount,
                         platform::InitParameter* parameter)
    : _nVolumeCount(0), _slots{}, _pDefault(nullptr), _pRequestQueue(nullptr),
      _pCallbackWaitList(nullptr), _pThreadPool(nullptr), _bOwnPool(false), _bReadError(0),
      _bRetry(0), _nReopenFailures(0)
{
    initialize(pool, workerCount, parameter);
}

FileManager::~FileManager()
{
    terminate();
}

bool FileManager::initialize(dravik::ThreadPool* pool, unsigned long workerCount,
                             platform::InitParameter*)
{
    _nVolumeCount = 0;
    std::memset(_slots, 0, sizeof(_slots));
    _pDefault = nullptr;
    _bReadError = 0;
    _bRetry = 0;
    _nReopenFailures = 0;

    // A pool passed in is only borrowed, and terminate leaves it running. One made here is owned,
    // has at most 64 workers, and is stored only once its own initialize has succeeded.
    if (pool != nullptr) {
        _pThreadPool = pool;
        _bOwnPool = false;
    } else if (_pThreadPool == nullptr) {
        dravik::ThreadPool* own = nuvo::create<dravik::ThreadPool>();
        if (own == nullptr)
            return false;
        if (!own->initialize(static_cast<long>(std::min<unsigned long>(workerCount, 64)))) {
            nuvo::destroy(own);
            return false;
        }
        _pThreadPool = own;
        _bOwnPool = true;
    }
    if (_pRequestQueue == nullptr)
        _pRequestQueue = nuvo::create<RequestQueue>();
    if (_pCallbackWaitList == nullptr)
        _pCallbackWaitList = nuvo::create<CallbackWaitList>();
    if (_pRequestQueue == nullptr || _pCallbackWaitList == nullptr)
        return false;

    Decoder::initialize();

    if (searchVolume(kIsoName) == nullptr) {
        VolumeISO* iso = nuvo::create<VolumeISO>();
        if (iso == nullptr)
            return false;
        iso->open("", Volume::kSECTOR_SIZE);
        // The table takes the volume only on success, so a refused one must be destroyed here.
        if (!registerVolume(iso, kIsoName)) {
            nuvo::destroy(iso);
            return false;
        }
    }
    // The table was cleared above and registerVolume fills the first free slot, so "ISO" sits in
    // slot 0. terminate counts on that too.
    _pDefault = &_slots[0];
    // Files reach their file manager through the instance pointer, also when it was built in
    // place rather than by create.
    if (_pInstance == nullptr)
        _pInstance = this;
    return true;
}

// The order matters: queued files give back their accessors while the volumes still exist, decodes
// end before the pool and the decoder state go, and the volume is destroyed last. Members are
// reset on the way, so a second call finds nothing left to free.
void FileManager::terminate()
{
    // Requests still queued are stopped, and their files let go of the accessors their volumes
    // gave them: those volumes may not outlive the file manager.
    for (uint32_t guard = _pRequestQueue != nullptr ? _pRequestQueue->getCount() : 0;
         guard > 0 && !_pRequestQueue->isEmpty(); --guard) {
        // The loop runs at most as often as there were requests at the start, since dequeue leaves
        // a file alone whose _bQueued is not set and the head would then never change. What
        // remains is left to stopAll.
        File* head = _pRequestQueue->getHead();
        head->stop();
        dequeue(head);
        // A file still reading or decoding after stop keeps its accessor, as it may still be in
        // use.
        if (head->getState() != File::STATE_READING && head->getState() != File::STATE_DECODING)
            releaseAccessor(head);
    }
    if (_pRequestQueue != nullptr && !_pRequestQueue->isEmpty())
        _pRequestQueue->stopAll();
    if (_bOwnPool && _pThreadPool != nullptr) {
        // Queued decodes are dropped first (their decoders hear of it), so that waiting for
        // every decode below ends with the running ones.
        _pThreadPool->cancel();
    }
    Decoder::stopAll();
    if (_bOwnPool && _pThreadPool != nullptr) {
        // Waits until the running decodes have ended; destroying the pool earlier would pull it
        // from under them.
        _pThreadPool->waitIdle(-1);
        _pThreadPool->terminate();
        nuvo::destroy(_pThreadPool);
    }
    _pThreadPool = nullptr;
    _bOwnPool = false;
    Decoder::terminate();

    nuvo::destroy(_pCallbackWaitList);
    _pCallbackWaitList = nullptr;
    nuvo::destroy(_pRequestQueue);
    _pRequestQueue = nullptr;

    // Only "ISO" is the file manager's; other volumes belong to whoever registered them.
    if (_slots[0].used != 0 && std::strcmp(_slots[0].name, kIsoName) == 0
        && _slots[0].volume != nullptr) {
        _slots[0].volume->close();
        nuvo::destroy(_slots[0].volume);
    }
    _nVolumeCount = 0;
    std::memset(_slots, 0, sizeof(_slots));
    _pDefault = nullptr;
    _bReadError = 0;
    _bRetry = 0;
    if (_pInstance == this)
        _pInstance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Volumes

bool FileManager::registerVolume(Volume* volume, const char* name)
{
    // The length check leaves room for the terminator, which the strcpy below relies on. Names are
    // unique, so a lookup has one possible answer.
    if (volume == nullptr || name == nullptr || name[0] == '\0'
        || std::strlen(name) > kVOLUME_NAME_SIZE - 1 || searchVolume(name) != nullptr)
        return false;
    for (VolumeSlot& slot : _slots) {
        if (slot.used != 0)
            continue;
        std::memset(slot.name, 0, sizeof(slot.name));
        std::strcpy(slot.name, name);
        slot.volume = volume;
        slot.used = 1;
        ++_nVolumeCount;
        return true;
    }
    // The table is full. After any false the volume still belongs to the caller.
    return false;
}

// Takes the volume out of the table and hands it back without closing or destroying it; that is up
// to the caller. "ISO" cannot be taken out, as terminate destroys it itself.
Volume* FileManager::unregisterVolume(const char* name)
{
    if (name == nullptr || std::strcmp(name, kIsoName) == 0)
        return nullptr;
    VolumeSlot* slot = searchVolume(name);
    if (slot == nullptr)
        return nullptr;
    Volume* volume = slot->volume;
    std::memset(slot->name, 0, sizeof(slot->name));
    slot->volume = nullptr;
    slot->used = 0;
    --_nVolumeCount;
    return volume;
}

bool FileManager::setDefaultVolume(const char* name)
{
    VolumeSlot* slot = searchVolume(name);
    if (slot == nullptr)
        return false;
    _pDefault = slot;
    return true;
}

FileManager::VolumeSlot* FileManager::searchVolume(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (VolumeSlot& slot : _slots) {
        // strncmp stops at kVOLUME_NAME_SIZE characters, so the length check keeps out longer
        // names that merely begin like a stored one. Upper and lower case differ.
        if (slot.used != 0 && std::strncmp(slot.name, name, kVOLUME_NAME_SIZE) == 0
            && std::strlen(name) < kVOLUME_NAME_SIZE)
            return &slot;
    }
    return nullptr;
}

void FileManager::fixFilePath(char*, long) {}

bool FileManager::enableCache(const char* source, const char* cachePath, unsigned long bytes)
{
    return platform::enableCache(source, cachePath, bytes);
}

bool FileManager::reloadCache()
{
    return platform::reloadCache();
}

void FileManager::disableCache()
{
    platform::disableCache();
}

// ---------------------------------------------------------------------------------------------
// Paths

bool FileManager::splitPath(const char* path, char* volumeBuffer, char* pathBuffer, long volumeSize,
                            long pathSize)
{
    // Both buffers are emptied before the arguments are checked, so a caller that ignores a false
    // result still finds terminated text in them.
    if (volumeBuffer != nullptr && volumeSize > 0)
        volumeBuffer[0] = '\0';
    if (pathBuffer != nullptr && pathSize > 0)
        pathBuffer[0] = '\0';
    if (path == nullptr || volumeBuffer == nullptr || pathBuffer == nullptr || volumeSize < 1
        || pathSize < 1)
        return false;

    const long length = static_cast<long>(std::strlen(path));
    const char* within = path;
    bool named = false;
    if (path[0] == ':') {
        // The empty volume: no volume has an empty name, so such a path opens nothing.
        named = true;
        within = path + 1;
    } else {
        long colon = -1;
        // The search ends at volumeSize - 1, so a name found here fits the buffer with its
        // terminator. A colon further on is not seen, and the path then counts as having no
        // volume.
        for (long i = 1; i < volumeSize && i < length; ++i) {
            if (path[i] == ':') {
                colon = i;
                break;
            }
        }
        // A drive letter is part of a host path, not a volume.
        if (colon > 0 && !(colon == 1 && isDriveLetter(path[0]))) {
            std::memcpy(volumeBuffer, path, static_cast<size_t>(colon));
            volumeBuffer[colon] = '\0';
            within = path + colon + 1;
            named = true;
        }
    }
    // A path too long for the buffer is cut to pathSize - 1 characters, and the result does not
    // show it.
    const size_t keep = std::min(std::strlen(within), static_cast<size_t>(pathSize - 1));
    std::memcpy(pathBuffer, within, keep);
    pathBuffer[keep] = '\0';
    return named;
}

FileManager::PathKind FileManager::parsePath(const char* path, char* volumeName, char* within)
{
    // splitPath returns false both for a null path and for a path without a volume; checking path
    // tells the two apart.
    if (!splitPath(path, volumeName, within, kPARSE_VOLUME_SIZE, kPARSE_PATH_SIZE))
        return path != nullptr ? PATH_DEFAULT_VOLUME : PATH_REFUSED;
    if (std::strcmp(volumeName, kReservedPrefix) == 0)
        return PATH_REFUSED;
    return PATH_NAMED_VOLUME;
}

Volume* FileManager::resolve(const char* path, char* within, VolumeSlot** slotOut)
{
    char name[kPARSE_VOLUME_SIZE];
    const PathKind kind = parsePath(path, name, within);
    if (kind == PATH_REFUSED)
        return nullptr;
    VolumeSlot* slot = kind == PATH_DEFAULT_VOLUME ? _pDefault : searchVolume(name);
    // unregisterVolume does not touch _pDefault, so the default may point to an emptied slot.
    // slotOut is written only on success.
    if (slot == nullptr || slot->used == 0 || slot->volume == nullptr)
        return nullptr;
    if (slotOut != nullptr)
        *slotOut = slot;
    return slot->volume;
}

bool FileManager::takeAttributes(File* file, Volume* volume, const File::ATTR_INFO& attributes)
{
    const uint64_t sector =
        volume->getSectorSize() != 0 ? volume->getSectorSize() : Volume::kSECTOR_SIZE;
    // Plain data is read in whole sectors, so its size is rounded up: 5000 bytes with sectors of
    // 2048 become 3 sectors, 6144 bytes. Compressed or encrypted data keeps its exact size. The
    // sum is done in 64 bits so that sizes near UINT32_MAX do not wrap round to a small value.
    uint64_t size = attributes.size;
    if (attributes.compressionKind == 0 && attributes.encryptionKind == 0)
        size = (size + sector - 1) / sector * sector;
    // Checked before the first field is written, so a refused file keeps its old attributes.
    if (size > UINT32_MAX)
        return false;
    file->_nEncryptionKind = attributes.encryptionKind;
    file->_nCompressionKind = attributes.compressionKind;
    file->_nStartSector = attributes.startSector;
    file->_nStoredSize = attributes.storedSize;
    file->_nRealSize = attributes.realSize;
    file->_nSize = static_cast<uint32_t>(size);
    return true;
}

// An async accessor is lent by the volume and goes back to it; a sync one belongs to the file and
// is destroyed. FLAG_ASYNC must therefore be the same here as when attachAccessor ran. The pointer
// is cleared first, so a second call does nothing.
void FileManager::releaseAccessor(File* file)
{
    FileAccessor* accessor = file->_pAccessor;
    if (accessor == nullptr)
        return;
    file->_pAccessor = nullptr;
    if ((file->_nFlags & File::FLAG_ASYNC) != 0) {
        if (file->_pVolume != nullptr)
            file->_pVolume->closeAsyncAccessor(static_cast<FileAccessorADX*>(accessor));
    } else {
        nuvo::destroy(accessor);
    }
}

bool FileManager::attachAccessor(File* file, Volume* volume, const char* within,
                                 File::ATTR_INFO* attributes)
{
    const bool async = (file->_nFlags & File::FLAG_ASYNC) != 0;
    FileAccessorADX* accessor = async ? volume->getAsyncAccessor(within, attributes)
                                      : volume->createSyncAccessor(within, attributes);
    if (accessor == nullptr)
        return false;
    file->_pAccessor = accessor;
    // Kept because releaseAccessor must return an async accessor to the volume that lent it.
    file->_pVolume = volume;
    return true;
}

bool FileManager::open(File* file, const char* path, bool)
{
    if (file == nullptr)
        return false;
    char within[kPARSE_PATH_SIZE];
    Volume* volume = resolve(path, within, nullptr);
    if (volume == nullptr)
        return false;
    File::ATTR_INFO attributes{};
    if (!attachAccessor(file, volume, within, &attributes))
        return false;
    file->_nFlags &= ~File::FLAG_POOL;
    if (!takeAttributes(file, volume, attributes)) {
        // The accessor is already attached at this point, so a failed open has to give it back.
        releaseAccessor(file);
        return false;
    }
    return true;
}

// Does nothing for a file that is not queued. The head is the request being served and leaves
// through removeRequest; the others are taken out of the middle by remove.
void FileManager::dequeue(File* file)
{
    if (_pRequestQueue == nullptr || !file->_bQueued)
        return;
    if (_pRequestQueue->getHead() == file)
        _pRequestQueue->removeRequest();
    else
        _pRequestQueue->remove(file);
}

bool FileManager::close(File* file)
{
    if (file == nullptr)
        return false;
    const uint32_t state = file->getState();
    // False here means that nothing was released: the file is still in use, and the caller has to
    // close it again once reading or decoding has ended.
    if (state == File::STATE_READING || state == File::STATE_DECODING)
        return false;
    // A queued file leaves the queue whether or not it is async: a closed file in the ring would
    // be served after its owner has let it go.
    if (state != File::STATE_CALLBACK_PENDING && file->_bQueued) {
        // The read is stopped before the file leaves the queue and loses its accessor. Files
        // behind the head are simply taken out.
        if (_pRequestQueue->getHead() == file && file->_pAccessor != nullptr)
            file->_pAccessor->stop();
        dequeue(file);
    }
    releaseAccessor(file);
    return true;
}

bool FileManager::loadRequest(File* file)
{
    if (file == nullptr || _pRequestQueue == nullptr)
        return false;
    _pRequestQueue->addRequest(file);
    // _bQueued shows whether the queue took the file.
    return file->_bQueued;
}

// ---------------------------------------------------------------------------------------------
// Sound-kit playback

bool FileManager::startPlayback(void* player, bool movie, const char* path, char* loopBuffer)
{
    char name[kPARSE_VOLUME_SIZE];
    char within[kPARSE_PATH_SIZE];
    // For looping calls path and loopBuffer are the same memory. parsePath copies both parts out
    // first, so the buffer can be rewritten below.
    const PathKind kind = parsePath(path, name, within);
    if (kind == PATH_REFUSED)
        return false;
    VolumeSlot* slot = kind == PATH_DEFAULT_VOLUME ? _pDefault : searchVolume(name);
    if (slot == nullptr || slot->used == 0 || slot->volume == nullptr)
        return false;
    Volume* volume = slot->volume;
    const bool loop = loopBuffer != nullptr;

    if (volume->getPath()[0] == '\0') {
        const char* given = within;
        if (loop) {
            // The kit keeps the path of a looping player, so it gets the caller's buffer. The
            // rewritten text is never longer than the one the buffer held.
            const size_t room = std::strlen(loopBuffer) + 1;
            if (kind == PATH_NAMED_VOLUME) {
                std::snprintf(loopBuffer, room, "%s:%s", name, within);
                // Points past the colon, inside the caller's buffer: for "ISO:bgm.adx" the kit
                // gets the text from offset 4, "bgm.adx". The buffer must therefore live as long
                // as the kit uses that path.
                given = loopBuffer + std::strlen(name) + 1;
            } else {
                std::snprintf(loopBuffer, room, "%s", within);
                given = loopBuffer;
            }
        }
        if (movie) {
            MwPlyHandle handle = static_cast<MwPlyHandle>(player);
            loop ? ::mwPlyStartFnameLp(handle, given) : ::mwPlyStartFname(handle, given);
        } else {
            _adx_talk* talk = static_cast<_adx_talk*>(player);
            // The leading :: selects the kit's functions. Without it the names would find this
            // class's members, which call startPlayback again.
            loop ? ::ADXT_StartFnameLp(talk, given) : ::ADXT_StartFname(talk, given);
        }
        return true;
    }

    File::ATTR_INFO attributes{};
    if (!volume->getFileAttribute(within, &attributes))
        return false;
    // The players take the stored bytes as they are: data that would need decoding first would
    // be played as noise.
    if (attributes.compressionKind != 0 || attributes.encryptionKind != 0)
        return false;
    // The attributes may name another volume as the one that holds the data. Sector size and path
    // must then both come from that volume, or the range would be counted in the wrong file.
    Volume* holder = attributes.volume != nullptr ? attributes.volume : volume;
    const uint32_t sector =
        holder->getSectorSize() != 0 ? holder->getSectorSize() : Volume::kSECTOR_SIZE;
    // A partly filled last sector counts in full: 5000 bytes in sectors of 2048 give 3.
    const uint64_t sectors = (static_cast<uint64_t>(attributes.size) + sector - 1) / sector;
    if (attributes.startSector > INT32_MAX || sectors > INT32_MAX)
        return false;
    const int32_t first = static_cast<int32_t>(attributes.startSector);
    const int32_t count = static_cast<int32_t>(sectors);
    if (movie) {
        MwPlyHandle handle = static_cast<MwPlyHandle>(player);
        loop ? ::mwPlyStartFnameRangeLp(handle, holder->getPath(), first, count)
             : ::mwPlyStartFnameRange(handle, holder->getPath(), first, count);
    } else {
        _adx_talk* talk = static_cast<_adx_talk*>(player);
        loop ? ::ADXT_StartFnameRangeLp(talk, holder->getPath(), first, count)
             : ::ADXT_StartFnameRange(talk, holder->getPath(), first, count);
    }
    return true;
}

bool FileManager::ADXT_StartFname(_adx_talk* talk, const char* path)
{
    return startPlayback(talk, false, path, nullptr);
}

bool FileManager::ADXT_StartFnameLp(_adx_talk* talk, char* path)
{
    // The path serves both as the text to parse and as the buffer to rewrite, so it must be
    // writable and not a string literal.
    return path != nullptr && startPlayback(talk, false, path, path);
}

bool FileManager::mwPlyStartFname(void* player, const char* path)
{
    return startPlayback(player, true, path, nullptr);
}

bool FileManager::mwPlyStartFnameLp(void* player, char* path)
{
    return path != nullptr && startPlayback(player, true, path, path);
}

} // namespace ostrel
