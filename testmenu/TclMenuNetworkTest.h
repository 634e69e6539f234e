#pragma once
// The NETWORK TEST page: checks every network partner in turn and shows GOOD, BAD or N/A for
// each: the in-shop server and the paired cabinet (by host status records broadcast on the shop
// network), the network service's server, the cabinet's authorisation, the match server and the
// user database server (by name look-ups and TCP connections on worker threads). The test runs
// by itself on every entry; only at its end does the guide appear and TEST leave the page.
#include <cstdint>

#include "net/sHostStatus.h"
#include "testmenu/TclGeneralNetwork.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

class cUDPSocket;
class cHostEntry;

class TCL_MENU_NETWORK_TEST_TRV : public TCL_MENU
{
public:
    enum PHASE : int32_t {
        PHASE_START = 0,
        PHASE_STORE_SERVER,
        PHASE_PAIR_LINK,
        PHASE_SERVICE,
        PHASE_AUTH,
        PHASE_MATCH,
        PHASE_USERDB,
        PHASE_FINISH,
        PHASE_DONE,
    };
    enum LINE : int32_t { LINE_STORE, LINE_PAIR, LINE_SERVICE, LINE_AUTH, LINE_MATCH, LINE_USERDB };
    static constexpr int kLINES = 6;
    static constexpr int32_t kITEM_SLOTS = 20;
    static constexpr int32_t kWAIT_TICKS = 300;
    static constexpr int kMAX_NAMES = 16;

    TCL_MENU_NETWORK_TEST_TRV();
    ~TCL_MENU_NETWORK_TEST_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    static int32_t GetPhase();
    const char* GetResult(int line) const;
    const char* GetStatus() const;
    TCL_GUIDE_ITEM* GetGuide() const { return m_pGuide; }
    // The shop network's port (13346; tests move it).
    static void SetStorePort(uint16_t port);
    // Connection time limit of the three server checks (30 s; tests shorten it).
    void SetConnectTimeOut(int32_t seconds);
    // One received datagram of an in-shop check (the pair link's when `pair`): listed when it is
    // a whole record of a wanted partner whose name is new.
    void TakeRecord(const void* data, long length, bool pair);
    // The distinct partners the running in-shop check has heard.
    int32_t GetHeard() const { return m_nNames; }

private:
    // The in-shop checks' receiving: up to ten datagrams a tick, never waiting.
    void ReceiveRecords(bool pair);
    void SendOwnRecord();
    void SetResult(int line, const char* text);
    // The server checks' sub-phases; `next` is the phase after.
    void CheckServer(int line, TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER& connect, const char* host,
                     const char* fallback, int32_t next);
    void FillOwnRecord();

    TCL_GENERAL_GET_IP_BY_NAME m_lookup;
    TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER m_service;
    TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER m_match;
    TCL_GENERAL_NETWORK_TEST_CONNECT_SERVER m_userDb;

    TCL_ITEM** m_ppItems = nullptr;
    int32_t m_nUsed = 0;
    TCL_GUIDE_ITEM* m_pGuide = nullptr;

    cUDPSocket* g_pSockUDP = nullptr;
    cHostEntry* g_pHostSendBC = nullptr;
    sHostStatus g_ownHost;

    char g_strMatchServerAddr[256] = {};
    char g_strUserDBServerAddr[256] = {};
    uint16_t g_hsMatchServerPortTCP = 80;
    uint16_t g_hsUserDBServerPortTCP = 80;

    // The names of the records of the running in-shop check (16 bytes each) and their count.
    char m_aNames[kMAX_NAMES][16] = {};
    int32_t m_nNames = 0;
    int32_t m_nWait = 0;

    int Add(TCL_ITEM* item);
};
