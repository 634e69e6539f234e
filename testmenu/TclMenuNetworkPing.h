#pragma once
// The pair link ping test, a second NETWORK TEST page for two cabinets without an in-shop
// server: the cabinet takes the fixed address of its seat and checks the partner with an ICMP
// echo. No menu links to it. The address read on entry is asked back on exit.
#include <cstdint>

#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclPingSocket.h"

class TCL_MENU_NETWORK_TEST_TRVE : public TCL_MENU
{
public:
    static constexpr int32_t kITEM_SLOTS = 20;
    static constexpr int32_t kWAIT_TICKS = 180;
    static constexpr int32_t kATTEMPTS = 10;
    static constexpr int32_t kSEATS = 3;

    TCL_MENU_NETWORK_TEST_TRVE();
    ~TCL_MENU_NETWORK_TEST_TRVE() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    // Sends an echo request to `address` (host order); the send's result, 0 without a socket.
    long sendPing(uint32_t address);
    // 1 a reply, 0 nothing usable (own request, failed read), 2 another ICMP type, -1 waiting.
    int recvPing();

    int32_t GetPhase() const { return m_nPhase; }
    const char* GetStatus() const;
    const char* GetPair() const;
    const char* GetSeat() const;
    TCL_GUIDE_ITEM* GetGuide() const { return m_pGuide; }

private:
    // The seat's fixed address (host order), 0 when unset or not an address.
    static uint32_t SeatAddress(int32_t seat);
    void Finish(const char* status, const char* pair);

    TCL_ITEM** m_ppItems = nullptr;
    int32_t m_nUsed = 0;
    TCL_GUIDE_ITEM* m_pGuide = nullptr;
    TclPingSocket m_socket;

    int32_t m_nPhase = 0;
    int32_t m_nSeat = 0;
    int32_t m_nWait = 0;
    int32_t m_nRetry = 0;
    uint32_t m_nTicks = 0;
    uint32_t m_ulPartner = 0;
    uint32_t m_ulEntryAddress = 0;
    uint32_t m_ulEntryMask = 0;
    bool m_bEntryRead = false;
    bool m_bEntryDhcp = false;

    int Add(TCL_ITEM* item);
};
