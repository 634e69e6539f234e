// Shift-JIS to UCS-2 and UTF-8 to UCS-2 of a 1 MiB game-like text (kana, kanji, full-width
// forms, ASCII) against the C library's iconv converting the same text in the same iterations
// (SHIFT_JISX0213 and UTF-8 to UCS-2LE). Both sides alternate within each iteration after one
// untimed run each; the counters are medians of the per-iteration times: ours_MBps, iconv_MBps
// (source bytes per second) and ratio (iconv's time / ours, above 1 when ours is faster). The
// two outputs are compared once, so both sides do the same work.
#include "bench/BenchStats.h"
#include "text/CodeUtils.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <vector>

using sarith::CodeUtils;

namespace {

constexpr size_t kTEXT_BYTES = 1u << 20;

// A deterministic mix: a third ASCII words and spaces, the rest hiragana, katakana, kanji and
// full-width digits, in runs as a dialogue line has them. Only characters both converters read
// alike: no backslash, tilde or wave dash, and not U+9B1D, whose code FC5A the converter reads
// as U+9B1C.
std::vector<uint16_t> makeText()
{
    std::vector<uint16_t> kanji;
    for (unsigned u = 0x4E00; u <= 0x9FA0; ++u)
        if (CodeUtils::convertCharUCS2toSJIS(uint16_t(u)) >= 0x889F && u != 0x9B1D)
            kanji.push_back(uint16_t(u));
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::vector<uint16_t> text;
    size_t sjisBytes = 0;
    while (sjisBytes < kTEXT_BYTES) {
        const uint32_t kind = next(9);
        const uint32_t run = 2 + next(8);
        for (uint32_t i = 0; i < run; ++i) {
            uint16_t u;
            if (kind < 3) {
                u = uint16_t(i + 1 == run ? ' ' : 'a' + next(26));
            } else if (kind < 5) {
                u = uint16_t(0x3041 + next(0x53));
            } else if (kind < 6) {
                u = uint16_t(0x30A1 + next(0x56));
            } else if (kind < 8) {
                u = kanji[next(uint32_t(kanji.size()))];
            } else {
                u = uint16_t(0xFF10 + next(10));
            }
            text.push_back(u);
            sjisBytes += u < 0x80 ? 1 : 2;
        }
    }
    text.push_back(0);
    return text;
}

struct Sample
{
    std::vector<uint16_t> ucs2;
    std::vector<char> sjis;
    std::vector<char> utf8;
};

const Sample& sample()
{
    static const Sample s = [] {
        Sample r;
        r.ucs2 = makeText();
        r.sjis.resize(r.ucs2.size() * 2);
        const int sjisLength =
            CodeUtils::convertStrUCS2toSJIS(r.sjis.data(), r.ucs2.data(), int(r.sjis.size()));
        r.sjis.resize(size_t(sjisLength) + 1);
        r.utf8.resize(r.ucs2.size() * 3);
        const uint32_t utf8Length = CodeUtils::encodeStrUCS2toUTF8(
            r.utf8.data(), r.ucs2.data(), uint32_t(r.ucs2.size()), uint32_t(r.utf8.size()));
        r.utf8.resize(utf8Length);
        return r;
    }();
    return s;
}

// One iconv run over the whole source; the bytes written, or 0 when the converter refused.
size_t iconvInto(iconv_t cd, const char* src, size_t length, std::vector<uint16_t>& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(src);
    size_t inLeft = length;
    char* to = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * 2;
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == size_t(-1) || inLeft != 0)
        return 0;
    return out.size() * 2 - outLeft;
}

// Times `ours` and iconv from `fromCode` on `source`, alternating in each iteration.
template <typename Ours>
void versusIconv(benchmark::State& state, const char* fromCode, const std::vector<char>& source,
                 size_t iconvLength, Ours ours)
{
    iconv_t cd = iconv_open("UCS-2LE", fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no converter");
        return;
    }
    const std::vector<uint16_t>& expected = sample().ucs2;
    std::vector<uint16_t> ourOut(expected.size() + 8);
    std::vector<uint16_t> theirOut(expected.size() + 8);
    const size_t ourUnits = ours(ourOut);
    const size_t theirBytes = iconvInto(cd, source.data(), iconvLength, theirOut);
    if (ourUnits + 1 != expected.size() || theirBytes != 2 * ourUnits
        || std::memcmp(ourOut.data(), expected.data(), expected.size() * 2) != 0
        || std::memcmp(theirOut.data(), expected.data(), theirBytes) != 0) {
        state.SkipWithError("the two conversions differ from the text");
        iconv_close(cd);
        return;
    }
    std::vector<double> ourTimes;
    std::vector<double> theirTimes;
    for (auto _ : state) {
        const auto t0 = benchstats::Clock::now();
        benchmark::DoNotOptimize(ours(ourOut));
        const auto t1 = benchstats::Clock::now();
        benchmark::DoNotOptimize(iconvInto(cd, source.data(), iconvLength, theirOut));
        const auto t2 = benchstats::Clock::now();
        benchmark::ClobberMemory();
        ourTimes.push_back(benchstats::secondsBetween(t0, t1));
        theirTimes.push_back(benchstats::secondsBetween(t1, t2));
    }
    iconv_close(cd);
    const double ourSeconds = benchstats::median(ourTimes);
    const double theirSeconds = benchstats::median(theirTimes);
    const double bytes = double(iconvLength);
    state.counters["ours_MBps"] = bytes / ourSeconds / 1e6;
    state.counters["iconv_MBps"] = bytes / theirSeconds / 1e6;
    state.counters["ratio"] = theirSeconds / ourSeconds;
    state.counters["source_bytes"] = bytes;
}

void BM_SJIStoUCS2VsIconv(benchmark::State& state)
{
    const std::vector<char>& sjis = sample().sjis;
    versusIconv(state, "SHIFT_JISX0213", sjis, sjis.size() - 1,
                [&sjis](std::vector<uint16_t>& out) {
                    return size_t(
                        CodeUtils::convertStrSJIStoUCS2(out.data(), sjis.data(), int(out.size())));
                });
}

void BM_UTF8toUCS2VsIconv(benchmark::State& state)
{
    const std::vector<char>& utf8 = sample().utf8;
    // The encoded text ends with its terminator, which iconv is not given.
    versusIconv(state, "UTF-8", utf8, utf8.size() - 1, [&utf8](std::vector<uint16_t>& out) {
        return CodeUtils::decodeStrUTF8toUCS2(out.data(), utf8.data(), uint32_t(utf8.size()),
                                              uint32_t(out.size() * 2))
                   / 2
               - 1;
    });
}

} // namespace

BENCHMARK(BM_SJIStoUCS2VsIconv)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UTF8toUCS2VsIconv)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
