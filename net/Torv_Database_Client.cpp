/*
 * Carries one command block to a server and brings the reply back, one short step per call.
 * Start_Command sets up the attempt; exe (certificate, then encrypted blocks) or exe_local (plain
 * bytes) then acts on `step`, moving it forward or returning busy. Both share the connection
 * steps, checkLimits, retry and finish, and count what has arrived in bytesReceived. requestBuffer
 * must stay unchanged until a final result, because a retry sends it again over a new connection.
 */
#include "net/Torv_Database_Client.h"

#include <cstdio>
#include <cstring>

#include "net/cNetClock.h"

Torv_Database_Client* pTorv_db_client = nullptr;
Torv_Database_Client* pTorv_db_local_client = nullptr;

namespace {

constexpr uint32_t kDEFAULT_KEY_RECORD = 2;
// checkLimits: neither the time limit nor the retry pause stops this step.
constexpr int32_t kGO_ON = -1;

} // namespace

// crypt is pointed at this object's own key table. The table is declared after crypt, but it is
// constructed by the time this body runs.
Torv_Database_Client::Torv_Database_Client() : socket(kSOCK_NONBLOCKING)
{
    crypt.setServerKeys(&serverKeys);
    crypt.setup_RSA_Key(serverKeys.rsa_all_data, kDEFAULT_KEY_RECORD);
}

// The session key is dropped whatever load returns, so a failed load ends it too. The mutex is not
// taken here: a call in the middle of a command would take the key away from the steps still to
// come.
cServerKeys::eResult Torv_Database_Client::loadServerKeys(const char* path)
{
    const cServerKeys::eResult result = serverKeys.load(path);
    // A new table: the kept session key and the selected record belong to the old one.
    crypt.setServerKeys(&serverKeys);
    session.tcpCipher.clear();
    crypt.setup_RSA_Key(serverKeys.rsa_all_data, kDEFAULT_KEY_RECORD);
    return result;
}

// Opens nothing itself; the first exe or exe_local does. Two retries make up to three attempts,
// and startTime is not renewed between them.
int32_t Torv_Database_Client::Start_Command()
{
    step = kSTEP_CONNECT;
    startTime = netMilliseconds();
    retriesLeft = kRETRIES;
    bytesReceived = 0;
    pausing = false;
    reportedNoKeys = false;
    return 0;
}

int32_t Torv_Database_Client::get_RSA()
{
    crypt.setup_RSA_Key(serverKeys.rsa_all_data, kDEFAULT_KEY_RECORD);
    return 0;
}

int32_t Torv_Database_Client::Connect_sv()
{
    const int32_t result = stepConnect();
    return result == kRESULT_BUSY ? 0 : result;
}

// Leaves `step` where it stopped, so stepping again without Start_Command would work on a closed
// socket.
int32_t Torv_Database_Client::finish(int32_t result)
{
    socket.close();
    return result;
}

// Goes back to connecting, not to the failed step, because the stream and its session key ended
// with the connection. Connection failures do not come here: stepConnect and stepConnecting finish
// at once with 2.
int32_t Torv_Database_Client::retry(int32_t result)
{
    socket.close();
    if (retriesLeft <= 0)
        return result;
    --retriesLeft;
    step = kSTEP_CONNECT;
    pausing = true;
    pauseStart = netMilliseconds();
    return kRESULT_BUSY;
}

int32_t Torv_Database_Client::checkLimits()
{
    // Tested before the pause, so pauses count towards the limit: after a failure at 29.8 s the
    // next attempt would be due at 30.3 s, but the first step past 30 s returns 1 instead.
    if (netElapsed(startTime) > kTIME_LIMIT_MS)
        return finish(kRESULT_TIMEOUT);
    if (pausing) {
        if (netElapsed(pauseStart) < kRETRY_PAUSE_MS)
            return kRESULT_BUSY;
        pausing = false;
    }
    return kGO_ON;
}

int32_t Torv_Database_Client::stepConnect()
{
    // A new connection: bytes held from a broken one are not part of this stream.
    session.heldBytes = 0;
    // retry does not reset this count. Without the reset, a certificate cut off after 40 of its 72
    // bytes would make the next one land at offset 40.
    bytesReceived = 0;
    if (socket.open()) {
        return finish(kRESULT_CONNECT);
    }
    const int connected = socket.connect();
    if (connected == cTCPSocket::kCONNECTED) {
        step = kSTEP_CERTIFICATE;
    } else if (connected == cTCPSocket::kIN_PROGRESS) {
        step = kSTEP_CONNECTING;
    } else {
        return finish(kRESULT_CONNECT);
    }
    return kRESULT_BUSY;
}

int32_t Torv_Database_Client::stepConnecting()
{
    const int state = socket.checkConnect();
    if (state == cTCPSocket::kIN_PROGRESS)
        return kRESULT_BUSY;
    if (state != cTCPSocket::kCONNECTED)
        return finish(kRESULT_CONNECT);
    step = kSTEP_CERTIFICATE;
    return kRESULT_BUSY;
}

int32_t Torv_Database_Client::exe()
{
    // Comes before the limits and before a connection is tried. The message appears once per
    // command, as Start_Command clears the flag.
    if (!crypt.hasKeys()) {
        if (!reportedNoKeys)
            std::printf("[Net] database client: no server keys, not connected\n");
        reportedNoKeys = true;
        return finish(kRESULT_TIMEOUT);
    }
    const int32_t limits = checkLimits();
    if (limits != kGO_ON)
        return limits;

    switch (step) {
    case kSTEP_CONNECT:
        return stepConnect();
    case kSTEP_CONNECTING:
        return stepConnecting();
    case kSTEP_CERTIFICATE: {
        // receive reads only when the socket is readable (0 otherwise).
        const long got = socket.receive(reinterpret_cast<char*>(crypt.certificate) + bytesReceived,
                                        Torv_Crypt::kBUFFER_BYTES - bytesReceived);
        if (got == 0)
            return kRESULT_BUSY;
        if (got < 0)
            return retry(kRESULT_TIMEOUT);
        bytesReceived = int16_t(bytesReceived + got);
        // The certificate may arrive in pieces: 40 bytes and then 32 take two steps, the second
        // writing at offset 40.
        if (bytesReceived < Torv_Crypt::kCERTIFICATE_BYTES)
            return kRESULT_BUSY;
        if (crypt.receive_Certification(&session) != 0)
            return retry(kRESULT_TIMEOUT);
        const int32_t length = crypt.make_CertificationData(&session);
        if (length != Torv_Crypt::kRECORD_BYTES
            || socket.send(reinterpret_cast<const char*>(crypt.sendBuffer), length) != length)
            return retry(kRESULT_TIMEOUT);
        step = kSTEP_SEND;
        return kRESULT_BUSY;
    }
    case kSTEP_SEND: {
        requestType = int16_t(get_com_type(requestBuffer));
        requestSize = int16_t(get_com_size(requestType));
        // A block of no known size would leave the server waiting for the rest of it.
        if (requestSize <= 0)
            return finish(kRESULT_RECEIVE);
        // AES_send_TCP returns the padded length, so a full send is measured against that: a
        // 20-byte request (type 9) gives (20 + 15) & ~15 = 32.
        const long rounded = (requestSize + 15) & ~15L;
        if (crypt.AES_send_TCP(&socket, requestBuffer, requestSize, &session) != rounded)
            return retry(kRESULT_RECEIVE);
        bytesReceived = 0;
        step = kSTEP_REPLY;
        return kRESULT_BUSY;
    }
    case kSTEP_REPLY: {
        // Whole blocks collect from the start of replyBuffer. At 8176 bytes the 20 left still take
        // one block; at 8192 the remaining 4 take none, which is what the full-buffer test below
        // catches.
        const long got = crypt.AES_recv_TCP(&socket, replyBuffer + bytesReceived,
                                            kREPLY_BYTES - bytesReceived, &session);
        // A partial block waits for its rest; only a failed read or a close fails the attempt.
        if (got == 0 || got == Torv_Crypt::kRECV_PARTIAL)
            return kRESULT_BUSY;
        if (got < 0)
            return retry(kRESULT_RECEIVE);
        bytesReceived = int16_t(bytesReceived + got);
        // The type at the front gives the size to wait for. Padding can carry the count past it: a
        // type 24 reply has 956 bytes and completes at 960, so the test has to be >=.
        if (bytesReceived > 4) {
            replyType = int16_t(get_com_type(replyBuffer));
            replySize = int16_t(get_com_size(replyType));
            if (bytesReceived >= replySize)
                return finish(kRESULT_DONE);
        }
        // The buffer is full without a complete reply: nothing more can be taken.
        if (bytesReceived > kREPLY_BYTES - 16)
            return retry(kRESULT_RECEIVE);
        return kRESULT_BUSY;
    }
    default:
        return finish(kRESULT_RECEIVE);
    }
}

// Needs no key table and sends the request without padding. The connection steps leave `step` at
// the certificate step, which is handled here as sending, since no certificate is awaited.
int32_t Torv_Database_Client::exe_local()
{
    const int32_t limits = checkLimits();
    if (limits != kGO_ON)
        return limits;

    switch (step) {
    case kSTEP_CONNECT:
        return stepConnect();
    case kSTEP_CONNECTING:
        return stepConnecting();
    case kSTEP_CERTIFICATE:
    case kSTEP_SEND: {
        requestType = int16_t(get_com_type(requestBuffer));
        requestSize = int16_t(get_com_size(requestType));
        if (requestSize <= 0)
            return finish(kRESULT_RECEIVE);
        if (socket.send(reinterpret_cast<const char*>(requestBuffer), requestSize) != requestSize)
            return retry(kRESULT_RECEIVE);
        bytesReceived = 0;
        step = kSTEP_REPLY;
        return kRESULT_BUSY;
    }
    case kSTEP_REPLY: {
        const long got = socket.receive(reinterpret_cast<char*>(replyBuffer) + bytesReceived,
                                        kREPLY_BYTES - bytesReceived);
        if (got == 0)
            return kRESULT_BUSY;
        if (got < 0)
            return retry(kRESULT_RECEIVE);
        bytesReceived = int16_t(bytesReceived + got);
        if (bytesReceived > 4) {
            replyType = int16_t(get_com_type(replyBuffer));
            replySize = int16_t(get_com_size(replyType));
            if (bytesReceived >= replySize)
                return finish(kRESULT_DONE);
        }
        // With at most one byte of room left and the reply still incomplete, this attempt is given
        // up.
        if (bytesReceived >= kREPLY_BYTES - 1)
            return retry(kRESULT_RECEIVE);
        return kRESULT_BUSY;
    }
    default:
        return finish(kRESULT_RECEIVE);
    }
}
