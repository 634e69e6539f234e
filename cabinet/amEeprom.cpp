// The EEPROM stand-in: one file with the record twice, each copy with its own CRC-32.
#include "cabinet/amEeprom.h"

#include "cabinet/amFile.h"
#include "core/morvane/ChunkProcessor.h"
#include "core/nuvoset/ByteOrder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::mutex g_eepromLock;
std::string g_eepromPath; // empty: absent
int g_eepromFailWrites = 0;
uint32_t g_eepromWrites = 0; // attempts with the EEPROM present

bool eepromCopyGood(const uint8_t* copy)
{
    return nuvo::loadLE<uint32_t>(copy) == morvane::calc_crc(copy + 4, AM_EEPROM_RECORD_SIZE);
}

} // namespace

bool amEepromImageDecode(const void* image, size_t size, void* record, int* fromCopy,
                         bool* bothGood)
{
    if (!image || !record || size != AM_EEPROM_IMAGE_SIZE)
        return false;
    const uint8_t* copies[2] = {static_cast<const uint8_t*>(image),
                                static_cast<const uint8_t*>(image) + AM_EEPROM_COPY_SIZE};
    const bool good[2] = {eepromCopyGood(copies[0]), eepromCopyGood(copies[1])};
    if (!good[0] && !good[1])
        return false;
    const int taken = good[0] ? 0 : 1;
    std::memcpy(record, copies[taken] + 4, AM_EEPROM_RECORD_SIZE);
    if (fromCopy)
        *fromCopy = taken;
    if (bothGood)
        *bothGood =
            good[0] && good[1] && std::memcmp(copies[0], copies[1], AM_EEPROM_COPY_SIZE) == 0;
    return true;
}

void amEepromImageEncode(const void* record, void* image)
{
    uint8_t* out = static_cast<uint8_t*>(image);
    std::memcpy(out + 4, record, AM_EEPROM_RECORD_SIZE);
    nuvo::storeLE<uint32_t>(out, morvane::calc_crc(out + 4, AM_EEPROM_RECORD_SIZE));
    std::memcpy(out + AM_EEPROM_COPY_SIZE, out, AM_EEPROM_COPY_SIZE);
}

int amEepromInit(const char* path)
{
    std::lock_guard<std::mutex> hold(g_eepromLock);
    g_eepromPath.clear();
    if (!path || path[0] == '\0')
        return AM_EEPROM_ERR_ABSENT;
    const std::filesystem::path file(path);
    std::error_code error;
    if (!file.has_filename() || std::filesystem::is_directory(file, error))
        return AM_EEPROM_ERR_PARAM;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, error))
        return AM_EEPROM_ERR_PARAM;
    g_eepromPath = path;
    return AM_EEPROM_OK;
}

void amEepromExit()
{
    std::lock_guard<std::mutex> hold(g_eepromLock);
    g_eepromPath.clear();
}

bool amEepromIsPresent()
{
    std::lock_guard<std::mutex> hold(g_eepromLock);
    return !g_eepromPath.empty();
}

int amEepromRead(void* record)
{
    if (!record)
        return AM_EEPROM_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_eepromLock);
    if (g_eepromPath.empty())
        return AM_EEPROM_ERR_ABSENT;
    std::vector<unsigned char> image;
    if (!amFileReadExact(g_eepromPath, AM_EEPROM_IMAGE_SIZE, image))
        return AM_EEPROM_ERR_NO_DATA;
    uint8_t decoded[AM_EEPROM_RECORD_SIZE];
    bool bothGood = false;
    if (!amEepromImageDecode(image.data(), image.size(), decoded, nullptr, &bothGood))
        return AM_EEPROM_ERR_NO_DATA;
    std::memcpy(record, decoded, sizeof decoded);
    if (bothGood)
        return AM_EEPROM_OK;
    // Both copies again from the good one; a failed repair leaves the file as readable as it was.
    amEepromImageEncode(decoded, image.data());
    amFileReplace(g_eepromPath, image.data(), image.size());
    return AM_EEPROM_RECOVERED;
}

int amEepromWrite(const void* record)
{
    if (!record)
        return AM_EEPROM_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_eepromLock);
    if (g_eepromPath.empty())
        return AM_EEPROM_ERR_ABSENT;
    ++g_eepromWrites;
    bool written = false;
    if (g_eepromFailWrites != 0) {
        if (g_eepromFailWrites > 0)
            --g_eepromFailWrites;
    } else {
        uint8_t image[AM_EEPROM_IMAGE_SIZE];
        amEepromImageEncode(record, image);
        written = amFileReplace(g_eepromPath, image, sizeof image);
    }
    if (written)
        return AM_EEPROM_OK;
    // Nothing on screen: the operator's settings stay in memory and the next save tries again.
    std::printf("[amEeprom] writing %s failed\n", g_eepromPath.c_str());
    return AM_EEPROM_ERR_IO;
}

void amEepromTestFailWrites(int count)
{
    std::lock_guard<std::mutex> hold(g_eepromLock);
    g_eepromFailWrites = count;
}

uint32_t amEepromTestWriteCount()
{
    std::lock_guard<std::mutex> hold(g_eepromLock);
    return g_eepromWrites;
}
