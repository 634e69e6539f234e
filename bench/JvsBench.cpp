// One frame's JVS poll with the in-process baseboard and the simulated cabinet board: the node's
// input request with the two lamp bytes queued as the input device's post-update does, sent
// through a command block, answered in JVS framing, collected and decoded, plus the push-switch
// read. Measured against 1% of a 60 Hz frame (167 us, the "budget_ratio" counter: below 1 fits).
// The framing alone (request and reply encoded and decoded, no board and no command block) is
// timed apart, so that the share of the codec shows.

#include <benchmark/benchmark.h>

#include "cabinet/sInterfaceJvsManager.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "platform/baseboard/amJvs.h"

namespace {

constexpr double kBudgetSeconds = 0.01 / 60.0; // 1% of a 60 Hz frame

void setBudgetCounter(benchmark::State& state)
{
    state.counters["budget_ratio"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBudgetSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_JvsFramePoll(benchmark::State& state)
{
    using Jvs = _sInterfaceJvsManager;
    if (Jvs::initialize() != 1) {
        state.SkipWithError("no node detected");
        return;
    }
    amJvsSimBoard& board = *Jvs::getSimBoard();
    board.setSwitchByte(0, 0, 0x82);
    board.setAnalog(0, 0x9A40);
    board.setAnalog(1, 0x4400);
    uint8_t lamps[2] = {0x80, 0x00};
    for (auto _ : state) {
        lamps[0] ^= 0x40;
        Jvs::setGeneralOutput(1, 2, lamps);
        Jvs::executeReq();
        Jvs::executeAck();
        benchmark::DoNotOptimize(Jvs::getNodeInfo(Jvs::NODE_1ST).aucSwitch[1]);
    }
    if (Jvs::getNodeInfo(Jvs::NODE_1ST).ulUpdates < state.iterations())
        state.SkipWithError("a frame went undecoded");
    if (Jvs::getCounters().badSum || Jvs::getCounters().badReply)
        state.SkipWithError("a reply was refused");
    Jvs::terminate();
    setBudgetCounter(state);
}
BENCHMARK(BM_JvsFramePoll)->Unit(benchmark::kMicrosecond);

// The framing of the same exchange: the request and a reply of the same size encoded and decoded.
void BM_JvsFramingOnly(benchmark::State& state)
{
    const amJvsPollLayout layout = {2, 2, 2, 8, 2};
    const uint8_t lamps[2] = {0x80, 0x00};
    uint8_t request[kAM_JVS_MAX_DATA];
    const int requestSize = amJvsBuildPoll(layout, lamps, request, sizeof request);
    // status, switches (report, system, 2 x 2), coins (report, 2 x 2), analogue (report, 8 x 2),
    // output (report)
    uint8_t reply[1 + 6 + 5 + 17 + 1] = {1, 1, 0, 0x82, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    reply[29] = 1;
    uint8_t wire[kAM_JVS_MAX_FRAME];
    for (auto _ : state) {
        amJvsFrame frame;
        size_t used = 0;
        int n = amJvsEncode(1, request, size_t(requestSize), wire, sizeof wire);
        amJvsDecode(wire, size_t(n), &frame, &used, nullptr);
        n = amJvsEncode(0, reply, sizeof reply, wire, sizeof wire);
        amJvsDecode(wire, size_t(n), &frame, &used, nullptr);
        amJvsInputs inputs;
        benchmark::DoNotOptimize(amJvsParsePoll(layout, frame.data, frame.count, &inputs));
    }
    setBudgetCounter(state);
}
BENCHMARK(BM_JvsFramingOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
