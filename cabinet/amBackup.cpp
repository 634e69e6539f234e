// Duplicated backup records as two files per record in the state folder.
#include "cabinet/amBackup.h"

#include "cabinet/amFile.h"

#include "core/morvane/ChunkProcessor.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

const amBackupRecord amSysDataRecord_Eth0 = {{'S', 'Y', 'S', '_', 'E', 'T', 'H', '0'},
                                             uint32_t(sizeof(amSysDataNetwork))};

namespace {

// The folder, and every read and write: two threads writing one record would share its
// temporary file, and a read repairing a copy must not cross a write of it.
std::mutex g_backupLock;
std::string g_backupFolder; // empty: not ready
bool g_backupDeferred = false;
std::set<std::string> g_backupUnsynced; // copies renamed into place but not flushed yet

// A folder path this long leaves no room for the file names behind it.
constexpr size_t kBackupFolderMax = 4000;

bool validBackupId(const char* id)
{
    size_t length = 0;
    while (length < sizeof(amBackupRecord::id) && id[length] != '\0') {
        const char c = id[length];
        // The id is part of a file name: no separators, no dots, nothing outside the folder.
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
        ++length;
    }
    for (size_t i = length; i < sizeof(amBackupRecord::id); ++i) {
        if (id[i] != '\0')
            return false;
    }
    return length > 0;
}

bool validBackupRecord(const amBackupRecord* record)
{
    return record && validBackupId(record->id) && record->size > 0
           && record->size <= AM_BACKUP_RECORD_MAX;
}

size_t backupImageSize(const amBackupRecord& record)
{
    return AM_BACKUP_HEADER_SIZE + record.size;
}

std::string backupCopyPath(const std::string& folder, const amBackupRecord& record, int copy)
{
    const std::string id(record.id, strnlen(record.id, sizeof record.id));
    return folder + "/" + id + (copy == 0 ? ".A" : ".B");
}

// Replaces one copy under the current flush policy; the caller holds the lock.
bool replaceBackupCopy(const std::string& path, const std::vector<uint8_t>& image)
{
    if (!amFileReplace(path, image.data(), image.size(), !g_backupDeferred))
        return false;
    if (g_backupDeferred)
        g_backupUnsynced.insert(path);
    return true;
}

} // namespace

int amSysData_InitNetwork0(amSysDataNetwork* data)
{
    if (!data)
        return AM_BACKUP_ERR_PARAM;
    *data = amSysDataNetwork{};
    data->flags = AM_SYSDATA_NETWORK_DHCP;
    return AM_BACKUP_OK;
}

int amBackupInit(const char* folder)
{
    std::lock_guard<std::mutex> hold(g_backupLock);
    g_backupFolder.clear();
    if (!folder || folder[0] == '\0' || std::strlen(folder) > kBackupFolderMax)
        return AM_BACKUP_ERR_PARAM;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        return AM_BACKUP_ERR_IO;
    g_backupFolder = folder;
    return AM_BACKUP_OK;
}

void amBackupExit()
{
    // Deferred copies reach the medium before the library lets go of its folder.
    amBackupSync();
    std::lock_guard<std::mutex> hold(g_backupLock);
    g_backupFolder.clear();
}

void amBackupSetDeferredSync(bool deferred)
{
    std::lock_guard<std::mutex> hold(g_backupLock);
    g_backupDeferred = deferred;
}

int amBackupSync()
{
    std::set<std::string> pending;
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(g_backupLock);
        if (g_backupFolder.empty())
            return AM_BACKUP_ERR_NOT_READY;
        pending.swap(g_backupUnsynced);
        folder = g_backupFolder;
    }
    // The flushes run without the lock, so that writers on the main thread never wait for them.
    std::set<std::string> failed;
    for (const std::string& path : pending) {
        if (!amFileFlush(path))
            failed.insert(path);
    }
    const bool entries = amFileFlush(folder);
    if (failed.empty())
        return entries ? AM_BACKUP_OK : AM_BACKUP_ERR_IO;
    std::lock_guard<std::mutex> hold(g_backupLock);
    g_backupUnsynced.insert(failed.begin(), failed.end());
    return AM_BACKUP_ERR_IO;
}

bool amBackupRecordEncode(const amBackupRecord* record, const void* data, void* image,
                          size_t imageSize)
{
    if (!validBackupRecord(record) || !data || !image || imageSize != backupImageSize(*record))
        return false;
    uint8_t* out = static_cast<uint8_t*>(image);
    std::memcpy(out + 4, record->id, sizeof record->id);
    std::memcpy(out + AM_BACKUP_HEADER_SIZE, data, record->size);
    nuvo::storeLE<uint32_t>(out, morvane::calc_crc(out + 4, unsigned(imageSize - 4)));
    return true;
}

bool amBackupRecordDecode(const amBackupRecord* record, const void* image, size_t imageSize,
                          void* data)
{
    if (!validBackupRecord(record) || !image || !data || imageSize != backupImageSize(*record))
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(image);
    if (std::memcmp(in + 4, record->id, sizeof record->id) != 0)
        return false;
    if (nuvo::loadLE<uint32_t>(in) != morvane::calc_crc(in + 4, unsigned(imageSize - 4)))
        return false;
    std::memcpy(data, in + AM_BACKUP_HEADER_SIZE, record->size);
    return true;
}

int amBackupRecordReadDup(const amBackupRecord* record, void* data)
{
    if (!validBackupRecord(record) || !data)
        return AM_BACKUP_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_backupLock);
    if (g_backupFolder.empty())
        return AM_BACKUP_ERR_NOT_READY;

    const size_t size = backupImageSize(*record);
    std::vector<uint8_t> images[2];
    std::vector<uint8_t> decoded[2];
    bool good[2];
    for (int copy = 0; copy < 2; ++copy) {
        decoded[copy].resize(record->size);
        good[copy] =
            amFileReadExact(backupCopyPath(g_backupFolder, *record, copy), size, images[copy])
            && amBackupRecordDecode(record, images[copy].data(), size, decoded[copy].data());
    }
    if (!good[0] && !good[1])
        return AM_BACKUP_ERR_NO_DATA;
    if (good[0] && good[1] && images[0] == images[1]) {
        std::memcpy(data, decoded[0].data(), record->size);
        return AM_BACKUP_OK;
    }
    // Copy A is written first, so when both pass and differ, B is the older one.
    const int taken = good[0] ? 0 : 1;
    const int other = 1 - taken;
    std::memcpy(data, decoded[taken].data(), record->size);
    // A failed repair leaves the record as readable as it was; the next write tries again.
    replaceBackupCopy(backupCopyPath(g_backupFolder, *record, other), images[taken]);
    return AM_BACKUP_RECOVERED;
}

int amBackupRecordWriteDup(const amBackupRecord* record, const void* data)
{
    if (!validBackupRecord(record) || !data)
        return AM_BACKUP_ERR_PARAM;
    std::vector<uint8_t> image(backupImageSize(*record));
    amBackupRecordEncode(record, data, image.data(), image.size());
    std::lock_guard<std::mutex> hold(g_backupLock);
    if (g_backupFolder.empty())
        return AM_BACKUP_ERR_NOT_READY;
    for (int copy = 0; copy < 2; ++copy) {
        if (!replaceBackupCopy(backupCopyPath(g_backupFolder, *record, copy), image))
            return AM_BACKUP_ERR_IO;
    }
    return AM_BACKUP_OK;
}

bool amBackupTestCopyPath(const amBackupRecord* record, int copy, char* path, size_t size)
{
    if (!validBackupRecord(record) || (copy != 0 && copy != 1) || !path)
        return false;
    std::lock_guard<std::mutex> hold(g_backupLock);
    if (g_backupFolder.empty())
        return false;
    const std::string text = backupCopyPath(g_backupFolder, *record, copy);
    if (text.size() + 1 > size)
        return false;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return true;
}

bool amBackupTestCorrupt(const amBackupRecord* record, unsigned copyMask, uint32_t offset,
                         uint8_t mask)
{
    if (!validBackupRecord(record) || (copyMask & ~3u) != 0)
        return false;
    std::lock_guard<std::mutex> hold(g_backupLock);
    if (g_backupFolder.empty())
        return false;
    for (int copy = 0; copy < 2; ++copy) {
        if ((copyMask & (1u << copy)) == 0)
            continue;
        const std::string path = backupCopyPath(g_backupFolder, *record, copy);
        std::vector<uint8_t> bytes;
        nuvo::HostFile file;
        uint64_t length = 0;
        if (file.open(path.c_str(), nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK
            || file.size(&length) != nuvo::HostFile::RESULT_OK || offset >= length
            || length > backupImageSize(*record) * 2)
            return false;
        bytes.resize(size_t(length));
        size_t done = 0;
        if (file.readAt(bytes.data(), bytes.size(), 0, &done) != nuvo::HostFile::RESULT_OK
            || done != bytes.size())
            return false;
        file.close();
        bytes[offset] ^= mask;
        if (file.open(path.c_str(), nuvo::HostFile::MODE_WRITE) != nuvo::HostFile::RESULT_OK
            || file.write(bytes.data(), bytes.size(), &done) != nuvo::HostFile::RESULT_OK)
            return false;
    }
    return true;
}
