// Fuzz target: status records at the pair-link monitor (two cabinets linked directly, no box
// host) from its destination or from a stranger, of any length. Input: a state byte (bit 0 the
// own seat is 2, else 1; bit 1 the game in its attract loop, where a live-cast request is taken;
// bit 2 accepting a pairing first), then records as a sender byte (bit 0 a stranger), a two-byte
// length (little-endian) and that many bytes. Each record is followed by one pass of the
// monitor's job. Checked: the state words stay within their enumerations, only a record from the
// destination moves them, and a live-cast description the monitor took is sound, its texts
// within their fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "cabinet/cSystem.h"
#include "fuzz/FuzzSupport.h"
#include "net/cHostEntry.h"
#include "net/cStorePairLinkMonitor.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kDESTINATION = 0x7F000005u;
constexpr uint32_t kSTRANGER = 0x7F000009u;

cSystem* g_machine = nullptr;
bool g_attract = false;

bool attract()
{
    return g_attract;
}

template <size_t N>
void checkText(const char (&field)[N])
{
    check(strnlen(field, N) < N);
}

struct Words
{
    int32_t state, link, result, role;
    bool received;
    bool operator==(const Words&) const = default;
};

Words wordsOf(const cStorePairLinkMonitor& m)
{
    return {m.nState.load(), m.nLinkState.load(), m.nResult.load(), m.nLiveCastRole.load(),
            m.bLiveInfoReceived.load()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (g_machine == nullptr) {
        g_machine = new cSystem;
        cSystem::_pInstance = g_machine;
        // Port 0: the monitor's socket takes a free one.
        g_machine->_config._usStoreNetmonitorPort = 0;
        g_storeMonitorHooks.isAttract = &attract;
    }
    g_machine->_config.setSeat((data[0] & 1) != 0 ? 2 : 1);
    g_attract = (data[0] & 2) != 0;
    auto monitor = std::make_unique<cStorePairLinkMonitor>();
    monitor->usPort = 0;
    monitor->nBindAddress = cHostEntry::kLOOPBACK;
    monitor->destination.set(kDESTINATION, 40000);
    if (monitor->preparePairLink() != 1)
        return 0;
    if ((data[0] & 4) != 0)
        monitor->setAcceptPairingMode();
    size_t at = 1;
    while (at + 3 <= size) {
        const bool stranger = (data[at] & 1) != 0;
        const size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        const size_t take = length < size - at ? length : size - at;
        cHostEntry sender;
        sender.set(stranger ? kSTRANGER : kDESTINATION, 40000);
        const Words before = wordsOf(*monitor);
        monitor->processPacket(sender, data + at, long(take));
        if (stranger)
            check(wordsOf(*monitor) == before);
        monitor->pass();
        at += take;
        const Words now = wordsOf(*monitor);
        check(now.state >= 0 && now.state <= 3 && now.link >= 0 && now.link <= 3);
        check(now.role >= 0 && now.role <= 2);
        if (now.received) {
            const cNetLiveRaceInfo info = monitor->getLiveRaceInfo();
            check(info.isSound(uint32_t(256)));
            for (const cLiveCharaInfo& c : info.chara) {
                checkText(c.name);
                checkText(c.teamName);
                checkText(c.shopName);
                checkText(c.comment);
            }
        }
    }
    monitor->destroy();
    return 0;
}
