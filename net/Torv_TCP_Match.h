#pragma once
// The TCP side of the match server's protocol: a certified, AES-enciphered connection (the
// handshake of Torv_Crypt) that carries fixed-size commands and replies. A message is a 4-byte
// head (u16 type, i16 size, little-endian) and its payload; its size is fixed by its type, and it
// travels as whole 16-byte blocks. Replies are taken one at a time from a 256-byte buffer.
//
// One thread steps the connection at a time (the matching job, under its mutex); the commands the
// game sends take the same mutex.
#include <atomic>
#include <cstdint>

#include "net/Torv_Crypt.h"
#include "net/cServerKeys.h"
#include "net/cTCPSocket.h"

class Torv_TCP_Match
{
public:
    enum : int32_t {
        kRESULT_DONE = 0,
        kRESULT_CONNECT = 2, // no connection (refused, unreachable, or the 10 s limit)
        kRESULT_LOST = 4,    // the connection closed, failed, or spoke out of the protocol
        kRESULT_BUSY = 5,
        kRESULT_LOGIN = 6, // the certificate or the login result could not be had
    };
    enum : int32_t {
        kTYPE_LOGIN = 0,
        kTYPE_ENTRY = 1,
        kTYPE_ENTRY_OK = 2,
        kTYPE_LEAV = 4,
        kTYPE_OFFER = 7,
        kTYPE_OFFER_OK = 8,
        kTYPE_OFFER_NG = 9,
        kTYPE_MATCH_NEW_ADDRESS = 11,
        kTYPE_MATCH = 12,
        kTYPE_MATCH_OK = 13,
        kTYPE_MATCH_NG = 14,
        kTYPE_OFFER_WITHDRAWN = 15,
        kTYPE_SELECT_COURSE_READY = 16,
        kTYPE_BOTH_READY = 17,
        kTYPE_SELECT_COURSE = 18,
        kTYPE_COURSE = 19,
        kTYPE_GAME = 20,
        kTYPE_START = 21,
        kTYPE_MESS = 22,
        kTYPE_ERRS = 23,
        kTYPE_TUDP = 25,
        kTYPE_COUNT = 25, // types of 25 and above have no size
        kTYPE_NONE = 28,  // the last reply type when nothing was delivered
    };
    static constexpr int32_t kBUFFER_BYTES = 256;
    static constexpr int32_t kHEAD_BYTES = 4;
    static constexpr int32_t kENTRY_BYTES = 152;
    static constexpr int32_t kSHOP_TEXT_BYTES = 64;
    // From the start of a connection to the login result.
    static constexpr uint32_t kCONNECT_LIMIT_MS = 10000;

    cTCPSocket socket;
    Torv_Crypt crypt;
    Torv_AES session;
    std::atomic<bool> bConnected{false}; // also read by the game thread
    int32_t nStep = 0;
    // The server: set by init from the settings (MATCH_SERVER_ADDR_<n>, MATCH_SERVER_PORT_TCP
    // + 2 x the port-pair index); tests may change them before connect.
    char szHost[256] = {};
    uint16_t usPort = 0;
    // The login result's UDP id, valid after connect returned 0.
    uint32_t nUdpId = 0;

    // The current reply (valid until the next delivery): type, size, the whole message.
    int32_t nReplyType = kTYPE_NONE;
    int32_t nReplySize = 0;
    unsigned char reply[kBUFFER_BYTES] = {};

    Torv_TCP_Match();
    Torv_TCP_Match(const Torv_TCP_Match&) = delete;
    Torv_TCP_Match& operator=(const Torv_TCP_Match&) = delete;

    // The server key file (cServerKeys::load); record 2 selected. Without keys no login works.
    cServerKeys::eResult loadServerKeys(const char* path);
    const cServerKeys& getServerKeys() const { return serverKeys; }

    // Not connected, nothing received, step 0; the server's host and port from the settings.
    void init();
    // Called repeatedly: 5 while in progress, 0 logged in (nUdpId set), 2 no connection, 6 no
    // login, 4 the connection was lost while waiting for the login result.
    int32_t connect();
    // The first step of connect alone, waited through: 0 connected (login is next), 2 no
    // connection within the connect limit.
    int32_t connect_mt_sv();
    // Selects the match server's key record (2) again, after a certificate moved to another.
    int32_t get_RSA();
    // The certificate and the certification record: 0 sent, 5 waiting, 6 failed.
    int32_t login();
    // One receive step: 0 a reply was delivered (nReplyType, reply), 5 none yet, 4 the connection
    // is lost (closed, failed, or a reply of no known size). nLastType is kTYPE_NONE unless 0.
    int32_t recv_tcp();
    void disconnect();

    // The commands; nothing goes out while the socket is closed. True when all of it went.
    bool com_Entry(uint32_t playerId, uint32_t placeId, uint8_t driverClass, uint8_t carIndex,
                   uint16_t battleRatio, uint8_t region, const char* shopName,
                   const char* shopNickname);
    bool com_Leav();
    bool com_Offer_OK(uint16_t rtt, uint16_t ratio, uint16_t registration);
    bool com_Offer_NG();
    bool com_Match_OK();
    bool com_Match_NG();
    bool com_SelectCourseReady();
    bool com_SelectCourse(uint32_t course, bool flag);
    bool com_Game();
    bool com_Mess();
    bool com_Errs();
    bool com_Tudp();
    // Sends the first `size` bytes of the command buffer.
    bool send_com(long size);

    // The head's type, signed 16-bit.
    static int32_t get_com_type(const unsigned char* message);
    // The size of a type's messages; -1 for a negative type or 25 and above.
    static int32_t get_com_size(long type);

    int32_t nLastType = kTYPE_NONE;
    int32_t nHeldCount = 0; // decrypted bytes in the receive buffer, a multiple of 16

private:
    bool sendHead(int32_t type);
    void lose();

    cServerKeys serverKeys;
    uint32_t connectStart = 0;
    int32_t certificateBytes = 0;
    // Bytes still to drop of a reply too large for the buffer (a type the cabinet does not read).
    int32_t skipBytes = 0;
    unsigned char received[kBUFFER_BYTES] = {};
    unsigned char command[kBUFFER_BYTES] = {};
};
