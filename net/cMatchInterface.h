#pragma once
// The match interface of the versus modes, attached to the game session: the versus sequences
// drive every kind of versus through it (start matching, poll its progress, agree on course and
// boost, learn the common start time, leave), and it writes and undoes the id words of every
// real-time UDP packet. This is the base with its data, its defaults and the progress names;
// the in-shop and online variants derive from it.
#include <cstdint>

class cMatchInterface
{
public:
    // The opponent record.
    struct sOpponent
    {
        int32_t firstWord = -1;   // first word of the opponent's player record
        int32_t playerIndex = -1; // opponent's seat, 0 or 1
        int32_t reserved = 0;
        int32_t ownIndex = 1;     // own seat, 0 or 1
        uint8_t udpKey[16] = {};  // the match's UDP cipher key (online only)
        uint8_t region = 0xFF;
        uint16_t placeId = 0xFFFF;
        char shopName[64] = {};
        char shopNickname[64] = {};
    };

    // Progress values, one enumeration for every variant.
    enum PROGRESS : int32_t {
        MATCH_ERROR = -1,
        MATCH_DISABLED = 0,
        INITIALIZE = 1,
        SEARCH_SERVER = 2,
        CONNECT_GAMESERVER = 3,
        PORT_REGISTRATION = 4,
        WAIT_CONNECT = 5,
        ENTRY_GAMESERVER = 6,
        WAIT_ENTRY = 7,
        WAIT_OFFER = 8,
        UDP_HOLE_PUNCHING = 9,
        P2P_PING = 10,
        WAIT_MATCH = 11,
        WAIT_REQ_OPPONENT = 12,
        REQUEST_OPPONENT_INFO = 13,
        WAIT_GET_OPPONENT = 14,
        WAIT_GET_OPPONENT_REPLY = 15,
        WAIT_COURSE_SELECT_READY = 16,
        WAIT_COURSE_SELECTED = 17,
        WAIT_RESOURCE_LOAD_READY = 18,
        WAIT_SYNCHRONIZED = 19,
        MATCH_FINISHED = 20,
    };
    static constexpr int kMATCH_STATES = 22;
    // The progress names, indexed by progress + 1.
    static const char* const s_pszMatchState[kMATCH_STATES];

    sOpponent opponent;
    int32_t nProgress = MATCH_DISABLED;
    int32_t nSyncTimeOffset = 0;
    uint32_t nEntryOption = 0;
    bool bActive = false;

    cMatchInterface() = default;
    cMatchInterface(const cMatchInterface&) = delete;
    cMatchInterface& operator=(const cMatchInterface&) = delete;
    virtual ~cMatchInterface() = default;

    virtual int initialize() = 0;
    virtual void cleanup() = 0;
    virtual int entry() = 0;
    virtual int leave() = 0;
    virtual int requestOpponentInfo() = 0;
    virtual int getProgress() = 0;
    virtual int getResult() = 0;
    virtual void sendCourseSelectReady() = 0;
    virtual void sendCourseNumber(unsigned long course, bool boost) = 0;
    virtual uint32_t getCourseNumber() = 0;
    virtual bool isBoostEnable() = 0;
    virtual void sendRaceStartReady() = 0;
    virtual int getStartTime() = 0;
    virtual int getSyncTimeOffset() { return nSyncTimeOffset; }
    // Writes the id words of an outgoing real-time packet; the base changes nothing.
    virtual int encodePacket(void* packet)
    {
        (void)packet;
        return 0;
    }
    // Undoes encodePacket on the first size bytes; the base changes nothing.
    virtual void decodePacket(void* packet, long size)
    {
        (void)packet;
        (void)size;
    }
    virtual void abort() {}

    // The name of a progress value; "?" outside the enumeration.
    static const char* progressName(int32_t progress);
};
