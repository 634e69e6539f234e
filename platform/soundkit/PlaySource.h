#pragma once
// What a player of the kit was last started on: a host file, or a sector range of one.

#include <cstdint>
#include <string>

namespace soundkit {

struct PlaySource
{
    std::string path;   // host file, relative to the working directory
    bool range = false; // only sectors [firstSector, firstSector + sectorCount) of it
    int32_t firstSector = 0;
    int32_t sectorCount = 0;
    bool loop = false; // play again from the start at its end
};

} // namespace soundkit
