/*
 * Reads a whole settings file into a string, refusing null arguments, and writes one by replacing
 * the old file, reducing the helper's result code to a bool.
 */
#include "render/shaders/cShaderSettingFile.h"

#include "app/base/cFileUtil.h"
#include "core/nuvoset/HostFile.h"

bool cShaderSettingFile::read(const char* path, std::string* bytes)
{
    if (!path || !bytes)
        return false;
    return cFileUtil::readFile(path, kMAX_BYTES, bytes) == cFileUtil::READ_OK;
}

bool cShaderSettingFile::write(const char* path, const std::string& bytes)
{
    if (!path)
        return false;
    return nuvo::HostFile::replace(path, bytes.data(), bytes.size(), true)
           == nuvo::HostFile::RESULT_OK;
}
