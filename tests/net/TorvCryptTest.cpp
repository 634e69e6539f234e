// Certification and the encrypted framing, one operation at a time: the certificate against RSA
// blocks made by OpenSSL, the certification record decrypted by OpenSSL, and the send and
// receive steps over a socket pair fed in chosen splits.
#include <gtest/gtest.h>
#include <openssl/rand.h>

#include "tests/net/DbTestSupport.h"

namespace {

using dbtest::SocketPair;

class TorvCryptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(keys.load(keyFile.path.c_str()), cServerKeys::kRESULT_OK);
        crypt.setServerKeys(&keys);
        crypt.setup_RSA_Key(keys.rsa_all_data, 2);
        crypt.rsa.yield = nullptr;
    }

    // A certificate for `key` under record `index`, with the hash of record `hashOf`.
    void makeCertificate(const uint8_t key[16], int index, int hashOf, uint32_t sessionValue)
    {
        uint8_t plain[64] = {};
        std::memcpy(plain, key, 16);
        uint8_t block[64];
        ASSERT_TRUE(netfakes::encryptServerBlock(dbtest::testKeys(), index, plain, block));
        std::memcpy(crypt.certificate, block, 64);
        const uint32_t hash = netfakes::keyHash(dbtest::testKeys(),
                                                dbtest::testKeys().records[size_t(hashOf)].modulus);
        for (int i = 0; i < 4; ++i) {
            crypt.certificate[64 + i] = uint8_t(sessionValue >> (8 * i));
            crypt.certificate[68 + i] = uint8_t(hash >> (8 * i));
        }
    }

    // Keys the session directly, as a certificate would.
    void keySession(const uint8_t key[16])
    {
        std::memcpy(session.tcpCipher.cipherKey, key, 16);
        session.tcpCipher.KeySetup();
    }

    dbtest::KeyFile keyFile;
    cServerKeys keys;
    Torv_Crypt crypt;
    Torv_AES session;
};

const uint8_t kKEY[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

TEST_F(TorvCryptTest, KeyHashMatchesTheServersAndFindsRecords)
{
    EXPECT_EQ(crypt.getHash(reinterpret_cast<const unsigned char*>("")), 0u);
    for (int i = 0; i < 10; ++i) {
        const std::string& modulus = dbtest::testKeys().records[size_t(i)].modulus;
        const uint32_t hash = netfakes::keyHash(dbtest::testKeys(), modulus);
        EXPECT_EQ(crypt.getHash(reinterpret_cast<const unsigned char*>(modulus.c_str())), hash);
        EXPECT_EQ(crypt.find_RSA_PubKey(hash, keys.rsa_all_data, 10), i);
        EXPECT_EQ(crypt.find_RSA_PubKey(hash, keys.rsa_all_data, unsigned(i)), -1)
            << "count bounds the search";
    }
    // A count past the table is bounded by it.
    EXPECT_EQ(crypt.find_RSA_PubKey(0x12345678u, keys.rsa_all_data, 1000), -1);
    EXPECT_EQ(crypt.keyIndex, 2);
    crypt.setup_RSA_Key(keys.rsa_all_data, 10); // ignored
    EXPECT_EQ(crypt.keyIndex, 2);
}

TEST_F(TorvCryptTest, CertificateYieldsTheServersKey)
{
    struct Case
    {
        const char* name;
        int blockRecord;
        int hashRecord;
        int keyIndexAfter;
        bool keyMatches;
    };
    const Case cases[] = {
        {"record 2, the default", 2, 2, 2, true},
        {"record 6 named by its hash", 6, 6, 6, true},
        // The hash names record 4 but the block was made for 6: the key comes out wrong, and the
        // server will refuse the record.
        {"hash and block disagree", 6, 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t key[16];
        ASSERT_EQ(RAND_bytes(key, 16), 1);
        makeCertificate(key, c.blockRecord, c.hashRecord, 0xA1B2C3D4u);
        ASSERT_EQ(crypt.receive_Certification(&session), 0);
        EXPECT_EQ(session.sessionValue, 0xA1B2C3D4u);
        EXPECT_EQ(crypt.keyIndex, c.keyIndexAfter);
        EXPECT_EQ(crypt.certified, 1u);
        EXPECT_TRUE(session.tcpCipher.keyReady);
        EXPECT_EQ(std::memcmp(session.tcpCipher.cipherKey, key, 16) == 0, c.keyMatches);
    }
}

TEST_F(TorvCryptTest, UnknownHashKeepsTheCurrentRecord)
{
    makeCertificate(kKEY, 2, 2, 1);
    crypt.certificate[68] ^= 0x5A; // a hash of no record
    ASSERT_EQ(crypt.receive_Certification(&session), 0);
    EXPECT_EQ(crypt.keyIndex, 2);
    EXPECT_EQ(std::memcmp(session.tcpCipher.cipherKey, kKEY, 16), 0);
}

TEST_F(TorvCryptTest, RepeatedBlockKeepsTheKeyWithoutExponentiation)
{
    makeCertificate(kKEY, 2, 2, 7);
    ASSERT_EQ(crypt.receive_Certification(&session), 0);
    EXPECT_EQ(crypt.rsa.execCount, 1u);
    // Same block, new session value: only the session value changes.
    crypt.certificate[64] = 8;
    ASSERT_EQ(crypt.receive_Certification(&session), 0);
    EXPECT_EQ(crypt.rsa.execCount, 1u);
    EXPECT_EQ(session.sessionValue, 8u);
    EXPECT_EQ(std::memcmp(session.tcpCipher.cipherKey, kKEY, 16), 0);
    // Another block: computed again.
    uint8_t other[16];
    std::memcpy(other, kKEY, 16);
    other[0] ^= 1;
    makeCertificate(other, 2, 2, 9);
    ASSERT_EQ(crypt.receive_Certification(&session), 0);
    EXPECT_EQ(crypt.rsa.execCount, 2u);
    EXPECT_EQ(std::memcmp(session.tcpCipher.cipherKey, other, 16), 0);
}

TEST_F(TorvCryptTest, WithoutAnyRecordNoKeyIsMade)
{
    Torv_Crypt bare; // no key table at all
    makeCertificate(kKEY, 2, 2, 1);
    std::memcpy(bare.certificate, crypt.certificate, 72);
    keySession(kKEY);
    EXPECT_EQ(bare.receive_Certification(&session), -1);
    EXPECT_FALSE(session.tcpCipher.keyReady);
    EXPECT_EQ(bare.make_CertificationData(&session), 0);
}

TEST_F(TorvCryptTest, CertificationRecordHoldsTheCabinetsFields)
{
    dbtest::CabinetIdentity identity("WXYZ-987654", 0x1357);
    keySession(kKEY);
    session.sessionValue = 0x01020304u;
    ASSERT_EQ(crypt.make_CertificationData(&session), 48);
    const std::vector<uint8_t> wire(crypt.sendBuffer, crypt.sendBuffer + 48);
    const std::vector<uint8_t> plain = dbtest::opensslEcb(false, kKEY, wire);
    std::vector<uint8_t> want(48, 0);
    want[0] = 0x04, want[1] = 0x03, want[2] = 0x02, want[3] = 0x01;
    std::memcpy(&want[4], "WXYZ-987654", 11);
    std::memcpy(&want[16], "1.21", 4);
    std::memcpy(&want[24], "QVTR", 4);
    want[32] = 0x57, want[33] = 0x13;
    EXPECT_EQ(plain, want);
}

TEST_F(TorvCryptTest, OfflineShopSendsPlaceIdF000)
{
    // Neither a wrapper nor the machine services: no serial either.
    ASSERT_EQ(cSystem::_pInstance, nullptr);
    ASSERT_EQ(cQuarnetWrapper::_pInstance, nullptr);
    keySession(kKEY);
    ASSERT_EQ(crypt.make_CertificationData(&session), 48);
    const std::vector<uint8_t> plain = dbtest::opensslEcb(
        false, kKEY, std::vector<uint8_t>(crypt.sendBuffer, crypt.sendBuffer + 48));
    EXPECT_EQ(plain[32], 0x00);
    EXPECT_EQ(plain[33], 0xF0);
    EXPECT_EQ(plain[4], 0);
}

TEST_F(TorvCryptTest, SendRoundsUpToBlocksWithZeroPadding)
{
    SocketPair pair;
    keySession(kKEY);
    struct Case
    {
        long length;
        long sent;
    };
    for (const Case& c :
         {Case{4, 16}, Case{152, 160}, Case{16, 16}, Case{8192, 8192}, Case{0, 0}}) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> data(size_t(c.length) + 16, 0xEE); // bytes after `length` are not sent
        for (long i = 0; i < c.length; ++i)
            data[size_t(i)] = uint8_t(i * 5 + 1);
        ASSERT_EQ(crypt.AES_send_TCP(&pair.socket, data.data(), c.length, &session), c.sent);
        std::vector<uint8_t> wire;
        for (int tries = 0; tries < 50 && wire.size() < size_t(c.sent); ++tries) {
            const std::vector<uint8_t> got = pair.readAll();
            wire.insert(wire.end(), got.begin(), got.end());
        }
        ASSERT_EQ(wire.size(), size_t(c.sent));
        std::vector<uint8_t> want(size_t(c.sent), 0);
        std::copy(data.begin(), data.begin() + c.length, want.begin());
        EXPECT_EQ(dbtest::opensslEcb(false, kKEY, wire), want);
    }
}

TEST_F(TorvCryptTest, SendRefusesWhatItCannotSend)
{
    SocketPair pair;
    std::vector<uint8_t> data(9000, 1);
    // No session key: nothing at all goes out, not even plain text.
    EXPECT_EQ(crypt.AES_send_TCP(&pair.socket, data.data(), 32, &session), -1);
    keySession(kKEY);
    EXPECT_EQ(crypt.AES_send_TCP(&pair.socket, data.data(), 8193, &session), -1);
    EXPECT_EQ(crypt.AES_send_TCP(&pair.socket, data.data(), -1, &session), -1);
    EXPECT_TRUE(pair.readAll().empty());
    // A send the socket takes only in part fails: the peer would wait for the rest.
    const int small = 1024;
    ASSERT_EQ(setsockopt(pair.socket._fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    long sent = 0;
    for (int i = 0; i < 64 && sent != -1; ++i)
        sent = crypt.AES_send_TCP(&pair.socket, data.data(), 8192, &session);
    EXPECT_EQ(sent, -1);
    pair.closePeer();
    EXPECT_EQ(crypt.AES_send_TCP(&pair.socket, data.data(), 32, &session), -1);
}

TEST_F(TorvCryptTest, ReceiveHoldsPartialBlocks)
{
    SocketPair pair;
    keySession(kKEY);
    std::vector<uint8_t> plain(64);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 11 + 3);
    const std::vector<uint8_t> wire = dbtest::opensslEcb(true, kKEY, plain);
    unsigned char out[128] = {};

    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out, sizeof out, &session), 0) << "nothing pending";
    pair.write(wire, 0, 20);
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out, sizeof out, &session), 16);
    EXPECT_EQ(session.heldBytes, 4);
    EXPECT_EQ(std::memcmp(out, plain.data(), 16), 0);
    pair.write(wire, 20, 12);
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out + 16, sizeof out - 16, &session), 16);
    EXPECT_EQ(session.heldBytes, 0);
    pair.write(wire, 32, 5);
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out + 32, sizeof out - 32, &session),
              Torv_Crypt::kRECV_PARTIAL);
    EXPECT_EQ(session.heldBytes, 5);
    pair.write(wire, 37, 27);
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out + 32, sizeof out - 32, &session), 32);
    EXPECT_EQ(std::memcmp(out, plain.data(), 64), 0);
    pair.closePeer();
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out, sizeof out, &session), -1);
}

TEST_F(TorvCryptTest, ReceiveHonoursCapacity)
{
    SocketPair pair;
    keySession(kKEY);
    std::vector<uint8_t> plain(80);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i ^ 0x5C);
    pair.write(dbtest::opensslEcb(true, kKEY, plain));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    unsigned char out[96];
    std::memset(out, 0xAA, sizeof out);
    // Room for 40 bytes: two blocks go in, nothing beyond them is written, the rest waits.
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out, 40, &session), 32);
    EXPECT_LE(session.heldBytes, 15);
    EXPECT_EQ(out[32], 0xAA);
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out + 32, 15, &session), 0) << "no room for a block";
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out + 32, 64, &session), 48);
    EXPECT_EQ(std::memcmp(out, plain.data(), 80), 0);
    EXPECT_EQ(session.heldBytes, 0);
}

TEST_F(TorvCryptTest, ReceiveWithoutKeyReadsNothing)
{
    SocketPair pair;
    pair.write(std::vector<uint8_t>(32, 1));
    unsigned char out[64];
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out, sizeof out, &session), -1);
    keySession(kKEY);
    EXPECT_EQ(crypt.AES_recv_TCP(&pair.socket, out, sizeof out, &session), 32)
        << "the bytes stayed queued";
}

TEST(TorvDatabaseTest, CommandSizesByType)
{
    const struct
    {
        long type;
        int32_t size;
    } cases[] = {{1, 32},   {2, 264},   {8, 192},      {9, 20},    {10, 1440}, {11, 944},
                 {12, 0},   {13, 16},   {15, 12},      {17, 1252}, {22, 2000}, {23, 8},
                 {24, 956}, {35, 4096}, {36, 32},      {37, 0},    {99, 56},   {100, 1780},
                 {0, 0},    {-1, 0},    {65536 + 9, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Torv_Database::get_com_size(c.type), c.size) << "type " << c.type;
    const unsigned char block[2] = {0x64, 0x00};
    EXPECT_EQ(Torv_Database::get_com_type(block), 100);
    const unsigned char high[2] = {0x09, 0x01};
    EXPECT_EQ(Torv_Database::get_com_type(high), 0x0109);
}

} // namespace
