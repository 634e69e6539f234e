/*
 * Builds, sends and answers the ping and trace datagrams of a match and keeps the timings their
 * replies give. The senders stamp a request with the client's clock, and a reply brings that send
 * time back, so a round trip needs no table of open requests. Each onReceive relies on
 * acceptable() for length and sender before it reads the packet, then tells request from reply by
 * the echo field. Returning true consumes the datagram; the registration watcher returns false to
 * leave it for the queue.
 */
#include "net/cUDPMatchWatchers.h"

#include <cstring>

#include "app/cRingQueueBuffer.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "player/cGameSession.h"

namespace match_watchers_detail {
namespace {

cMatchInterface* currentMatch()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session != nullptr ? session->getMatchInterface() : nullptr;
}

// The offset is in bytes and is not checked here, so callers need a packet whose length is already
// known.
uint32_t word(const uint8_t* packet, long offset)
{
    return nuvo::loadLE<uint32_t>(packet + offset);
}

// Holds only on deciphered bytes: an encoded packet has to be decoded before it is asked.
bool isRequest(const uint8_t* packet)
{
    return word(packet, sTracePacket::kECHO_TIME) == sTracePacket::kNONE;
}

} // namespace
} // namespace match_watchers_detail

using namespace match_watchers_detail;

void sTracePacket::makeRequest(uint8_t out[kBYTES], uint32_t now)
{
    // Clears the ids, arrival time and probe fields too, so a request never carries leftover stack
    // bytes.
    std::memset(out, 0, kBYTES);
    nuvo::storeLE<uint16_t>(out + UDP_HEADER::kTAG, cUDPClient::kTAG_TRACE);
    nuvo::storeLE<uint16_t>(out + UDP_HEADER::kSIZE, uint16_t(kBYTES));
    nuvo::storeLE<uint32_t>(out + UDP_HEADER::kSTAMP, kNONE);
    nuvo::storeLE<uint32_t>(out + kSEND_TIME, now);
    nuvo::storeLE<uint32_t>(out + kECHO_TIME, kNONE);
    nuvo::storeLE<uint32_t>(out + kTURN_TIME, kNONE);
}

// The send time stays as it came, because the requester subtracts it from its own clock when the
// answer arrives.
void sTracePacket::answer(uint8_t packet[kBYTES], uint32_t now)
{
    nuvo::storeLE<uint32_t>(packet + kECHO_TIME, now);
    nuvo::storeLE<uint32_t>(packet + kTURN_TIME, now);
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kSTAMP, now);
    // Kept aside because the next store overwrites the sender id that has to end up as the
    // receiver.
    const uint32_t sender = word(packet, UDP_HEADER::kSENDER);
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kSENDER, word(packet, UDP_HEADER::kRECEIVER));
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kRECEIVER, sender);
}

bool cUDPMatchWatcher::acceptable() const
{
    // The null test must stay first, since the later terms are skipped once one fails and the last
    // one uses the client. That lookup expects the watch mutex to be held, which is so inside
    // onReceive.
    const cUDPClient* client = cUDPClient::_pInstance;
    const bool ok = client != nullptr && currentLength() == nDataSize
                    && currentRecord().size == uint32_t(nDataSize)
                    && client->isKnownSenderLocked(currentRecord().address);
    // The check is const for its callers, yet a refusal still has to be counted, hence the cast.
    if (!ok)
        const_cast<cUDPMatchWatcher*>(this)->nRefused.fetch_add(1);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Ping

cUDPPingWatcher::cUDPPingWatcher() : cUDPMatchWatcher(cUDPClient::kTAG_PING, int32_t(kBYTES))
{
    // Copied once; send() uses this copy and does not ask the client for the peer host again.
    if (cUDPClient* client = cUDPClient::_pInstance)
        target = client->getPeerHost();
}

long cUDPPingWatcher::send()
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (client == nullptr)
        return -1;
    uint8_t packet[kBYTES] = {};
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kTAG, cUDPClient::kTAG_PING);
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kSIZE, uint16_t(kBYTES));
    nuvo::storeLE<uint32_t>(packet + sTracePacket::kSEND_TIME, cUDPClient::clock());
    // Encoding comes after the fields are written, so that it works on the finished packet.
    if (cMatchInterface* match = currentMatch())
        match->encodePacket(packet);
    return client->send(packet, kBYTES, &target);
}

bool cUDPPingWatcher::onReceive(const void* packet)
{
    if (!acceptable())
        return true;
    const uint8_t* bytes = static_cast<const uint8_t*>(packet);
    const uint32_t now = cUDPClient::clock();
    // The unsigned difference survives a wrap of the clock: sent at 0xFFFFFFF0 and back at 0x10
    // gives 32.
    const int32_t rtt = int32_t(now - word(bytes, sTracePacket::kSEND_TIME));
    // A send time ahead of our clock is no echo of ours.
    if (rtt < 0) {
        nRefused.fetch_add(1);
        return true;
    }
    // The offset is taken from the fastest echo only, as it assumes both ways took equally long
    // and a short trip leaves the least room for error. Sent at 1000, back at 1040 with stamp
    // 5020: rtt is 40 and the offset 1040 - 5020 - 20 = -4000, local clock minus server clock.
    if (rtt < nMinRtt.load()) {
        nMinRtt = rtt;
        nClockOffset = int32_t(now - word(bytes, UDP_HEADER::kSTAMP)) - rtt / 2;
    }
    // Every accepted echo enters count and sum, not just a new minimum, so the mean is nRttSum /
    // nCount.
    nCount.fetch_add(1);
    nRttSum.fetch_add(rtt);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Trace

long cUDPTraceWatcher::send()
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (client == nullptr)
        return -1;
    uint8_t packet[sTracePacket::kBYTES];
    sTracePacket::makeRequest(packet, cUDPClient::clock());
    // A failed encoding stops the request; without a current match it goes out as built.
    if (cMatchInterface* match = currentMatch())
        if (match->encodePacket(packet) < 0)
            return -1;
    const cHostEntry peer = client->getPeerHost();
    return client->send(packet, sTracePacket::kBYTES, &peer);
}

bool cUDPTraceWatcher::onReceive(const void* packet)
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (!acceptable())
        return true;
    uint8_t copy[sTracePacket::kBYTES];
    // Deciphering and answering rewrite the packet in place, while the one passed in is const.
    std::memcpy(copy, packet, sizeof copy);
    cMatchInterface* match = currentMatch();
    // Online, the ids are checked before the payload is deciphered.
    if (auto* online = dynamic_cast<cMatchInterfaceQuarnet*>(match)) {
        if (!online->acceptPacket(copy, sTracePacket::kBYTES)) {
            nRefused.fetch_add(1);
            return true;
        }
    }
    // Must come before isRequest(), which reads a field of the payload.
    if (match != nullptr)
        match->decodePacket(copy, sTracePacket::kBYTES);
    const uint32_t now = cUDPClient::clock();
    if (!isRequest(copy)) {
        // Stamped on arrival rather than when the queue is read, so waiting there does not
        // lengthen the measured trip.
        nuvo::storeLE<uint32_t>(copy + sTracePacket::kARRIVAL_TIME, now);
        // The count rises only after the reply is stored, and with release order, so a reader that
        // acquires the new count also sees the packet. A reply the queue does not take is dropped
        // uncounted.
        if (pQueue != nullptr && pQueue->add(copy, sTracePacket::kBYTES) >= 0)
            nQueuedCount.fetch_add(1, std::memory_order_release);
        return true;
    }
    nuvo::storeLE<uint32_t>(copy + sTracePacket::kTURN_TIME, now);
    // Unlike answer(), this echoes the stamp the request carried in its header, and it leaves that
    // stamp alone.
    nuvo::storeLE<uint32_t>(copy + sTracePacket::kECHO_TIME, word(copy, UDP_HEADER::kSTAMP));
    const uint32_t sender = word(copy, UDP_HEADER::kSENDER);
    nuvo::storeLE<uint32_t>(copy + UDP_HEADER::kSENDER, word(copy, UDP_HEADER::kRECEIVER));
    nuvo::storeLE<uint32_t>(copy + UDP_HEADER::kRECEIVER, sender);
    // The swapped ids and times must be in place before encoding; if it fails, no answer is sent.
    if (match != nullptr && match->encodePacket(copy) < 0)
        return true;
    // The watch mutex is held here.
    const cHostEntry peer = client->peerHostLocked();
    client->send(copy, sTracePacket::kBYTES, &peer);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Hole punching

void cUDPHolePunchingWatcher::holePunching(const cHostEntry* host)
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (client == nullptr || host == nullptr)
        return;
    uint8_t packet[sTracePacket::kBYTES];
    sTracePacket::makeRequest(packet, cUDPClient::clock());
    // The value before the increment decides: the first call sees 0 and uses the receive socket,
    // the next fifteen see 1 to 15 and go to the peer host.
    const uint32_t count = nSendCount.fetch_add(1);
    if (count % 16 != 0) {
        const cHostEntry peer = client->getPeerHost();
        client->send(packet, sTracePacket::kBYTES, &peer);
    } else {
        client->receiverSend(host, packet, sTracePacket::kBYTES);
    }
}

bool cUDPHolePunchingWatcher::onReceive(const void* packet)
{
    if (!acceptable())
        return true;
    uint8_t copy[sTracePacket::kBYTES];
    std::memcpy(copy, packet, sizeof copy);
    // A reply means a probe got there and an answer came back. The packet is read without
    // decoding, just as holePunching() sends it without encoding.
    if (!isRequest(copy)) {
        bPunched = true;
        return true;
    }
    cUDPClient* client = cUDPClient::_pInstance;
    sTracePacket::answer(copy, cUDPClient::clock());
    const cHostEntry peer = client->peerHostLocked();
    client->send(copy, sTracePacket::kBYTES, &peer);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Direct-path test

cP2PConditionTestWatcher::cP2PConditionTestWatcher()
    : cUDPMatchWatcher(cUDPClient::kTAG_TRACE, int32_t(sTracePacket::kBYTES)),
      nStartTime(cUDPClient::clock())
{
}

// Meant to be called repeatedly: each call sends at most one probe, and the call that sends the
// last one sets bSendDone.
void cP2PConditionTestWatcher::sendTrace()
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (client == nullptr || bSendDone.load())
        return;
    const uint32_t now = cUDPClient::clock();
    // The signed difference keeps the test right across a clock wrap. With the last probe at 1000
    // and an interval of 256, 1256 still waits and 1257 sends. The very first probe does not wait.
    if (int32_t(now - (nLastSend + nInterval)) <= 0 && nSent.load() != 0)
        return;
    uint8_t packet[sTracePacket::kBYTES];
    sTracePacket::makeRequest(packet, now);
    // Written before the countdown below, so the first probe carries 256 and 5, and the last of a
    // round carries 1 left.
    nuvo::storeLE<uint16_t>(packet + sTracePacket::kINTERVAL, uint16_t(nInterval));
    nuvo::storeLE<uint16_t>(packet + sTracePacket::kLEFT, uint16_t(nLeftInRound));
    const cHostEntry peer = client->getPeerHost();
    // Counted before it leaves, so that its reply always finds it counted and the last reply
    // finds the sending done.
    nLastSend = now;
    --nLeftInRound;
    nSent.fetch_add(1);
    if (nLeftInRound <= 0) {
        // The rounds run 5 probes at 256, 10 at 128 and 20 at 64, 35 in all; the next halving
        // gives 32, below the minimum of 64, and ends the sending. The shorter interval already
        // applies to the gap before the next round's first probe.
        nInterval /= 2;
        nPerRound *= 2;
        nLeftInRound = nPerRound;
        if (nInterval < nMinInterval)
            bSendDone = true;
    }
    client->send(packet, sTracePacket::kBYTES, &peer);
}

bool cP2PConditionTestWatcher::isComplete() const
{
    if (!bSendDone.load())
        return false;
    if (bComplete.load())
        return true;
    // Lets the test end when a reply was lost and bComplete can never be set.
    return int32_t(cUDPClient::clock() - (nLastSend + nTimeout)) > 0;
}

bool cP2PConditionTestWatcher::onReceive(const void* packet)
{
    if (!acceptable())
        return true;
    uint8_t copy[sTracePacket::kBYTES];
    std::memcpy(copy, packet, sizeof copy);
    cUDPClient* client = cUDPClient::_pInstance;
    const uint32_t now = cUDPClient::clock();
    if (isRequest(copy)) {
        sTracePacket::answer(copy, now);
        const cHostEntry peer = client->peerHostLocked();
        client->send(copy, sTracePacket::kBYTES, &peer);
        return true;
    }
    const uint32_t sent = word(copy, sTracePacket::kSEND_TIME);
    // Replies to probes of before the test, and more replies than probes, are not counted.
    if (int32_t(sent - nStartTime) < 0 || int32_t(now - sent) < 0
        || nReceived.load() >= nSent.load()) {
        nRefused.fetch_add(1);
        return true;
    }
    nRttSum.fetch_add(now - sent);
    const uint32_t received = nReceived.fetch_add(1) + 1;
    // Replies that catch up with the probes in mid-test do not complete it; sending must be over
    // as well.
    if (bSendDone.load() && received == nSent.load())
        bComplete = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registration replies

bool cUDPRegistrationWatcher::onReceive(const void* packet)
{
    (void)packet;
    const cUDPClient* client = cUDPClient::_pInstance;
    if (!acceptable())
        return true;
    // The peer also passes acceptable(), so the server's address is checked separately. The client
    // needs no null test here, because acceptable() fails without one.
    if (client->serverHost._addr.sin_addr.s_addr != currentRecord().address) {
        nRefused.fetch_add(1);
        return true;
    }
    return false;
}
