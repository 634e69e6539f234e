// The checked-in seeds of the key-file reader's fuzz target (fuzz/corpus/server_keys, written by
// `netfakes keygen --corpus`): each is a split byte and a file image, and the name says what the
// reader must make of it. The keys in them are throw-away test keys.
#include "net/cServerKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace server_keys_corpus_test {

std::filesystem::path corpusDir()
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1);
    return std::filesystem::path(path + "../../fuzz/corpus/server_keys");
}

TEST(ServerKeysCorpusTest, EverySeedIsReadAsItsNameSays)
{
    const std::map<std::string, cServerKeys::eResult> expected = {
        {"valid_whole", cServerKeys::kRESULT_OK},
        {"valid_bytewise", cServerKeys::kRESULT_OK},
        {"valid_sparse", cServerKeys::kRESULT_OK},
        {"valid_crlf", cServerKeys::kRESULT_OK},
        {"valid_trailing_blanks", cServerKeys::kRESULT_OK},
        {"exponent_above_modulus", cServerKeys::kRESULT_EXPONENT_TOO_BIG},
        {"exponent_equals_modulus", cServerKeys::kRESULT_EXPONENT_TOO_BIG},
        {"letter_in_modulus", cServerKeys::kRESULT_BAD_TEXT},
        {"modulus_too_long", cServerKeys::kRESULT_BAD_TEXT},
        {"missing_table_word", cServerKeys::kRESULT_BAD_HASH},
        {"hash_word_too_big", cServerKeys::kRESULT_BAD_HASH},
        {"no_records", cServerKeys::kRESULT_NO_RECORD},
        {"missing_exponent", cServerKeys::kRESULT_MISSING_TEXT},
        {"cut_mid_line", cServerKeys::kRESULT_MISSING_TEXT},
        {"empty", cServerKeys::kRESULT_BAD_HASH},
    };
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpusDir())) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << "a seed starts with its split byte";
        const auto want = expected.find(name);
        if (want == expected.end()) {
            continue; // a seed added by a fuzzing run; the replay covers it
        }
        ++seen;
        cServerKeys keys;
        EXPECT_EQ(want->second, keys.parse(bytes.data() + 1, uint32_t(bytes.size() - 1)));
        EXPECT_EQ(want->second == cServerKeys::kRESULT_OK, keys.isReady());
    }
    EXPECT_EQ(expected.size(), seen) << "a named seed is missing";
}

} // namespace server_keys_corpus_test
