// The versus cars' two per-frame costs, each against a reference in the same iterations.
//   receive: one frame of a network car with 64 packets queued in its watcher's ring (every one
//   due): getNextFrame decodes and reads each, the stream car's tick consumes them and checks the
//   course at the extrapolated point, against the same 64 ring reads with a copy of each packet
//   alone. The ring is filled before each side, untimed. Counters: receive_us, ring_us,
//   receive_over_ring (aim: within 3) and receive_frame_percent (aim: under 0.5 % of a 60 Hz
//   frame).
//   send: the sender's custom update building one packet and sending it through the UDP client to
//   a socket on loopback, against a plain sendto of 112 bytes to the same socket. Counters:
//   send_us, sendto_us, send_over_sendto (aim: within 1.5).
// Medians of per-iteration times. The network car and the sender run on the test bench's circuit.
#include "app/cRingQueueBuffer.h"
#include "bench/BenchStats.h"
#include "car/cNetTolvaCarSender.h"
#include "car/cNetworkCar.h"
#include "car/cUDPVehicleWatcher.h"
#include "car/pktVehicleTolva.h"
#include "carmodel/state/cCarState.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"
#include "player/cGameSession.h"
#include "tests/car/CarHarness.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace car_harness;
using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

constexpr double kFRAME_SECONDS = 1.0 / 60.0;
constexpr int kQUEUED = 64;

struct Bench
{
    Bench()
    {
        std::string error;
        ready = Data::setUp(&error);
        if (!ready) {
            failure = error;
            return;
        }
        session.setSeat(0);
        session.setOpponent(new TestCharacter(kOTHER_CAR));
        session.setMatchInterface(&match);
        cGameSession::_pInstance = &session;
        client.initialize();
        client.nBindAddress = cHostEntry::kLOOPBACK;
        cHostEntry any;
        any.set(cHostEntry::kLOOPBACK, 0);
        client.create(any, any); // no job queue: the benchmark fills the rings itself
        cUDPClient::_pInstance = &client;
        listener.open();
        listener.bindTo(0, cHostEntry::kLOOPBACK);
        cHostEntry peer;
        peer.set(cHostEntry::kLOOPBACK, listener.localPort());
        client.setPeerHost(peer);
        plain.open();
    }
    ~Bench()
    {
        cUDPClient::_pInstance = nullptr;
        session.setMatchInterface(nullptr);
        session.setRace(nullptr);
        cGameSession::_pInstance = nullptr;
        Data::leave();
    }
    void drain()
    {
        uint8_t buffer[256];
        cHostEntry from;
        while (listener.receiveFrom(&from, buffer, sizeof buffer) > 0) {
        }
    }

    bool ready = false;
    std::string failure;
    cGameSession session;
    cMatchInterfaceStoreNet match;
    cUDPClient client;
    cUDPSocket listener;
    cUDPSocket plain;
};

Bench& bench()
{
    static Bench b;
    return b;
}

// 64 packets of a car moving along x, race times from `first`, 16 ms apart.
std::vector<std::vector<uint8_t>> packets(int32_t first)
{
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < kQUEUED; ++i) {
        pktVehicleTolva p;
        p.sender = 1;
        p.raceTime = first + 16 * i;
        p.position[0] = 300.0f + 0.5f * float(i);
        p.position[1] = 0.0f;
        p.position[2] = -40.0f;
        p.angles[1] = 3.0f;
        p.accel = 200;
        std::vector<uint8_t> b(pktVehicleTolva::kSIZE);
        writeVehicleTolva(p, b.data());
        out.push_back(std::move(b));
    }
    return out;
}

void fill(cRingQueueBuffer& ring, const std::vector<std::vector<uint8_t>>& records)
{
    for (const std::vector<uint8_t>& r : records)
        ring.add(r.data(), long(r.size()));
}

void BM_ReceiveFrame(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError(b.failure.c_str());
        return;
    }
    Rig rig(kCIRCUIT, 0, {Rig::CarSetup(), Rig::CarSetup()}, 0,
            {nullptr, [](cCharacter*, cCharacter*) -> cCarProgram* { return new cNetworkCar(1); }});
    b.session.setRace(&rig.race());
    auto& car = static_cast<cNetworkCar&>(*rig.actor(1).carProgram);
    if (car.watcher == nullptr) {
        state.SkipWithError("the network car has no watcher");
        return;
    }
    cRingQueueBuffer reference(pktVehicleTolva::kSIZE, kQUEUED);
    cCarState copies;
    copies.init();
    std::vector<double> ours, plain;
    uint32_t clock = 0;
    int32_t consumed = 0;
    for (auto _ : state) {
        const auto records = packets(int32_t(clock));
        clock += 16 * kQUEUED;
        fill(*car.watcher->pQueue, records);
        const int32_t before = car.consumedFrames;
        const auto t0 = Clock::now();
        car.tick(clock);
        const auto t1 = Clock::now();
        consumed += car.consumedFrames - before;

        fill(reference, records);
        uint8_t slot[pktVehicleTolva::kSIZE];
        const auto t2 = Clock::now();
        for (int i = 0; i < kQUEUED; ++i) {
            reference.get(slot);
            std::memcpy(&copies.position, slot + 32, 12);
            benchmark::DoNotOptimize(slot);
        }
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        ours.push_back(secondsBetween(t0, t1));
        plain.push_back(secondsBetween(t2, t3));
    }
    if (consumed != int32_t(ours.size()) * kQUEUED)
        state.SkipWithError("not every queued packet was consumed");
    const double o = median(ours), r = median(plain);
    state.counters["receive_us"] = o * 1e6;
    state.counters["ring_us"] = r * 1e6;
    state.counters["receive_over_ring"] = r > 0 ? o / r : 0;
    state.counters["receive_frame_percent"] = o / kFRAME_SECONDS * 100.0;
    b.session.setRace(nullptr);
}
BENCHMARK(BM_ReceiveFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_SendPacket(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError(b.failure.c_str());
        return;
    }
    Rig rig(kCIRCUIT, 0, {Rig::CarSetup()}, 0,
            {[](cCharacter* driver, cCharacter*) -> cCarProgram* { return new cNetTolvaCarSender(driver); }});
    b.session.setRace(&rig.race());
    rig.start();
    rig.frame({});
    auto& sender = static_cast<cNetTolvaCarSender&>(rig.car());
    cHostEntry to;
    to.set(cHostEntry::kLOOPBACK, b.listener.localPort());
    uint8_t raw[pktVehicleTolva::kSIZE] = {};
    std::vector<double> ours, plain;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sender.customUpdate();
        const auto t1 = Clock::now();
        b.plain.sendTo(to, raw, pktVehicleTolva::kSIZE);
        const auto t2 = Clock::now();
        b.drain();
        ours.push_back(secondsBetween(t0, t1));
        plain.push_back(secondsBetween(t1, t2));
    }
    if (sender.failedSends != 0)
        state.SkipWithError("a send failed");
    const double o = median(ours), r = median(plain);
    state.counters["send_us"] = o * 1e6;
    state.counters["sendto_us"] = r * 1e6;
    state.counters["send_over_sendto"] = r > 0 ? o / r : 0;
    b.session.setRace(nullptr);
}
BENCHMARK(BM_SendPacket)->Iterations(20000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
