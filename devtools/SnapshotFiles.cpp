/*
 * Converts the snapshot tool's camera states and parts lists to and from their file contents. A
 * camera state goes through an array of twelve floats on its way to or from bytes, and the read
 * and write functions wrap that conversion with the file access. Parts lists are built as one
 * string from the car database and then written in one call.
 */
#include "devtools/SnapshotFiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "devtools/editors/CutText.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"

namespace snapshot {

namespace {

constexpr int kFLOATS = int(kCAMERA_FILE_BYTES / 4);
// The state is copied as one block of floats, which holds only while the struct has no padding and
// no further field.
static_assert(sizeof(sCameraState) == kCAMERA_FILE_BYTES, "stored field order");

void toFloats(const sCameraState& s, float out[kFLOATS])
{
    std::memcpy(out, &s, kCAMERA_FILE_BYTES);
}

} // namespace

std::string cameraStatePath(unsigned long slot)
{
    // The longest 64-bit slot number has 20 digits, which makes 38 characters and the end mark, so
    // 40 bytes hold any slot.
    char path[40];
    cuttext::format(path, sizeof path, "SnapshotCamera%lu.dat", slot);
    return path;
}

void encodeCameraState(const sCameraState& state, uint8_t out[kCAMERA_FILE_BYTES])
{
    float values[kFLOATS];
    toFloats(state, values);
    for (int i = 0; i < kFLOATS; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        // Storing the bit pattern makes the file the same on any host: 1.0f is 0x3F800000 and is
        // written as 00 00 80 3F.
        nuvo::storeLE<uint32_t>(out + 4 * i, bits);
    }
}

bool decodeCameraState(const uint8_t* data, size_t size, sCameraState& out)
{
    if (!data || size != kCAMERA_FILE_BYTES)
        return false;
    // The floats are collected here first, so a bad value late in the data cannot leave the
    // caller's state half changed.
    float values[kFLOATS];
    for (int i = 0; i < kFLOATS; ++i) {
        const uint32_t bits = nuvo::loadLE<uint32_t>(data + 4 * i);
        std::memcpy(&values[i], &bits, 4);
        if (!std::isfinite(values[i]))
            return false;
    }
    std::memcpy(&out, values, kCAMERA_FILE_BYTES);
    return true;
}

bool readCameraStateFile(const char* path, sCameraState& out)
{
    nuvo::HostFile file;
    if (file.open(path, nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK || !file.isRegular())
        return false;
    // One byte more than the format tells a longer file from a whole one without reading it all.
    uint8_t bytes[kCAMERA_FILE_BYTES + 1];
    size_t done = 0;
    if (file.read(bytes, sizeof bytes, &done) != nuvo::HostFile::RESULT_OK)
        return false;
    // A longer file arrives here as 49 bytes and a short one as fewer than 48; the exact size test
    // refuses both.
    return decodeCameraState(bytes, done, out);
}

bool writeCameraStateFile(const char* path, const sCameraState& state)
{
    uint8_t bytes[kCAMERA_FILE_BYTES];
    encodeCameraState(state, bytes);
    return nuvo::HostFile::replace(path, bytes, sizeof bytes, false) == nuvo::HostFile::RESULT_OK;
}

std::string safeBaseName(const std::string& name)
{
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '%' || out[i] == '/')
            out[i] = '_';
        else if (out[i] == '.' && i + 1 < out.size() && name[i + 1] == '.')
            out[i] = out[i + 1] = '_';
    }
    return out;
}

std::string partsListText(uint16_t carId, const uint16_t* parts)
{
    std::string text;
    const cCarDB* db = cCarDB::_pInstance;
    if (!parts)
        return text;
    for (int i = 0; i < cCarParts::kLIST_SLOTS && (parts[i] & 0xFF00) != 0xFF00; ++i) {
        const uint16_t id = parts[i];
        if ((id & 0xFE00) == 0xFE00)
            continue;
        // 0x03FF is skipped here as a removed variant, but 0xFCFF is listed.
        if ((id & 0xFF) == 0xFF && (id & 0xFC00) != 0xFC00)
            continue;
        // A part the database lacks still gets its line, with both names left empty.
        const cCarParts* part = db ? db->getPartsByID(carId, id) : nullptr;
        const uint16_t maker = part ? part->makerIndex() : 0xFFFF;
        const char* makerName =
            db && maker < db->partsMakers.size() ? db->partsMakers[maker].name.c_str() : "";
        char number[8];
        cuttext::format(number, sizeof number, "%04x", unsigned(id));
        // Built whole: a long name never cuts a line's end off.
        text += std::string(number) + " " + makerName + ":" + (part ? part->name : "") + "\n";
    }
    return text;
}

bool writeTextFile(const char* path, const std::string& text)
{
    return nuvo::HostFile::replace(path, text.data(), text.size(), false) ==
           nuvo::HostFile::RESULT_OK;
}

} // namespace snapshot
