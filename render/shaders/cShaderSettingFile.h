#pragma once
// The small settings files of the shader groups ("CFSF", "LSSF", "ESSF", "SSSF"): a four-letter
// magic, a u32 version and f32 values, little-endian. Read whole and bounded; written whole
// through a temporary file and a rename, so a reader never sees half a file.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/nuvoset/ByteOrder.h"

class cShaderSettingFile
{
public:
    enum : uint32_t { kHEADER_BYTES = 8, kMAX_BYTES = 4096 };

    // The file's bytes; false when it cannot be read or holds more than kMAX_BYTES.
    static bool read(const char* path, std::string* bytes);
    static bool write(const char* path, const std::string& bytes);

    static uint32_t version(const std::string& bytes)
    {
        return bytes.size() >= kHEADER_BYTES ? nuvo::loadLE<uint32_t>(bytes.data() + 4) : 0;
    }
    static float f32(const std::string& bytes, std::size_t at)
    {
        const uint32_t word = nuvo::loadLE<uint32_t>(bytes.data() + at);
        float value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    static void header(std::string& bytes, const char* magic, uint32_t version)
    {
        bytes.assign(magic, 4);
        putU32(bytes, version);
    }
    static void putU32(std::string& bytes, uint32_t value)
    {
        char word[4];
        nuvo::storeLE<uint32_t>(word, value);
        bytes.append(word, 4);
    }
    static void putF32(std::string& bytes, float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        putU32(bytes, word);
    }
};
