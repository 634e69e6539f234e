// Fuzz target: any bytes as live-cast packets handed to two live-cast cars (car blocks 0 and 1),
// as the live race view hands what it receives. The input is a list of packets, each a u16
// length (little-endian, at most 1,472) and its bytes, followed by one byte: bits 0..2 frames of
// 16 ms to run after it, bit 7 a clock jump of that many seconds back.
// Checked: a packet is queued only when it is exactly 152 bytes with its tag, size field and
// finite floats in the car's block; after every frame the shown pose and speed are finite and
// the ring holds at most 64 packets.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/cRingQueueBuffer.h"
#include "car/cNetworkCar.h"
#include "car/pktVehicleTolva.h"
#include "carmodel/state/cCarState.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

struct BoundLiveCar
{
    explicit BoundLiveCar(int32_t index) : car(index)
    {
        state.init();
        ref = &state;
        car.carState = &ref;
        car.init(0);
    }
    cLiveNetCar car;
    cCarState state;
    cCarState* ref = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BoundLiveCar cars[2] = {BoundLiveCar(0), BoundLiveCar(1)};
    uint32_t clock = 0;
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = size_t(data[at] | data[at + 1] << 8) % 1473;
        at += 2;
        if (length > size - at)
            length = size - at;
        const uint8_t* packet = data + at;
        at += length;
        const uint8_t control = at < size ? data[at++] : 0;
        for (BoundLiveCar& c : cars) {
            const int32_t before = c.car.ring->getCount();
            pktVehicleTolva block;
            const bool valid = readLiveCastBlock(packet, long(length), c.car.carIndex, &block);
            check(c.car.addPacket(packet, long(length)) == valid);
            check(c.car.ring->getCount() <= cLiveNetCar::kRING);
            if (!valid)
                check(c.car.ring->getCount() == before);
        }
        if ((control & 0x80) != 0)
            clock -= uint32_t(control & 0x7F) * 1000u;
        for (int n = control & 7; n >= 0; --n) {
            clock += 16;
            for (BoundLiveCar& c : cars) {
                c.car.tick(clock);
                const cCarState& s = c.state;
                check(std::isfinite(s.position.x) && std::isfinite(s.position.y) &&
                      std::isfinite(s.position.z));
                check(std::isfinite(s.yaw) && std::isfinite(s.speed));
                for (int i = 0; i < cCarState::kTIRES; ++i)
                    check(s.susStroke[i] >= -1.0f && s.susStroke[i] <= 1.0f);
            }
        }
    }
    return 0;
}
