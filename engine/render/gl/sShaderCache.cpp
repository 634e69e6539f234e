// The compiled-text cache of the shader manager: one ".asm_gl" file beside each ".cg" source,
// holding exactly the compiled program text. Staleness is judged by modification seconds only.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "engine/render/gl/sShaderManager.h"
#include "engine/system/sStorage.h"

namespace {

enum { kCACHE_PATH_BYTES = 4096 };

// A source strictly newer (by whole seconds) than the cache makes the cache stale; a file that
// cannot be examined does not.
bool isNewerThanCache(const char* path, const char* cachePath)
{
    long order = 0;
    return _sShaderManager::checkFileUpdate(path, cachePath, &order) && order > 0;
}

} // namespace

bool _sShaderManager::getCachePath(const char* sourcePath, char* buffer, unsigned long size)
{
    static const char kSourceExtension[] = ".cg";
    static const char kCacheExtension[] = ".asm_gl";
    if (!sourcePath || !buffer || size == 0)
        return false;
    const std::size_t length = std::strlen(sourcePath);
    const std::size_t extension = sizeof kSourceExtension - 1;
    if (length < extension
        || std::memcmp(sourcePath + length - extension, kSourceExtension, extension) != 0)
        return false;
    const std::size_t stem = length - extension;
    if (stem + sizeof kCacheExtension > size)
        return false;
    std::memcpy(buffer, sourcePath, stem);
    std::memcpy(buffer + stem, kCacheExtension, sizeof kCacheExtension);
    return true;
}

bool _sShaderManager::checkFileUpdate(const char* pathA, const char* pathB, long* order)
{
    struct stat a;
    struct stat b;
    if (!pathA || !pathB || !order || stat(pathA, &a) != 0 || stat(pathB, &b) != 0)
        return false;
    *order = a.st_mtime < b.st_mtime ? -1 : a.st_mtime > b.st_mtime ? 1 : 0;
    return true;
}

bool _sShaderManager::searchCompileShader(const char* sourcePath, const char** text,
                                          unsigned long* size, const char* includeDir,
                                          const char** includes)
{
    if (!text)
        return false;
    *text = nullptr;
    char cachePath[kCACHE_PATH_BYTES];
    if (!size || !getCachePath(sourcePath, cachePath, sizeof cachePath))
        return false;

    std::FILE* file = std::fopen(cachePath, "rb");
    if (!file)
        return false;
    std::fclose(file);

    if (isNewerThanCache(sourcePath, cachePath))
        return false;
    if (includeDir && includes) {
        for (const char* const* name = includes; *name; ++name) {
            char includePath[kCACHE_PATH_BYTES];
            const int n = std::snprintf(includePath, sizeof includePath, "%s%s", includeDir, *name);
            if (n < 0 || n >= int(sizeof includePath))
                continue;
            if (isNewerThanCache(includePath, cachePath))
                return false;
        }
    }

    // The file is outside input: a length past the bound of a composed source cannot be a
    // program this engine made, and an empty one counts as absent.
    file = std::fopen(cachePath, "rb");
    if (!file)
        return false;
    _sFileInfo info;
    info.pHandle = file;
    const long length = _sStorage::getFileSize(&info);
    if (length <= 0 || length >= long(kSOURCE_BYTES)) {
        std::fclose(file);
        return false;
    }
    char* buffer = new char[std::size_t(length) + 1]();
    const bool read = std::fread(buffer, std::size_t(length), 1, file) == 1;
    std::fclose(file);
    if (!read) {
        delete[] buffer;
        return false;
    }
    *text = buffer;
    *size = (unsigned long)(length) + 1;
    return true;
}

bool _sShaderManager::writeCompileShaderCode(const char* sourcePath, const char* text)
{
    char cachePath[kCACHE_PATH_BYTES];
    if (!text || !getCachePath(sourcePath, cachePath, sizeof cachePath))
        return false;
    std::FILE* file = std::fopen(cachePath, "wb");
    if (!file)
        return false;
    const std::size_t length = std::strlen(text);
    const bool written = length > 0 && std::fwrite(text, length, 1, file) == 1;
    // A close that fails may have lost buffered bytes.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
