#pragma once
// The opening handshake of the encrypted TCP sessions with the game's servers, and the framing of
// the traffic after it. The server speaks first with a 72-byte certificate (an RSA block, a
// session value, the hash of the key record it used); the cabinet recovers the AES-128 session
// key from the block, answers with the 48-byte certification record under that key, and from then
// on every message in both directions is whole AES-128 ECB blocks. No length travels on the wire:
// each side knows a message's size from its type.
//
// A Torv_Crypt and its session record belong to one client object and are used by one thread at
// a time (the client's mutex). Nothing here prints a key, a key text or a decrypted block.
#include <cstdint>

#include "net/AES.h"
#include "net/RSA512.h"

class cServerKeys;
class cTCPSocket;
struct RSA_ALL_DATA;

// The session record: what one certificate set up, and the bytes received but not yet a block.
struct Torv_AES
{
    static constexpr int32_t kBUFFER_BYTES = 8196;

    uint32_t sessionValue = 0; // from the latest certificate
    AES tcpCipher;             // keyed by the certificate
    AES udpCipher;             // keyed during matching
    int32_t heldBytes = 0;     // 0 to 15 between receive steps
    unsigned char receiveBuffer[kBUFFER_BYTES] = {};

    Torv_AES() = default;
    Torv_AES(const Torv_AES&) = delete;
    Torv_AES& operator=(const Torv_AES&) = delete;
};

class Torv_Crypt
{
public:
    static constexpr int32_t kBUFFER_BYTES = 8196;
    static constexpr int32_t kCERTIFICATE_BYTES = 72;
    static constexpr int32_t kRECORD_BYTES = 48;
    static constexpr int32_t kRECORD_COUNT = 10;
    // One send carries at most this much: the send buffer less the last partial block.
    static constexpr int32_t kMAX_SEND_BYTES = 8192;
    // AES_recv_TCP: bytes are held, but not yet a whole block (a caller keeps waiting).
    static constexpr long kRECV_PARTIAL = -2;
    static constexpr uint16_t kOFFLINE_PLACE_ID = 61440;
    static constexpr const char* kCLIENT_VERSION = "1.21";
    static constexpr const char* kGAME_ID = "QVTR";

    int32_t keyIndex = -1; // current key record; -1 before the first selection
    uint32_t keyHash = 0;  // hash of the current record; 0 until a certificate switched keys
    RSA512 rsa;
    unsigned char sendBuffer[kBUFFER_BYTES] = {};
    unsigned char certificate[kBUFFER_BYTES] = {}; // the certificate is received at its start
    unsigned char record[kRECORD_BYTES] = {};      // the plain certification record
    uint32_t certified = 0;                        // a certificate has been processed

    Torv_Crypt() = default;
    // Wipes the certification record and the certificate area.
    ~Torv_Crypt();
    Torv_Crypt(const Torv_Crypt&) = delete;
    Torv_Crypt& operator=(const Torv_Crypt&) = delete;

    // The key table and hash constants the handshake uses (null: none, so no certificate can be
    // processed). The keys must outlive this object's use of them.
    void setServerKeys(const cServerKeys* keys);
    const cServerKeys* getServerKeys() const { return serverKeys; }
    // Whether a loaded key table is set.
    bool hasKeys() const;

    // Selects record `index` of `table` (ignored above 9 or for an absent record).
    void setup_RSA_Key(const RSA_ALL_DATA* table, unsigned long index);
    // The key hash of a text with the table's constants; 0 for an empty text or without keys.
    uint32_t getHash(const unsigned char* text) const;
    // The first of `count` records (at most 10) whose modulus hashes to `hash`, or -1.
    int32_t find_RSA_PubKey(uint32_t hash, const RSA_ALL_DATA* table, unsigned long count) const;
    // Selects the record of `hash` and remembers index and hash; nothing changes without a match.
    void change_RSA_Key(uint32_t hash);

    // Processes the certificate at the start of the certificate area: 0, or -1 when no session
    // key could be made (no key record selected); the session's TCP cipher is then cleared.
    int32_t receive_Certification(Torv_AES* session);
    // Fills the certification record and encrypts it into the send buffer: 48, or 0 (nothing to
    // send) while the session has no key.
    int32_t make_CertificationData(Torv_AES* session);
    // Encrypts `length` bytes, zero-padded to a multiple of 16, and sends them with one send.
    // The rounded length when all of it went out; 0 for length 0; -1 when nothing could be sent
    // (no session key, a length above 8192) or the send failed or was short.
    long AES_send_TCP(cTCPSocket* socket, const unsigned char* data, long length,
                      Torv_AES* session);
    // One receive step: takes what the socket has, decrypts the whole blocks into `out` (at most
    // `capacity` bytes, rounded down to blocks; the rest stays in the socket) and holds back a
    // partial block. The bytes decrypted (a multiple of 16); 0 when nothing was available;
    // kRECV_PARTIAL while fewer than 16 bytes are held; -1 on a failed read, a closed peer or no
    // session key.
    long AES_recv_TCP(cTCPSocket* socket, unsigned char* out, long capacity, Torv_AES* session);
    // An empty hook.
    int32_t Certification(Torv_AES* session);

private:
    const cServerKeys* serverKeys = nullptr;
    // The record the kept session key was computed with.
    int32_t certifiedKeyIndex = -1;
};
