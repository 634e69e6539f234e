// Fuzz target: any bytes as live-cast packets handed to two live-cast cars (car blocks 0 and 1),
// as the live race view hands what it receives, and through the live race's watcher into two
// more. The input is a list of packets, each a u16 length (little-endian, at most 1,472) and its
// bytes, followed by one byte: bits 0..2 frames of 16 ms to run after it, bit 6 the datagram from
// a stranger's address (for the watcher), bit 7 a clock jump of that many seconds back.
// Checked: a packet is queued only when it is exactly 152 bytes with its tag, size field and
// finite floats in the car's block; the watcher takes one only from the paired address, whole
// for both cars or for neither, and keeps its race time; after every frame the shown pose and
// speed are finite and the ring holds at most 64 packets.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <initializer_list>

#include "app/cRingQueueBuffer.h"
#include "car/cNetworkCar.h"
#include "car/pktVehicleTolva.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "seq/replay/cUDPVLWatcher.h"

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
    BoundLiveCar watched[2] = {BoundLiveCar(0), BoundLiveCar(1)};
    constexpr uint32_t kPAIR = 0x0100007Fu; // 127.0.0.1, network order
    cUDPVLWatcher watcher(kPAIR);
    watcher.setCars(&watched[0].car, &watched[1].car, 2);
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
            const int32_t before = c.car.getFrameCount();
            pktVehicleTolva block;
            const bool valid = readLiveCastBlock(packet, long(length), c.car.carIndex, &block);
            check(isLiveCastBlockReadable(packet, long(length), c.car.carIndex) == valid);
            check(c.car.addPacket(packet, long(length)) == valid);
            check(c.car.getFrameCount() <= cLiveNetCar::kRING);
            if (!valid)
                check(c.car.getFrameCount() == before);
        }
        {
            const int32_t before[2] = {watched[0].car.getFrameCount(), watched[1].car.getFrameCount()};
            const uint32_t field = length >= 4 ? uint32_t(packet[2] | packet[3] << 8) : 0;
            const uint32_t from = (control & 0x40) != 0 ? 0x0200007Fu : kPAIR;
            pktVehicleTolva block;
            const bool whole = length == 152 && field == 152 && from == kPAIR
                               && readLiveCastBlock(packet, long(length), 0, &block)
                               && readLiveCastBlock(packet, long(length), 1, &block);
            check(watcher.take(packet, long(length), field, from) == whole);
            for (int k = 0; k < 2; ++k) {
                const int32_t now = watched[k].car.getFrameCount();
                check(now <= cLiveNetCar::kRING);
                check(whole ? now == std::min(before[k] + 1, cLiveNetCar::kRING) : now == before[k]);
            }
            if (whole)
                check(watcher.lastRaceTime.load() == nuvo::loadLE<int32_t>(packet + 16)
                      && watcher.conditions[1].load() == nuvo::loadLE<int32_t>(packet + 148));
        }
        if ((control & 0x80) != 0)
            clock -= uint32_t(control & 0x7F) * 1000u;
        for (int n = control & 7; n >= 0; --n) {
            clock += 16;
            for (BoundLiveCar* c : {&cars[0], &cars[1], &watched[0], &watched[1]}) {
                c->car.tick(clock);
                const cCarState& s = c->state;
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
