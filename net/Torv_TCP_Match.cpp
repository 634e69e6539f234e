/*
 * Keeps one encrypted session with the matching server and trades messages over it. init sets the
 * address, then connect is called while it returns busy: step 0 starts the connection, 1 waits for
 * it, 2 exchanges certificate and record, 3 waits for the login result, and 4 is the running
 * session. From then on recv_tcp moves one message per call from the decrypted stream into
 * `reply`, while the com_ methods build theirs in `command` and send it. Both buffers are reused,
 * so a reply must be read before recv_tcp delivers the next.
 */
#include "net/Torv_TCP_Match.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "cabinet/cSystem.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cNetClock.h"

namespace tcp_match_detail {
namespace {

constexpr uint32_t kMATCH_KEY_RECORD = 2;

// Message sizes by type (the whole message, head included); -1: the cabinet knows none.
constexpr int32_t kCOM_SIZES[Torv_TCP_Match::kTYPE_COUNT] = {
    8,   // 0 login result: u32 UDP id
    152, // 1 Entry
    4,   // 2 entry accepted
    4,   // 3
    4,   // 4 Leav
    4,   // 5
    4,   // 6
    160, // 7 offer
    10,  // 8 Offer_OK
    4,   // 9 Offer_NG
    32,  // 10
    44,  // 11 match decided, with new addresses
    36,  // 12 match decided
    4,   // 13 Match_OK
    4,   // 14 Match_NG
    4,   // 15 offer withdrawn
    4,   // 16 SelectCourseReady
    4,   // 17 both ready for course selection
    12,  // 18 SelectCourse
    12,  // 19 course decided
    4,   // 20 Game
    8,   // 21 race start
    4,   // 22 Mess
    4,   // 23 Errs
    512, // 24
};

// Messages fill whole 16-byte blocks in the stream: 10 becomes 16, 152 becomes 160, and 160 stays
// 160. send_com checks the sent length with this, and recv_tcp uses it to find the next message.
int32_t tcpRoundUp16(int32_t n)
{
    return (n + 15) & ~15;
}

// A shop text into its zero-filled 64-byte field; never more than 63 characters, so the field
// stays terminated for a reader that treats it as a string.
void putText(unsigned char* field, const char* text)
{
    std::memset(field, 0, Torv_TCP_Match::kSHOP_TEXT_BYTES);
    if (text != nullptr)
        std::memcpy(field, text, strnlen(text, Torv_TCP_Match::kSHOP_TEXT_BYTES - 1));
}

} // namespace
} // namespace tcp_match_detail

using namespace tcp_match_detail;

Torv_TCP_Match::Torv_TCP_Match() : socket(kSOCK_NONBLOCKING)
{
    crypt.setServerKeys(&serverKeys);
    crypt.setup_RSA_Key(serverKeys.rsa_all_data, kMATCH_KEY_RECORD);
}

// The session key is dropped even when load fails. A session still running then has no key for its
// next read, and recv_tcp gives it up.
cServerKeys::eResult Torv_TCP_Match::loadServerKeys(const char* path)
{
    const cServerKeys::eResult result = serverKeys.load(path);
    crypt.setServerKeys(&serverKeys);
    session.tcpCipher.clear();
    crypt.setup_RSA_Key(serverKeys.rsa_all_data, kMATCH_KEY_RECORD);
    return result;
}

// Ends a previous session before taking the address. Without a cSystem instance, szHost and usPort
// keep their earlier values.
void Torv_TCP_Match::init()
{
    disconnect();
    nStep = 0;
    nUdpId = 0;
    nReplyType = nLastType = kTYPE_NONE;
    nReplySize = 0;
    if (const cSystem* machine = cSystem::_pInstance) {
        std::snprintf(szHost, sizeof szHost, "%s", machine->getMatchServerAddr());
        // The pair index moves the port in steps of two: index 3 gives the configured port plus 6.
        usPort = uint16_t(machine->_config._usMatchServerPortTcp
                          + 2u * machine->_usMatchPortPairIndex);
    }
}

// Leaves nStep alone; lose also sends connect back to step 0. Two kinds of leftovers go: heldBytes
// counts undecrypted bytes short of a block, nHeldCount decrypted bytes not yet delivered. Either
// would shift the boundaries in the next stream.
void Torv_TCP_Match::disconnect()
{
    socket.close();
    bConnected = false;
    // What was held belongs to the closed stream.
    session.heldBytes = 0;
    nHeldCount = 0;
    skipBytes = 0;
    certificateBytes = 0;
}

void Torv_TCP_Match::lose()
{
    disconnect();
    nStep = 0;
}

// connectStart is set once in step 0 and limits steps 1 to 3 together, so a slow connection leaves
// less time for the certificate and the login result. After a failure nStep is 0, and the next
// call starts afresh.
int32_t Torv_TCP_Match::connect()
{
    switch (nStep) {
    case 0: {
        disconnect();
        connectStart = netMilliseconds();
        cHostEntry server;
        if (szHost[0] == '\0'
            || server.determine(szHost, usPort, connectStart, kCONNECT_LIMIT_MS)
                   != cHostEntry::kOK)
            return kRESULT_CONNECT;
        socket._hostEntry = server;
        if (socket.open())
            return kRESULT_CONNECT;
        const int state = socket.connect();
        if (state == cTCPSocket::kFAILED) {
            disconnect();
            return kRESULT_CONNECT;
        }
        nStep = state == cTCPSocket::kCONNECTED ? 2 : 1;
        bConnected = state == cTCPSocket::kCONNECTED;
        return kRESULT_BUSY;
    }
    case 1: {
        // The connection in progress, within the limit.
        const int state = socket.checkConnect();
        if (state == cTCPSocket::kIN_PROGRESS && netElapsed(connectStart) <= kCONNECT_LIMIT_MS)
            return kRESULT_BUSY;
        // A connection still in progress gets this far only when the limit has passed, and then
        // counts as failed.
        if (state != cTCPSocket::kCONNECTED) {
            lose();
            return kRESULT_CONNECT;
        }
        bConnected = true;
        nStep = 2;
        return kRESULT_BUSY;
    }
    case 2: {
        if (netElapsed(connectStart) > kCONNECT_LIMIT_MS) {
            lose();
            return kRESULT_LOGIN;
        }
        const int32_t result = login();
        if (result == kRESULT_DONE)
            nStep = 3;
        else if (result != kRESULT_BUSY)
            lose();
        // A successful login means that the certification record went out. The server's login
        // result is still due, so connect stays busy and step 3 waits for it.
        return result == kRESULT_DONE ? kRESULT_BUSY : result;
    }
    case 3: {
        if (netElapsed(connectStart) > kCONNECT_LIMIT_MS) {
            lose();
            return kRESULT_LOGIN;
        }
        const int32_t result = recv_tcp();
        if (result != kRESULT_DONE)
            return result;
        // The first reply of a session is its login result; anything else is not our server.
        if (nReplyType != kTYPE_LOGIN) {
            lose();
            return kRESULT_LOGIN;
        }
        // The id follows the head, low byte first: the bytes 10 27 00 00 give 0x2710, which is
        // 10000.
        nUdpId = nuvo::loadLE<uint32_t>(reply + kHEAD_BYTES);
        nStep = 4;
        return kRESULT_DONE;
    }
    default:
        return kRESULT_DONE;
    }
}

// Blocks the calling thread until the TCP connection is settled, and stops short of the
// certificate exchange. Setting nStep to 0 makes connect close whatever session was open. After
// success the object stands at step 2, where further connect calls carry on.
int32_t Torv_TCP_Match::connect_mt_sv()
{
    nStep = 0;
    int32_t result = connect();
    // The socket is non-blocking: the connection in progress is waited for here, a millisecond
    // at a time, until step 1 settles it (connected, failed, or past the limit).
    while (result == kRESULT_BUSY && nStep == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        result = connect();
    }
    return result == kRESULT_BUSY && nStep == 2 ? kRESULT_DONE : kRESULT_CONNECT;
}

int32_t Torv_TCP_Match::get_RSA()
{
    crypt.setup_RSA_Key(serverKeys.rsa_all_data, kMATCH_KEY_RECORD);
    return 0;
}

// Gathers the certificate over as many calls as it takes, then answers it with the certification
// record. A failure only returns a code; closing is left to the caller, as connect does through
// lose.
int32_t Torv_TCP_Match::login()
{
    if (!socket.isOpen())
        return kRESULT_LOGIN;
    if (socket.receivePolling() == 0)
        return kRESULT_BUSY;
    // Never past the certificate: what follows it is the enciphered stream.
    const long got =
        socket.receive(reinterpret_cast<char*>(crypt.certificate) + certificateBytes,
                       Torv_Crypt::kCERTIFICATE_BYTES - certificateBytes + 1);
    if (got == 0)
        return kRESULT_BUSY;
    if (got < 0)
        return kRESULT_LOGIN;
    certificateBytes += int32_t(got);
    if (certificateBytes < Torv_Crypt::kCERTIFICATE_BYTES)
        return kRESULT_BUSY;
    // Reset before the certificate is processed, so the next one is stored from the front of the
    // area even if this one fails.
    certificateBytes = 0;
    if (crypt.receive_Certification(&session) != 0)
        return kRESULT_LOGIN;
    const int32_t length = crypt.make_CertificationData(&session);
    if (length != Torv_Crypt::kRECORD_BYTES
        || socket.send(reinterpret_cast<const char*>(crypt.sendBuffer), length) != length)
        return kRESULT_LOGIN;
    return kRESULT_DONE;
}

// Can deliver a message without new bytes from the socket, since one read may bring several; a
// caller drains them by calling until the result is no longer done. nLastType tells whether this
// call delivered, while nReplyType keeps the type of the latest message.
int32_t Torv_TCP_Match::recv_tcp()
{
    nLastType = kTYPE_NONE;
    if (!socket.isOpen())
        return kRESULT_LOST;
    // When `received` is full nothing is read: further bytes wait in the socket until messages
    // have been taken out.
    if (nHeldCount < kBUFFER_BYTES && socket.receivePolling() != 0) {
        const long got = crypt.AES_recv_TCP(&socket, received + nHeldCount,
                                            kBUFFER_BYTES - nHeldCount, &session);
        // Tests for -1 and not for any negative value, because kRECV_PARTIAL (-2) just means that
        // a block is still incomplete.
        if (got == -1) {
            lose();
            return kRESULT_LOST;
        }
        if (got > 0)
            nHeldCount += int32_t(got);
    }
    // A message too large for the buffer is dropped block by block as it arrives.
    if (skipBytes > 0) {
        const int32_t drop = skipBytes < nHeldCount ? skipBytes : nHeldCount;
        std::memmove(received, received + drop, size_t(nHeldCount - drop));
        nHeldCount -= drop;
        skipBytes -= drop;
        // Once the skip is used up, what remains in `received` begins with a message head, and
        // this same call goes on to parse it.
        if (skipBytes > 0)
            return kRESULT_BUSY;
    }
    if (nHeldCount < kHEAD_BYTES)
        return kRESULT_BUSY;
    const int32_t type = get_com_type(received);
    const int32_t size = get_com_size(type);
    if (size < 0) {
        // No size: where the next message starts is unknowable.
        std::fprintf(stderr, "[Torv_TCP_Match] reply of unknown type %d: connection dropped\n",
                     type);
        lose();
        return kRESULT_LOST;
    }
    if (tcpRoundUp16(size) > kBUFFER_BYTES) {
        // The nested call starts the dropping with the bytes already held.
        skipBytes = tcpRoundUp16(size);
        return recv_tcp();
    }
    // Comparing with the unpadded size is enough. nHeldCount grows and shrinks by multiples of 16,
    // so once it reaches `size` it also covers the padding, and the subtraction below cannot go
    // negative. For a 36-byte message 32 held bytes wait, and 48 pass and are all used.
    if (nHeldCount < size)
        return kRESULT_BUSY;
    // Cleared first, so a short message leaves no tail of a longer one behind it.
    std::memset(reply, 0, sizeof reply);
    std::memcpy(reply, received, size_t(size));
    nReplyType = type;
    nReplySize = size;
    const int32_t used = tcpRoundUp16(size);
    std::memmove(received, received + used, size_t(nHeldCount - used));
    nHeldCount -= used;
    nLastType = type;
    return kRESULT_DONE;
}

// The type is read as signed: 0x8000 and above turn negative, get_com_size answers -1, and
// recv_tcp drops the connection.
int32_t Torv_TCP_Match::get_com_type(const unsigned char* message)
{
    return nuvo::loadLE<int16_t>(message);
}

int32_t Torv_TCP_Match::get_com_size(long type)
{
    return type >= 0 && type < kTYPE_COUNT ? kCOM_SIZES[type] : -1;
}

// Sends the first `size` bytes of `command`, which the caller has filled. True means that the
// whole padded length went out, 16 bytes for a 10-byte message. On false this method does not call
// lose, so nStep stays as it was.
bool Torv_TCP_Match::send_com(long size)
{
    if (!socket.isOpen() || size <= 0 || size > kBUFFER_BYTES)
        return false;
    return crypt.AES_send_TCP(&socket, command, size, &session) == tcpRoundUp16(int32_t(size));
}

// Sends a message that has nothing to say beyond its type. A type without a size in the table goes
// out as a bare head; for a larger size the rest would be zeros.
bool Torv_TCP_Match::sendHead(int32_t type)
{
    const int32_t size = get_com_size(type);
    std::memset(command, 0, sizeof command);
    nuvo::storeLE<uint16_t>(command, uint16_t(type));
    nuvo::storeLE<int16_t>(command + 2, int16_t(size < 0 ? kHEAD_BYTES : size));
    return send_com(size < 0 ? kHEAD_BYTES : size);
}

// The fields lie at fixed offsets, and the gaps (bytes 4 to 7 and 21 to 23) stay zero from the
// memset. The two 64-byte texts start at 24 and 88 and end at 152, the table's size for this type.
// Numbers go low byte first: a battleRatio of 300 is stored as 2C 01.
bool Torv_TCP_Match::com_Entry(uint32_t playerId, uint32_t placeId, uint8_t driverClass,
                               uint8_t carIndex, uint16_t battleRatio, uint8_t region,
                               const char* shopName, const char* shopNickname)
{
    std::memset(command, 0, sizeof command);
    nuvo::storeLE<uint16_t>(command, kTYPE_ENTRY);
    nuvo::storeLE<int16_t>(command + 2, kENTRY_BYTES);
    nuvo::storeLE<uint32_t>(command + 8, playerId);
    nuvo::storeLE<uint32_t>(command + 12, placeId);
    command[16] = driverClass;
    command[17] = carIndex;
    nuvo::storeLE<uint16_t>(command + 18, battleRatio);
    command[20] = region;
    putText(command + 24, shopName);
    putText(command + 88, shopNickname);
    return send_com(kENTRY_BYTES);
}

// Three 16-bit values at 4, 6 and 8 end at byte 10. The literal 10 has to agree with row 8 of
// kCOM_SIZES.
bool Torv_TCP_Match::com_Offer_OK(uint16_t rtt, uint16_t ratio, uint16_t registration)
{
    std::memset(command, 0, sizeof command);
    nuvo::storeLE<uint16_t>(command, kTYPE_OFFER_OK);
    nuvo::storeLE<int16_t>(command + 2, 10);
    nuvo::storeLE<uint16_t>(command + 4, rtt);
    nuvo::storeLE<uint16_t>(command + 6, ratio);
    nuvo::storeLE<uint16_t>(command + 8, registration);
    return send_com(10);
}

// The flag takes a full 32-bit field, as 0 or 1, which brings the message to 12 bytes.
bool Torv_TCP_Match::com_SelectCourse(uint32_t course, bool flag)
{
    std::memset(command, 0, sizeof command);
    nuvo::storeLE<uint16_t>(command, kTYPE_SELECT_COURSE);
    nuvo::storeLE<int16_t>(command + 2, 12);
    nuvo::storeLE<uint32_t>(command + 4, course);
    nuvo::storeLE<uint32_t>(command + 8, flag ? 1u : 0u);
    return send_com(12);
}

// True from these calls means sent, not accepted: whatever the server answers arrives through
// recv_tcp.
bool Torv_TCP_Match::com_Leav() { return sendHead(kTYPE_LEAV); }
bool Torv_TCP_Match::com_Offer_NG() { return sendHead(kTYPE_OFFER_NG); }
bool Torv_TCP_Match::com_Match_OK() { return sendHead(kTYPE_MATCH_OK); }
bool Torv_TCP_Match::com_Match_NG() { return sendHead(kTYPE_MATCH_NG); }
bool Torv_TCP_Match::com_SelectCourseReady() { return sendHead(kTYPE_SELECT_COURSE_READY); }
bool Torv_TCP_Match::com_Game() { return sendHead(kTYPE_GAME); }
bool Torv_TCP_Match::com_Mess() { return sendHead(kTYPE_MESS); }
bool Torv_TCP_Match::com_Errs() { return sendHead(kTYPE_ERRS); }
bool Torv_TCP_Match::com_Tudp() { return sendHead(kTYPE_TUDP); }
