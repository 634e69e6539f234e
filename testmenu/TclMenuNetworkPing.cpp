/*
 * Runs the pair link check as a small state machine in OnTick. Phase 0 sets the seat's fixed
 * address, phase 1 waits until it can be read back, phase 2 sends echo requests to the partner
 * seat and polls for the answer, phase 3 enables the exit guide and phase 4 rests. Finish leads
 * from a success or a failure to phase 3. OnEnter records the network settings before the first
 * tick changes them, and OnExit uses that record to restore them.
 */
#include "testmenu/TclMenuNetworkPing.h"

#include "cabinet/amOsinfo.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cConfig.h"
#include "cabinet/cSystem.h"
#include "testmenu/TclFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// The string items are built on these file-level buffers, and the page changes a line by rewriting
// its buffer. Instances of the page therefore share them.
char s_pingStatus[64] = "";
char s_pingSeat[64] = "";
char s_pingPair[64] = "";
const char* const g_strSeatNumber[TCL_MENU_NETWORK_TEST_TRVE::kSEATS] = {"SINGLE", "1P", "2P"};
constexpr uint32_t kSEAT_MASK = 0xFFFFFF00u;

// "a.b.c.d" into a host-order address, 0 for anything else.
uint32_t dottedAddress(const char* text)
{
    uint32_t address = 0;
    return cConfig::parseAddress(text, &address) ? address : 0;
}

} // namespace

TCL_MENU_NETWORK_TEST_TRVE::TCL_MENU_NETWORK_TEST_TRVE()
{
    // Allocation failure ends the program (operator new).
    m_ppItems = new TCL_ITEM*[kITEM_SLOTS]();
    Add(new TCL_TITLE_ITEM("NETWORK TEST"));
    Add(new TCL_STRING_ITEM("STATUS                      ", s_pingStatus));
    Add(new TCL_ITEM(" "));
    Add(new TCL_STRING_ITEM("CURRENT SEAT NUMBER         ", s_pingSeat));
    Add(new TCL_STRING_ITEM("PAIR LINK                   ", s_pingPair));
    Add(new TCL_ITEM(" "));
    m_pGuide = new TCL_GUIDE_ITEM("PRESS TEST BUTTON TO EXIT", 0);
    m_pGuide->SetVisible(0);
    Add(m_pGuide);
    SetCursor(-1);
}

TCL_MENU_NETWORK_TEST_TRVE::~TCL_MENU_NETWORK_TEST_TRVE()
{
    // m_ppItems owns the items, the guide included, so m_pGuide is not deleted on its own. Unused
    // slots are null from the value-initialised array, and deleting null does nothing.
    for (int32_t i = kITEM_SLOTS - 1; i >= 0; --i)
        delete m_ppItems[i];
    delete[] m_ppItems;
}

int TCL_MENU_NETWORK_TEST_TRVE::Add(TCL_ITEM* item)
{
    m_ppItems[m_nUsed++] = item;
    return AddItem(item);
}

const char* TCL_MENU_NETWORK_TEST_TRVE::GetStatus() const
{
    return s_pingStatus;
}

const char* TCL_MENU_NETWORK_TEST_TRVE::GetPair() const
{
    return s_pingPair;
}

const char* TCL_MENU_NETWORK_TEST_TRVE::GetSeat() const
{
    return s_pingSeat;
}

uint32_t TCL_MENU_NETWORK_TEST_TRVE::SeatAddress(int32_t seat)
{
    cSystem* system = tSingletonSupport<cSystem>::_pInstance;
    if (!system || seat < 0 || seat >= kSEATS)
        return 0;
    return dottedAddress(system->_config._aszPairSeatAddr[seat]);
}

long TCL_MENU_NETWORK_TEST_TRVE::sendPing(uint32_t address)
{
    const long sent = m_socket.Send(address);
    return sent < 0 ? 0 : sent;
}

int TCL_MENU_NETWORK_TEST_TRVE::recvPing()
{
    uint8_t datagram[2000];
    const long got = m_socket.Receive(datagram, sizeof datagram);
    // OnTick acts on 1 and 2 only; both 0 and -1 leave phase 2 counting down to the next attempt.
    if (got < 0)
        return -1;
    if (got == 0)
        return 0;
    const int type = TclPingReply(datagram, size_t(got), m_ulPartner);
    // Not the partner's, or too short to read: keep waiting.
    if (type < 0)
        return -1;
    m_socket.Close();
    if (type == 0) {
        std::fputs("received ICMP ECHO REPLY\n", stderr);
        return 1;
    }
    if (type == 8) {
        std::fputs("received ICMP ECHO (through)\n", stderr);
        return 0;
    }
    std::fprintf(stderr, "received ICMP %d\n", type);
    return 2;
}

void TCL_MENU_NETWORK_TEST_TRVE::OnEnter()
{
    m_pGuide->SetVisible(0);
    m_pGuide->SetExitOnDecide(0);
    m_nPhase = 0;
    m_nSeat = g_pBackup_eeprom ? g_pBackup_eeprom->getSeatNumber() : 0;
    TclFormat(s_pingSeat, sizeof s_pingSeat, "%s",
              m_nSeat < kSEATS ? g_strSeatNumber[m_nSeat] : "----");
    TclFormat(s_pingPair, sizeof s_pingPair, "----");
    amOsinfoNetworkProperty entry = {};
    // OnExit writes the address back only when this read succeeded; otherwise the entry fields
    // need not hold a real setting.
    m_bEntryRead = amOsinfoGetNetworkPropertyEth0(&entry) == AM_OSINFO_OK;
    m_ulEntryAddress = entry.address;
    m_ulEntryMask = entry.mask;
    m_bEntryDhcp = (entry.flags & AM_OSINFO_FLAG_DHCP) != 0;
    TCL_MENU::OnEnter();
}

void TCL_MENU_NETWORK_TEST_TRVE::OnExit()
{
    m_socket.Close();
    TclFormat(s_pingSeat, sizeof s_pingSeat, "     ");
    TclFormat(s_pingPair, sizeof s_pingPair, "     ");
    m_pGuide->SetVisible(0);
    m_pGuide->SetExitOnDecide(0);
    // The cabinet goes back to the address it had on entry: the same fixed address, or DHCP
    // again when it had its address from DHCP.
    if (m_bEntryRead) {
        if (m_bEntryDhcp)
            amOsinfoGetParamByDhcp(0);
        else
            amOsinfoModifyNetworkAdr(m_ulEntryAddress, m_ulEntryMask);
    }
    TCL_MENU::OnExit();
}

// Ends the test with the given texts. A null leaves that line as it stands, so the pair line stays
// at ---- when the seat has no address.
void TCL_MENU_NETWORK_TEST_TRVE::Finish(const char* status, const char* pair)
{
    if (status)
        TclFormat(s_pingStatus, sizeof s_pingStatus, "%s", status);
    if (pair)
        TclFormat(s_pingPair, sizeof s_pingPair, "%s", pair);
    m_nPhase = 3;
}

void TCL_MENU_NETWORK_TEST_TRVE::OnTick(uint32_t word)
{
    TCL_MENU::OnTick(word);
    ++m_nTicks;
    if (m_nPhase <= 2) {
        char dots[8] = {};
        // One more dot every 30 ticks, from none to five, then over again: at tick 95, 95 / 30 = 3
        // dots. The zeroed 8-byte array keeps the text terminated.
        std::memset(dots, '.', (m_nTicks / 30) % 6);
        TclFormat(s_pingStatus, sizeof s_pingStatus, "CHECKING%s", dots);
    }
    switch (m_nPhase) {
    case 0: {
        // Only seats 0 to 2 have an address.
        const uint32_t own = SeatAddress(m_nSeat);
        if (m_nSeat >= kSEATS || own == 0) {
            Finish("BAD  ", nullptr);
            break;
        }
        amOsinfoModifyNetworkAdr(own, kSEAT_MASK);
        m_nWait = kWAIT_TICKS;
        m_nPhase = 1;
        break;
    }
    case 1: {
        // Counts down from kWAIT_TICKS, so the address is read on up to 179 ticks and the 180th
        // gives up. A failed read just waits for the next tick, while a successful one with
        // another address ends the test at once.
        if (--m_nWait <= 0) {
            Finish("BAD  ", nullptr);
            break;
        }
        amOsinfoNetworkProperty now = {};
        if (amOsinfoGetNetworkPropertyEth0(&now) != AM_OSINFO_OK)
            break;
        std::fprintf(stderr, "IP Address: %08x\n", now.address);
        if (now.address != SeatAddress(m_nSeat)) {
            Finish("BAD  ", nullptr);
            break;
        }
        if (m_nSeat == 0) {
            Finish("GOOD ", "N/A  ");
            break;
        }
        m_ulPartner = SeatAddress(m_nSeat == 1 ? 2 : 1);
        m_nPhase = 2;
        sendPing(m_ulPartner);
        m_nWait = kWAIT_TICKS;
        m_nRetry = kATTEMPTS;
        break;
    }
    case 2: {
        // Bits 3 and 4 of the tick count make the text blink: blank for 8 ticks of each 32, shown
        // for the other 24.
        const bool shown = (m_nTicks & 0x18) != 0;
        TclFormat(s_pingPair, sizeof s_pingPair, "%s", shown ? "CHECKING" : "");
        if (--m_nWait <= 0) {
            m_socket.Close();
            // The first request went out in phase 1, so kATTEMPTS = 10 allows nine more from here:
            // ten requests of 180 ticks each, 1800 ticks in all, before the line goes BAD.
            if (--m_nRetry > 0) {
                sendPing(m_ulPartner);
                m_nWait = kWAIT_TICKS;
            } else {
                Finish("BAD  ", "BAD  ");
            }
            break;
        }
        const int answer = recvPing();
        if (answer == 1)
            Finish("GOOD ", "GOOD ");
        else if (answer == 2)
            Finish("BAD  ", "BAD  ");
        break;
    }
    case 3:
        for (int32_t i = 0; i < kITEM_SLOTS; ++i)
            if (m_ppItems[i])
                m_ppItems[i]->SetDisabled(0);
        m_pGuide->SetVisible(1);
        m_pGuide->SetExitOnDecide(1);
        SetCursor(-1);
        m_nPhase = 4;
        break;
    default:
        break;
    }
}
