// Fuzz target: any stream of datagrams offered to the versus car-state watcher, as the UDP
// client's watch thread offers them, between frames of a network car (no match interface: the
// packets read as they came) and of an opponent receiver racing on the test bench's circuit
// (under an online match interface with a key: the watcher and the car decipher what they read).
//
// The input is a list of steps, each an opcode byte:
//   op % 4 == 0 or 1: a datagram: a u16 length (little-endian, at most 1,472), then its bytes;
//                     bit 2 of op: from the peer's address, else from another one; bit 3: the
//                     sender id field (offset 8) forced to the peer's id and the receiver id
//                     (offset 12) to the own one, so that more datagrams reach the later checks;
//                     bit 4: online, sent as the peer's UDP side sends it (the whole blocks after
//                     the header enciphered under the match key), so that what the receiver
//                     deciphers is what the bytes say; else as it is.
//   op % 4 == 2:      the next byte % 8 + 1 frames of 16 ms.
//   op % 4 == 3:      a signed 32-bit jump of the clock (the next four bytes) for the network car.
// Checked after every frame: the shown pose and speed are finite; the receiver's path position
// lies in its guide path and its prediction within its bounds (offsets +-7, catch-up 0..50);
// no ring holds more than 64 packets.
#include <arpa/inet.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cRingQueueBuffer.h"
#include "car/OtherCarPath.h"
#include "car/cNetTolvaCarReceiver.h"
#include "car/cNetworkCar.h"
#include "car/cUDPVehicleWatcher.h"
#include "car/pktVehicleTolva.h"
#include "carmodel/state/cCarState.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/UdpCipherFuzz.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "tests/car/CarHarness.h"

namespace {

constexpr uint32_t kPEER_ID = 1;
constexpr uint32_t kOWN_ID = 2;
const unsigned char kKEY[16] = {0x5D, 0x02, 0xB8, 0x61, 0x3F, 0xC4, 0x97, 0x1A,
                                0xE0, 0x4B, 0x76, 0x28, 0x0D, 0xF3, 0x85, 0x6C};
constexpr uint16_t kPEER_PORT = 5000;

using fuzzsupport::check;

void checkState(const cCarState& s)
{
    check(std::isfinite(s.position.x) && std::isfinite(s.position.y) && std::isfinite(s.position.z));
    check(std::isfinite(s.pitch) && std::isfinite(s.yaw) && std::isfinite(s.roll));
    check(std::isfinite(s.speed) && std::isfinite(s.throttle) && std::isfinite(s.brake));
    for (int i = 0; i < cCarState::kTIRES; ++i)
        check(s.susStroke[i] >= -1.0f && s.susStroke[i] <= 1.0f);
}

using Reader = fuzzsupport::ByteReader;

// Walks the input: datagrams go to offer, frames to frame.
void play(const uint8_t* data, size_t size,
          const std::function<void(const uint8_t*, long, bool, bool)>& offer,
          const std::function<void()>& frame, const std::function<void(int32_t)>& jump)
{
    Reader r{data, size};
    std::vector<uint8_t> datagram;
    while (r.more()) {
        const uint8_t op = r.byte();
        switch (op % 4) {
        case 0:
        case 1: {
            const size_t length = r.u16() % (size_t(cUDPClient::kMAX_DATAGRAM) + 1);
            datagram.assign(length, 0);
            for (size_t i = 0; i < length; ++i)
                datagram[i] = r.byte();
            if ((op & 8) != 0 && length >= 12) {
                datagram[8] = uint8_t(kPEER_ID);
                datagram[9] = datagram[10] = datagram[11] = 0;
            }
            if ((op & 8) != 0 && length >= 16) {
                datagram[12] = uint8_t(kOWN_ID);
                datagram[13] = datagram[14] = datagram[15] = 0;
            }
            offer(datagram.data(), long(length), (op & 4) != 0, (op & 16) != 0);
            break;
        }
        case 2:
            for (int n = r.byte() % 8 + 1; n > 0; --n)
                frame();
            break;
        default:
            jump(int32_t(r.u32()));
            break;
        }
    }
    frame();
}

// The watch thread's offer: the receive record, then the datagram.
void offerTo(cUDPWatcher* watcher, const uint8_t* bytes, long length, bool fromPeer, uint32_t clock)
{
    if (watcher == nullptr)
        return;
    std::vector<uint8_t> buffer(sizeof(sUDPReceiveRecord) + size_t(length));
    sUDPReceiveRecord record;
    record.address = htonl(fromPeer ? cHostEntry::kLOOPBACK : 0x7F000002u);
    record.port = htons(40000);
    record.size = length >= 4 ? uint32_t(bytes[2] | bytes[3] << 8) : 0;
    record.clock = clock;
    std::memcpy(buffer.data(), &record, sizeof record);
    if (length > 0)
        std::memcpy(buffer.data() + sizeof record, bytes, size_t(length));
    watcher->notify(buffer.data(), length);
    check(watcher->pQueue == nullptr || watcher->pQueue->getCount() <= watcher->nQueueDepth);
}

struct InDataFolder
{
    InDataFolder()
    {
        std::string error;
        if (!car_harness::Data::setUp(&error)) {
            std::fprintf(stderr, "versus_packet: no test data: %s\n", error.c_str());
            std::abort();
        }
    }
    ~InDataFolder() { car_harness::Data::leave(); }
    InDataFolder(const InDataFolder&) = delete;
    InDataFolder& operator=(const InDataFolder&) = delete;
};

void networkCar(const uint8_t* data, size_t size)
{
    cCarState state;
    state.init();
    cCarState* ref = &state;
    cNetworkCar car(kPEER_ID);
    car.carState = &ref;
    car.init(0);
    check(car.watcher != nullptr);
    uint32_t clock = 0;
    play(
        data, size,
        [&](const uint8_t* b, long n, bool fromPeer, bool) {
            offerTo(car.watcher, b, n, fromPeer, clock);
        },
        [&] {
            clock += 16;
            car.tick(clock);
            checkState(state);
        },
        [&](int32_t jump) { clock += uint32_t(jump); });
}

void receiver(const uint8_t* data, size_t size)
{
    const InDataFolder inFolder;
    car_harness::Rig::CarSetup other;
    other.carId = car_harness::kOTHER_CAR;
    car_harness::Rig rig(car_harness::kCIRCUIT, 0, {car_harness::Rig::CarSetup(), other}, 0,
                         {nullptr, [](cCharacter*, cCharacter*) -> cCarProgram* {
                              return new cNetTolvaCarReceiver(kPEER_ID);
                          }});
    auto& rx = static_cast<cNetTolvaCarReceiver&>(*rig.actor(1).carProgram);
    check(rx.watcher != nullptr);
    rig.start();
    play(
        data, size,
        [&](const uint8_t* b, long n, bool fromPeer, bool enciphered) {
            std::vector<uint8_t> datagram(b, b + n);
            if (enciphered)
                fuzzsupport::encipherAsPeer(datagram, kKEY);
            offerTo(rx.watcher, datagram.data(), n, fromPeer, uint32_t(rig.race().getActorClock()));
        },
        [&] {
            rig.frame({});
            checkState(rig.state(1));
            check(rx.pathPos >= 0.0f && rx.pathPos <= float(kOTHER_CAR_PATH_POINTS - 1));
            check(std::fabs(rx.prediction.offsetX) <= 7.0f && std::fabs(rx.prediction.offsetZ) <= 7.0f);
            check(rx.prediction.catchUp >= 0.0f && rx.prediction.catchUp <= 50.0f);
            check(std::fabs(rx.offsetX) <= 7.0f && std::fabs(rx.offsetZ) <= 7.0f);
            check(std::isfinite(rx.pace) && std::isfinite(rx.peerDifference));
        },
        [](int32_t) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cUDPClient client;
    client.initialize();
    cUDPClient::_pInstance = &client;
    cHostEntry peer;
    peer.set(cHostEntry::kLOOPBACK, kPEER_PORT);
    client.setPeerHost(peer);
    networkCar(data, size);
    {
        cGameSession session;
        cGameSession::_pInstance = &session;
        cMatchInterfaceQuarnet online;
        online.pUdp = new Torv_UDP_Match;
        online.pUdp->nOwnId = kOWN_ID;
        online.pUdp->nPeerId = kPEER_ID;
        online.pUdp->setKey(kKEY);
        session.setMatchInterface(&online);
        receiver(data, size);
        session.setMatchInterface(nullptr);
        cGameSession::_pInstance = nullptr;
        // The interface's destruction deletes the current UDP client: this one is on the stack.
        cUDPClient::_pInstance = nullptr;
    }
    cUDPClient::_pInstance = nullptr;
    return 0;
}
