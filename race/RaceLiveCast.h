#pragma once
// The live cast of a race to the paired cabinet: the race description handed to the in-shop
// monitor at the ready, then one 152-byte car packet per racing frame to the pair's UDP port
// 19999, and the end control at the race's end.
//
// Car packet, little-endian: tag 0x564C, size 152, three zero words (the match packets' header),
// the race clock (frame clock - race start) at 16, the microseconds since the ready at 20, the
// car record of slot 0 at 24 (56 bytes), 8 zero bytes, the record of slot 1 at 88, the
// conditions of slots 0 and 1 at 144 and 148. A car record: flags, steering angle, position,
// throttle and brake bytes, 2 zero bytes, pitch, yaw, roll, four tyre-spin bytes and four
// suspension strokes.
#include <cstdint>

class cActor;
class cRace;
struct cNetLiveRaceInfo;

namespace race_live {

constexpr uint16_t kPORT = 19999;
constexpr int kPACKET_BYTES = 152;

// Whether the cabinet's live-cast setting is on.
bool isEnabled();
// The race description of the race as it stands.
void describe(const cRace& race, cNetLiveRaceInfo* info);
// The packet of this frame.
void writePacket(const cRace& race, uint8_t out[kPACKET_BYTES]);

// raceReady: in session modes 2, 3 and 5 while paired, the description goes to the monitor and
// the socket to the pair's port opens.
void prepare(cRace& race);
// update: the packet, while casting and with the network up.
void send(cRace& race);
// raceOver and exit: the end control while casting.
void end(cRace& race);
// exit and destruction: the peer and the socket go.
void close(cRace& race);

} // namespace race_live
