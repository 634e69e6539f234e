// The match server's protocol: the UDP side's sizes, ids, cipher (against OpenSSL's AES-128 ECB)
// and acceptance check; the TCP side's reply framing over a socket pair (two replies in one read,
// a reply split inside a block, replies of no known size or too large for the buffer) and the
// bytes of its commands.
#include "DbTestSupport.h"

#include "SocketTestSupport.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_TCP_Match.h"
#include "net/Torv_UDP_Match.h"

namespace match_protocol_test {
namespace {

// Checks the match protocol against bytes built here and enciphered by OpenSSL, so the cipher
// under test is not its own judge. The datagram tests pass packets from packet() through
// encode_udp, decode_udp and isTORV_udp. The stream tests put a Torv_TCP_Match on one end of a
// socket pair, write enciphered replies at the other and call recv_tcp until one is delivered.
// Both sides use this key, which has to be set before anything enciphered can pass. The last tests
// open a loopback connection and switch key records.
const uint8_t kKEY[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                          0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// Builds a plain datagram: tag, size and a fixed word, then a pattern from offset 16 on. The id
// fields at 8 and 12 stay zero for encode_udp to fill. The pattern stops at the smaller of size
// and buffer, so a CS of 33 bytes in a 48-byte buffer ends in 15 zeros.
std::vector<uint8_t> packet(uint16_t tag, uint16_t size, size_t buffer)
{
    std::vector<uint8_t> p(buffer, 0);
    nuvo::storeLE<uint16_t>(p.data(), tag);
    nuvo::storeLE<uint16_t>(p.data() + 2, size);
    nuvo::storeLE<uint32_t>(p.data() + 4, 0x11223344u);
    for (size_t i = 16; i < size && i < buffer; ++i)
        p[i] = uint8_t(i * 5 + 1);
    return p;
}

struct UdpSide : ::testing::Test
{
    UdpSide()
    {
        udp.nOwnId = 0x0A0A0A0Au;
        udp.nPeerId = 0x0B0B0B0Bu;
    }
    Torv_UDP_Match udp;
};

TEST_F(UdpSide, KindsSizesAndIds)
{
    struct Case
    {
        const char* name;
        uint16_t tag;
        // size is the value of the size field, wire the bytes that travel. They differ only for
        // CS, whose 33 bytes grow to whole blocks: 48.
        long size, wire;
        bool enciphered;
        // The id expected at offset 12: this side's own for AB, ED, PG and TM, the peer's for the
        // rest. PR shows that this does not follow from being enciphered.
        uint32_t second;
    };
    const Case cases[] = {
        {"AB", 0x4142, 16, 16, false, 0x0A0A0A0Au}, {"CS", 0x4353, 33, 48, true, 0x0B0B0B0Bu},
        {"ED", 0x4544, 16, 16, false, 0x0A0A0A0Au}, {"GL", 0x474C, 32, 32, true, 0x0B0B0B0Bu},
        {"GR", 0x4752, 32, 32, true, 0x0B0B0B0Bu},  {"PG", 0x5047, 32, 32, false, 0x0A0A0A0Au},
        {"PR", 0x5052, 24, 24, false, 0x0B0B0B0Bu}, {"TM", 0x544D, 16, 16, false, 0x0A0A0A0Au},
        {"TR", 0x5452, 48, 48, true, 0x0B0B0B0Bu},  {"VH", 0x5648, 80, 80, true, 0x0B0B0B0Bu},
        {"VM", 0x564D, 112, 112, true, 0x0B0B0B0Bu},
    };
    udp.setKey(kKEY);
    for (const Case& c : cases) {
        EXPECT_EQ(Torv_UDP_Match::get_udp_size(c.tag), c.size) << c.name;
        EXPECT_EQ(Torv_UDP_Match::get_wire_size(c.tag), c.wire) << c.name;
        EXPECT_EQ(Torv_UDP_Match::isAES_udp(c.tag), c.enciphered) << c.name;
        std::vector<uint8_t> p = packet(c.tag, uint16_t(c.size), 128);
        EXPECT_EQ(udp.encode_udp(p.data()), c.wire) << c.name;
        EXPECT_EQ(nuvo::loadLE<uint32_t>(p.data() + 8), 0x0A0A0A0Au) << c.name;
        EXPECT_EQ(nuvo::loadLE<uint32_t>(p.data() + 12), c.second) << c.name;
        EXPECT_EQ(nuvo::loadLE<uint32_t>(p.data() + 4), 0x11223344u) << c.name << ": header clear";
        EXPECT_TRUE(Torv_UDP_Match::isTORV_udp(p.data(), c.wire, 0x0A0A0A0Au, 0x0B0B0B0Bu))
            << c.name;
    }
    // VE counts as enciphered though it has no size, so encode_udp refuses it even with a key, as
    // the next test shows.
    EXPECT_EQ(Torv_UDP_Match::get_udp_size(0x5645), -1) << "VE has no size";
    EXPECT_TRUE(Torv_UDP_Match::isAES_udp(0x5645));
    EXPECT_EQ(Torv_UDP_Match::get_udp_size(0x564C), -1) << "the live-cast packet is not ours";
    EXPECT_FALSE(Torv_UDP_Match::isAES_udp(0x564C));
}

TEST_F(UdpSide, EncodeRefusesWhatCannotGo)
{
    struct Case
    {
        const char* name;
        uint16_t tag;
        uint16_t size;
        bool key;
    };
    const Case cases[] = {
        {"unknown tag", 0x564C, 152, true},
        {"VE, no size", 0x5645, 64, true},
        {"enciphered kind without a key", 0x564D, 112, false},
        {"trace without a key", 0x5452, 48, false},
    };
    for (const Case& c : cases) {
        Torv_UDP_Match side;
        side.nOwnId = 1;
        if (c.key)
            side.setKey(kKEY);
        std::vector<uint8_t> p = packet(c.tag, c.size, 160);
        // A refusal must come before the ids are written or a block is enciphered; the copy shows
        // that the caller's packet is still as it was.
        const std::vector<uint8_t> before = p;
        EXPECT_EQ(side.encode_udp(p.data()), -1) << c.name;
        EXPECT_EQ(p, before) << c.name << ": nothing changed";
    }
    Torv_UDP_Match plain;
    std::vector<uint8_t> ping = packet(0x5047, 32, 32);
    EXPECT_EQ(plain.encode_udp(ping.data()), 32) << "a clear kind needs no key";
}

TEST_F(UdpSide, CipherAgreesWithOpenSsl)
{
    udp.setKey(kKEY);
    for (const auto& [tag, size] : {std::pair<uint16_t, uint16_t>{0x564D, 112}, {0x5452, 48},
                                    {0x4353, 33}, {0x5648, 80}}) {
        // CS (33 bytes) fills whole blocks: it travels as 48 in a 48-byte buffer.
        std::vector<uint8_t> p = packet(tag, size, size_t((size + 15) & ~15));
        // Encoding overwrites the packet, so the plain bytes are kept as input for OpenSSL and to
        // judge the decoding. The cipher starts at offset 16; the header travels clear.
        const std::vector<uint8_t> plain = p;
        const long wire = udp.encode_udp(p.data());
        ASSERT_EQ(wire, long(p.size()));
        std::vector<uint8_t> payload(plain.begin() + 16, plain.end());
        const std::vector<uint8_t> want = dbtest::opensslEcb(true, kKEY, payload);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), p.begin() + 16)) << tag;
        udp.decode_udp(p.data(), wire);
        EXPECT_TRUE(std::equal(plain.begin() + 16, plain.end(), p.begin() + 16)) << tag;
    }
    // Bytes after the last whole block stay as received.
    std::vector<uint8_t> p = packet(0x564D, 112, 112);
    std::vector<uint8_t> enc = p;
    udp.encode_udp(enc.data());
    std::vector<uint8_t> cut = enc;
    // 40 bytes received are a 16-byte header and 24 of payload: one whole block, 16 to 31, is
    // deciphered and the 8 bytes left over are not.
    udp.decode_udp(cut.data(), 40);
    EXPECT_TRUE(std::equal(p.begin() + 16, p.begin() + 32, cut.begin() + 16));
    EXPECT_TRUE(std::equal(enc.begin() + 32, enc.end(), cut.begin() + 32));
    std::vector<uint8_t> clear = packet(0x5047, 32, 32);
    const std::vector<uint8_t> clearBefore = clear;
    udp.decode_udp(clear.data(), 32);
    EXPECT_EQ(clear, clearBefore) << "a clear kind is left alone";
}

TEST_F(UdpSide, AcceptanceCheck)
{
    const uint32_t own = 0x0A0A0A0Au, peer = 0x0B0B0B0Bu;
    // Sets tag, size and both ids freely, while the received length is given apart from them, so a
    // case can spoil a single field.
    auto make = [](uint16_t tag, uint16_t size, uint32_t a, uint32_t b) {
        std::vector<uint8_t> p = packet(tag, size, 128);
        nuvo::storeLE<uint32_t>(p.data() + 8, a);
        nuvo::storeLE<uint32_t>(p.data() + 12, b);
        return p;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        long length;
        bool accepted;
    };
    // The received length must be the wire size, so CS passes as 48 and not as 33, and the size
    // field must be the kind's own: 111 fails for VM. Each of the two ids must be this side's or
    // the peer's; one stranger is enough to refuse.
    const Case cases[] = {
        {"PG own, own", make(0x5047, 32, own, own), 32, true},
        {"PG 33 bytes", make(0x5047, 32, own, own), 33, false},
        {"VM peer, own", make(0x564D, 112, peer, own), 112, true},
        {"CS as 48", make(0x4353, 33, peer, own), 48, true},
        {"CS as 33", make(0x4353, 33, peer, own), 33, false},
        {"VM with a stranger's id", make(0x564D, 112, 0x1234, own), 112, false},
        {"VM second id a stranger", make(0x564D, 112, peer, 0x1234), 112, false},
        {"size field wrong", make(0x564D, 111, peer, own), 112, false},
        {"VE", make(0x5645, 64, peer, own), 64, false},
        {"unknown tag", make(0x564C, 16, peer, own), 16, false},
        {"shorter than a header", make(0x4142, 16, own, own), 15, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Torv_UDP_Match::isTORV_udp(c.bytes.data(), c.length, own, peer), c.accepted)
            << c.name;
    EXPECT_FALSE(Torv_UDP_Match::isTORV_udp(nullptr, 32, own, peer));
}

// ---- TCP side ----

// The TCP side on one end of a socket pair, keyed as after a certification.
struct TcpBench
{
    TcpBench()
    {
        match.socket._fd = pair.socket._fd;
        // The descriptor now belongs to match alone; otherwise both objects would hold it, and
        // closing one would pull it from under the other.
        pair.socket._fd = -1;
        match.session.tcpCipher.ReadCipherKey(kKEY);
        match.session.tcpCipher.KeySetup();
        match.bConnected = true;
    }
    // A reply's plain bytes, its head first, padded to blocks with a pattern.
    static std::vector<uint8_t> reply(uint16_t type, uint16_t size, uint8_t seed)
    {
        // The size field keeps the unpadded length while the bytes fill whole blocks: size 12
        // gives 16 bytes, the last four 0xEE, which would betray padding handed on as content.
        std::vector<uint8_t> m(size_t((size + 15) & ~15), uint8_t(0xEE));
        nuvo::storeLE<uint16_t>(m.data(), type);
        nuvo::storeLE<int16_t>(m.data() + 2, int16_t(size));
        for (size_t i = 4; i < size; ++i)
            m[i] = uint8_t(seed + i);
        return m;
    }
    static std::vector<uint8_t> wire(const std::vector<uint8_t>& plain)
    {
        return dbtest::opensslEcb(true, kKEY, plain);
    }
    // recv_tcp until it leaves 5, a few ms at most.
    int32_t receive()
    {
        // recv_tcp reports busy while a reply is incomplete, so it has to be called again. Nothing
        // complete after 200 tries, each followed by 1 ms of sleep, counts as busy.
        for (int i = 0; i < 200; ++i) {
            const int32_t result = match.recv_tcp();
            if (result != Torv_TCP_Match::kRESULT_BUSY)
                return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Torv_TCP_Match::kRESULT_BUSY;
    }
    dbtest::SocketPair pair;
    Torv_TCP_Match match;
};

struct TcpSide : ::testing::Test, TcpBench
{
};

TEST_F(TcpSide, TwoRepliesInOneRead)
{
    std::vector<uint8_t> both = wire(reply(17, 4, 1));
    const std::vector<uint8_t> second = wire(reply(19, 12, 40));
    both.insert(both.end(), second.begin(), second.end());
    pair.write(both);
    ASSERT_EQ(receive(), Torv_TCP_Match::kRESULT_DONE);
    EXPECT_EQ(match.nReplyType, 17);
    EXPECT_EQ(match.nLastType, 17);
    EXPECT_EQ(match.nReplySize, 4);
    EXPECT_EQ(match.nHeldCount, 16) << "the second reply waits in the buffer";
    // Delivered without a new read.
    EXPECT_EQ(match.recv_tcp(), Torv_TCP_Match::kRESULT_DONE);
    EXPECT_EQ(match.nReplyType, 19);
    EXPECT_EQ(match.nReplySize, 12);
    // Byte i of the reply is seed + i: 40 + 4 = 44 and 40 + 11 = 51. Byte 12 would be 0xEE if the
    // padding had been copied.
    EXPECT_EQ(match.reply[4], uint8_t(44));
    EXPECT_EQ(match.reply[11], uint8_t(51));
    EXPECT_EQ(match.reply[12], 0) << "nothing of the padding";
    EXPECT_EQ(match.recv_tcp(), Torv_TCP_Match::kRESULT_BUSY);
    EXPECT_EQ(match.nLastType, Torv_TCP_Match::kTYPE_NONE);
}

TEST_F(TcpSide, AReplySplitInsideABlockWaitsForItsRest)
{
    const std::vector<uint8_t> offer = wire(reply(7, 160, 3));
    // 7 bytes, then to the middle of the sixth block, then the rest.
    pair.write(offer, 0, 7);
    EXPECT_EQ(receive(), Torv_TCP_Match::kRESULT_BUSY);
    pair.write(offer, 7, 88 - 7);
    EXPECT_EQ(receive(), Torv_TCP_Match::kRESULT_BUSY);
    // Of the 88 bytes so far only whole blocks count as held, five of 16; the other 8 wait for the
    // rest of the sixth block.
    EXPECT_EQ(match.nHeldCount, 80);
    pair.write(offer, 88);
    ASSERT_EQ(receive(), Torv_TCP_Match::kRESULT_DONE);
    EXPECT_EQ(match.nReplyType, 7);
    EXPECT_EQ(match.reply[159], uint8_t(3 + 159));
    EXPECT_EQ(match.nHeldCount, 0);
}

TEST_F(TcpSide, RepliesOfNoKnownSizeLoseTheConnection)
{
    // Without a known size the start of the next reply cannot be found, so the connection is given
    // up. The last two types are the highest and the lowest value of a signed 16-bit number.
    for (uint16_t type : {uint16_t(25), uint16_t(28), uint16_t(0x7FFF), uint16_t(0x8000)}) {
        TcpBench fresh;
        fresh.pair.write(wire(reply(type, 16, 0)));
        EXPECT_EQ(fresh.receive(), Torv_TCP_Match::kRESULT_LOST) << type;
        EXPECT_FALSE(fresh.match.bConnected) << type;
        EXPECT_FALSE(fresh.match.socket.isOpen()) << type;
        EXPECT_EQ(fresh.match.recv_tcp(), Torv_TCP_Match::kRESULT_LOST) << "stays lost";
    }
}

TEST_F(TcpSide, AReplyTooLargeForTheBufferIsPassedOver)
{
    // Type 24: 512 bytes, twice the buffer; the cabinet does not read it.
    std::vector<uint8_t> bytes = wire(reply(24, 512, 9));
    // The small reply behind it shows that exactly 512 bytes were passed over: one block more or
    // less and type 21 would not be found at its start.
    const std::vector<uint8_t> start = wire(reply(21, 8, 0));
    bytes.insert(bytes.end(), start.begin(), start.end());
    pair.write(bytes);
    int32_t result = Torv_TCP_Match::kRESULT_BUSY;
    for (int i = 0; i < 20 && result == Torv_TCP_Match::kRESULT_BUSY; ++i)
        result = receive();
    ASSERT_EQ(result, Torv_TCP_Match::kRESULT_DONE);
    EXPECT_EQ(match.nReplyType, 21);
    EXPECT_TRUE(match.bConnected);
}

TEST_F(TcpSide, APeerThatClosesIsALostConnection)
{
    pair.closePeer();
    EXPECT_EQ(receive(), Torv_TCP_Match::kRESULT_LOST);
    EXPECT_FALSE(match.bConnected);
}

TEST_F(TcpSide, CommandsOnTheWire)
{
    // Longer than the name field, which runs from offset 24 to 87: 63 letters fit before the
    // terminator, and the next string follows at 88.
    std::string longName(80, 'N');
    ASSERT_TRUE(match.com_Entry(0xA1B2C3D4u, 0x00012345u, 7, 2, 6500, 3, longName.c_str(),
                                "nick"));
    ASSERT_TRUE(match.com_Offer_OK(12, 345, 6));
    ASSERT_TRUE(match.com_SelectCourse(0x0203, true));
    ASSERT_TRUE(match.com_Leav());
    std::vector<uint8_t> got;
    // The four commands make 160 + 16 + 16 + 16 = 208 bytes. A stream may give them in pieces, so
    // they are gathered until all are there or 50 tries have passed.
    for (int i = 0; i < 50 && got.size() < 160 + 16 + 16 + 16; ++i) {
        const std::vector<uint8_t> more = pair.readAll();
        got.insert(got.end(), more.begin(), more.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(got.size(), 208u);
    // Each command is padded to whole blocks by itself and ECB links no block to another, so all
    // 208 bytes can be deciphered in one go.
    const std::vector<uint8_t> plain = dbtest::opensslEcb(false, kKEY, got);
    const uint8_t* entry = plain.data();
    EXPECT_EQ(nuvo::loadLE<uint16_t>(entry), 1);
    // The size field says 152, the length before padding, though 160 bytes travel; the head of the
    // next command is therefore at 160.
    EXPECT_EQ(nuvo::loadLE<uint16_t>(entry + 2), 152);
    EXPECT_EQ(nuvo::loadLE<uint32_t>(entry + 4), 0u);
    EXPECT_EQ(nuvo::loadLE<uint32_t>(entry + 8), 0xA1B2C3D4u);
    EXPECT_EQ(nuvo::loadLE<uint32_t>(entry + 12), 0x00012345u);
    EXPECT_EQ(entry[16], 7);
    EXPECT_EQ(entry[17], 2);
    EXPECT_EQ(nuvo::loadLE<uint16_t>(entry + 18), 6500);
    EXPECT_EQ(entry[20], 3);
    EXPECT_EQ(entry[24], 'N');
    EXPECT_EQ(entry[24 + 62], 'N');
    EXPECT_EQ(entry[24 + 63], 0) << "a long shop name is cut and stays terminated";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + 88)), "nick");
    for (int i = 152; i < 160; ++i)
        EXPECT_EQ(entry[i], 0) << "padding " << i;
    const uint8_t* ok = plain.data() + 160;
    EXPECT_EQ(nuvo::loadLE<uint16_t>(ok), 8);
    EXPECT_EQ(nuvo::loadLE<uint16_t>(ok + 2), 10);
    EXPECT_EQ(nuvo::loadLE<uint16_t>(ok + 4), 12);
    EXPECT_EQ(nuvo::loadLE<uint16_t>(ok + 6), 345);
    EXPECT_EQ(nuvo::loadLE<uint16_t>(ok + 8), 6);
    const uint8_t* course = plain.data() + 176;
    EXPECT_EQ(nuvo::loadLE<uint16_t>(course), 18);
    EXPECT_EQ(nuvo::loadLE<uint32_t>(course + 4), 0x0203u);
    EXPECT_EQ(nuvo::loadLE<uint32_t>(course + 8), 1u);
    // A command without content: the 4-byte head alone, still sent as a full block.
    EXPECT_EQ(nuvo::loadLE<uint16_t>(plain.data() + 192), 4);
    EXPECT_EQ(nuvo::loadLE<uint16_t>(plain.data() + 194), 4);

    match.disconnect();
    EXPECT_FALSE(match.com_Game()) << "nothing goes out on a closed socket";
    EXPECT_EQ(Torv_TCP_Match::get_com_size(24), 512);
    EXPECT_EQ(Torv_TCP_Match::get_com_size(25), -1);
    EXPECT_EQ(Torv_TCP_Match::get_com_size(-1), -1);
}

} // namespace
} // namespace match_protocol_test

namespace {

// connect_mt_sv opens the connection alone: connected, the login comes next; a closed port or no
// host gives 2.
TEST(TcpConnect, ConnectMtSvOpensTheConnectionAlone)
{
    socktest::Listener server;
    ASSERT_NE(server.port, 0);
    Torv_TCP_Match match;
    std::snprintf(match.szHost, sizeof match.szHost, "127.0.0.1");
    match.usPort = server.port;
    EXPECT_EQ(match.connect_mt_sv(), Torv_TCP_Match::kRESULT_DONE);
    EXPECT_TRUE(match.bConnected.load());
    EXPECT_EQ(match.nStep, 2) << "the login is the next step";
    const int accepted = server.accept();
    EXPECT_GE(accepted, 0) << "the server saw the connection";
    // The listener sends nothing, so the login step has to report busy; connect goes on from nStep
    // and returns without the answer.
    EXPECT_EQ(match.connect(), Torv_TCP_Match::kRESULT_BUSY) << "waiting for the certificate";
    match.disconnect();
    if (accepted >= 0)
        ::close(accepted);

    Torv_TCP_Match refused;
    std::snprintf(refused.szHost, sizeof refused.szHost, "127.0.0.1");
    refused.usPort = socktest::closedPort();
    EXPECT_EQ(refused.connect_mt_sv(), Torv_TCP_Match::kRESULT_CONNECT);
    EXPECT_FALSE(refused.bConnected.load());
    Torv_TCP_Match nowhere;
    EXPECT_EQ(nowhere.connect_mt_sv(), Torv_TCP_Match::kRESULT_CONNECT) << "no host";
}

// get_RSA goes back to the match server's key record after another was selected.
TEST(TcpConnect, GetRsaSelectsTheMatchKeyRecord)
{
    dbtest::KeyFile keyFile;
    Torv_TCP_Match match;
    ASSERT_EQ(match.loadServerKeys(keyFile.path.c_str()), cServerKeys::kRESULT_OK);
    EXPECT_EQ(match.crypt.keyIndex, 2);
    // Selecting record 5 gives get_RSA something to undo: loading already leaves 2 selected, and
    // the last check would pass even if get_RSA did nothing.
    match.crypt.setup_RSA_Key(match.getServerKeys().rsa_all_data, 5);
    ASSERT_EQ(match.crypt.keyIndex, 5);
    EXPECT_EQ(match.get_RSA(), 0);
    EXPECT_EQ(match.crypt.keyIndex, 2);
}

} // namespace
