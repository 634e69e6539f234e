// The news window's parse of a full fetched text (cVeloAdvMessage::readNewsFromMemory): 16 KiB
// of 16 entry lines, each a header and a text of one-byte letters and two-byte codes, against the
// same bytes split into lines with memchr and each line copied out, in the same iterations. The
// aim is a ratio within 4, with the widest line walk the processor has.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/BenchStats.h"
#include "ui/screens/cVeloAdvMessage.h"

namespace {

std::string newsText()
{
    std::string text;
    for (int entry = 0; entry < cVeloAdvMessage::kENTRY_COUNT; ++entry) {
        std::string line = "2006/01/01 10:00:00 2026/12/31 23:59:59 ";
        while (line.size() + 12 <= size_t(cVeloAdvMessage::kLINE_LIMIT - 2))
            line += "News \x83j\x83\x85\x81[\x83X ";
        line.resize(size_t(cVeloAdvMessage::kLINE_LIMIT - 2), 'x');
        text += line + "\r\n";
    }
    return text;
}

int splitLines(const std::string& text, char* line)
{
    const char* at = text.data();
    const char* end = at + text.size();
    int lines = 0;
    while (at < end) {
        const char* stop = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* lineEnd = stop != nullptr ? stop : end;
        std::memcpy(line, at, size_t(lineEnd - at));
        line[lineEnd - at] = '\0';
        ++lines;
        at = lineEnd + 1;
    }
    return lines;
}

// Argument 0: the widest line walk the processor has (the aim's figure); 1: the baseline, as on
// a processor without the wider one.
void BM_NewsParse(benchmark::State& state)
{
    const bool baseline = state.range(0) != 0;
    const bool wide = setNewsLineWalk(baseline ? NewsLineWalk::kBASELINE : NewsLineWalk::kWIDEST);
    state.SetLabel(baseline ? "baseline walk" : wide ? "widest walk" : "widest walk: the baseline");
    const std::string text = newsText();
    static cVeloAdvMessage window;
    char line[cVeloAdvMessage::kLINE_LIMIT + 1];
    int count = 0;
    int lines = 0;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            window.clearNews();
            count = window.readNewsFromMemory(text.data(), long(text.size()));
            benchmark::DoNotOptimize(window.entries[15].text[0]);
        },
        [&] {
            lines = splitLines(text, line);
            benchmark::DoNotOptimize(line[0]);
        });
    if (count != cVeloAdvMessage::kENTRY_COUNT || lines != cVeloAdvMessage::kENTRY_COUNT)
        state.SkipWithError("the news text did not parse into 16 entries");
    setNewsLineWalk(NewsLineWalk::kWIDEST);
    state.counters["bytes"] = double(text.size());
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_NewsParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
