#pragma once
// The UDP side of the match server's protocol: the sizes of the tagged packet kinds, which of
// them travel AES-enciphered (whole blocks after the 16-byte header, under the match's UDP key),
// how the two id words are filled, and the acceptance check of a received packet. Every real-time
// packet of an online race goes through encode_udp and decode_udp.
//
// encode_udp and decode_udp run on the game thread and the UDP client's watch thread, the key is
// set by the matching job: the cipher and the ids are guarded by one mutex.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "net/Torv_Crypt.h"
#include "net/cHostEntry.h"
#include "net/cUDPSocket.h"

class Torv_UDP_Match
{
public:
    // The largest packet this side encodes or decodes whole: VM, 112 bytes.
    static constexpr long kMAX_PACKET = 112;
    static constexpr long kHEADER_BYTES = 16;

    enum : uint16_t {
        kTAG_AB = 0x4142, // abort notice
        kTAG_CS = 0x4353,
        kTAG_ED = 0x4544,
        kTAG_GL = 0x474C,
        kTAG_GR = 0x4752,
        kTAG_PG = 0x5047, // ping, first packet
        kTAG_PR = 0x5052, // port registration
        kTAG_TM = 0x544D,
        kTAG_TR = 0x5452, // trace, hole punching, direct-path test
        kTAG_VE = 0x5645,
        kTAG_VH = 0x5648, // path car
        kTAG_VM = 0x564D, // versus car state
    };

    // The session record; its second cipher is the UDP cipher.
    Torv_AES aes;
    cUDPSocket socket;
    cHostEntry serverHost; // not set by the matching
    std::atomic<uint32_t> nOwnId{0};
    std::atomic<uint32_t> nPeerId{0};

    Torv_UDP_Match() = default;
    Torv_UDP_Match(const Torv_UDP_Match&) = delete;
    Torv_UDP_Match& operator=(const Torv_UDP_Match&) = delete;

    // Opens the datagram socket.
    bool init();
    // Loads a 16-byte key into the UDP cipher.
    void setKey(const unsigned char key[16]);
    bool hasKey();

    // Writes the ids and enciphers an enciphered kind's payload in place. The bytes to send (16 +
    // the payload rounded up to blocks, or the packet's size), or -1 for an unknown tag, VE, or
    // an enciphered kind while there is no key; nothing changes then. The buffer holds the
    // rounded length.
    long encode_udp(unsigned char* packet);
    // Deciphers the whole blocks after the header of an enciphered kind of `length` bytes.
    void decode_udp(unsigned char* packet, long length);
    // A packet of exactly its kind's length on the wire (and its own size field), whose two ids
    // are each idA or idB. Unknown tags and VE are refused.
    static bool isTORV_udp(const unsigned char* packet, long length, uint32_t idA, uint32_t idB);
    // The ids as encode_udp writes them.
    void set_udp_id(unsigned char* header);
    // The size of a tag's packets, -1 when it has none.
    static long get_udp_size(long tag);
    static bool isAES_udp(long tag);
    // What a packet of the tag occupies on the wire; -1 when it has no size.
    static long get_wire_size(long tag);
    // Whether the second id of a kind is the sender's own.
    static bool isOwnSecondId(long tag);

    // To and from the server host through this side's socket; nothing in the game uses them.
    long send_udp(unsigned char* packet, long length);
    long recv_udp(unsigned char* buffer, long size);

private:
    std::mutex _mutex;
};
