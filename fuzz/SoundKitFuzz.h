#pragma once
// Shared by the sound kit's fuzz targets: the kit's output up once, without a device and under
// manual pacing (every block rendered by the target), and a scratch folder for the input file.
#include "core/nuvoset/HostFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/TestHooks.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace soundfuzz {

inline const std::string& folder()
{
    static const std::string path = fuzzsupport::scratchFolder("soundkit_fuzz");
    return path;
}

inline void startKit()
{
    static const bool up = [] {
        soundkit::test::setManualPacing(true);
        soundkit::setOutputDevice("none");
        ADXLINUX_SetupSound(nullptr);
        return true;
    }();
    (void)up;
}

// The input as a file of the scratch folder; empty when it cannot be written.
inline std::string writeInput(const char* name, const uint8_t* data, size_t size)
{
    if (folder().empty())
        return std::string();
    const std::string path = folder() + "/" + name;
    if (nuvo::HostFile::replace(path.c_str(), data, size, false) != nuvo::HostFile::RESULT_OK)
        return std::string();
    return path;
}

} // namespace soundfuzz
