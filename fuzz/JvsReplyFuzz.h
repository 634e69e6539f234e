#pragma once
// The input form of the JVS reply fuzz target, shared with the test that writes its seeds: five
// bytes choose the poll layout the replies are parsed against (folded so that counts just past
// each bound occur), the rest are bytes as they come off the bus.
#include <cstddef>
#include <cstdint>

#include "platform/baseboard/amJvs.h"

constexpr size_t kJVS_FUZZ_LAYOUT_BYTES = 5;

inline amJvsPollLayout jvsFuzzLayout(const uint8_t* bytes)
{
    amJvsPollLayout layout;
    layout.players = uint8_t(bytes[0] % (kAM_JVS_MAX_PLAYERS + 2));
    layout.switchBytes = uint8_t(bytes[1] % (kAM_JVS_SWITCH_BYTES + 2));
    layout.coinSlots = uint8_t(bytes[2] % (kAM_JVS_MAX_COIN_SLOTS + 2));
    layout.analogChannels = uint8_t(bytes[3] % (kAM_JVS_MAX_ANALOG + 2));
    layout.outputCount = uint8_t(bytes[4] % (kAM_JVS_MAX_OUTPUT_BYTES + 2));
    return layout;
}
