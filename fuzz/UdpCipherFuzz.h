#pragma once
// The online peer's side of the match cipher, for the targets whose datagrams the watchers
// decipher before reading: raw bytes would arrive as noise, and nothing past the decipher step
// would see what the input says.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "net/AES.h"
#include "net/Torv_UDP_Match.h"
#include "net/cUDPClient.h"

namespace fuzzsupport {

// Enciphers a datagram of an enciphered kind in place as the peer's encode_udp does, whatever
// its length: the whole blocks after the header, no more than the largest kind holds (what
// decode_udp deciphers). The header, ids and any tail stay as they are.
inline void encipherAsPeer(std::vector<uint8_t>& datagram, const unsigned char key[16])
{
    const long header = Torv_UDP_Match::kHEADER_BYTES;
    if (long(datagram.size()) < header)
        return;
    if (!Torv_UDP_Match::isAES_udp(nuvo::loadLE<uint16_t>(datagram.data() + UDP_HEADER::kTAG)))
        return;
    long payload = (long(datagram.size()) - header) & ~15L;
    const long most = (Torv_UDP_Match::kMAX_PACKET - header + 15) & ~15L;
    if (payload > most)
        payload = most;
    if (payload <= 0)
        return;
    AES cipher;
    cipher.ReadCipherKey(key);
    cipher.KeySetup();
    cipher.EncryptN(datagram.data() + header, datagram.data() + header, int32_t(payload));
}

} // namespace fuzzsupport
