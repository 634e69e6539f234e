// In-shop status records at the server monitor's processPacket, from any of four senders (the
// box, the pair, a stranger, the pair's address on another port) and of any length, after the
// monitor was brought to one of four states (searching, box found, pair counting, linked). The
// monitor has no socket here, so nothing is sent. Input: a state byte (bits 0-1 the state, bit 2
// the game in its attract loop, where a live-cast request is taken, bit 3 the game in its
// start-up scene, bit 4 the game asking the pair to watch its race: the 948 bytes after the state
// byte are then the race's description, zeros where the input ends), then records as a sender
// byte, a two-byte length (little-endian) and that many bytes. A live-cast description the
// monitor took is read as the live race reads it: every text within its field. A cast the game
// asked for ends with the game's end notice, after which the monitor is no caster.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cabinet/cSystem.h"
#include "fuzz/FuzzSupport.h"
#include "net/cHostEntry.h"
#include "net/cStoreServerMonitor.h"
#include "net/cUDPSocket.h"

namespace {

constexpr uint32_t kBOX = 0x0A4D0001u;
constexpr uint32_t kPAIR = 0x0A4D0003u;
constexpr uint32_t kSTRANGER = 0x0A4D0009u;

cSystem* g_machine = nullptr;
bool g_attract = false;
bool g_startup = false;

bool attract()
{
    return g_attract;
}

bool startupScene()
{
    return g_startup;
}

template <size_t N>
void checkText(const char (&field)[N])
{
    fuzzsupport::check(strnlen(field, N) < N);
}

sHostStatus record(uint32_t type, uint8_t seat, char group, uint32_t address)
{
    sHostStatus r;
    r.init();
    r.nType = type;
    r.nFlags = sHostStatus::kFLAG_VALID;
    r.ucSeat = seat;
    r.cGroup = group;
    r.nAddress = address;
    return r;
}

void deliver(cStoreServerMonitor& monitor, uint32_t from, uint16_t port, const void* data,
             long length)
{
    cHostEntry sender;
    sender.set(from, port);
    monitor.processPacket(sender, data, length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (g_machine == nullptr) {
        g_machine = new cSystem;
        cSystem::_pInstance = g_machine;
        g_machine->_config._bStoreUseServerMonitor = true;
        g_machine->_config.setSeat(1);
        g_storeMonitorHooks.isAttract = &attract;
        g_storeMonitorHooks.isStartupScene = &startupScene;
    }
    g_attract = (data[0] & 4) != 0;
    g_startup = (data[0] & 8) != 0;
    auto monitor = std::make_unique<cStoreServerMonitor>();
    monitor->usPort = 0;
    monitor->nBindAddress = 0x7F000001u;
    monitor->usMatchPort = 0;
    if (monitor->prepare() != 1)
        return 0;
    delete monitor->pSocket;
    monitor->pSocket = nullptr;
    const int state = data[0] & 3;
    if (state >= 1) {
        const sHostStatus announce = record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', kBOX);
        deliver(*monitor, kBOX, 13346, &announce, sizeof announce);
    }
    if (state >= 2) {
        const sHostStatus search = record(HOST_STATUS_PAIR_SEARCH, 2, 'A', kPAIR);
        deliver(*monitor, kBOX, 13346, &search, sizeof search);
    }
    if (state >= 3) {
        const sHostStatus alive = record(HOST_STATUS_ALIVE, 2, 'A', kPAIR);
        for (int i = 0; i < 11; ++i)
            deliver(*monitor, kPAIR, 13346, &alive, sizeof alive);
    }
    static const uint32_t kSENDERS[4] = {kBOX, kPAIR, kSTRANGER, kPAIR};
    size_t at = 1;
    if ((data[0] & 16) != 0) {
        // The caster's side: the pair's answers to the request come as records below.
        cNetLiveRaceInfo cast;
        std::memset(&cast, 0, sizeof cast);
        const size_t given = size - at < sizeof cast ? size - at : sizeof cast;
        std::memcpy(&cast, data + at, given);
        at += given;
        monitor->requestLiveCasting(cast);
    }
    while (at + 3 <= size) {
        const uint8_t who = data[at] & 3;
        const size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        const size_t take = length < size - at ? length : size - at;
        deliver(*monitor, kSENDERS[who], who == 3 ? 40000 : 13346, data + at, long(take));
        at += take;
    }
    // The words stay within their enumerations whatever came in.
    if (monitor->nState.load() < 0 || monitor->nState.load() > 3 || monitor->nLinkState.load() < 0
        || monitor->nLinkState.load() > 3 || monitor->nLiveCastRole.load() < 0
        || monitor->nLiveCastRole.load() > 2)
        std::abort();
    if (monitor->bLiveInfoReceived.load()) {
        const cNetLiveRaceInfo info = monitor->getLiveRaceInfo();
        if (!info.isSound(uint32_t(256)))
            std::abort();
        for (const cLiveCharaInfo& c : info.chara) {
            checkText(c.name);
            checkText(c.teamName);
            checkText(c.shopName);
            checkText(c.comment);
        }
        // The live race's answers once it is ready and when it leaves.
        monitor->sendLiveCastingCtrl(LIVECAST_VIEWER_READY);
        monitor->sendLiveCastingCtrl(LIVECAST_VIEWER_STOPPED);
    }
    if ((data[0] & 16) != 0) {
        monitor->sendLiveCastingCtrl(LIVECAST_END);
        if (monitor->nLiveCastRole.load() == cStoreMonitor::LIVECAST_CASTER)
            std::abort();
    }
    monitor->destroy();
    return 0;
}
