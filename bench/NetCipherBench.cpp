// The session ciphers against OpenSSL on the same data in the same iterations: AES-128 ECB over
// 1 MiB against EVP with AES-NI masked (our cipher is table-driven, so the fair reference is
// OpenSSL's software path; aim: ratio >= 0.5), and the RSA-512 exponentiation with its yields
// off against BN_mod_exp on the same numbers (aim: ratio >= 0.1). "ratio" is OpenSSL's median
// time over ours; a result that differs from OpenSSL's is not timed.
//
// OpenSSL reads OPENSSL_ia32cap while its library loads, before any code of ours runs, so the
// program starts itself again with the mask in its environment when it lacks it.
#include "bench/BenchStats.h"
#include "net/AES.h"
#include "net/RSA512.h"

#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Clears the AES-NI bit (57) and the carry-less multiply bit (33) of the first capability word.
const char kCAPABILITY_MASK[] = "~0x200000200000000";

constexpr size_t kAES_BYTES = 1u << 20;

using Bytes = std::vector<uint8_t>;

Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (uint8_t& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

// One direction of AES-128 ECB over kAES_BYTES random bytes, ours against EVP's on the same key
// and data; the seeds are per direction so that each has data of its own.
void aesEcbVsOpenssl(benchmark::State& state, bool decrypt, uint32_t seed)
{
    const Bytes key = randomBytes(16, seed);
    const Bytes in = randomBytes(kAES_BYTES, seed + 1);
    AES aes;
    aes.ReadCipherKey(key.data());
    aes.KeySetup();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, decrypt ? 0 : 1);
    EVP_CIPHER_CTX_set_padding(context, 0);

    Bytes ours(kAES_BYTES);
    Bytes theirs(kAES_BYTES);
    auto runOurs = [&] {
        if (decrypt)
            aes.DecryptN(in.data(), ours.data(), int32_t(in.size()));
        else
            aes.EncryptN(in.data(), ours.data(), int32_t(in.size()));
        benchmark::DoNotOptimize(ours.data());
    };
    auto runTheirs = [&] {
        int written = 0;
        const bool whole =
            EVP_CipherUpdate(context, theirs.data(), &written, in.data(), int(in.size())) == 1
            && size_t(written) == in.size();
        benchmark::DoNotOptimize(theirs.data());
        return whole;
    };
    runOurs();
    if (!runTheirs() || ours != theirs) {
        state.SkipWithError(decrypt ? "plain text differs from OpenSSL's"
                                    : "cipher text differs from OpenSSL's");
        EVP_CIPHER_CTX_free(context);
        return;
    }
    const benchstats::PairedSeconds seconds = benchstats::timePaired(state, runOurs, runTheirs);
    EVP_CIPHER_CTX_free(context);
    state.counters["ours_MBps"] = double(kAES_BYTES) / seconds.ours / 1e6;
    state.counters["openssl_MBps"] = double(kAES_BYTES) / seconds.reference / 1e6;
    state.counters["ratio"] = seconds.reference / seconds.ours;
}

void BM_Aes128EcbVsOpenssl(benchmark::State& state)
{
    aesEcbVsOpenssl(state, false, 1);
}
BENCHMARK(BM_Aes128EcbVsOpenssl)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The decrypting direction, the one the receive path runs.
void BM_Aes128EcbDecryptVsOpenssl(benchmark::State& state)
{
    aesEcbVsOpenssl(state, true, 3);
}
BENCHMARK(BM_Aes128EcbDecryptVsOpenssl)->Unit(benchmark::kMillisecond)->MinTime(1.0);

std::string decimalOf(const BIGNUM* value)
{
    char* text = BN_bn2dec(value);
    std::string result = text ? text : "";
    OPENSSL_free(text);
    return result;
}

// A 512-bit odd modulus, a full-length exponent below it and a block below it: the sizes of the
// certification's exponentiation.
void BM_ExecVsBnModExp(benchmark::State& state)
{
    BN_CTX* context = BN_CTX_new();
    BIGNUM* n = BN_new();
    BIGNUM* d = BN_new();
    BIGNUM* m = BN_new();
    BIGNUM* result = BN_new();
    BN_rand(n, 512, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD);
    BN_rand_range(d, n);
    BN_set_bit(d, 510);
    BN_rand_range(m, n);
    const std::string modulusText = decimalOf(n);
    const std::string exponentText = decimalOf(d);
    unsigned char block[64];
    BN_bn2lebinpad(m, block, 64);

    RSA512 rsa;
    rsa.yield = nullptr;
    rsa.setPub_Key(reinterpret_cast<const unsigned char*>(modulusText.c_str()));
    rsa.setLoc_Key(reinterpret_cast<const unsigned char*>(exponentText.c_str()));
    rsa.setIn_Data(block);
    rsa.exec();
    unsigned char ours[64];
    unsigned char theirs[64];
    rsa.putOut_Data(ours);
    BN_mod_exp(result, m, d, n, context);
    BN_bn2lebinpad(result, theirs, 64);
    if (std::memcmp(ours, theirs, 64) != 0) {
        state.SkipWithError("exponentiation differs from BN_mod_exp");
    } else {
        const benchstats::PairedSeconds seconds = benchstats::timePaired(
            state,
            [&] {
                rsa.exec();
                benchmark::DoNotOptimize(rsa.output.words[0]);
            },
            [&] { BN_mod_exp(result, m, d, n, context); });
        state.counters["ours_us"] = seconds.ours * 1e6;
        state.counters["bn_us"] = seconds.reference * 1e6;
        state.counters["ratio"] = seconds.reference / seconds.ours;
    }
    BN_free(result);
    BN_free(m);
    BN_clear_free(d);
    BN_free(n);
    BN_CTX_free(context);
}
BENCHMARK(BM_ExecVsBnModExp)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    const char* mask = std::getenv("OPENSSL_ia32cap");
    if (!mask || std::strcmp(mask, kCAPABILITY_MASK) != 0) {
        ::setenv("OPENSSL_ia32cap", kCAPABILITY_MASK, 1);
        ::execv("/proc/self/exe", argv);
        std::fprintf(stderr, "cannot restart with OPENSSL_ia32cap set; run with it set\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
