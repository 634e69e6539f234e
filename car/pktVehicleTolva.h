#pragma once
// The car packets between two cabinets, written and read field by field, little-endian:
//   the versus car-state packet (112 bytes, tag 0x564D), sent once per frame (every second frame
//   online) by the player's car and shown by the network car or the opponent receiver;
//   the live-cast packet (152 bytes, tag 0x564C), two car blocks in the versus packet's layout of
//   bytes 16 to 79, the first block's race time the packet's;
//   the path-car packet (80 bytes, tag 0x5648), the pose of a path-traced car.
// Readers take only packets of exactly their size with their tag and size field, and with every
// float finite: anything else is outside input that would put a car at infinity.
#include <cstddef>
#include <cstdint>

class cMatchInterface;
struct cCarState;

// The prediction block of a versus packet: where the sender is along the guide path.
struct Yosoku
{
    float pathPos;    // path position + 1, in path points
    float catchUp;    // catch-up distance, 0..50 path points
    float offsetX;    // car minus the next path point, -7..7
    float offsetZ;
    int32_t wrongWay; // 0 or 1
    int32_t steps;    // the sender's driving step counter
};

// The decoded versus car-state packet.
struct pktVehicleTolva
{
    static constexpr uint16_t kTAG = 0x564D;
    static constexpr uint16_t kSIZE = 112;
    // The word at 96 carries a prediction when its bits 4..15 equal this.
    static constexpr uint32_t kPREDICTION_MARK = 0x3480;
    static constexpr uint32_t kPREDICTION_MASK = 0xFFF0;
    static constexpr float kOFFSET_LIMIT = 7.0f;
    static constexpr float kCATCH_UP_LIMIT = 50.0f;

    // Offsets of the fields read before the whole packet is taken.
    static constexpr size_t kOFF_RACE_TIME = 16;
    static constexpr size_t kOFF_MARK = 96;

    uint16_t tag = kTAG;
    uint16_t size = kSIZE;
    uint32_t stamp = 0;
    uint32_t sender = 0;
    uint32_t receiver = 0;
    int32_t raceTime = 0;
    uint32_t microTime = 0;
    uint32_t flags = 0;
    float steerAngle = 0.0f;
    float position[3] = {};
    uint8_t accel = 0;
    uint8_t brake = 0;
    float angles[3] = {}; // pitch, yaw, roll
    uint8_t spin[4] = {};
    float suspension[4] = {};
    uint32_t mark = 0;    // the word at 96: 0x3480 + wrong way when a prediction is present
    Yosoku prediction = {};
    float difference = 0.0f;

    bool hasPrediction() const { return (mark & kPREDICTION_MASK) == kPREDICTION_MARK; }
};

// A live-cast packet: its header and its two car blocks.
struct pktLiveCast
{
    static constexpr uint16_t kTAG = 0x564C;
    static constexpr uint16_t kSIZE = 152;
    static constexpr size_t kBLOCK = 16;
    static constexpr size_t kBLOCK_BYTES = 64;
    static constexpr int kCARS = 2;
};

struct pktPathTraceCar
{
    static constexpr uint16_t kTAG = 0x5648;
    static constexpr uint16_t kSIZE = 80;
};

// Byte forms of the in-car quantities.
// truncate(value x 255), a value outside 0..1 (or not finite) held to the nearest end.
uint8_t pedalByte(float value);
// The wheel angle in units of pi/256, modulo pi: a = truncate(angle x 32768/pi), a >> 7 with its
// sign, the low 8 bits. A value that is not finite sends 0.
uint8_t spinByte(float angle);
// The receiving side's angle of a spin byte: b x 128 x pi/32768.
float spinAngle(uint8_t b);

// Writes the 112 bytes of a versus packet.
void writeVehicleTolva(const pktVehicleTolva& packet, uint8_t out[pktVehicleTolva::kSIZE]);
// Reads a versus packet: false for any length but 112, another tag or size field, or a float
// that is not finite.
bool readVehicleTolva(const uint8_t* bytes, long length, pktVehicleTolva* out);
// The race time of a versus packet's first 32 bytes (header and race time).
int32_t vehicleTolvaRaceTime(const uint8_t* bytes);

// A live-cast packet's car block k (0 or 1) in the versus packet's fields (header words and
// prediction zero, race time that of block 0): false for any length but 152, another tag or
// size field, k outside 0..1, or a float that is not finite.
bool readLiveCastBlock(const uint8_t* bytes, long length, int k, pktVehicleTolva* out);
// readLiveCastBlock's judgement without the decoding: true exactly when it would read block k.
bool isLiveCastBlockReadable(const uint8_t* bytes, long length, int k);
// The same for blocks 0 to cars - 1 (0 to 2) at once: true exactly when readLiveCastBlock would
// read each of them.
bool isLiveCastPacketReadable(const uint8_t* bytes, long length, int cars);
// Writes a live-cast packet from two cars' fields (tools and tests; the paired cabinet casts).
void writeLiveCast(const pktVehicleTolva cars[pktLiveCast::kCARS], uint8_t out[pktLiveCast::kSIZE]);

// Writes the 80 bytes of a path-car packet from a versus packet's fields (no steering angle,
// tyre spins, suspension or prediction).
void writePathTraceCar(const pktVehicleTolva& packet, uint8_t out[pktPathTraceCar::kSIZE]);

// The car-state fields a frame carries, into a car state: position, angles, pedals (byte / 255),
// flags, steering angle, tyre spins and suspension values (held to -1..1).
void applyVehicleFrame(const pktVehicleTolva& packet, cCarState* state);

// The game session's match interface, or null.
cMatchInterface* currentMatchInterface();
