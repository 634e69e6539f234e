#pragma once
// The match interface of online battles between shops: one job connects to the match server
// (certified, enciphered TCP), registers the cabinet's two UDP ports, enters the player, takes
// offers, opens and tests the direct path to the offered opponent, agrees on the match, fetches
// the opponent's record, and follows course selection to the common start time. The job runs
// one pass every 5 ms with the job mutex held; the game thread only calls the operations and
// polls the progress, both under the same mutex.
//
// It owns the UDP client singleton, the TCP side and the UDP side of the protocol; the UDP side
// enciphers and checks every real-time packet of an online race (encodePacket, decodePacket,
// acceptPacket).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/cJobDesc.h"
#include "net/cHostEntry.h"
#include "net/cMatchInterface.h"
#include "net/cMatchJob.h"

class Torv_TCP_Match;
class Torv_UDP_Match;
class cUDPRegistrationWatcher;
class cUDPHolePunchingWatcher;
class cUDPPingWatcher;
class cP2PConditionTestWatcher;

class cMatchInterfaceQuarnet : public cMatchInterface, public cMatchJob
{
public:
    enum RESULT : int32_t {
        RESULT_NONE = 0,
        RESULT_OK = 1,        // matched and synchronised
        RESULT_NO_SERVER = 2, // the match server could not be reached
        RESULT_REFUSED = 3,   // the entry was refused
        RESULT_LOST = 4,      // a time-out or a lost opponent
        RESULT_NO_RECORD = 5, // the opponent's record could not be fetched
    };
    static constexpr uint32_t kREGISTRATION_WAIT_MS = 7000;
    static constexpr uint32_t kENTRY_WAIT_MS = 20000;
    static constexpr uint32_t kHOLE_PUNCHING_MS = 20000;
    static constexpr uint32_t kCONDITION_TEST_MS = 30000;
    static constexpr uint32_t kMATCH_WAIT_MS = 20000;
    static constexpr uint32_t kOPPONENT_WAIT_MS = 15000;
    static constexpr uint32_t kCOURSE_READY_WAIT_MS = 30000;
    static constexpr uint32_t kCOURSE_SELECT_WAIT_MS = 90000;
    static constexpr uint32_t kKEEP_ALIVE_MS = 5000;
    static constexpr int32_t kCONNECT_RETRIES = 2;
    static constexpr int32_t kPORT_OFFSETS = 10;
    // Offer_OK when the direct-path test was skipped or ran out of time.
    static constexpr uint16_t kSKIPPED_RTT = 1000;
    static constexpr uint16_t kSKIPPED_LOSS = 50;
    static constexpr uint16_t kNO_REPLY_RTT = 10000;

    cJobDesc enemyJob; // the opponent's record
    Torv_TCP_Match* pTcp = nullptr;
    Torv_UDP_Match* pUdp = nullptr;
    std::atomic<bool> bEntry{false};
    std::atomic<bool> bStartTime{false};
    // The address the UDP client's receive socket binds to (host order, 0 any); set before
    // initialize.
    uint32_t nBindAddress = 0;

    // What the offer and the decision gave.
    cHostEntry holePunchingHost;
    // The figures of the last Offer_OK sent.
    std::atomic<uint32_t> nOfferRtt{0}, nOfferLoss{0}, nOfferRegistration{0};
    std::atomic<uint32_t> nOfferOkCount{0};
    // The direct-path test behind the last Offer_OK (probes sent, replies counted), and the
    // ping's smallest round trip when the clock offset was taken.
    std::atomic<uint32_t> nTestProbes{0}, nTestReplies{0};
    std::atomic<int32_t> nPingMinRtt{-1};
    // The reply fields the game reads.
    std::atomic<uint32_t> nCourseCode{0};
    std::atomic<uint32_t> nBoostFlag{0};
    std::atomic<int32_t> nStartTime{-1};

    cMatchInterfaceQuarnet();
    // cleanup.
    ~cMatchInterfaceQuarnet() override;

    // Advances the port-pair index, resets the job, progress 0, entry flag on, start-time flag
    // off; makes the TCP side (server keys from the settings), the UDP side and the UDP client,
    // whose create gets the server at its UDP send port and receive port. create's answer.
    int initialize() override;
    // Waits for the job; deletes the UDP client, the UDP side and the TCP side.
    void cleanup() override;
    // Queues the job at progress 3. 0 while a job is in flight or there is no queue, else 1.
    int entry() override;
    // Progress 0, Leav, and up to 3 s for the job to end. 1.
    int leave() override;
    // At progress 12: 13 and 1; else 0.
    int requestOpponentInfo() override;
    int getProgress() override;
    // The result at progress 20 or -1, else 0.
    int getResult() override;
    void sendCourseSelectReady() override;
    void sendCourseNumber(unsigned long course, bool boost) override;
    uint32_t getCourseNumber() override;
    bool isBoostEnable() override;
    void sendRaceStartReady() override;
    // -1 until the race start arrived with a positive time; then the time, and progress 18
    // moves to 19.
    int getStartTime() override;
    // encode_udp: the bytes to send, or -1 (nothing changed) for a kind that cannot go.
    int encodePacket(void* packet) override;
    void decodePacket(void* packet, long size) override;
    // An abort notice ("AB", 16 bytes) to the peer host.
    void abort() override;

    // The progress values in the order they were taken since entry (the first 64), for
    // diagnosis: states the job passes in one step are seen here even when no poll saw them.
    std::vector<int32_t> getProgressHistory();

    // A received packet of exactly its kind's size whose ids are this match's two.
    bool acceptPacket(const void* packet, long length);

    // One pass of the job: the next progress. The job mutex is held.
    int32_t step(int32_t state);

private:
    static int32_t matchingThread(cJobDesc* job);
    void setProgress(int32_t progress);
    int32_t stateStep(int32_t state, int32_t delivered, int32_t next);
    int32_t takeOffer(int32_t state, bool offer);
    int32_t takeDecision(int32_t type);
    void sendOfferOk(uint32_t rtt, uint32_t loss, uint32_t registration);
    void reconnect();
    void rebindAfterTimeout();
    void keepAlive();
    void dropWatchers();
    bool deadlinePassed() const;
    void setDeadline(uint32_t ms);

    // nProgress = progress and its note in the history; the job mutex is held.
    void moveTo(int32_t progress);

    std::vector<int32_t> _history;
    int32_t _nPortOffset = 1;
    bool _bCourseSelectReady = false;
    bool _bCourseDecided = false;
    bool _bEnemyQueued = false;
    cUDPRegistrationWatcher* _pRegistration = nullptr;
    cUDPHolePunchingWatcher* _pHolePunching = nullptr;
    cUDPPingWatcher* _pPing = nullptr;
    cP2PConditionTestWatcher* _pConditionTest = nullptr;
    // The offer's values kept for the decision.
    uint8_t _ucOfferRegion = 0xFF;
    uint16_t _usOfferPlaceId = 0xFFFF;
    char _szOfferShopName[64] = {};
    char _szOfferShopNickname[64] = {};
};
