#pragma once
// The files of the car snapshot maker beside its pictures: the camera-state files
// "SnapshotCamera%lu.dat" (48 bytes: twelve little-endian IEEE floats) and the parts lists
// "%s_%c.txt", and the base names both are made from.
//
// A camera-state file is outside input: it is taken only when it is exactly 48 bytes of finite
// floats, else nothing changes. Both kinds of file are written whole (a temporary file renamed),
// so a reader never finds half a file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace snapshot {

constexpr size_t kCAMERA_FILE_BYTES = 48;
constexpr unsigned long kCAMERA_FILES = 5;

// The file's fields in stored order.
struct sCameraState
{
    float interest[3]; // viewer camera interest point
    float pitch;
    float head;
    float distance; // camera position to interest point
    float position[3]; // car state position
    float angles[3];   // car state rotation, in stored order
};

// "SnapshotCamera%lu.dat".
std::string cameraStatePath(unsigned long slot);
void encodeCameraState(const sCameraState& state, uint8_t out[kCAMERA_FILE_BYTES]);
// False, leaving out unchanged, unless size is exactly 48 and every float is finite.
bool decodeCameraState(const uint8_t* data, size_t size, sCameraState& out);
// False when the file cannot be read or fails decodeCameraState; out is then unchanged.
bool readCameraStateFile(const char* path, sCameraState& out);
bool writeCameraStateFile(const char* path, const sCameraState& state);

// A base name from database texts made safe as a file name and as a format for the renderer's
// snapshot: '%' and '/' become '_', and so does each dot of "..".
std::string safeBaseName(const std::string& name);

// The lines "%04x %s:%s\n" (id, part maker's name, part name) of a car's parts list up to its
// first id with high byte 0xFF: sets (0xFE00 and above) are skipped, and removed variants (low
// byte 0xFF) below 0xFC00; at most 32 entries are read.
std::string partsListText(uint16_t carId, const uint16_t* parts);
bool writeTextFile(const char* path, const std::string& text);

} // namespace snapshot
