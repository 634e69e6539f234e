#pragma once
// The match interface of a versus race between the two linked cabinets of one shop: a matching
// job logs the session's player in to the in-shop match server of the primary seat through a
// match client, exchanges both players' data, agrees on course and boost and learns the common
// start time; the UDP client carries the car states to the partner.
//
// The job mutex guards the progress and the match client: the job holds it for each pass, the
// game thread's reads and sends take it, and the job deletes the client under it at its end.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/cJobDesc.h"
#include "net/cMatchInterface.h"
#include "net/cMatchJob.h"

class cStoreMatchClient;

class cMatchInterfaceStoreNet : public cMatchInterface, public cMatchJob
{
public:
    // The second id word of a packet when the session has no opponent.
    static constexpr uint32_t kNO_OPPONENT = 0xFFFFFFFFu;
    static constexpr uint32_t kNO_COURSE = 0xFFFF00FFu;
    static constexpr uint32_t kLOGIN_WAIT_MS = 3000;
    static constexpr int32_t kLOGIN_RETRIES = 3;
    static constexpr uint16_t kABORT_TAG = 0x4B4C;

    enum RESULT : int32_t {
        RESULT_NONE = 0,
        RESULT_OK = 1,
        RESULT_FAILED = 2,
        RESULT_REFUSED = 3,
        RESULT_ABORTED = 4,
    };

    cStoreMatchClient* pClient = nullptr;
    // The match server's port; tests move it.
    uint16_t usServerPort = 12222;

    cMatchInterfaceStoreNet();
    // Waits for the job, then deletes the UDP client singleton and the match client.
    ~cMatchInterfaceStoreNet() override;

    // Nothing without link, running in-shop monitor and linked pair (non-zero all the same);
    // otherwise the match client and the UDP client to the partner; the UDP client's answer.
    int initialize() override;
    // Waits for the job; deletes the UDP client singleton.
    void cleanup() override;
    // 0 under the same conditions; otherwise queues the job at progress 2 and returns 1.
    int entry() override;
    // Sends leave, progress 0 and waits up to 3 s for the job. 1.
    int leave() override;
    // 0 while progress is 11 or less; otherwise progress 13 and 1.
    int requestOpponentInfo() override;
    int getProgress() override;
    // The result word at progress 20 or -1, else 0.
    int getResult() override;
    void sendCourseSelectReady() override;
    void sendCourseNumber(unsigned long course, bool boost) override;
    uint32_t getCourseNumber() override;
    bool isBoostEnable() override;
    void sendRaceStartReady() override;
    // -1 without a client or a start time; a positive time moves the progress to 19.
    int getStartTime() override;

    // Offset 8: the session's own index; offset 12: the other index when the session has an
    // opponent, else 0xFFFFFFFF. Without a session both words stay. Returns 0.
    int encodePacket(void* packet) override;
    // Nothing: in-shop packets travel in the clear.
    void decodePacket(void* packet, long size) override;
    // Tells the partner this cabinet leaves: a 16-byte packet of tag "LK" to the peer.
    void abort() override;

    // One pass of the job under the mutex: the next progress.
    int32_t step(int32_t state);

private:
    static int32_t matchingThread(cJobDesc* job);
    bool networkReady() const;
    void setProgress(int32_t progress);
    void connectClient();

};

// Fills the session's hooks with the match interface's progress, leave and deletion.
void installMatchSessionHooks();
