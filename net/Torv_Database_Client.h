#pragma once
// The client of the game's database server (encrypted: certification, then AES blocks) and of the
// shop's record server (plain). One command block goes out per command and one reply block comes
// back; the exchange is a small state machine that a job thread steps until it reports a result.
//
// A caller locks `mutex` for a whole command: clears and fills `requestBuffer` (type first),
// calls Start_Command, then exe (or exe_local) every 5 ms until the result is not 5, reads the
// reply from `replyBuffer` on 0, and unlocks. Every result ends with the socket closed.
//
// Time limits run on the network clock (cNetClock.h): 30 s from Start_Command over all attempts;
// a receive failure retries the whole exchange twice, 500 ms apart (the pause is waited out over
// later steps, not slept). The connection is made without blocking.
#include <cstdint>
#include <mutex>

#include "net/Torv_Crypt.h"
#include "net/Torv_Database.h"
#include "net/cServerKeys.h"
#include "net/cTCPSocket.h"

class Torv_Database_Client : public Torv_Database
{
public:
    enum : int32_t {
        kRESULT_DONE = 0,
        kRESULT_TIMEOUT = 1, // also: the certificate could not be received, or no server keys
        kRESULT_CONNECT = 2, // the connection could not be made
        kRESULT_RECEIVE = 4, // the reply could not be received (or the request not sent)
        kRESULT_BUSY = 5,
    };
    enum : int32_t {
        kSTEP_CONNECT = 0,
        kSTEP_CONNECTING = 1,
        kSTEP_CERTIFICATE = 2,
        kSTEP_SEND = 3,
        kSTEP_REPLY = 4,
    };
    static constexpr uint32_t kTIME_LIMIT_MS = 30000;
    static constexpr uint32_t kRETRY_PAUSE_MS = 500;
    static constexpr int16_t kRETRIES = 2;
    static constexpr int32_t kREPLY_BYTES = 8196;
    static constexpr int32_t kREQUEST_BYTES = 8200;

    // The server's address is set from outside in socket._hostEntry.
    cTCPSocket socket;
    std::mutex mutex;
    int32_t step = kSTEP_CONNECT;
    uint32_t startTime = 0;
    int16_t retriesLeft = 0;
    int16_t bytesReceived = 0;
    Torv_Crypt crypt;
    Torv_AES session;
    unsigned char replyBuffer[kREPLY_BYTES] = {};
    unsigned char requestBuffer[kREQUEST_BYTES] = {};
    int16_t requestType = 0;
    int16_t requestSize = 0;
    int16_t replyType = 0;
    int16_t replySize = 0;

    Torv_Database_Client();
    Torv_Database_Client(const Torv_Database_Client&) = delete;
    Torv_Database_Client& operator=(const Torv_Database_Client&) = delete;

    // Takes the server key file (cServerKeys::load) and selects record 2. Without a loaded file
    // exe returns 1 at once, unconnected; exe_local needs none.
    cServerKeys::eResult loadServerKeys(const char* path);
    const cServerKeys& getServerKeys() const { return serverKeys; }

    // A new command: step 0, the clock started, two retries. 0.
    int32_t Start_Command();
    // One step of the encrypted exchange: 5 in progress, 0 the reply is complete, 1 time-out (or
    // no certificate, or no server keys), 2 no connection, 4 no reply.
    int32_t exe();
    // One step of the plain exchange; the same results.
    int32_t exe_local();

    // Opens the socket and starts the connection: 2 when that failed, else 0 with step 2 (or step
    // 1 while the connection is still in progress, which exe finishes).
    int32_t Connect_sv();
    // Selects key record 2 again. 0.
    int32_t get_RSA();

private:
    // Shared by both exchanges: the time limit (1, socket closed) and the retry pause (5); -1 to
    // go on with the step.
    int32_t checkLimits();
    int32_t stepConnect();
    int32_t stepConnecting();
    // The retry rule: another attempt after the pause while retries are left, else `result`.
    int32_t retry(int32_t result);
    int32_t finish(int32_t result);

    cServerKeys serverKeys;
    bool pausing = false;
    uint32_t pauseStart = 0;
    bool reportedNoKeys = false;
};

// The game database server's client and the shop record server's client; the application
// creates both at start-up and deletes them at shut-down. Null otherwise.
extern Torv_Database_Client* pTorv_db_client;
extern Torv_Database_Client* pTorv_db_local_client;
