/*
 * Converts car-state packets between their little-endian bytes and the decoded struct, and copies
 * a decoded frame into a car state. One writer and one reader handle the 64-byte block of car
 * fields, so the versus and live-cast packets share its layout, and the path-car packet uses the
 * same writer with some fields left out. The full readers decode into a local struct and assign
 * the output only after their checks have passed, so a refused packet leaves the caller's struct
 * as it was. The live-cast readability checks reach the same verdict from exponent bits alone, so
 * a change to the fields the reader tests must be made there too.
 */
#include "car/pktVehicleTolva.h"

#include <cmath>
#include <cstring>

#include "car/TolvaMath.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameSession.h"
#include "core/nuvoset/ByteOrder.h"

namespace {

// Offsets within the car fields (bytes 16..79 of a versus packet), relative to a block start.
constexpr size_t kF_RACE_TIME = 0;
constexpr size_t kF_MICRO = 4;
constexpr size_t kF_FLAGS = 8;
constexpr size_t kF_STEER = 12;
constexpr size_t kF_POSITION = 16;
constexpr size_t kF_ACCEL = 28;
constexpr size_t kF_BRAKE = 29;
// The pedal bytes end at 30 and the angles start at 32; the two bytes between carry nothing and go
// out as zero.
constexpr size_t kF_ANGLES = 32;
constexpr size_t kF_SPIN = 44;
constexpr size_t kF_SUSPENSION = 48;
// Added to a block offset it gives the packet byte: the position is at 16 + 16 = 32, and the last
// suspension float ends at 80, where the prediction starts.
constexpr size_t kCAR_FIELDS = 16; // the car fields' place in a versus packet

// The rest of a versus packet.
constexpr size_t kP_PREDICTION = 80;
constexpr size_t kP_MARK = 96;
constexpr size_t kP_STEPS = 100;
constexpr size_t kP_DIFFERENCE = 104;

// Goes through memcpy because reading a float through an integer pointer breaks the aliasing
// rules; storeLE then fixes the byte order whatever the host's.
void putF(uint8_t* at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    nuvo::storeLE<uint32_t>(at, bits);
}

float getF(const uint8_t* at)
{
    const uint32_t bits = nuvo::loadLE<uint32_t>(at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// With full false the steering, spin and suspension bytes are not touched, so the caller has to
// clear the buffer first for them to go out as zero.
void writeCarFields(const pktVehicleTolva& p, uint8_t* block, bool full)
{
    nuvo::storeLE<int32_t>(block + kF_RACE_TIME, p.raceTime);
    nuvo::storeLE<uint32_t>(block + kF_MICRO, p.microTime);
    nuvo::storeLE<uint32_t>(block + kF_FLAGS, p.flags);
    if (full)
        putF(block + kF_STEER, p.steerAngle);
    for (int i = 0; i < 3; ++i)
        putF(block + kF_POSITION + 4 * size_t(i), p.position[i]);
    block[kF_ACCEL] = p.accel;
    block[kF_BRAKE] = p.brake;
    for (int i = 0; i < 3; ++i)
        putF(block + kF_ANGLES + 4 * size_t(i), p.angles[i]);
    if (!full)
        return;
    for (int i = 0; i < 4; ++i) {
        block[kF_SPIN + size_t(i)] = p.spin[i];
        putF(block + kF_SUSPENSION + 4 * size_t(i), p.suspension[i]);
    }
}

// False when a float of the car fields is not finite.
bool readCarFields(const uint8_t* block, pktVehicleTolva* p)
{
    p->raceTime = nuvo::loadLE<int32_t>(block + kF_RACE_TIME);
    p->microTime = nuvo::loadLE<uint32_t>(block + kF_MICRO);
    p->flags = nuvo::loadLE<uint32_t>(block + kF_FLAGS);
    p->steerAngle = getF(block + kF_STEER);
    // A bad float only lowers this flag and decoding goes on, so the caller must look at the
    // result before using the struct.
    bool finite = std::isfinite(p->steerAngle);
    for (int i = 0; i < 3; ++i) {
        p->position[i] = getF(block + kF_POSITION + 4 * size_t(i));
        p->angles[i] = getF(block + kF_ANGLES + 4 * size_t(i));
        finite = finite && std::isfinite(p->position[i]) && std::isfinite(p->angles[i]);
    }
    p->accel = block[kF_ACCEL];
    p->brake = block[kF_BRAKE];
    for (int i = 0; i < 4; ++i) {
        p->spin[i] = block[kF_SPIN + size_t(i)];
        p->suspension[i] = getF(block + kF_SUSPENSION + 4 * size_t(i));
        finite = finite && std::isfinite(p->suspension[i]);
    }
    return finite;
}

} // namespace

uint8_t pedalByte(float value)
{
    // Written as a negated test so that NaN, for which every comparison is false, also ends here.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Truncates: 0.5 gives 127.5, sent as 127, which the receiver turns back into about 0.498.
    return uint8_t(value * 255.0f);
}

uint8_t spinByte(float angle)
{
    // In double, so that the float nearest pi gives exactly 32768 units (byte 0), not 32767.
    const double units = double(angle) * (32768.0 / 3.14159265358979323846);
    // A finite float times this factor cannot overflow a double, so this catches only an angle
    // that is itself infinite or NaN.
    if (!std::isfinite(units))
        return 0;
    // A long race's accumulated angle passes 32 bits of units; the byte depends only on the units
    // modulo 32768, so reduce by that first (exactly, in double).
    double reduced = std::trunc(units);
    // The limit is 2 to the 30th, well inside int32_t, so the cast below is always in range.
    // Taking whole multiples of 32768 away leaves bits 7 to 14 alone, and those are the ones sent.
    if (std::fabs(reduced) >= 1073741824.0)
        reduced = std::fmod(reduced, 32768.0);
    const int32_t a = int32_t(reduced);
    // An angle of pi/2 is 16384 units and gives 128; pi is 32768 units, 256 after the shift, and
    // wraps to 0. The shift rounds down for negative values, so -1 unit becomes -1 and is sent as
    // 255, the last step before the wrap.
    return uint8_t(uint32_t(a >> 7) & 0xFFu);
}

// Results run from 0 to 255/256 of pi; byte 128 gives pi/2. Whole half turns are lost in the byte
// and cannot be recovered here.
float spinAngle(uint8_t b)
{
    return float(b) * 128.0f * (tolva_math::kPI_F / 32768.0f);
}

void writeVehicleTolva(const pktVehicleTolva& p, uint8_t out[pktVehicleTolva::kSIZE])
{
    // Clears the gaps between fields as well as the prediction area, which stays zero when the
    // packet has no prediction.
    std::memset(out, 0, pktVehicleTolva::kSIZE);
    nuvo::storeLE<uint16_t>(out + 0, pktVehicleTolva::kTAG);
    nuvo::storeLE<uint16_t>(out + 2, pktVehicleTolva::kSIZE);
    nuvo::storeLE<uint32_t>(out + 4, p.stamp);
    nuvo::storeLE<uint32_t>(out + 8, p.sender);
    nuvo::storeLE<uint32_t>(out + 12, p.receiver);
    writeCarFields(p, out + kCAR_FIELDS, true);
    // A mark that does not announce a prediction is not written either: the word stays 0, which
    // the receiver's hasPrediction also rejects.
    if (p.hasPrediction()) {
        putF(out + kP_PREDICTION + 0, p.prediction.pathPos);
        putF(out + kP_PREDICTION + 4, p.prediction.catchUp);
        putF(out + kP_PREDICTION + 8, p.prediction.offsetX);
        putF(out + kP_PREDICTION + 12, p.prediction.offsetZ);
        // The wrong-way flag travels only as bit 0 of this word, and prediction.wrongWay is not
        // looked at. A sender going the wrong way must therefore set mark to 0x3481.
        nuvo::storeLE<uint32_t>(out + kP_MARK, p.mark);
        nuvo::storeLE<int32_t>(out + kP_STEPS, p.prediction.steps);
    }
    putF(out + kP_DIFFERENCE, p.difference);
}

bool readVehicleTolva(const uint8_t* bytes, long length, pktVehicleTolva* out)
{
    if (bytes == nullptr || out == nullptr || length != long(pktVehicleTolva::kSIZE))
        return false;
    pktVehicleTolva p;
    p.tag = nuvo::loadLE<uint16_t>(bytes + 0);
    p.size = nuvo::loadLE<uint16_t>(bytes + 2);
    // The size field inside the packet is checked as well as the received length; both must be
    // 112.
    if (p.tag != pktVehicleTolva::kTAG || p.size != pktVehicleTolva::kSIZE)
        return false;
    p.stamp = nuvo::loadLE<uint32_t>(bytes + 4);
    p.sender = nuvo::loadLE<uint32_t>(bytes + 8);
    p.receiver = nuvo::loadLE<uint32_t>(bytes + 12);
    bool finite = readCarFields(bytes + kCAR_FIELDS, &p);
    p.prediction.pathPos = getF(bytes + kP_PREDICTION + 0);
    p.prediction.catchUp = getF(bytes + kP_PREDICTION + 4);
    p.prediction.offsetX = getF(bytes + kP_PREDICTION + 8);
    p.prediction.offsetZ = getF(bytes + kP_PREDICTION + 12);
    p.mark = nuvo::loadLE<uint32_t>(bytes + kP_MARK);
    // Filled in whether or not a prediction is present, so hasPrediction has to be asked before
    // the block is used.
    p.prediction.wrongWay = int32_t(p.mark & 1u);
    p.prediction.steps = nuvo::loadLE<int32_t>(bytes + kP_STEPS);
    p.difference = getF(bytes + kP_DIFFERENCE);
    // These floats are tested even without a prediction, so one bad value there refuses the whole
    // packet.
    finite = finite && std::isfinite(p.prediction.pathPos) && std::isfinite(p.prediction.catchUp) &&
             std::isfinite(p.prediction.offsetX) && std::isfinite(p.prediction.offsetZ) &&
             std::isfinite(p.difference);
    if (!finite)
        return false;
    *out = p;
    return true;
}

// Checks neither pointer, length nor tag: the caller must have at least 20 bytes of a versus
// packet in hand.
int32_t vehicleTolvaRaceTime(const uint8_t* bytes)
{
    return nuvo::loadLE<int32_t>(bytes + pktVehicleTolva::kOFF_RACE_TIME);
}

bool readLiveCastBlock(const uint8_t* bytes, long length, int k, pktVehicleTolva* out)
{
    if (bytes == nullptr || out == nullptr || length != long(pktLiveCast::kSIZE) || k < 0 ||
        k >= pktLiveCast::kCARS)
        return false;
    if (nuvo::loadLE<uint16_t>(bytes + 0) != pktLiveCast::kTAG ||
        nuvo::loadLE<uint16_t>(bytes + 2) != pktLiveCast::kSIZE)
        return false;
    pktVehicleTolva p;
    // Block 1 starts at 16 + 64 = 80 and ends at 144, inside the 152 bytes.
    if (!readCarFields(bytes + pktLiveCast::kBLOCK + pktLiveCast::kBLOCK_BYTES * size_t(k), &p))
        return false;
    // Must come after readCarFields, which has just stored block k's own race time. The tag and
    // size in the result keep the struct's versus defaults.
    p.raceTime = nuvo::loadLE<int32_t>(bytes + pktLiveCast::kBLOCK + kF_RACE_TIME);
    *out = p;
    return true;
}

namespace {

bool isLiveCastHeader(const uint8_t* bytes, long length)
{
    return bytes != nullptr && length == long(pktLiveCast::kSIZE)
           && nuvo::loadLE<uint16_t>(bytes + 0) == pktLiveCast::kTAG
           && nuvo::loadLE<uint16_t>(bytes + 2) == pktLiveCast::kSIZE;
}

// Bits 31 and 63 of the result: a float readCarFields tests in block k is not finite. All
// exponent bits set is an infinity or a NaN, and then adding the exponent's lowest bit carries
// into the word's top bit; two words at a time (the steering angle and the positions, the angles,
// the suspension strokes; the spin bytes beside the last angle are no float).
uint64_t notFiniteBits(const uint8_t* bytes, int k)
{
    constexpr uint64_t kBOTH = 0x7F8000007F800000ull;
    // The little-endian load puts the lower address in the low half, so this mask keeps the last
    // angle and drops the spin bytes above it.
    constexpr uint64_t kLOW = 0x000000007F800000ull;
    struct Pair
    {
        size_t at;
        uint64_t exponents;
    };
    // Six pairs cover the eleven floats readCarFields tests; a float added there needs a place
    // here.
    static constexpr Pair kPAIRS[] = {
        {kF_STEER, kBOTH},          {kF_POSITION + 4, kBOTH}, {kF_ANGLES, kBOTH},
        {kF_ANGLES + 8, kLOW},      {kF_SUSPENSION, kBOTH},   {kF_SUSPENSION + 8, kBOTH},
    };
    static_assert(kF_STEER + 4 == kF_POSITION && kF_ANGLES + 12 == kF_SPIN, "the pairs' words");
    const uint8_t* block = bytes + pktLiveCast::kBLOCK + pktLiveCast::kBLOCK_BYTES * size_t(k);
    uint64_t carried = 0;
    // For 1.0 the exponent bits 0x3F800000 become 0x40000000, top bit clear; for infinity
    // 0x7F800000 becomes 0x80000000. A masked half is at most 0x7F800000, so the low half's sum
    // never spills into the high half.
    for (const Pair& p : kPAIRS)
        carried |= (nuvo::loadLE<uint64_t>(block + p.at) & p.exponents) + 0x0080000000800000ull;
    return carried & 0x8000000080000000ull;
}

} // namespace

bool isLiveCastBlockReadable(const uint8_t* bytes, long length, int k)
{
    // The order matters: the length and k are settled before notFiniteBits, which reads the block
    // unchecked.
    return isLiveCastHeader(bytes, length) && k >= 0 && k < pktLiveCast::kCARS
           && notFiniteBits(bytes, k) == 0;
}

bool isLiveCastPacketReadable(const uint8_t* bytes, long length, int cars)
{
    // With cars 0 a correct header is enough for true.
    if (!isLiveCastHeader(bytes, length) || cars < 0 || cars > pktLiveCast::kCARS)
        return false;
    uint64_t bits = 0;
    for (int k = 0; k < cars; ++k)
        bits |= notFiniteBits(bytes, k);
    return bits == 0;
}

void writeLiveCast(const pktVehicleTolva cars[pktLiveCast::kCARS], uint8_t out[pktLiveCast::kSIZE])
{
    std::memset(out, 0, pktLiveCast::kSIZE);
    nuvo::storeLE<uint16_t>(out + 0, pktLiveCast::kTAG);
    nuvo::storeLE<uint16_t>(out + 2, pktLiveCast::kSIZE);
    // Each block carries its own car's race time, though readLiveCastBlock reports the first
    // block's for both.
    for (int k = 0; k < pktLiveCast::kCARS; ++k)
        writeCarFields(cars[k], out + pktLiveCast::kBLOCK + pktLiveCast::kBLOCK_BYTES * size_t(k),
                       true);
}

void writePathTraceCar(const pktVehicleTolva& p, uint8_t out[pktPathTraceCar::kSIZE])
{
    std::memset(out, 0, pktPathTraceCar::kSIZE);
    nuvo::storeLE<uint16_t>(out + 0, pktPathTraceCar::kTAG);
    nuvo::storeLE<uint16_t>(out + 2, pktPathTraceCar::kSIZE);
    nuvo::storeLE<uint32_t>(out + 4, p.stamp);
    nuvo::storeLE<uint32_t>(out + 8, p.sender);
    nuvo::storeLE<uint32_t>(out + 12, p.receiver);
    // Leaves the steering angle and everything from byte 60 on at the zero set above.
    writeCarFields(p, out + kCAR_FIELDS, false);
}

void applyVehicleFrame(const pktVehicleTolva& p, cCarState* state)
{
    if (state == nullptr)
        return;
    state->position = _sSerial::_sVector3d(p.position[0], p.position[1], p.position[2]);
    state->pitch = p.angles[0];
    state->yaw = p.angles[1];
    state->roll = p.angles[2];
    state->throttle = float(p.accel) / 255.0f;
    state->brake = float(p.brake) / 255.0f;
    state->flags = p.flags;
    state->steerAngle = p.steerAngle;
    // The packet arrays hold four entries, so kTIRES must not exceed 4.
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        state->tireSpin[i] = spinAngle(p.spin[i]);
        // The packet readers only make sure the stroke is finite, so its range has to be held
        // here.
        state->susStroke[i] = tolva_math::clampf(p.suspension[i], -1.0f, 1.0f);
    }
}

cMatchInterface* currentMatchInterface()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session != nullptr ? session->getMatchInterface() : nullptr;
}
