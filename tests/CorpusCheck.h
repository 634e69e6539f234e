#pragma once
// The check that a checked-in corpus (a fuzz target's seeds, under fuzz/corpus) is what its
// generator makes today: every seed lies in the folder under its name with the same bytes, no two
// seeds share a name, and, where the generator owns the folder, no other file lies there. With the
// rewrite variable set in the environment the test writes the seeds first (into an emptied folder
// where the generator owns it), so that a change of the generator reaches the corpus on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace corpustest {

// How a corpus is kept in step with its generator.
struct Keeping
{
    // The environment variable that has the test write the seeds anew; null where a tool of its
    // own writes them.
    const char* rewriteVariable = nullptr;
    // What brings the corpus up to date, for the failure messages (by default: the variable).
    const char* howToRewrite = nullptr;
    // Whether other files may lie in the folder: inputs a fuzzer found, or the seeds of another
    // generator sharing it.
    bool othersAllowed = false;
};

// The corpus folder of fuzz target `target` in the source tree.
inline std::filesystem::path fuzzCorpus(const std::string& target)
{
    const std::string here = __FILE__;
    return std::filesystem::path(here.substr(0, here.find_last_of('/') + 1) + "../fuzz/corpus/"
                                 + target);
}

namespace detail {

struct File
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// A seed as its name and bytes: a (name, bytes) pair of a map, or a record with name and bytes.
template <class Seed>
File fileOf(const Seed& seed)
{
    if constexpr (requires {
                      seed.first;
                      seed.second;
                  })
        return {std::string(seed.first),
                std::vector<uint8_t>(seed.second.begin(), seed.second.end())};
    else
        return {std::string(seed.name), std::vector<uint8_t>(seed.bytes.begin(), seed.bytes.end())};
}

inline std::string howTo(const Keeping& keeping)
{
    if (keeping.howToRewrite)
        return keeping.howToRewrite;
    return keeping.rewriteVariable ? std::string("run with ") + keeping.rewriteVariable + "=1"
                                   : std::string("rewrite the corpus");
}

inline void expectFiles(const std::filesystem::path& dir, const std::vector<File>& made,
                        const Keeping& keeping)
{
    SCOPED_TRACE(dir.string());
    const std::string howTo = detail::howTo(keeping);
    if (keeping.rewriteVariable && std::getenv(keeping.rewriteVariable) != nullptr) {
        if (!keeping.othersAllowed)
            std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const File& file : made) {
            std::ofstream out(dir / file.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.bytes.data()),
                      std::streamsize(file.bytes.size()));
            ASSERT_TRUE(out.good()) << file.name << " could not be written";
        }
    }
    std::set<std::string> names;
    for (const File& file : made) {
        EXPECT_TRUE(names.insert(file.name).second) << "two seeds named " << file.name;
        std::ifstream in(dir / file.name, std::ios::binary);
        if (!in) {
            ADD_FAILURE() << file.name << " is missing: " << howTo;
            continue;
        }
        const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, file.bytes) << file.name << " differs from what is made: " << howTo;
    }
    if (keeping.othersAllowed)
        return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(names.count(name) != 0) << name << " is no seed made any more: " << howTo;
    }
    EXPECT_FALSE(error) << "the folder cannot be read: " << error.message();
}

} // namespace detail

// Expects dir to hold the seeds made (records with name and bytes, or (name, bytes) pairs; the
// bytes of any byte-sized type), kept as keeping says.
template <class Seeds>
void expectCorpus(const std::filesystem::path& dir, const Seeds& made, const Keeping& keeping)
{
    std::vector<detail::File> files;
    for (const auto& seed : made)
        files.push_back(detail::fileOf(seed));
    detail::expectFiles(dir, files, keeping);
}

} // namespace corpustest
