// Fuzz target: any bytes as the car snapshot maker's camera-state file, and as a base name from
// the databases. Checked: only exactly 48 bytes of finite floats are taken, a taken state writes
// back the same bytes, a refused one leaves the state as it was; a filtered base name holds no
// '%', no '/' and no "..", and keeps its length.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "devtools/SnapshotFiles.h"
#include "fuzz/FuzzSupport.h"

using fuzzsupport::check;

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

    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string safe = snapshot::safeBaseName(name);
    check(safe.size() == name.size());
    check(safe.find('%') == std::string::npos && safe.find('/') == std::string::npos);
    check(safe.find("..") == std::string::npos);
    return 0;
}
