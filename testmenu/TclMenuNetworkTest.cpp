/*
 * Checks the cabinet's network links one after another, a step at a time from OnTick, and writes
 * each outcome into a text buffer given to a line of the page. g_enmTestPhase selects the link and
 * g_enmDnsPhase the step inside it, so a step that moves on to another link must leave the latter
 * at 0. The store server and the partner cabinet are judged by the UDP records received, the
 * remote servers by name lookup and a connection test, and authorisation by a flag of
 * cQuarnetWrapper. OnEnter must run first, since it creates the socket without which OnTick does
 * no test.
 */
#include "testmenu/TclMenuNetworkTest.h"

#include "cabinet/amOsinfo.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cConfig.h"
#include "cabinet/cSystem.h"
#include "net/cHostEntry.h"
#include "net/cQuarnetWrapper.h"
#include "net/cUDPSocket.h"
#include "testmenu/TclFormat.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

char s_status[64] = "";
char s_results[TCL_MENU_NETWORK_TEST_TRV::kLINES][64] = {};
int32_t g_enmTestPhase = TCL_MENU_NETWORK_TEST_TRV::PHASE_START;
// 0 idle, 2 waiting, 3 result.
int32_t g_enmDnsPhase = 0;
// Set by a BAD line and cleared in OnEnter only. N/A lines do not set it, so a run whose remote
// checks are left out can still end GOOD.
uint8_t g_isTestError = 0;
uint8_t g_isInvalidGateway = 0;
// Becomes 1 when a server connection or the authorisation succeeds. The AUTH, MATCH and USERDB
// checks do not start without it.
uint8_t g_isAllowedExternal = 0;
uint32_t s_ticks = 0;
uint16_t s_storePort = sHostStatus::kPORT;

constexpr const char* kGOOD = "GOOD ";
constexpr const char* kBAD = "BAD  ";
constexpr const char* kNA = "N/A  ";
constexpr const char* kCHECK = "\tCHECK\t";
constexpr const char* kCLEARED = "     ";

constexpr const char* kCAPTIONS[TCL_MENU_NETWORK_TEST_TRV::kLINES] = {
    "IN-SHOP SERVER LINK --- ", "PAIR LINK           --- ", "Quarnet             --- ",
    "Quarnet  AUTH       --- ", "MATCHING SERVER     --- ", "USER DB  SERVER     --- ",
};

cSystem* machine()
{
    return tSingletonSupport<cSystem>::_pInstance;
}

// "a.b.c.d/n": the network and its prefix length (24 without one).
bool parseNetwork(const char* text, uint32_t& address, int& prefix)
{
    if (!text)
        return false;
    const char* slash = std::strchr(text, '/');
    char dotted[16];
    const size_t length = slash ? size_t(slash - text) : std::strlen(text);
    if (length >= sizeof dotted)
        return false;
    std::memcpy(dotted, text, length);
    dotted[length] = '\0';
    if (!cConfig::parseAddress(dotted, &address))
        return false;
    prefix = 24;
    if (!slash)
        return true;
    int value = 0;
    const char* p = slash + 1;
    // At most two digits and at most 32: /24 goes 2, then 24; /33 fails on its value and /240 on
    // its third digit. The check after the loop refuses a slash without digits and anything behind
    // the number.
    for (int digits = 0; *p >= '0' && *p <= '9'; ++p, ++digits)
        if (digits > 1 || (value = value * 10 + (*p - '0')) > 32)
            return false;
    if (p == slash + 1 || *p != '\0')
        return false;
    prefix = value;
    return true;
}

// Network byte order of a host-order address, without the system's headers.
uint32_t toNetwork(uint32_t host)
{
    // The bytes are laid down highest first, so 0x01020304 is stored as 01 02 03 04 whatever the
    // machine's own byte order.
    const uint8_t bytes[4] = {uint8_t(host >> 24), uint8_t(host >> 16), uint8_t(host >> 8),
                              uint8_t(host)};
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

} // namespace

void TCL_MENU_NETWORK_TEST_TRV::SetStorePort(uint16_t port)
{
    // OnEnter copies the port into the send destination, so a change made while the page is open
    // takes effect at the next entry.
    s_storePort = port;
}

int32_t TCL_MENU_NETWORK_TEST_TRV::GetPhase()
{
    return g_enmTestPhase;
}

const char* TCL_MENU_NETWORK_TEST_TRV::GetResult(int line) const
{
    return line >= 0 && line < kLINES ? s_results[line] : "";
}

const char* TCL_MENU_NETWORK_TEST_TRV::GetStatus() const
{
    return s_status;
}

void TCL_MENU_NETWORK_TEST_TRV::SetConnectTimeOut(int32_t seconds)
{
    m_service.SetTimeOut(seconds);
    m_match.SetTimeOut(seconds);
    m_userDb.SetTimeOut(seconds);
}

TCL_MENU_NETWORK_TEST_TRV::TCL_MENU_NETWORK_TEST_TRV()
{
    // Allocation failure ends the program (operator new).
    m_ppItems = new TCL_ITEM*[kITEM_SLOTS]();
    Add(new TCL_TITLE_ITEM("NETWORK TEST"));
    Add(new TCL_STRING_ITEM("STATUS         ", s_status));
    Add(new TCL_ITEM(" "));
    Add(new TCL_STRING_ITEM(kCAPTIONS[LINE_STORE], s_results[LINE_STORE]));
    Add(new TCL_STRING_ITEM(kCAPTIONS[LINE_PAIR], s_results[LINE_PAIR]));
    Add(new TCL_ITEM(" "));
    for (int line = LINE_SERVICE; line <= LINE_USERDB; ++line)
        Add(new TCL_STRING_ITEM(kCAPTIONS[line], s_results[line]));
    Add(new TCL_ITEM(" "));
    m_pGuide = new TCL_GUIDE_ITEM("PRESS TEST BUTTON TO EXIT", 0);
    m_pGuide->SetVisible(0);
    Add(m_pGuide);

    if (cSystem* system = machine()) {
        const cConfig& config = system->_config;
        std::snprintf(g_strMatchServerAddr, sizeof g_strMatchServerAddr, "%s",
                      system->getMatchServerAddr());
        std::snprintf(g_strUserDBServerAddr, sizeof g_strUserDBServerAddr, "%s",
                      system->getUserDbServerAddr());
        if (config._usMatchServerPortTcp != 0)
            g_hsMatchServerPortTCP = config._usMatchServerPortTcp;
        if (config._usUserDbServerPortTcp != 0)
            g_hsUserDBServerPortTCP = config._usUserDbServerPortTcp;
    }
    m_match.SetTargetPort(g_hsMatchServerPortTCP);
    m_match.SetTargetInfo(g_strMatchServerAddr);
    m_userDb.SetTargetPort(g_hsUserDBServerPortTCP);
    m_userDb.SetTargetInfo(g_strUserDBServerAddr);
    SetCursor(-1);
}

TCL_MENU_NETWORK_TEST_TRV::~TCL_MENU_NETWORK_TEST_TRV()
{
    delete g_pHostSendBC;
    delete g_pSockUDP;
    for (int32_t i = kITEM_SLOTS - 1; i >= 0; --i)
        delete m_ppItems[i];
    delete[] m_ppItems;
}

int TCL_MENU_NETWORK_TEST_TRV::Add(TCL_ITEM* item)
{
    m_ppItems[m_nUsed++] = item;
    return AddItem(item);
}

void TCL_MENU_NETWORK_TEST_TRV::SetResult(int line, const char* text)
{
    TclFormat(s_results[line], sizeof s_results[line], "%s", text);
}

void TCL_MENU_NETWORK_TEST_TRV::FillOwnRecord()
{
    g_ownHost.init();
    amOsinfoNetworkProperty property = {};
    amOsinfoGetNetworkProperty(&property);
    g_ownHost.nAddress = property.address;
    g_ownHost.nFlags = sHostStatus::kFLAG_VALID;
    cSystem* system = machine();
    int32_t seat = system ? system->_config._nSeatNumber : 0;
    char group = system ? system->_config._cGroupLetter : 'Z';
    // The EEPROM's seat number, when there is one, overrides the configured seat and group. Seats
    // pair up by letter: 1 and 2 give A, 5 gives (5 - 1) / 2 = 2 and so C, 8 gives D. Others get
    // Z, which OnTick takes as having no partner.
    if (g_pBackup_eeprom) {
        seat = g_pBackup_eeprom->getSeatNumber();
        group = seat >= 1 && seat <= 8 ? char('A' + (seat - 1) / 2) : 'Z';
    } else if (seat == 0) {
        group = 'Z';
    }
    g_ownHost.ucSeat = uint8_t(seat);
    g_ownHost.cGroup = group;
    if (system)
        g_ownHost.setSerial(system->getSerialId());
}

void TCL_MENU_NETWORK_TEST_TRV::OnEnter()
{
    m_pGuide->SetVisible(0);
    m_pGuide->SetExitOnDecide(0);
    g_isTestError = g_isInvalidGateway = g_isAllowedExternal = 0;
    g_enmTestPhase = PHASE_START;
    g_enmDnsPhase = 0;

    delete g_pHostSendBC;
    delete g_pSockUDP;
    g_pSockUDP = new cUDPSocket;
    g_pSockUDP->open();
    g_pHostSendBC = nullptr;
    uint32_t network = 0;
    int prefix = 24;
    cSystem* system = machine();
    if (system && parseNetwork(system->_config._szStoreNetwork, network, prefix)) {
        // Shifting a 32-bit value by 32 is undefined, hence the separate case for /32. For /24 the
        // host bits are 0xFF.
        const uint32_t hostBits = prefix >= 32 ? 0u : (0xFFFFFFFFu >> prefix);
        uint32_t destination = network;
        // A network with its host bits clear becomes its broadcast address, so with /24 a final .0
        // turns into .255. If host bits are set, the text names one host, and the datagrams go to
        // that one alone.
        if ((network & hostBits) == 0 && hostBits != 0) {
            destination = network | hostBits;
            g_pSockUDP->enableBroadcast();
        }
        g_pHostSendBC = new cHostEntry;
        g_pHostSendBC->set(destination, s_storePort);
    }
    FillOwnRecord();

    // A property read that fails, or reports no gateway, leaves the remote checks out.
    amOsinfoNetworkProperty property = {};
    const int read = amOsinfoGetNetworkProperty(&property);
    g_isInvalidGateway = read != AM_OSINFO_OK || property.gateway == 0;
    TCL_MENU::OnEnter();
}

void TCL_MENU_NETWORK_TEST_TRV::OnExit()
{
    delete g_pHostSendBC;
    g_pHostSendBC = nullptr;
    if (g_pSockUDP)
        g_pSockUDP->close();
    delete g_pSockUDP;
    // A null socket makes OnTick return before the test steps, so ticks after the exit run no
    // check.
    g_pSockUDP = nullptr;
    for (int line = 0; line < kLINES; ++line)
        SetResult(line, kCLEARED);
    m_pGuide->SetVisible(0);
    m_pGuide->SetExitOnDecide(0);
    TCL_MENU::OnExit();
}

void TCL_MENU_NETWORK_TEST_TRV::SendOwnRecord()
{
    // Without a usable store network there is no destination: nothing is sent, but the checks
    // still listen and run out their wait.
    if (!g_pHostSendBC)
        return;
    g_ownHost.nTime = uint32_t(std::time(nullptr));
    // Records go out with type 3, while TakeRecord accepts type 16 only, so a copy of this
    // cabinet's own record coming back by broadcast is never counted.
    g_ownHost.nType = 3;
    g_pSockUDP->sendTo(*g_pHostSendBC, &g_ownHost, sHostStatus::kBYTES);
}

void TCL_MENU_NETWORK_TEST_TRV::ReceiveRecords(bool pair)
{
    // One byte more than a record, so that a longer datagram shows and is not taken cut.
    uint8_t datagram[sHostStatus::kBYTES + 1];
    // Ten datagrams at most per tick, so heavy traffic cannot hold up the menu; the rest are left
    // for later ticks.
    for (int i = 0; i < 10; ++i) {
        cHostEntry from;
        const long got = g_pSockUDP->receiveFrom(&from, datagram, sizeof datagram);
        if (got <= 0)
            return;
        TakeRecord(datagram, got, pair);
    }
}

void TCL_MENU_NETWORK_TEST_TRV::TakeRecord(const void* data, long length, bool pair)
{
    // Only whole records are read.
    if (!data || length != sHostStatus::kBYTES)
        return;
    sHostStatus record;
    std::memcpy(&record, data, sizeof record);
    if (!record.isValid() || record.nType != 16)
        return;
    // For the pair link the sender must be in the own group but at another seat: a cabinet at seat
    // 3, group B, accepts seat 4 of B and not its own seat number. For the store server the record
    // must carry the box seat and a blank group.
    const bool wanted = pair
                            ? record.cGroup == g_ownHost.cGroup && record.ucSeat != g_ownHost.ucSeat
                            : record.ucSeat == sHostStatus::kBOX_SEAT && record.cGroup == ' ';
    if (!wanted)
        return;
    // Names are compared within their 16 bytes, terminated or not.
    for (int32_t n = 0; n < m_nNames && n < kMAX_NAMES; ++n)
        if (std::memcmp(m_aNames[n], record.serial, sizeof record.serial) == 0)
            return;
    if (m_nNames < kMAX_NAMES)
        std::memcpy(m_aNames[m_nNames], record.serial, sizeof record.serial);
    ++m_nNames;
}

// Step 0 starts the lookup, step 2 waits for it and picks an address, step 3 polls the connection.
// The function returns after each step, so a check is spread over several ticks and the menu keeps
// running.
void TCL_MENU_NETWORK_TEST_TRV::CheckServer(int line,
                                            TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER& connect,
                                            const char* host, const char* fallback, int32_t next)
{
    if (g_enmDnsPhase == 0) {
        SetResult(line, kCHECK);
        m_lookup.GetDnsRequest(host);
        g_enmDnsPhase = 2;
        m_nWait = kWAIT_TICKS;
        return;
    }
    if (g_enmDnsPhase == 2) {
        // The full wait runs even if the lookup has already finished. Afterwards the counter keeps
        // falling below zero, so each later tick goes straight to the status check until the
        // status is no longer 1.
        if (--m_nWait > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::yield();
            return;
        }
        if (m_lookup.GetDnsStatus() == 1)
            return;
        TclHostEntry entry;
        m_lookup.GetDnsResult(entry);
        uint32_t address = 0;
        if (entry.count > 0) {
            address = entry.addresses[0];
        } else {
            // The lookup gave no address, so the fallback is tried as a dotted one. parseAddress
            // gives host order, and the result is converted because SetTargetInfo is handed
            // network order here.
            uint32_t dotted = 0;
            if (cConfig::parseAddress(fallback, &dotted))
                address = toNetwork(dotted);
        }
        if (address == 0 || address == 0xFFFFFFFFu || connect.SetTargetInfo(address) != 0) {
            SetResult(line, kBAD);
            g_isTestError = 1;
            g_enmTestPhase = next;
            g_enmDnsPhase = 0;
            return;
        }
        g_enmDnsPhase = 3;
        return;
    }
    const int answer = connect.ConnectTestRequest();
    if (answer == TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::STATUS_TRYING)
        return;
    if (answer == TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::STATUS_CONNECTED) {
        SetResult(line, kGOOD);
        // Shows that a remote server can be reached, which lets the later checks start.
        g_isAllowedExternal = 1;
    } else if (answer == TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER::STATUS_FAILED) {
        SetResult(line, kBAD);
        g_isTestError = 1;
    }
    g_enmTestPhase = next;
    g_enmDnsPhase = 0;
}

void TCL_MENU_NETWORK_TEST_TRV::OnTick(uint32_t word)
{
    TCL_MENU::OnTick(word);
    if (!g_pSockUDP)
        return;
    ++s_ticks;
    if (g_enmTestPhase < PHASE_FINISH) {
        char dots[8] = {};
        std::memset(dots, '.', (s_ticks / 30) % 6);
        TclFormat(s_status, sizeof s_status, "CHECKING%s", dots);
    }
    cSystem* system = machine();
    const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    // Read afresh on each tick, so an authorisation arriving during the run still counts for the
    // steps that follow.
    const bool authorised = wrapper && wrapper->serviceAvailable.load();
    switch (g_enmTestPhase) {
    case PHASE_START:
        g_enmDnsPhase = 0;
        g_enmTestPhase = PHASE_STORE_SERVER;
        break;
    case PHASE_STORE_SERVER:
    case PHASE_PAIR_LINK: {
        const bool pair = g_enmTestPhase == PHASE_PAIR_LINK;
        const int line = pair ? LINE_PAIR : LINE_STORE;
        if (g_enmDnsPhase == 0) {
            // A single cabinet has no partner to check.
            if (pair && g_ownHost.cGroup == 'Z') {
                SetResult(line, kNA);
                g_enmTestPhase = PHASE_SERVICE;
                break;
            }
            SetResult(line, kCHECK);
            g_enmDnsPhase = 2;
            m_nWait = kWAIT_TICKS;
            m_nNames = 0;
            break;
        }
        if (--m_nWait <= 0) {
            // Exactly one sender must have answered. None is BAD, and so are two different ones;
            // repeated records from that one sender count once.
            const bool good = m_nNames == 1;
            SetResult(line, good ? kGOOD : kBAD);
            g_isTestError |= good ? 0 : 1;
            m_nNames = 0;
            g_enmTestPhase = pair ? PHASE_SERVICE : PHASE_PAIR_LINK;
            g_enmDnsPhase = 0;
            break;
        }
        ReceiveRecords(pair);
        // Sends once per 60 ticks of the countdown, so one lost datagram need not decide the
        // result.
        if (m_nWait % 60 == 0)
            SendOwnRecord();
        break;
    }
    case PHASE_SERVICE:
        if (g_isInvalidGateway) {
            SetResult(LINE_SERVICE, kNA);
            g_enmTestPhase = PHASE_AUTH;
            break;
        }
        CheckServer(LINE_SERVICE, m_service, system ? system->_config._szServiceServerHost : "",
                    system ? system->_config._szServiceServerAddr : "", PHASE_AUTH);
        break;
    case PHASE_AUTH:
        // The success flag is asked for only at step 0; once the check has begun, it runs to its
        // end.
        if (g_isInvalidGateway || (g_enmDnsPhase == 0 && !g_isAllowedExternal)) {
            SetResult(LINE_AUTH, kNA);
            g_enmTestPhase = PHASE_MATCH;
            g_enmDnsPhase = 0;
            break;
        }
        if (g_enmDnsPhase == 0) {
            SetResult(LINE_AUTH, kCHECK);
            g_enmDnsPhase = 2;
            m_nWait = kWAIT_TICKS;
        } else if (g_enmDnsPhase == 2) {
            if (--m_nWait > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::yield();
            } else {
                g_enmDnsPhase = 3;
            }
        } else {
            if (authorised) {
                SetResult(LINE_AUTH, kGOOD);
                g_isAllowedExternal = 1;
            } else {
                SetResult(LINE_AUTH, kBAD);
                g_isTestError = 1;
            }
            g_enmTestPhase = PHASE_MATCH;
            g_enmDnsPhase = 0;
        }
        break;
    case PHASE_MATCH:
    case PHASE_USERDB: {
        const bool match = g_enmTestPhase == PHASE_MATCH;
        const int line = match ? LINE_MATCH : LINE_USERDB;
        const int32_t next = match ? PHASE_USERDB : PHASE_FINISH;
        // Also asked at step 0 only, so losing the authorisation midway does not cut off a running
        // connection test.
        if (g_enmDnsPhase == 0 && (g_isInvalidGateway || !authorised || !g_isAllowedExternal)) {
            SetResult(line, kNA);
            g_enmTestPhase = next;
            break;
        }
        const char* host = match ? g_strMatchServerAddr : g_strUserDBServerAddr;
        // The same text serves as name and as fallback: if the lookup finds nothing, it may still
        // be a dotted address.
        CheckServer(line, match ? m_match : m_userDb, host, host, next);
        break;
    }
    case PHASE_FINISH:
        TclFormat(s_status, sizeof s_status, "%s", g_isTestError ? kBAD : kGOOD);
        for (int32_t i = 0; i < kITEM_SLOTS; ++i)
            if (m_ppItems[i])
                m_ppItems[i]->SetDisabled(0);
        m_pGuide->SetVisible(1);
        m_pGuide->SetExitOnDecide(1);
        SetCursor(-1);
        g_enmTestPhase = PHASE_DONE;
        break;
    default:
        break;
    }
}
