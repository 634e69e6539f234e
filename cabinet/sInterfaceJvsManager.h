#pragma once
// The JVS node manager: finds the I/O boards on the JVS bus, keeps one record per node refreshed
// every frame, and carries the general outputs to them, all through the baseboard's command
// interface. All members are static; main thread only.
//
// Per frame: executeReq() posts each node's input request (with any queued output), executeAck()
// takes the answers that have arrived and decodes them. Neither waits: the in-process baseboard
// answers a post at once, so its answers are decoded in the same frame; a baseboard elsewhere
// (shared memory) is collected by the next frame's executeReq or executeAck, and until then the
// records keep the last decoded inputs.
//
// Node detection (initialize) resets the bus and assigns addresses 1, 2, ... until no board takes
// one. A node "fulfils the game's needs" when its feature report offers 2 players of at least 6
// switches, a coin chute, 3 analogue channels and 16 general outputs; a board that does not is
// still used, and the input device raises error 12 for it.
#include <cstddef>
#include <cstdint>

#include "platform/baseboard/amJvs.h"

class bcTransport;
class bcBaseboard;
class amJvsSimBoard;

class _sInterfaceJvsManager
{
public:
    enum NODE_NUMBER : int32_t { NODE_1ST = 0, NODE_2ND, NODE_3RD, NODE_4TH };
    enum { kMAX_NODES = 4 };

    // How the bus is reached: the in-process baseboard with the simulated board at address 1, the
    // same baseboard with an empty bus or with a board that falls short of the game's needs, or a
    // transport handed in (shared memory to a baseboard elsewhere).
    enum class Setup { Internal, NoBoard, Deficient };

    // One node's record. Switch data in JVS order: the system byte (bit 7 TEST), then four bytes
    // per player, player 1 first; first byte: 7 START, 6 SERVICE, 5 UP, 4 DOWN, 3 LEFT, 2 RIGHT,
    // 1 PUSH 1, 0 PUSH 2. Analogue channels as 16-bit values, upper byte used: 0 steering, 1 gas,
    // 2 brake.
    struct NodeInfo
    {
        uint8_t ucAddress;
        char acId[kAM_JVS_ID_SIZE];
        uint8_t ucCommandRevision;
        uint8_t ucJvsRevision;
        uint8_t ucCommVersion;
        amJvsFeatures features;
        bool bFulfilled;
        uint8_t aucSwitch[1 + kAM_JVS_MAX_PLAYERS * kAM_JVS_SWITCH_BYTES];
        uint16_t ausAnalog[kAM_JVS_MAX_ANALOG];
        uint16_t ausCoin[kAM_JVS_MAX_COIN_SLOTS]; // the board's 14-bit chute counters
        uint8_t aucCoinCondition[kAM_JVS_MAX_COIN_SLOTS];
        uint32_t ulUpdates; // input replies decoded
    };

    static int32_t _nDetectNodes; // 0: no I/O board
    static bool _bUseCredit;      // false: coins are not turned into credits (read by credits)
    static uint32_t _nPushswData; // baseboard push switches: bit 0 TEST, bit 1 SERVICE

    // Detection through the in-process baseboard of that setup; returns the nodes found. When
    // RC_SWITCH_FIFO names a FIFO, its lines press the baseboard's push switches from then on
    // (bcSwitchFeed, read each frame before the push switches are), so that a script can work
    // the test menu whatever the settings file says; unset, nothing is read.
    static int32_t initialize(Setup setup = Setup::Internal);
    // Detection through a transport owned by the caller (kept until terminate or the next
    // initialize). Waits for each detection answer at most `timeoutMs`.
    static int32_t initialize(bcTransport* transport, uint32_t timeoutMs = 100);
    // Forgets the nodes and the transport; gives up what is still in flight.
    static void terminate();

    // The node's record; an empty record (no switch, no coin) for a node not detected.
    static const NodeInfo& getNodeInfo(NODE_NUMBER node);

    // Queues `count` output bytes for the node with that address, sent with its next request.
    // 0 when queued; -1 when an earlier output for it is still pending (queued or unanswered),
    // no detected node has that address, or count is 0 or above kAM_JVS_MAX_OUTPUT_BYTES.
    static int32_t setGeneralOutput(int32_t address, int32_t count, const uint8_t* bytes);

    static void executeReq();
    static void executeAck();

    // Coins of node 0's chute that arrived since the last take (0 for a chute it lacks), and
    // SERVICE presses (P1 bit 6 or push switch bit 1 going on) since the last take. Taking
    // clears them, so no coin is lost or counted twice however often the bus is polled in a
    // frame. A chute's first reading is its base: coins counted before the program started are
    // not credited again.
    static int32_t takeCoins(int32_t chute);
    static int32_t takeServicePresses();

    // Refusals of replies so far (frames refused by the codec, replies that do not fit).
    static const amJvsCounters& getCounters();
    // Replies still in flight (a baseboard elsewhere that has not answered yet).
    static int32_t getOutstanding();
    // The in-process simulated board and baseboard of Internal / Deficient; null otherwise.
    static amJvsSimBoard* getSimBoard();
    static bcBaseboard* getBaseboard();

private:
    static int32_t detect(uint32_t timeoutMs);
    static bool exchange(uint8_t node, const uint8_t* data, size_t size, amJvsFrame* reply,
                         uint32_t timeoutMs);
    static void collect();
    static void decode(int32_t node, const uint8_t* bytes, size_t size);
};
