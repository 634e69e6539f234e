#pragma once
// Checks and records the starts of the kit's players.

#include <cstdint>

namespace soundkit {

struct PlaySource;

namespace test {
enum class Player;
}

// Records the call and returns whether its arguments are acceptable; if so, `source` becomes
// what the start names. A refused or unrecordable start leaves `source` unchanged.
bool logStart(test::Player player, const void* handle, PlaySource* source, const char* path,
              bool range, int32_t firstSector, int32_t sectorCount, bool loop);

// A start of a player object that keeps its `source` and counts its accepted `starts`.
template <class PlayerObject>
void startPlayer(test::Player player, PlayerObject* object, const char* path, bool range,
                 int32_t firstSector, int32_t sectorCount, bool loop)
{
    PlaySource* source = object != nullptr ? &object->source : nullptr;
    if (logStart(player, object, source, path, range, firstSector, sectorCount, loop)) {
        ++object->starts;
    }
}

} // namespace soundkit
