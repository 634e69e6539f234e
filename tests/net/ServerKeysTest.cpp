// The server key file: fresh files from the generator (tools/netfakes) are taken whole, damaged
// ones are refused whole with a reason that names no value, files others may read are refused,
// reads in any split give the same result, and the hash agrees with the fake servers' own.
#include "net/cServerKeys.h"

#include "net/AES.h"
#include "net/RSA512.h"
#include "tools/netfakes/ServerKeyGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace server_keys_test {

const unsigned char* text(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.c_str());
}

std::string str(const unsigned char* t)
{
    return t ? reinterpret_cast<const char*>(t) : "";
}

// One generated key set for the whole file: RSA key generation is the slow part.
const netfakes::DbKeySet& generated()
{
    static const netfakes::DbKeySet keys = [] {
        netfakes::DbKeySet made;
        EXPECT_TRUE(netfakes::generateKeySet(made));
        return made;
    }();
    return keys;
}

class ServerKeysTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path()
                 / ("server_keys_test_" + std::to_string(::getpid()) + "_"
                    + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const char* name) const { return (folder / name).string(); }

    std::string writeImage(const char* name, const std::string& image, mode_t mode = 0600) const
    {
        const std::string p = path(name);
        FILE* file = std::fopen(p.c_str(), "wb");
        EXPECT_NE(nullptr, file);
        if (file) {
            std::fwrite(image.data(), 1, image.size(), file);
            std::fclose(file);
        }
        EXPECT_EQ(0, ::chmod(p.c_str(), mode));
        return p;
    }

    cServerKeys::eResult parse(cServerKeys& keys, const std::string& image) const
    {
        return keys.parse(image.data(), uint32_t(image.size()));
    }

    std::filesystem::path folder;
};

void expectCleared(const cServerKeys& keys)
{
    EXPECT_FALSE(keys.isReady());
    for (const RSA_ALL_DATA& record : keys.rsa_all_data) {
        EXPECT_EQ(nullptr, record.pPub_Key);
        EXPECT_EQ(nullptr, record.pLoc_Key);
        EXPECT_EQ(nullptr, record.pExt_Key);
    }
    EXPECT_EQ(0u, keys.uW);
    EXPECT_EQ(0u, keys.uE);
}

TEST_F(ServerKeysTest, GeneratedFileIsTakenWhole)
{
    const netfakes::DbKeySet& set = generated();
    const std::string file = path("keys.ini");
    ASSERT_TRUE(netfakes::writeKeyFile(file, set));
    struct stat status;
    ASSERT_EQ(0, ::stat(file.c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777u) << "the generator writes owner-only files";

    cServerKeys keys;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cServerKeys::kRESULT_OK, keys.load(file.c_str()));
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "a good file is loaded silently";
    EXPECT_TRUE(keys.isReady());
    EXPECT_EQ(set.m, keys.uW);
    EXPECT_EQ(set.k, keys.uE);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(set.t[k], keys.uE2[k]) << k;
    }
    for (int r = 0; r < cServerKeys::kRECORD_COUNT; ++r) {
        SCOPED_TRACE("record " + std::to_string(r));
        const netfakes::DbKeyRecord& want = set.records[size_t(r)];
        const RSA_ALL_DATA& got = keys.rsa_all_data[r];
        EXPECT_EQ(want.modulus, str(got.pPub_Key));
        EXPECT_EQ(want.privateExponent, str(got.pLoc_Key));
        EXPECT_EQ(want.publicExponent, str(got.pExt_Key));
        EXPECT_EQ(0u, got.uTag);
        // The same hash as the fake servers compute on their side.
        EXPECT_EQ(netfakes::keyHash(set, want.modulus), keys.hashOf(got.pPub_Key));
    }
}

TEST_F(ServerKeysTest, RecordsFromTheFileDecryptWhatTheServerSent)
{
    const netfakes::DbKeySet& set = generated();
    cServerKeys keys;
    ASSERT_EQ(cServerKeys::kRESULT_OK, parse(keys, netfakes::formatKeyFile(set)));
    for (int r : {0, 2, 9}) {
        SCOPED_TRACE("record " + std::to_string(r));
        uint8_t plain[64];
        for (int k = 0; k < 64; ++k) {
            plain[k] = uint8_t(r * 31 + k * 7);
        }
        plain[63] = 0;
        uint8_t block[64];
        ASSERT_TRUE(netfakes::encryptServerBlock(set, r, plain, block));
        RSA512 rsa;
        rsa.yield = nullptr;
        rsa.setPub_Key(keys.rsa_all_data[r].pPub_Key);
        rsa.setLoc_Key(keys.rsa_all_data[r].pLoc_Key);
        rsa.setIn_Data(block);
        ASSERT_TRUE(rsa.exec());
        uint8_t sessionKey[16];
        rsa.putOut_Data_AES128(sessionKey);
        EXPECT_EQ(0, std::memcmp(plain, sessionKey, 16));
    }
}

TEST_F(ServerKeysTest, AbsentRecordsStayNull)
{
    netfakes::DbKeySet set = generated();
    for (int r : {0, 2, 7}) {
        set.records[size_t(r)] = netfakes::DbKeyRecord{};
    }
    set.records[5].publicExponent.clear();
    cServerKeys keys;
    ASSERT_EQ(cServerKeys::kRESULT_OK, parse(keys, netfakes::formatKeyFile(set)));
    for (int r = 0; r < cServerKeys::kRECORD_COUNT; ++r) {
        const bool absent = r == 0 || r == 2 || r == 7;
        EXPECT_EQ(absent, keys.rsa_all_data[r].pPub_Key == nullptr) << r;
        EXPECT_EQ(absent, keys.rsa_all_data[r].pLoc_Key == nullptr) << r;
    }
    EXPECT_EQ(nullptr, keys.rsa_all_data[5].pExt_Key) << "the public exponent is optional";
    EXPECT_NE(nullptr, keys.rsa_all_data[5].pLoc_Key);
}

std::string replaceFirst(std::string image, const std::string& from, const std::string& to)
{
    const size_t at = image.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) {
        image.replace(at, from.size(), to);
    }
    return image;
}

TEST_F(ServerKeysTest, DamagedFilesAreRefusedWhole)
{
    const netfakes::DbKeySet& set = generated();
    const std::string good = netfakes::formatKeyFile(set);
    const std::string mod3 = "Modulus = " + set.records[3].modulus;
    const std::string exp3 = "Exponent = " + set.records[3].privateExponent;
    // Anchored on its record's exponent: every record has the same public exponent.
    const std::string pub8 = "Exponent = " + set.records[8].privateExponent
                             + "\nPublic = " + set.records[8].publicExponent;
    struct Row
    {
        const char* name;
        std::string image;
        cServerKeys::eResult result;
        const char* fault; // the section and key the log line names
    };
    const Row rows[] = {
        {"m_missing", replaceFirst(good, "\nM = ", "\nMM = "), cServerKeys::kRESULT_BAD_HASH,
         "Hash M"},
        {"k_not_decimal", replaceFirst(good, "\nK = ", "\nK = 0x"), cServerKeys::kRESULT_BAD_HASH,
         "Hash K"},
        {"t_word_too_big",
         replaceFirst(good, "\nT7 = " + std::to_string(set.t[7]) + "\n", "\nT7 = 4294967296\n"),
         cServerKeys::kRESULT_BAD_HASH, "Hash T7"},
        {"t15_missing", replaceFirst(good, "\nT15 = ", "\nT16 = "), cServerKeys::kRESULT_BAD_HASH,
         "Hash T15"},
        {"hash_section_missing", replaceFirst(good, "[ Hash ]", "[ Hush ]"),
         cServerKeys::kRESULT_BAD_HASH, "Hash M"},
        {"letter_in_modulus", replaceFirst(good, mod3, mod3.substr(0, 30) + "a" + mod3.substr(31)),
         cServerKeys::kRESULT_BAD_TEXT, "Key3 Modulus"},
        {"sign_in_exponent", replaceFirst(good, exp3, "Exponent = -" + exp3.substr(11)),
         cServerKeys::kRESULT_BAD_TEXT, "Key3 Exponent"},
        {"modulus_161_digits",
         replaceFirst(good, mod3, mod3 + std::string(161 - set.records[3].modulus.size(), '1')),
         cServerKeys::kRESULT_BAD_TEXT, "Key3 Modulus"},
        {"exponent_empty", replaceFirst(good, exp3, "Exponent = "), cServerKeys::kRESULT_BAD_TEXT,
         "Key3 Exponent"},
        {"public_not_digits", replaceFirst(good, pub8, pub8 + "x"), cServerKeys::kRESULT_BAD_TEXT,
         "Key8 Public"},
        {"exponent_missing", replaceFirst(good, exp3, ";; gone"), cServerKeys::kRESULT_MISSING_TEXT,
         "Key3 Exponent"},
        {"modulus_missing", replaceFirst(good, mod3, ";; gone"), cServerKeys::kRESULT_MISSING_TEXT,
         "Key3 Modulus"},
        {"exponent_equals_modulus",
         replaceFirst(good, exp3, "Exponent = " + set.records[3].modulus),
         cServerKeys::kRESULT_EXPONENT_TOO_BIG, "Key3 Exponent"},
        {"exponent_above_modulus",
         replaceFirst(good, exp3, "Exponent = 9" + set.records[3].modulus.substr(1)),
         cServerKeys::kRESULT_EXPONENT_TOO_BIG, "Key3 Exponent"},
        {"no_records", netfakes::formatKeyFile(netfakes::DbKeySet{{}, 1, 2, {}}),
         cServerKeys::kRESULT_NO_RECORD, ""},
        {"empty", "", cServerKeys::kRESULT_BAD_HASH, "Hash M"},
        {"binary", std::string("\0\xff\x01[Hash]\0M = 1", 15), cServerKeys::kRESULT_BAD_HASH,
         "Hash M"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A file loaded before is dropped as well: the keys of a refused file are no keys.
        cServerKeys keys;
        ASSERT_EQ(cServerKeys::kRESULT_OK, parse(keys, good));
        const std::string file = writeImage(row.name, row.image);
        testing::internal::CaptureStdout();
        EXPECT_EQ(row.result, keys.load(file.c_str()));
        const std::string out = testing::internal::GetCapturedStdout();
        expectCleared(keys);
        const std::string expected = std::string("[Net] server key file refused: ")
                                     + cServerKeys::describe(row.result)
                                     + (row.fault[0] ? std::string(": ") + row.fault : "") + "\n";
        EXPECT_EQ(expected, out);
    }
}

TEST_F(ServerKeysTest, TrailingBlanksAndCarriageReturnsAreAccepted)
{
    const netfakes::DbKeySet& set = generated();
    std::string image;
    for (char c : netfakes::formatKeyFile(set)) {
        if (c == '\n') {
            image += " \t\r";
        }
        image += c;
    }
    cServerKeys keys;
    ASSERT_EQ(cServerKeys::kRESULT_OK, parse(keys, image));
    EXPECT_EQ(set.records[4].modulus, str(keys.rsa_all_data[4].pPub_Key));
    EXPECT_EQ(set.t[15], keys.uE2[15]);
}

TEST_F(ServerKeysTest, FilesOthersMayReadAreRefused)
{
    const std::string image = netfakes::formatKeyFile(generated());
    struct Row
    {
        mode_t mode;
        cServerKeys::eResult result;
    };
    const Row rows[] = {{0600, cServerKeys::kRESULT_OK},
                        {0400, cServerKeys::kRESULT_OK},
                        {0640, cServerKeys::kRESULT_OK},
                        {0604, cServerKeys::kRESULT_OTHERS_CAN_READ},
                        {0644, cServerKeys::kRESULT_OTHERS_CAN_READ},
                        {0602, cServerKeys::kRESULT_OTHERS_CAN_READ},
                        {0666, cServerKeys::kRESULT_OTHERS_CAN_READ}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode));
        const std::string file = writeImage("keys.ini", image, row.mode);
        cServerKeys keys;
        testing::internal::CaptureStdout();
        EXPECT_EQ(row.result, keys.load(file.c_str()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(row.result == cServerKeys::kRESULT_OK, keys.isReady());
        if (row.result != cServerKeys::kRESULT_OK) {
            EXPECT_NE(std::string::npos, out.find("others may read or write it")) << out;
            expectCleared(keys);
        }
        ::unlink(file.c_str());
    }
}

TEST_F(ServerKeysTest, PathsThatAreNoKeyFile)
{
    cServerKeys keys;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cServerKeys::kRESULT_NO_PATH, keys.load(nullptr));
    EXPECT_EQ(cServerKeys::kRESULT_NO_PATH, keys.load(""));
    EXPECT_EQ("", testing::internal::GetCapturedStdout())
        << "no file named is the owner's to report";

    struct Row
    {
        const char* name;
        std::string file;
        cServerKeys::eResult result;
    };
    const std::string fifo = path("fifo");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string large =
        writeImage("large", std::string(cServerKeys::kMAX_FILE_BYTES + 1, ';'));
    const std::string limit = writeImage("limit", std::string(cServerKeys::kMAX_FILE_BYTES, ';'));
    const Row rows[] = {
        {"missing", path("nothing_here"), cServerKeys::kRESULT_OPEN_FAILED},
        {"directory", folder.string(), cServerKeys::kRESULT_NOT_REGULAR},
        // Opened without blocking: no writer holds the start-up.
        {"fifo", fifo, cServerKeys::kRESULT_NOT_REGULAR},
        {"device", "/dev/zero", cServerKeys::kRESULT_NOT_REGULAR},
        {"too_large", large, cServerKeys::kRESULT_TOO_LARGE},
        {"at_the_limit", limit, cServerKeys::kRESULT_BAD_HASH},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(row.result, keys.load(row.file.c_str()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0u, out.rfind("[Net] server key file refused: ", 0)) << out;
        EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << "one log line";
        expectCleared(keys);
    }
}

// A byte source that hands out the image in chunks of the sizes given, in turn.
struct SplitSource
{
    const std::string* image;
    std::vector<long> chunks;
    size_t at = 0;
    size_t turn = 0;
    long failAfter = -1; // reads before a failure, -1 for none
    bool overfill = false;

    static long read(void* context, unsigned char* buffer, long capacity)
    {
        SplitSource& s = *static_cast<SplitSource*>(context);
        if (s.failAfter == 0) {
            return -1;
        }
        if (s.failAfter > 0) {
            --s.failAfter;
        }
        if (s.overfill) {
            return capacity + 1;
        }
        long n = s.chunks[s.turn++ % s.chunks.size()];
        n = std::min({n, capacity, long(s.image->size() - s.at)});
        std::memcpy(buffer, s.image->data() + s.at, size_t(n));
        s.at += size_t(n);
        return n;
    }
};

TEST_F(ServerKeysTest, ReadsInAnySplitGiveTheSameKeys)
{
    const netfakes::DbKeySet& set = generated();
    const std::string image = netfakes::formatKeyFile(set);
    for (const std::vector<long>& chunks :
         std::vector<std::vector<long>>{{1}, {2, 3}, {7, 1, 160}, {4096}, {100000}}) {
        SCOPED_TRACE("first chunk " + std::to_string(chunks[0]));
        SplitSource source{&image, chunks};
        cServerKeys keys;
        ASSERT_EQ(cServerKeys::kRESULT_OK, keys.loadFrom(&SplitSource::read, &source));
        EXPECT_EQ(set.records[9].privateExponent, str(keys.rsa_all_data[9].pLoc_Key));
        EXPECT_EQ(set.t[0], keys.uE2[0]);
    }
}

TEST_F(ServerKeysTest, FailingSourcesAreRefused)
{
    const std::string image = netfakes::formatKeyFile(generated());
    cServerKeys keys;
    testing::internal::CaptureStdout();
    SplitSource failing{&image, {64}};
    failing.failAfter = 3;
    EXPECT_EQ(cServerKeys::kRESULT_READ_FAILED, keys.loadFrom(&SplitSource::read, &failing));
    expectCleared(keys);
    SplitSource overfilling{&image, {64}};
    overfilling.overfill = true;
    EXPECT_EQ(cServerKeys::kRESULT_READ_FAILED, keys.loadFrom(&SplitSource::read, &overfilling));
    const std::string endless(cServerKeys::kMAX_FILE_BYTES * 2, ';');
    SplitSource large{&endless, {1000}};
    EXPECT_EQ(cServerKeys::kRESULT_TOO_LARGE, keys.loadFrom(&SplitSource::read, &large));
    EXPECT_EQ(cServerKeys::kRESULT_READ_FAILED, keys.loadFrom(nullptr, nullptr));
    testing::internal::GetCapturedStdout();
    expectCleared(keys);
}

TEST_F(ServerKeysTest, HashOfTexts)
{
    cServerKeys keys;
    EXPECT_EQ(0u, keys.hashOf(text("")));
    EXPECT_EQ(0u, keys.hashOf(nullptr));
    const netfakes::DbKeySet& set = generated();
    ASSERT_EQ(cServerKeys::kRESULT_OK, parse(keys, netfakes::formatKeyFile(set)));
    EXPECT_EQ(0u, keys.hashOf(text("")));
    for (const char* t : {"0", "12345", "a", "\xff\x80", "99999999999999999999999999999999"}) {
        EXPECT_EQ(netfakes::keyHash(set, t), keys.hashOf(text(t))) << t;
    }
    // The first step by hand: ((0 * M) + (c ^ K)) ^ T[c & 15].
    EXPECT_EQ((uint32_t('7') ^ set.k) ^ set.t['7' & 15], keys.hashOf(text("7")));
}

TEST_F(ServerKeysTest, NothingPrintedShowsKeyMaterial)
{
    const netfakes::DbKeySet& set = generated();
    const std::string good = netfakes::formatKeyFile(set);
    testing::internal::CaptureStdout();
    {
        cServerKeys keys;
        keys.load(writeImage("good", good).c_str());
        keys.load(writeImage("open", good, 0644).c_str());
        keys.load(writeImage("bad", replaceFirst(good, "Exponent = ", "Exponent = x")).c_str());
        keys.load(
            writeImage("big", replaceFirst(good, "Exponent = " + set.records[0].privateExponent,
                                           "Exponent = " + set.records[0].modulus))
                .c_str());
        AES aes;
        aes.printKEY();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(out.empty());
    // No run of 12 digits from any key text, and no hash constant.
    for (const netfakes::DbKeyRecord& record : set.records) {
        for (const std::string* t : {&record.modulus, &record.privateExponent}) {
            for (size_t at = 0; at + 12 <= t->size(); at += 12) {
                ASSERT_EQ(std::string::npos, out.find(t->substr(at, 12))) << out;
            }
        }
    }
    EXPECT_EQ(std::string::npos, out.find(std::to_string(set.m)));
    EXPECT_EQ(std::string::npos, out.find(std::to_string(set.k)));
}

} // namespace server_keys_test
