// A 300-entry settings file (12 sections of 25 keys, in the shape of the game's settings and data
// tables) loaded from disk and every key looked up once, against std::getline over a
// std::ifstream into a std::multimap keyed by section and key, the same file and look-ups. Both
// sides alternate within each iteration after one untimed run each; the counters are medians of
// the per-iteration times: ours_us, reference_us and ratio (our time / the reference's, aim below
// 2). Both sides are checked once to find the same values.
#include "app/base/cSettingFile.h"
#include "bench/BenchStats.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSECTIONS = 12;
constexpr int kKEYS_PER_SECTION = 25;

// One line of the settings file, along with the section it stands under. The same list produces
// the file and the look-up keys, so a key cannot be asked for that was not written.
struct Pair
{
    std::string section;
    std::string key;
    std::string value;
};

// Both multipliers share no factor with their counts (7 with 12, 11 with 25), so the remainders
// shuffle the names without repeating one: sections run 0, 7, 2, 9 and keys 0, 11, 22, 8. A
// changed count must keep this, or pairs would collide and the look-ups would no longer have a
// single answer. For s = 1, k = 2 the entry is Section7, KEY_22_NAME, "1002 ./data/model/part_2";
// the blank inside the value makes a reader take the rest of the line.
std::vector<Pair> makePairs()
{
    std::vector<Pair> pairs;
    for (int s = 0; s < kSECTIONS; ++s)
        for (int k = 0; k < kKEYS_PER_SECTION; ++k)
            pairs.push_back(
                {"Section" + std::to_string(s * 7 % kSECTIONS),
                 "KEY_" + std::to_string((k * 11) % kKEYS_PER_SECTION) + "_NAME",
                 std::to_string(s * 1000 + k) + " ./data/model/part_" + std::to_string(k)});
    return pairs;
}

// Returns the path of the new file, or an empty string if none could be created. The caller owns
// the file and has to unlink it.
std::string writeFile(const std::vector<Pair>& pairs)
{
    char path[] = "/tmp/setting_bench_XXXXXX";
    // mkstemp replaces the X's in the array itself and creates the file, so the descriptor can be
    // closed and the file opened again by name.
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    std::string text = ";; generated for the benchmark\n";
    std::string section;
    for (const Pair& pair : pairs) {
        // A header is written only when the section changes, which relies on the pairs of one
        // section being adjacent. The empty starting value makes the first pair write one too.
        if (pair.section != section) {
            text += "\n[ " + pair.section + " ]\n";
            section = pair.section;
        }
        text += pair.key + " = " + pair.value + "\n";
    }
    FILE* file = std::fopen(path, "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

using Reference = std::multimap<std::pair<std::string, std::string>, std::string>;

// The nearest plain-library reader: lines, "[ name ]" headers, "key = value" entries.
void loadReference(const std::string& path, Reference* map)
{
    // The benchmark reloads into the same map, and a multimap keeps duplicates: without this, each
    // load would add another 300 entries.
    map->clear();
    std::ifstream in(path);
    std::string line;
    std::string section = "Default";
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(' ');
        // The npos test must come first, since compare throws when its start lies past the end of
        // the line. It also skips blank lines.
        if (start == std::string::npos || line.compare(start, 2, ";;") == 0)
            continue;
        if (line[start] == '[') {
            const size_t name = line.find_first_not_of(" \t", start + 1);
            const size_t end = line.find_first_of(" \t", name);
            if (name != std::string::npos)
                section = line.substr(name, end - name);
            continue;
        }
        const size_t keyEnd = line.find_first_of(" \t", start);
        // A missing blank after the key carries npos on into equals, so one test below rejects
        // both cases. In "KEY_0_NAME = 0 ..." keyEnd is 10, equals 11 and the value starts at 13.
        const size_t equals = keyEnd == std::string::npos ? keyEnd : line.find('=', keyEnd);
        if (equals == std::string::npos)
            continue;
        const size_t value = line.find_first_not_of(" \t", equals + 1);
        map->emplace(std::make_pair(section, line.substr(start, keyEnd - start)),
                     value == std::string::npos ? std::string() : line.substr(value));
    }
}

void BM_SettingFileLoadAndLookUp(benchmark::State& state)
{
    const std::vector<Pair> pairs = makePairs();
    const std::string path = writeFile(pairs);
    if (path.empty()) {
        state.SkipWithError("no temporary file");
        return;
    }
    // Built ahead of the timing, so that neither side pays for putting its keys together.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const Pair& pair : pairs)
        keys.emplace_back(pair.section, pair.key);

    cSettingFile ours;
    Reference reference;
    ours.load(path.c_str());
    loadReference(path, &reference);
    for (const auto& key : keys) {
        const char* value = ours.getValue(key.first.c_str(), key.second.c_str());
        const auto found = reference.find(key);
        // The null test guards the string comparison after it, which needs a real C string.
        if (!value || found == reference.end() || found->second != value) {
            state.SkipWithError("the two readers differ");
            unlink(path.c_str());
            return;
        }
    }

    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    // Counts the hits of both sides and is handed to DoNotOptimize after the loop, so the look-ups
    // have a result that is used.
    size_t found = 0;
    for (auto _ : state) {
        auto begin = benchstats::Clock::now();
        ours.load(path.c_str());
        for (const auto& key : keys)
            found += ours.getValue(key.first.c_str(), key.second.c_str()) != nullptr;
        auto end = benchstats::Clock::now();
        ourTimes.push_back(benchstats::secondsBetween(begin, end));

        begin = benchstats::Clock::now();
        loadReference(path, &reference);
        for (const auto& key : keys)
            found += reference.find(key) != reference.end();
        end = benchstats::Clock::now();
        referenceTimes.push_back(benchstats::secondsBetween(begin, end));
    }
    benchmark::DoNotOptimize(found);
    unlink(path.c_str());
    const double ourSeconds = benchstats::median(ourTimes);
    const double referenceSeconds = benchstats::median(referenceTimes);
    state.counters["ours_us"] = ourSeconds * 1e6;
    state.counters["reference_us"] = referenceSeconds * 1e6;
    // Below 1 our reader is the faster one; the test avoids dividing by a zero median.
    state.counters["ratio"] = referenceSeconds > 0 ? ourSeconds / referenceSeconds : 0;
}

} // namespace

// The framework's own time column spans both readers, as they share the loop body; only the
// counters tell them apart.
BENCHMARK(BM_SettingFileLoadAndLookUp)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
