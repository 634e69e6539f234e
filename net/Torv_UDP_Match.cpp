/*
 * Fills in, enciphers, deciphers and checks tagged datagrams, with one constexpr table deciding
 * each kind's size, enciphering and second id. An outgoing packet needs its tag written first:
 * encode_udp looks the tag up, writes the two ids and enciphers the payload in place. An incoming
 * one goes through decode_udp, and isTORV_udp then compares its length, size field and ids. The
 * header stays in clear on both paths, so the tag can be read before any deciphering. One mutex
 * keeps a key change from falling inside an encipher or decipher run.
 */
#include "net/Torv_UDP_Match.h"

#include <cstring>

#include "core/nuvoset/ByteOrder.h"
#include "net/cUDPClient.h"

namespace udp_match_detail {
namespace {

// The size counts header and payload before block padding, so an enciphered kind can be longer on
// the wire than its entry says.
struct sUdpKind
{
    uint16_t tag;
    int16_t size; // -1: none
    bool enciphered;
    bool ownSecond; // the second id is the sender's own (server-bound kinds)
};

// The packet kinds by tag.
constexpr sUdpKind kKINDS[] = {
    {Torv_UDP_Match::kTAG_AB, 16, false, true},
    {Torv_UDP_Match::kTAG_CS, 33, true, false},
    {Torv_UDP_Match::kTAG_ED, 16, false, true},
    {Torv_UDP_Match::kTAG_GL, 32, true, false},
    {Torv_UDP_Match::kTAG_GR, 32, true, false},
    {Torv_UDP_Match::kTAG_PG, 32, false, true},
    {Torv_UDP_Match::kTAG_PR, 24, false, false},
    {Torv_UDP_Match::kTAG_TM, 16, false, true},
    {Torv_UDP_Match::kTAG_TR, 48, true, false},
    {Torv_UDP_Match::kTAG_VE, -1, true, false},
    {Torv_UDP_Match::kTAG_VH, 80, true, false},
    {Torv_UDP_Match::kTAG_VM, 112, true, false},
};

// Takes a long and compares it unnarrowed, so a value outside 16 bits matches no entry instead of
// wrapping onto a known tag.
const sUdpKind* kindOf(long tag)
{
    for (const sUdpKind& kind : kKINDS)
        if (kind.tag == tag)
            return &kind;
    return nullptr;
}

// 17 becomes 32, while 16 stays 16; n must not be negative.
long udpRoundUp16(long n)
{
    return (n + 15) & ~15L;
}

} // namespace
} // namespace udp_match_detail

using namespace udp_match_detail;

bool Torv_UDP_Match::init()
{
    socket.close();
    return !socket.open();
}

void Torv_UDP_Match::setKey(const unsigned char key[16])
{
    std::lock_guard<std::mutex> lock(_mutex);
    aes.udpCipher.ReadCipherKey(key);
    aes.udpCipher.KeySetup();
}

bool Torv_UDP_Match::hasKey()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return aes.udpCipher.keyReady;
}

long Torv_UDP_Match::get_udp_size(long tag)
{
    const sUdpKind* kind = kindOf(tag);
    return kind != nullptr ? kind->size : -1;
}

bool Torv_UDP_Match::isAES_udp(long tag)
{
    const sUdpKind* kind = kindOf(tag);
    return kind != nullptr && kind->enciphered;
}

bool Torv_UDP_Match::isOwnSecondId(long tag)
{
    const sUdpKind* kind = kindOf(tag);
    return kind != nullptr && kind->ownSecond;
}

// CS holds 33 bytes: 17 of payload pad to 32, so it travels as 48. PG is not enciphered and
// travels as its plain 32.
long Torv_UDP_Match::get_wire_size(long tag)
{
    const sUdpKind* kind = kindOf(tag);
    if (kind == nullptr || kind->size < 0)
        return -1;
    return kind->enciphered ? kHEADER_BYTES + udpRoundUp16(kind->size - kHEADER_BYTES) : kind->size;
}

// Reads the tag from the header, so that must be written already. encode_udp calls this with the
// mutex held, so it must not lock; the ids are atomics.
void Torv_UDP_Match::set_udp_id(unsigned char* header)
{
    const uint16_t tag = nuvo::loadLE<uint16_t>(header + UDP_HEADER::kTAG);
    const uint32_t own = nOwnId.load();
    nuvo::storeLE<uint32_t>(header + UDP_HEADER::kSENDER, own);
    nuvo::storeLE<uint32_t>(header + UDP_HEADER::kRECEIVER,
                            isOwnSecondId(tag) ? own : nPeerId.load());
}

long Torv_UDP_Match::encode_udp(unsigned char* packet)
{
    if (packet == nullptr)
        return -1;
    const uint16_t tag = nuvo::loadLE<uint16_t>(packet + UDP_HEADER::kTAG);
    const sUdpKind* kind = kindOf(tag);
    if (kind == nullptr || kind->size < 0)
        return -1;
    std::lock_guard<std::mutex> lock(_mutex);
    // Checked before anything is written, and under the same lock as the enciphering, so the key
    // cannot change in between and a refused packet keeps its bytes.
    if (kind->enciphered && !aes.udpCipher.keyReady)
        return -1;
    set_udp_id(packet);
    if (!kind->enciphered)
        return kind->size;
    // Padding bytes are enciphered along with the payload, whatever the buffer holds there.
    const long payload = udpRoundUp16(kind->size - kHEADER_BYTES);
    aes.udpCipher.EncryptN(packet + kHEADER_BYTES, packet + kHEADER_BYTES, int32_t(payload));
    return kHEADER_BYTES + payload;
}

void Torv_UDP_Match::decode_udp(unsigned char* packet, long length)
{
    if (packet == nullptr || length < kHEADER_BYTES)
        return;
    const uint16_t tag = nuvo::loadLE<uint16_t>(packet + UDP_HEADER::kTAG);
    if (!isAES_udp(tag))
        return;
    // Never beyond the largest kind: a caller's length cannot walk past its buffer's kind.
    long payload = (length - kHEADER_BYTES) & ~15L;
    const long most = udpRoundUp16(kMAX_PACKET - kHEADER_BYTES);
    if (payload > most)
        payload = most;
    std::lock_guard<std::mutex> lock(_mutex);
    aes.udpCipher.DecryptN(packet + kHEADER_BYTES, packet + kHEADER_BYTES, int32_t(payload));
}

bool Torv_UDP_Match::isTORV_udp(const unsigned char* packet, long length, uint32_t idA,
                                uint32_t idB)
{
    if (packet == nullptr || length < kHEADER_BYTES)
        return false;
    const uint16_t tag = nuvo::loadLE<uint16_t>(packet + UDP_HEADER::kTAG);
    // The size field must hold the unpadded size while the length must equal the padded one: a CS
    // packet is accepted with 33 in the field and 48 bytes received.
    const long wire = get_wire_size(tag);
    if (wire < 0 || length != wire
        || nuvo::loadLE<uint16_t>(packet + UDP_HEADER::kSIZE) != get_udp_size(tag))
        return false;
    const uint32_t first = nuvo::loadLE<uint32_t>(packet + UDP_HEADER::kSENDER);
    const uint32_t second = nuvo::loadLE<uint32_t>(packet + UDP_HEADER::kRECEIVER);
    return (first == idA || first == idB) && (second == idA || second == idB);
}

long Torv_UDP_Match::send_udp(unsigned char* packet, long length)
{
    const long encoded = encode_udp(packet);
    if (encoded < 0 || encoded > length || !serverHost.isSet())
        return -1;
    // Sends the encoded size, not the caller's length, which serves as an upper limit.
    return socket.sendTo(serverHost, packet, encoded);
}

long Torv_UDP_Match::recv_udp(unsigned char* buffer, long size)
{
    cHostEntry from;
    const long got = socket.receiveFrom(&from, buffer, size);
    // Deciphers only; the caller still has to run isTORV_udp on the result.
    if (got > 0)
        decode_udp(buffer, got);
    return got;
}
