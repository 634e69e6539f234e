#pragma once
// A scriptable stand-in for the game's database server and for the shop's record server, on
// 127.0.0.1, for the network tests. It speaks the cabinet's command blocks: the encrypted form
// (a 72-byte certificate, the 48-byte certification record, then AES-128 ECB blocks) or the plain
// form. Its cryptography is OpenSSL's, never the cabinet's net/ code, so that a fault made alike
// on both sides cannot pass.
//
// Connections are served one after another on one thread; the n-th connection follows the n-th
// script (the last script repeats). Everything the server saw is kept in a log for the tests.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netfakes {

// One key record as the cabinet's key file holds it: decimal texts.
struct DbKeyRecord
{
    std::string modulus;
    std::string privateExponent;
    std::string publicExponent;
};

// The ten records and the key-hash constants M, K and T.
struct DbKeySet
{
    std::vector<DbKeyRecord> records;
    uint32_t m = 0;
    uint32_t k = 0;
    uint32_t t[16] = {};
};

// The key hash of a modulus text: h = ((h * M) + (c ^ K)) ^ T[c & 15] over its bytes.
uint32_t keyHash(const DbKeySet& keys, const std::string& text);

// Reads a server key file (the cabinet's format) into `keys`; false with a reason otherwise.
bool loadKeySet(const std::string& path, DbKeySet& keys, std::string& error);

// The size of a command block by its type, the server's own copy of the table.
uint32_t commandSize(uint32_t type);
// The reply the server gives to a request type (0 for none).
uint32_t replyTypeFor(uint32_t requestType, bool plain);

// The plain reply block the fakes give: its type, the request type echoed, the request's first
// bytes, then a pattern that depends on both (16 bytes for a type of no size).
std::vector<uint8_t> makeReplyBlock(uint32_t replyType, const std::vector<uint8_t>& request);

// The record creation (request 8) and its acceptance (reply 1), whose +4 is the new user id.
constexpr uint32_t kCREATE_RECORD_REQUEST = 8;
constexpr uint32_t kCREATE_RECORD_REPLY = 1;
// The opponent's record (request 23, reply 24): the request's +4 is the opponent's user id; the
// reply's +4 the id, +12 the home area, +620 the name (20 bytes).
constexpr uint32_t kENEMY_RECORD_REQUEST = 23;
constexpr uint32_t kENEMY_RECORD_REPLY = 24;
// The user ids the server issues count up from here: never 0 nor all bits set, which a card
// holds for "no server record".
constexpr uint32_t kFIRST_USER_ID = 10000001;

// What the server does on one connection.
struct DbConnectionScript
{
    // The record the RSA block is made with; its hash is named in the certificate.
    int keyRecord = 2;
    // Names a hash no record has (the block is still made with keyRecord).
    bool unknownHash = false;
    // Sends the same RSA block and AES key as on the previous connection (a fresh block on the
    // first).
    bool reuseBlock = false;
    // The session value of the certificate; -1: a random one.
    int64_t sessionValue = -1;
    // Certificate bytes sent (fewer than 72: a short certificate, then silence) and the sizes of
    // the writes they go out in (the rest in one write; empty: one write).
    uint32_t certificateBytes = 72;
    std::vector<uint32_t> certificatePieces;
    // Closes the connection right after the certificate.
    bool closeAfterCertificate = false;
    // Reply type (-1: by the request's type) and the sizes of the writes it goes out in.
    int32_t replyType = -1;
    std::vector<uint32_t> replyPieces;
    // Pause between pieces, so that they arrive as separate reads.
    uint32_t pieceDelayMs = 30;
    // Stops after this many reply bytes and holds the connection open without a word (or closes
    // it, with closeWhenStalled).
    uint32_t stallAfterReplyBytes = UINT32_MAX;
    bool closeWhenStalled = false;
};

// What the server requires of the certification record.
struct DbExpectation
{
    std::string serial;           // up to 12 characters, zero-filled
    std::string version = "1.21"; // zero-filled to 8
    std::string gameId = "QVTR";  // zero-filled to 8
    uint16_t placeId = 61440;
};

// One connection as the server saw it.
struct DbConnectionLog
{
    uint64_t acceptMs = 0;        // steady clock
    uint32_t sessionValue = 0;    // sent in the certificate
    bool certified = false;       // the certification record decrypted and matched
    std::string refusal;          // why the server dropped the connection ("" when it served)
    std::vector<uint8_t> request; // the plain request block (its table size)
    std::vector<uint8_t> reply;   // the plain reply block (its table size)
    uint32_t replyBytesSent = 0;  // on the wire, rounded and as far as it got
};

class FakeDbServer
{
public:
    enum class Protocol { Encrypted, Plain };

    // The plain protocol needs no keys.
    FakeDbServer(Protocol protocol, DbKeySet keys = {}, DbExpectation expectation = {});
    ~FakeDbServer();
    FakeDbServer(const FakeDbServer&) = delete;
    FakeDbServer& operator=(const FakeDbServer&) = delete;

    // Listens on `address` (host order; 127.0.0.1 unless given) and `port` (0: any free port)
    // and starts serving. False when the socket could not be set up.
    bool start(uint16_t port = 0, uint32_t address = 0x7F000001u);
    // Stops serving and closes every socket; the log stays.
    void stop();
    uint16_t port() const { return boundPort; }

    void setScripts(std::vector<DbConnectionScript> scripts);
    // Off: the log keeps no request and reply bytes (long benchmark runs).
    void setKeepPayloads(bool keep);
    void setExpectation(const DbExpectation& expectation);

    // Scripted exchanges for a fake run as a process of its own: the n-th connection (from 0)
    // answers with the bytes of "<replies>/reply-<n>.bin" (its type first, cut or zero-filled to
    // the type's size) or, when "<replies>/reply-<n>.stall" exists, holds the connection without a
    // word until the client closes it; without either, a request of type T that has a file
    // "<replies>/type-<T>.bin" gets its bytes (a table every download of a run is served); without
    // any of them it answers as before. Each request is
    // written whole to "<requests>/request-<n>.bin" (through a temporary file and a rename) once
    // it is read. Empty folders: off.
    void setReplyFolder(const std::string& folder);
    void setRequestFolder(const std::string& folder);
    // Each refused connection is told on standard output, with its reason.
    void setPrintRefusals(bool on) { printRefusals = on; }

    std::vector<DbConnectionLog> log() const;
    size_t connectionCount() const;
    // Waits until `n` connections have ended (served or dropped); false after `timeoutMs`.
    bool waitConnectionsDone(size_t n, uint32_t timeoutMs) const;

private:
    void serve();
    void handle(int fd, size_t index);
    void handleEncrypted(int fd, const DbConnectionScript& script, DbConnectionLog& entry);
    void handlePlain(int fd, const DbConnectionScript& script, DbConnectionLog& entry);
    // The scripted reply of connection `index`: false when there is none (the default reply goes);
    // `stall` when the connection is to be held without a reply.
    bool scriptedReply(size_t index, uint32_t requestType, std::vector<uint8_t>& reply,
                       bool& stall) const;
    void saveRequest(size_t index, const std::vector<uint8_t>& request) const;
    bool sendReply(int fd, const DbConnectionScript& script, const std::vector<uint8_t>& wire,
                   DbConnectionLog& entry);
    // Reads until the peer closes or the server stops (at most `timeoutMs`).
    void drain(int fd, uint32_t timeoutMs);
    // The reply when no script gives one: the echo of makeReplyBlock, except that an accepted
    // record creation carries a user id of its own, as a real server issues one per record (two
    // cards registered alike must not share an id), and that an opponent's record is the one
    // created under its id: a new player's, with the name and home area it was created with
    // (unknown ids: a nameless one), so that the matched screens show the opponent's name rather
    // than the echo's pattern bytes.
    std::vector<uint8_t> defaultReply(uint32_t replyType, const std::vector<uint8_t>& request);
    std::vector<uint8_t> enemyRecord(const std::vector<uint8_t>& request) const;

    const Protocol protocol;
    DbKeySet keys;

    mutable std::mutex lock;
    DbExpectation expectation;
    std::vector<DbConnectionScript> scripts;
    std::vector<DbConnectionLog> entries;
    size_t doneCount = 0;
    bool keepPayloads = true;
    std::string replyFolder;
    std::string requestFolder;
    bool printRefusals = false;
    size_t servingIndex = 0; // the connection being served (one at a time)
    uint32_t nextUserId = kFIRST_USER_ID;
    std::map<uint32_t, std::vector<uint8_t>> createdRecords; // user id: its creation request

    // The block and key of the last certificate, for reuseBlock.
    bool haveLastBlock = false;
    uint8_t lastBlock[64] = {};
    uint8_t lastKey[16] = {};

    int listenFd = -1;
    uint16_t boundPort = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// Program modes (FakeModes.h). Both print "port <n>" on a line of their own once listening, then
// serve until killed.
int runDbServerMode(int argc, char** argv);
int runRecordServerMode(int argc, char** argv);

} // namespace netfakes
