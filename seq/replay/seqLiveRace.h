#pragma once
// The attract loop's picture of the paired cabinet's race, shown live: the race rebuilt from the
// description the in-shop link received, both cars driven by the 152-byte live-cast packets the
// paired cabinet sends every frame (through a UDP client of this sequence's own, on the live-cast
// port), filmed by the live director. It ends 2 s after a car's goal, abort or retirement with a
// 1 s fade, at once when the paired race ends or its packets carry no newer race time for 10 s,
// and with the signal's number when the loop signals (5, the live race itself, is ignored).
// The paired cabinet hears 1 once the race is loaded and 3 when this sequence ends.
#include <cstdint>

#include "net/sHostStatus.h"
#include "seq/replay/seqReplayBase.h"

class cActor;
class cLiveCharacter;
class cLiveNetCar;
class cOrbitCamera;
class cUDPClient;
class cUDPVLWatcher;

class seqLiveRace : public seqReplayBase
{
public:
    enum : int32_t {
        STATE_INITIALIZE = 0,
        STATE_LOAD = 1,
        STATE_WAIT_LOADING = 2,
        STATE_WAIT_START = 3,
        STATE_RACE = 5,
        STATE_FINISHED = 6,
        STATE_FADE_OUT = 7,
    };
    static constexpr uint16_t kLIVE_PORT = 19999;
    static constexpr int32_t kSTART_WAIT_MS = 3000;
    static constexpr int32_t kSTALE_MS = 10000; // local race time ahead of the newest packet's
    static constexpr int32_t kOVERLAY_DELAY_MS = 1000;
    static constexpr int32_t kFINISH_WAIT_MS = 2000;
    static constexpr int32_t kFADE_MS = 1000;
    static constexpr int32_t kSIGNAL_LIVE = 5;
    static constexpr int32_t kMAX_MUSIC = 16;

    int32_t overlayTime = -1;
    int32_t syncDeadline = 0;
    int32_t orbitSlot = -1;
    int32_t backViewSlot = -1;
    int32_t liveSlot = -1;
    cLiveCharacter* drivers[kMAX_CARS] = {nullptr, nullptr}; // owned
    cLiveNetCar* cars[kMAX_CARS] = {nullptr, nullptr};        // the actors'
    cNetLiveRaceInfo info;
    cUDPClient* client = nullptr; // owned; not the program's UDP client
    cUDPVLWatcher* watcher = nullptr; // owned
    cOrbitCamera* orbit = nullptr;    // the channel's once registered
    bool loaded = false;
    int32_t endDeadline = 0;
    // The frame clock may stand below 0: a pending overlay is marked here, not by its time's sign.
    bool overlayPending = false;

    seqLiveRace();
    ~seqLiveRace() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

    // The cars of the description that the race shows: 1 or 2; 0 for a description that names
    // neither.
    int32_t carCount() const;
    // The paired player's car slot: the description's index when it names a car, else 0.
    int32_t pairedSlot() const;

    // Tests receive on a port of their own (0: any free one; the client's receivePort tells).
    static void setReceivePort(int32_t port);

private:
    void tickInitialize();
    void tickLoad();
    void tickWaitLoading();
    void tickWaitStart();
    void tickRace();
    void beginCarFrame();
    void end();
    void sendQuit();
    void closeClient();
    cActor* actor(int32_t carSlot) const;

    bool ended = false;
    bool quitSent = false;
    bool syncArmed = false;
};
