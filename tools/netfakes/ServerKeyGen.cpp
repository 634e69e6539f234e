#include "tools/netfakes/ServerKeyGen.h"

#include "tools/netfakes/FakeDbServer.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace netfakes {

namespace {

std::string decimalOf(const BIGNUM* value)
{
    char* text = BN_bn2dec(value);
    if (!text) {
        return {};
    }
    std::string result = text;
    OPENSSL_clear_free(text, result.size() + 1);
    return result;
}

// One fresh RSA-512 key as decimal texts.
bool generateRecord(DbKeyRecord& record)
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    bool ok = context && EVP_PKEY_keygen_init(context) > 0
              && EVP_PKEY_CTX_set_rsa_keygen_bits(context, 512) > 0
              && EVP_PKEY_generate(context, &key) > 0;
    BIGNUM* n = nullptr;
    BIGNUM* d = nullptr;
    BIGNUM* e = nullptr;
    ok = ok && EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) > 0
         && EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_D, &d) > 0
         && EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) > 0;
    if (ok) {
        record.modulus = decimalOf(n);
        record.privateExponent = decimalOf(d);
        record.publicExponent = decimalOf(e);
        ok = !record.modulus.empty() && !record.privateExponent.empty()
             && !record.publicExponent.empty();
    }
    BN_free(n);
    BN_clear_free(d);
    BN_free(e);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(context);
    return ok;
}

std::string trim(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) {
        ++first;
    }
    while (last > first
           && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'
               || text[last - 1] == '\n')) {
        --last;
    }
    return text.substr(first, last - first);
}

bool parseWord(const std::string& text, uint32_t& out)
{
    if (text.empty() || text.size() > 10) {
        return false;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > 0xFFFFFFFFull) {
        return false;
    }
    out = uint32_t(value);
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        ok = wrote > 0;
        done += ok ? size_t(wrote) : 0;
    }
    return ::close(fd) == 0 && ok;
}

// The fuzz seeds: a split-size byte in front of a file image (see fuzz/ServerKeysFuzz.cpp).
struct Seed
{
    const char* name;
    uint8_t split;
    std::string image;
};

std::string replaceFirst(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

int writeCorpus(const std::string& folder)
{
    DbKeySet keys;
    if (!generateKeySet(keys)) {
        std::fprintf(stderr, "netfakes keygen: key generation failed\n");
        return 1;
    }
    const std::string full = formatKeyFile(keys);
    DbKeySet sparse = keys;
    for (int r : {0, 3, 4, 9}) {
        sparse.records[size_t(r)] = DbKeyRecord{};
    }
    const std::string modulus0 = "Modulus = " + keys.records[0].modulus;
    const std::string exponent0 = "Exponent = " + keys.records[0].privateExponent;
    std::string crlf;
    for (char c : full) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    const Seed seeds[] = {
        {"valid_whole", 0, full},
        {"valid_bytewise", 1, full},
        {"valid_sparse", 7, formatKeyFile(sparse)},
        {"valid_crlf", 13, crlf},
        {"valid_trailing_blanks", 5, replaceFirst(full, modulus0, modulus0 + "  \t")},
        {"exponent_above_modulus", 3,
         replaceFirst(full, exponent0, "Exponent = " + keys.records[0].modulus + "1")},
        {"exponent_equals_modulus", 3,
         replaceFirst(full, exponent0, "Exponent = " + keys.records[0].modulus)},
        {"letter_in_modulus", 2,
         replaceFirst(full, modulus0, modulus0.substr(0, 20) + "x" + modulus0.substr(21))},
        {"modulus_too_long", 9, replaceFirst(full, modulus0, modulus0 + std::string(7, '7'))},
        {"missing_table_word", 4, replaceFirst(full, "T15 =", "T16 =")},
        {"hash_word_too_big", 4, replaceFirst(full, "M = ", "M = 99999999999")},
        {"no_records", 8, formatKeyFile(DbKeySet{{}, keys.m, keys.k, {}})},
        {"missing_exponent", 6, replaceFirst(full, exponent0, ";; " + exponent0)},
        // Cut within record 5's modulus: a record without its exponent.
        {"cut_mid_line", 11,
         full.substr(0, full.find("Modulus = " + keys.records[5].modulus) + 50)},
        {"empty", 1, std::string()},
    };
    for (const Seed& seed : seeds) {
        std::string bytes(1, char(seed.split));
        bytes += seed.image;
        if (!writeFile(folder + "/" + seed.name, bytes)) {
            std::fprintf(stderr, "netfakes keygen: cannot write %s/%s\n", folder.c_str(),
                         seed.name);
            return 1;
        }
    }
    std::printf("wrote %zu seeds into %s\n", sizeof(seeds) / sizeof(seeds[0]), folder.c_str());
    return 0;
}

} // namespace

bool generateKeySet(DbKeySet& keys, int count)
{
    keys.records.assign(size_t(kSERVER_KEY_RECORDS), DbKeyRecord{});
    if (count < 0 || count > kSERVER_KEY_RECORDS) {
        return false;
    }
    for (int r = 0; r < count; ++r) {
        if (!generateRecord(keys.records[size_t(r)])) {
            return false;
        }
    }
    // The client finds its record by the hash of the modulus, so two records of one file must
    // never share a hash. An even multiplier shifts the early characters out of the word, and the
    // hash then depends on the last few digits alone: the multiplier is odd, and hash words are
    // drawn again in the rare case that two records still meet.
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint32_t words[18];
        if (RAND_bytes(reinterpret_cast<unsigned char*>(words), int(sizeof(words))) != 1) {
            return false;
        }
        keys.m = words[0] | 1u;
        keys.k = words[1];
        std::memcpy(keys.t, words + 2, sizeof(keys.t));
        std::vector<uint32_t> hashes;
        for (int r = 0; r < count; ++r) {
            hashes.push_back(keyHash(keys, keys.records[size_t(r)].modulus));
        }
        std::sort(hashes.begin(), hashes.end());
        if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end()) {
            return true;
        }
    }
    return false;
}

std::string formatKeyFile(const DbKeySet& keys)
{
    std::string text = ";; Server keys: fresh test keys of the fake servers. Owner-only file.\n";
    text += "[ Hash ]\n";
    text += "M = " + std::to_string(keys.m) + "\n";
    text += "K = " + std::to_string(keys.k) + "\n";
    for (int k = 0; k < 16; ++k) {
        text += "T" + std::to_string(k) + " = " + std::to_string(keys.t[k]) + "\n";
    }
    for (size_t r = 0; r < keys.records.size(); ++r) {
        const DbKeyRecord& record = keys.records[r];
        if (record.modulus.empty()) {
            continue;
        }
        text += "[ Key" + std::to_string(r) + " ]\n";
        text += "Modulus = " + record.modulus + "\n";
        text += "Exponent = " + record.privateExponent + "\n";
        if (!record.publicExponent.empty()) {
            text += "Public = " + record.publicExponent + "\n";
        }
    }
    return text;
}

bool writeKeyFile(const std::string& path, const DbKeySet& keys)
{
    return writeFile(path, formatKeyFile(keys));
}

bool parseKeyFile(const std::string& text, DbKeySet& keys, std::string& error)
{
    keys = DbKeySet{};
    keys.records.assign(size_t(kSERVER_KEY_RECORDS), DbKeyRecord{});
    bool haveM = false;
    bool haveK = false;
    bool haveT[16] = {};
    int section = -2; // -2 none, -1 [Hash], 0..9 [KeyN]
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.rfind(";;", 0) == 0) {
            continue;
        }
        if (line.front() == '[') {
            const std::string name = trim(line.substr(1, line.find(']') - 1));
            section = -2;
            if (name == "Hash") {
                section = -1;
            } else if (name.size() == 4 && name.rfind("Key", 0) == 0 && name[3] >= '0'
                       && name[3] <= '9') {
                section = name[3] - '0';
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        if (section == -1) {
            if (key == "M") {
                haveM = parseWord(value, keys.m);
            } else if (key == "K") {
                haveK = parseWord(value, keys.k);
            } else if (key.size() >= 2 && key[0] == 'T') {
                uint32_t index = 0;
                if (parseWord(key.substr(1), index) && index < 16) {
                    haveT[index] = parseWord(value, keys.t[index]);
                }
            }
        } else if (section >= 0) {
            DbKeyRecord& record = keys.records[size_t(section)];
            if (key == "Modulus") {
                record.modulus = value;
            } else if (key == "Exponent") {
                record.privateExponent = value;
            } else if (key == "Public") {
                record.publicExponent = value;
            }
        }
    }
    if (!haveM || !haveK) {
        error = "hash constant M or K missing";
        return false;
    }
    for (int k = 0; k < 16; ++k) {
        if (!haveT[k]) {
            error = "hash table word T" + std::to_string(k) + " missing";
            return false;
        }
    }
    for (size_t r = 0; r < keys.records.size(); ++r) {
        const DbKeyRecord& record = keys.records[r];
        if (record.modulus.empty() != record.privateExponent.empty()) {
            error = "record " + std::to_string(r) + " lacks its modulus or exponent";
            return false;
        }
    }
    return true;
}

bool encryptServerBlock(const DbKeySet& keys, int index, const uint8_t plain[64], uint8_t block[64])
{
    if (index < 0 || size_t(index) >= keys.records.size()) {
        return false;
    }
    const DbKeyRecord& record = keys.records[size_t(index)];
    if (record.modulus.empty() || record.publicExponent.empty()) {
        return false;
    }
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    BIGNUM* m = BN_lebin2bn(plain, 64, nullptr);
    BIGNUM* c = BN_new();
    BN_CTX* context = BN_CTX_new();
    bool ok = m && c && context && BN_dec2bn(&n, record.modulus.c_str()) > 0
              && BN_dec2bn(&e, record.publicExponent.c_str()) > 0 && BN_cmp(m, n) < 0
              && BN_mod_exp(c, m, e, n, context) == 1 && BN_bn2lebinpad(c, block, 64) == 64;
    BN_CTX_free(context);
    BN_clear_free(c);
    BN_clear_free(m);
    BN_free(e);
    BN_free(n);
    return ok;
}

int runKeygenMode(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--corpus") == 0) {
        return writeCorpus(argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: netfakes keygen FILE | netfakes keygen --corpus DIR\n");
        return 2;
    }
    DbKeySet keys;
    if (!generateKeySet(keys) || !writeKeyFile(argv[1], keys)) {
        std::fprintf(stderr, "netfakes keygen: cannot make %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote a fresh server key file: %s\n", argv[1]);
    return 0;
}

} // namespace netfakes
