// Fuzz target: any bytes as the car snapshot maker's camera-state file, from memory and through
// the file reader, and as a base name from the databases. Checked: only exactly 48 bytes of
// finite floats are taken, a taken state writes back the same bytes (in memory and as a file), a
// refused one leaves the state as it was, the file reader judges the bytes as the memory one;
// a filtered base name holds no '%', no '/' and no "..", and keeps its length.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devtools/SnapshotFiles.h"
#include "fuzz/FuzzSupport.h"

using fuzzsupport::check;

namespace {

// The files of an input, in a folder of its own that goes when the run ends.
std::string scratchFile(const char* name)
{
    static const std::string folder = fuzzsupport::scratchFolder("snapshot_camera_fuzz");
    return folder + "/" + name;
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[256];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(in);
    }
    return bytes;
}

// The bytes as the camera-state file: read as the memory reader judged them, and a taken
// state written back as the same file.
void throughFiles(const uint8_t* data, size_t size, bool taken, const snapshot::sCameraState& state,
                  const snapshot::sCameraState& before)
{
    static const std::string input = scratchFile("SnapshotCamera0.dat");
    static const std::string output = scratchFile("SnapshotCamera1.dat");
    std::FILE* out = std::fopen(input.c_str(), "wb");
    if (out == nullptr)
        return;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (!written)
        return;
    snapshot::sCameraState read = before;
    check(snapshot::readCameraStateFile(input.c_str(), read) == taken);
    check(std::memcmp(&read, taken ? &state : &before, sizeof read) == 0);
    if (!taken)
        return;
    check(snapshot::writeCameraStateFile(output.c_str(), read));
    const std::vector<uint8_t> back = fileBytes(output);
    check(back.size() == size && std::memcmp(back.data(), data, size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const snapshot::sCameraState before = {{1, 2, 3}, 4, 5, 6, {7, 8, 9}, {10, 11, 12}};
    snapshot::sCameraState state = before;
    const bool taken = snapshot::decodeCameraState(data, size, state);
    check(!taken || size == snapshot::kCAMERA_FILE_BYTES);
    if (taken) {
        uint8_t back[snapshot::kCAMERA_FILE_BYTES];
        snapshot::encodeCameraState(state, back);
        check(std::memcmp(back, data, sizeof back) == 0);
        const float* values = &state.interest[0];
        for (size_t i = 0; i < snapshot::kCAMERA_FILE_BYTES / 4; ++i)
            check(std::isfinite(values[i]));
    } else {
        check(std::memcmp(&state, &before, sizeof state) == 0);
    }
    throughFiles(data, size, taken, state, before);

    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string safe = snapshot::safeBaseName(name);
    check(safe.size() == name.size());
    check(safe.find('%') == std::string::npos && safe.find('/') == std::string::npos);
    check(safe.find("..") == std::string::npos);
    return 0;
}
