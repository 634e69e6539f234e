#include "engine/system/sStorage.h"

#include <cstdio>
#include <cstring>

#include "core/nuvoset/Platform.h"
#include "engine/system/sSystem.h"

char _sStorage::g_current_dir[kPATH_SIZE] = "";

namespace {

std::FILE* streamOf(const _sFileInfo* info)
{
    return info ? static_cast<std::FILE*>(info->pHandle) : nullptr;
}

const char* lastSeparator(const char* path)
{
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            last = p;
    return last;
}

// Copies n bytes of text into destination as a terminated string; -1 (destination empty) when it
// does not fit.
long copyPart(char* destination, size_t size, const char* text, size_t n)
{
    if (!destination || size == 0)
        return -1;
    if (n >= size) {
        destination[0] = '\0';
        return -1;
    }
    std::memcpy(destination, text, n);
    destination[n] = '\0';
    return long(n);
}

} // namespace

bool _sStorage::fullPath(const char* path, char* buffer)
{
    // The caller's path is copied into a work buffer first: it may be the prefix buffer itself.
    char work[kPATH_SIZE];
    const size_t length = std::strlen(path);
    if (length >= kPATH_SIZE)
        return false;
    std::memcpy(work, path, length + 1);
    const int n = std::snprintf(buffer, kPATH_SIZE, "%s%s", g_current_dir, work);
    return n >= 0 && n < kPATH_SIZE;
}

void _sStorage::openFile(const char* path, _sFileInfo* info)
{
    if (!info)
        return;
    info->pHandle = nullptr;
    if (!path)
        return;
    char full[kPATH_SIZE];
    if (!fullPath(path, full)) {
        nuvo::Platform::printf("[_sStorage] err: path too long [%.64s...]\n", path);
        return;
    }
    info->pHandle = std::fopen(full, "r");
}

void _sStorage::closeFile(_sFileInfo* info)
{
    if (std::FILE* fp = streamOf(info))
        std::fclose(fp);
    if (info)
        info->pHandle = nullptr;
}

long _sStorage::getFileSize(_sFileInfo* info)
{
    std::FILE* fp = streamOf(info);
    if (!fp)
        return -1;
    const long position = std::ftell(fp);
    if (position < 0 || std::fseek(fp, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(fp);
    std::fseek(fp, position, SEEK_SET);
    return size;
}

unsigned long _sStorage::readFile(_sFileInfo* info, void* buffer, unsigned long length)
{
    std::FILE* fp = streamOf(info);
    if (!fp || !buffer || length == 0)
        return 0;
    return std::fread(buffer, length, 1, fp) == 1 ? length : 0;
}

void _sStorage::seekFile(_sFileInfo*, long) {}

bool _sStorage::existFile(const char* path)
{
    _sFileInfo info;
    openFile(path, &info);
    const bool exists = info.pHandle != nullptr;
    closeFile(&info);
    return exists;
}

const char* _sStorage::getDirectory()
{
    return g_current_dir;
}

bool _sStorage::changeDirectory(const char* name)
{
    if (!name)
        return false;
    char buffer[kPATH_SIZE];
    const int n =
        std::snprintf(buffer, sizeof(buffer), "%s/%s/", _sSystem::getWorkDirectory(), name);
    if (n < 0 || n >= kPATH_SIZE)
        return false;
    std::memcpy(g_current_dir, buffer, size_t(n) + 1);
    return true;
}

bool _sStorage::createFullPathFileName(char* destination, size_t size, const char* name)
{
    if (!destination || size == 0 || !name)
        return false;
    const int n = std::snprintf(destination, size, "%s%s", g_current_dir, name);
    if (n < 0 || size_t(n) >= size) {
        destination[0] = '\0';
        return false;
    }
    return true;
}

long _sStorage::getFileName(char* destination, size_t size, const char* path)
{
    if (!path)
        return copyPart(destination, size, "", 0);
    const char* separator = lastSeparator(path);
    const char* name = separator ? separator + 1 : path;
    return copyPart(destination, size, name, std::strlen(name));
}

long _sStorage::getPath(char* destination, size_t size, const char* path)
{
    if (!path)
        return copyPart(destination, size, "", 0);
    const char* separator = lastSeparator(path);
    return copyPart(destination, size, path, separator ? size_t(separator - path) + 1 : 0);
}
