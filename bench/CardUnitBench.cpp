// The card unit's paths against plain references, timed back to back in the same iterations
// (medians; "ratio" is ours over the reference):
// - the print image handed to the mailbox (setimagebuffer, turned) against memcpy of its 27,800
//   bytes (aim: within 4x);
// - a seven-layer avatar built from its file against a plain alpha-blend loop of the same seven
//   pictures (aim: within 2x);
// - one command's round trip through keshdaemon (a second process) against a two-process
//   shared-memory ping-pong, both polling every 1 ms (aim: within 1.5x).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchStats.h"
#include "platform/cardunit/CardUnitDaemon.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/AvatarBuilder.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"

namespace {

using benchstats::timePaired;
using namespace cardunit;

void BM_SetImageBuffer(benchmark::State& state)
{
    const int key = 0x4F000000 | int(getpid() & 0xFFFFF);
    CardUnitDaemon unit("/nonexistent", nullptr);
    if (!unit.create(key)) {
        state.SkipWithError("no shared memory");
        return;
    }
    sKeshLib::setMailboxKey(key);
    sKeshLib lib;
    if (!lib.open()) {
        state.SkipWithError("mailbox not attached");
        return;
    }
    std::vector<uint8_t> image(kEXPORT_SIZE);
    std::mt19937 random(3);
    for (uint8_t& b : image)
        b = uint8_t(random());
    std::vector<uint8_t> copy(kPRINT_IMAGE_SIZE);
    const auto t = timePaired(
        state, [&] { lib.setimagebuffer(image.data(), true); benchmark::ClobberMemory(); },
        [&] {
            std::memcpy(copy.data(), image.data(), kPRINT_IMAGE_SIZE);
            benchmark::ClobberMemory();
        });
    state.counters["ours_us"] = t.ours * 1e6;
    state.counters["memcpy_us"] = t.reference * 1e6;
    state.counters["ratio"] = t.ours / t.reference;
    lib.close();
    sKeshLib::setMailboxKey(kMAILBOX_KEY);
}
BENCHMARK(BM_SetImageBuffer)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Seven full-canvas layers, one a slot, of mixed alpha.
struct SevenLayers
{
    std::vector<uint8_t> file;
    std::vector<std::vector<uint32_t>> pictures;

    SevenLayers()
    {
        std::mt19937 random(11);
        auto put16 = [](std::vector<uint8_t>& b, uint16_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        std::vector<uint8_t> directory, data;
        for (int part = 1; part <= 7; ++part) {
            std::vector<uint8_t> r(32, 0);
            r[0] = uint8_t(0xE0 | part);
            r[2] = uint8_t(part);
            const uint32_t offset = uint32_t(data.size());
            std::memcpy(&r[4], &offset, 4);
            directory.insert(directory.end(), r.begin(), r.end());
            data.push_back(0);
            data.push_back(uint8_t(part));
            put16(data, 0);
            put16(data, 0);
            put16(data, 256);
            put16(data, 256);
            std::vector<uint32_t> picture(65536);
            for (uint32_t& px : picture) {
                const uint32_t alpha = (random() % 3 == 0) ? 0 : (random() % 2 ? 255 : 128);
                px = (uint32_t(random()) & 0xFFFFFF00u) | alpha;
                put32(data, px);
            }
            pictures.push_back(std::move(picture));
        }
        directory.push_back(0xF0);
        directory.resize(directory.size() + 31, 0);
        put32(file, 0xFFFFFFFFu);
        put32(file, uint32_t(32 + directory.size()));
        file.resize(32, 0);
        file.insert(file.end(), directory.begin(), directory.end());
        file.insert(file.end(), data.begin(), data.end());
    }
};

void BM_SevenLayerAvatar(benchmark::State& state)
{
    static const SevenLayers layers;
    std::vector<uint32_t> canvas(65536);
    size_t sink = 0;
    const auto t = timePaired(
        state,
        [&] {
            AVATAR_CATALOGUE catalogue;
            std::memset(&catalogue, 0, sizeof catalogue);
            for (int i = 0; i < 7; ++i)
                catalogue.ids[i] = i + 1;
            sink += avatar::build(layers.file.data(), layers.file.size(), catalogue,
                                  avatar::kBACKGROUND, false)
                        .size();
        },
        [&] {
            std::fill(canvas.begin(), canvas.end(), avatar::kBACKGROUND);
            for (const std::vector<uint32_t>& picture : layers.pictures)
                for (size_t i = 0; i < 65536; ++i) {
                    const uint32_t src = picture[i], a = src & 0xFF;
                    if (a == 0)
                        continue;
                    uint32_t& dst = canvas[i];
                    uint32_t out = 0xFF;
                    for (int shift = 8; shift <= 24; shift += 8) {
                        const uint32_t d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
                        out |= ((d * (255 - a) + s * a) / 255) << shift;
                    }
                    dst = out;
                }
            benchmark::DoNotOptimize(canvas.data());
        });
    benchmark::DoNotOptimize(sink);
    state.counters["ours_ms"] = t.ours * 1e3;
    state.counters["blend_ms"] = t.reference * 1e3;
    state.counters["ratio"] = t.ours / t.reference;
}
BENCHMARK(BM_SevenLayerAvatar)->Iterations(60)->Unit(benchmark::kMillisecond);

// keshdaemon on a folder of its own, stopped at the end.
struct Daemon
{
    pid_t pid = -1;
    int key = 0;
    int input = -1;
    explicit Daemon(const std::string& folder)
    {
        key = 0x50000000 | int(getpid() & 0xFFFFF);
        int in[2];
        if (pipe(in) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            ::close(in[1]);
            if (freopen("/dev/null", "w", stdout) == nullptr)
                _exit(126);
            execl(KESHDAEMON_PATH, "keshdaemon", "--folder", folder.c_str(), "--key",
                  std::to_string(key).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(in[0]);
        input = in[1];
    }
    ~Daemon()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (input >= 0)
            ::close(input);
        const int id = shmget(key_t(key), 0, 0);
        if (id >= 0)
            shmctl(id, IPC_RMID, nullptr);
    }
};

// The reference: a child process that answers a ping word with a pong, both sides looking every
// 1 ms.
struct PingPong
{
    int segment = -1;
    volatile uint32_t* words = nullptr;
    pid_t pid = -1;
    PingPong()
    {
        segment = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        if (segment < 0)
            return;
        words = static_cast<volatile uint32_t*>(shmat(segment, nullptr, 0));
        shmctl(segment, IPC_RMID, nullptr);
        words[0] = 0;
        words[1] = 0;
        pid = fork();
        if (pid == 0) {
            uint32_t seen = 0;
            for (;;) {
                const uint32_t ping = __atomic_load_n(&words[0], __ATOMIC_ACQUIRE);
                if (ping == 0xFFFFFFFFu)
                    _exit(0);
                if (ping != seen) {
                    seen = ping;
                    __atomic_store_n(&words[1], ping, __ATOMIC_RELEASE);
                }
                usleep(1000);
            }
        }
    }
    void roundTrip(uint32_t n)
    {
        __atomic_store_n(&words[0], n, __ATOMIC_RELEASE);
        while (__atomic_load_n(&words[1], __ATOMIC_ACQUIRE) != n)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PingPong()
    {
        if (pid > 0) {
            __atomic_store_n(&words[0], 0xFFFFFFFFu, __ATOMIC_RELEASE);
            waitpid(pid, nullptr, 0);
        }
    }
};

void BM_CommandRoundTrip(benchmark::State& state)
{
    benchstats::BenchFolder folder("cardunit_bench");
    Daemon daemon(folder.path());
    PingPong reference;
    if (daemon.pid <= 0 || reference.pid <= 0) {
        state.SkipWithError("no second process");
        return;
    }
    sKeshLib::setMailboxKey(daemon.key);
    sKeshLib lib;
    for (int i = 0; i < 500 && !lib.open(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!lib.isunitalive()) {
        state.SkipWithError("keshdaemon did not come up");
        return;
    }
    uint32_t n = 0;
    int failures = 0;
    const auto t = timePaired(
        state,
        [&] {
            if (!lib.execcmd(CMD_INITIALIZE, 1)) {
                ++failures;
                return;
            }
            lib.waitStep = 0;
            // As the card interface waits: a step that moved on is followed at once, else 1 ms.
            for (;;) {
                const int32_t step = lib.waitStep;
                if (lib.auto_wait() >= 0)
                    break;
                if (lib.waitStep == step)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        },
        [&] { reference.roundTrip(++n); });
    if (failures > 0)
        state.SkipWithError("a post was refused");
    state.counters["ours_ms"] = t.ours * 1e3;
    state.counters["pingpong_ms"] = t.reference * 1e3;
    state.counters["ratio"] = t.ours / t.reference;
    lib.close();
    sKeshLib::setMailboxKey(kMAILBOX_KEY);
}
BENCHMARK(BM_CommandRoundTrip)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
