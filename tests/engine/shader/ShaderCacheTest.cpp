// The compiled-text cache beside each shader source: its name rule, staleness by whole seconds of
// the source and the includes, the bounded read of the cache text and the write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/gl/sShaderManager.h"
#include "engine/system/sStorage.h"

namespace shadercachetest {

// Reads a whole file; "" when missing.
std::string readAll(const std::string& path)
{
    // Binary mode keeps line ends and a stray zero byte in the result, which the write test relies
    // on when it compares a whole file. A stream that failed to open yields no characters, hence
    // the empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes)
{
    // The destructor closes the stream before the function returns, so the bytes are on file
    // before a following setTime. A later flush would move the modification time again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Sets both times of path to second + nanoseconds.
bool setTime(const std::string& path, time_t second, long nanoseconds = 0)
{
    // The array holds the access time first and the modification time second. The nanoseconds must
    // stay within 0 to 999999999, or utimensat refuses the call and the function returns false.
    const timespec times[2] = {{second, nanoseconds}, {second, nanoseconds}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Gives each test its own empty folder and a fresh manager, so no cache file or state carries over
// between tests. The source is only named here, not created; a test that needs its time writes it
// first.
class ShaderCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/shader_cache_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The two names must match the name rule: the ending ".cg" is replaced by ".asm_gl" and
        // the rest of the path stays. Otherwise the tests would write a cache that the manager
        // does not look for.
        source = folder + "/vs_L_T.cg";
        cache = folder + "/vs_L_T.asm_gl";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Asks the cache for source; the text is freed here and handed back as a string.
    bool search(std::string* text, unsigned long* size, const char* includeDir = nullptr,
                const char** includes = nullptr)
    {
        const char* buffer = reinterpret_cast<const char*>(1); // must be cleared on entry
        // All five arguments are passed on unchanged, so a test can leave out the folder, the
        // include list or both.
        const bool found =
            manager.searchCompileShader(source.c_str(), &buffer, size, includeDir, includes);
        if (!found) {
            EXPECT_EQ(buffer, nullptr) << "a failed search hands back no text";
            return false;
        }
        EXPECT_NE(buffer, nullptr);
        // The size counts the closing zero, so a text of 4 bytes reports 5 and the zero sits at
        // index 4.
        if (buffer && size && *size > 0) {
            EXPECT_EQ(buffer[*size - 1], '\0') << "the text is zero-terminated";
        }
        // The assignment stops at the first zero byte, so this copy is complete only for texts
        // without zeros inside.
        if (text && buffer)
            *text = buffer;
        // A successful search passes ownership of an array to the caller, who has to release it
        // with delete[]. That comes after the copy above, because the text is gone afterwards.
        delete[] buffer;
        return true;
    }

    _sShaderManager manager;
    std::string folder;
    std::string source;
    std::string cache;
    // Reference second for the file times. The rows set the other file to the same second or a few
    // seconds off, so the results do not depend on when the test runs.
    const time_t base = 1700000000;
};

// The ending is compared exactly, with its case, and only at the end of the path. "dir.cg/file"
// has ".cg" in a folder name and "data/x.cgx" has a letter after it, so both are refused.
TEST(ShaderCacheName, OnlySourcesEndingInCgHaveACache)
{
    struct Row
    {
        const char* name;
        const char* source;
        const char* cache; // null: no cache
    };
    const Row rows[] = {
        {"cg source", "data/x.cg", "data/x.asm_gl"},
        {"absolute path", "/a/b/vs_L_T.cg", "/a/b/vs_L_T.asm_gl"},
        {"only the extension", ".cg", ".asm_gl"},
        {"longer extension", "data/x.cgx", nullptr},
        {"c alone", "x.c", nullptr},
        {"g alone", "data/img.png", nullptr},
        {"folder named like a source", "dir.cg/file", nullptr},
        {"no extension", "shader", nullptr},
        {"empty", "", nullptr},
        {"upper case", "x.CG", nullptr},
    };
    for (const Row& row : rows) {
        // The buffer is filled anew for each row, so a name left by an earlier row cannot pass for
        // the result of this one.
        char buffer[64] = "unchanged";
        const bool has = _sShaderManager::getCachePath(row.source, buffer, sizeof buffer);
        EXPECT_EQ(has, row.cache != nullptr) << row.name;
        // The name is compared only after a success. What a refused call leaves in the buffer is
        // not laid down here.
        if (row.cache && has) {
            EXPECT_STREQ(buffer, row.cache) << row.name;
        }
    }
    char buffer[64];
    EXPECT_FALSE(_sShaderManager::getCachePath(nullptr, buffer, sizeof buffer));
}

TEST(ShaderCacheName, APathThatDoesNotFitIsRefused)
{
    // "ab.cg" -> "ab.asm_gl" needs 10 bytes with the zero.
    char buffer[10];
    EXPECT_TRUE(_sShaderManager::getCachePath("ab.cg", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "ab.asm_gl");
    // One letter more makes "abc.asm_gl", 10 characters and the zero, so 11 bytes against a
    // capacity of 10. The call refuses instead of cutting the name, since a cut name would point
    // to another file.
    EXPECT_FALSE(_sShaderManager::getCachePath("abc.cg", buffer, sizeof buffer));
    EXPECT_FALSE(_sShaderManager::getCachePath("ab.cg", buffer, 0));
}

// Only the seconds of the two modification times are compared, and an equal second keeps the
// cache. A source at base + 0.9 s is later than the cache at base + 100 ns, yet the cache is used;
// at base + 1 s it is stale.
TEST_F(ShaderCache, StalenessIsJudgedByWholeSeconds)
{
    struct Row
    {
        const char* name;
        time_t sourceSecond;
        long sourceNanoseconds;
        bool used;
    };
    const Row rows[] = {
        {"same second", base, 0, true},
        {"same second, later within it", base, 900000000, true},
        {"source older", base - 5, 0, true},
        {"source one second newer", base + 1, 0, false},
    };
    for (const Row& row : rows) {
        writeAll(source, "float4 main() : COLOR { return 1; }\n");
        writeAll(cache, "!!ARBvp1.0\nEND\n");
        // Times are set after both writes, because writing a file sets its modification time to
        // now. The 100 nanoseconds put the cache between the first two rows, so one source lies
        // before it and one after it within the same second.
        ASSERT_TRUE(setTime(cache, base, 100));
        ASSERT_TRUE(setTime(source, row.sourceSecond, row.sourceNanoseconds));
        unsigned long size = 0;
        EXPECT_EQ(search(nullptr, &size), row.used) << row.name;
    }
}

TEST_F(ShaderCache, ANewerIncludeMakesTheCacheStale)
{
    // The include names in the list are relative to this folder, which is handed over with its
    // closing slash.
    const std::string includeDir = folder + "/inc/";
    std::filesystem::create_directory(includeDir);
    writeAll(source, "source");
    writeAll(cache, "!!ARBvp1.0\nEND\n");
    writeAll(includeDir + "a.cg", "a");
    writeAll(includeDir + "b.cg", "b");
    ASSERT_TRUE(setTime(source, base - 10));
    ASSERT_TRUE(setTime(cache, base));
    ASSERT_TRUE(setTime(includeDir + "a.cg", base - 10));
    ASSERT_TRUE(setTime(includeDir + "b.cg", base));
    // The list ends with a null pointer. The missing file stands in the middle so that a search
    // which stopped there would not notice the change to b.cg further down.
    const char* includes[] = {"a.cg", "missing.cg", "b.cg", nullptr};
    unsigned long size = 0;
    EXPECT_TRUE(search(nullptr, &size, includeDir.c_str(), includes))
        << "includes as old as the cache, and one that cannot be examined, keep it";

    // Only this time changes between the two searches, so the different result comes from b.cg
    // alone.
    ASSERT_TRUE(setTime(includeDir + "b.cg", base + 1));
    EXPECT_FALSE(search(nullptr, &size, includeDir.c_str(), includes))
        << "the last include is newer than the cache";
    EXPECT_TRUE(search(nullptr, &size)) << "without an include list no include is compared";
    EXPECT_TRUE(search(nullptr, &size, nullptr, includes)) << "without a folder neither";
}

// No source file exists here, so there is no time to compare with, and the cache is taken as it
// is. Programs can therefore be delivered with the compiled text only.
TEST_F(ShaderCache, ACacheWithoutItsSourceIsUsed)
{
    const std::string text = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    writeAll(cache, text);
    std::string read;
    unsigned long size = 0;
    ASSERT_TRUE(search(&read, &size));
    EXPECT_EQ(read, text);
    EXPECT_EQ(size, text.size() + 1) << "the size is the file length plus one";
}

TEST_F(ShaderCache, TheTextIsTheWholeFileByteForByte)
{
    // Comment lines of the compiler, CR LF endings and bytes above 127 come back unchanged.
    const std::string text = "!!ARBvp1.0\r\n#var float4 _Input.Position : $vin.POSITION : "
                             "ATTR0 : 0 : 1\r\n# \xE9\xFF\nEND";
    writeAll(cache, text);
    std::string read;
    unsigned long size = 0;
    ASSERT_TRUE(search(&read, &size));
    EXPECT_EQ(read, text);
    EXPECT_EQ(size, text.size() + 1);
}

TEST_F(ShaderCache, AnEmptyOrMissingCacheIsAMiss)
{
    // An odd starting value shows whether a miss touches the size; starting from 0 would hide a
    // written 0.
    unsigned long size = 12345;
    EXPECT_FALSE(search(nullptr, &size)) << "no cache file";
    writeAll(cache, "");
    EXPECT_FALSE(search(nullptr, &size)) << "an empty cache file counts as absent";
    EXPECT_EQ(size, 12345u) << "the size is not written on a miss";
}

TEST_F(ShaderCache, ACacheLargerThanAnyComposedSourceIsRefused)
{
    // The limit includes the closing zero. A file of kSOURCE_BYTES would need one byte more and is
    // refused, while kSOURCE_BYTES - 1 bytes and the zero fill the limit exactly.
    writeAll(cache, std::string(_sShaderManager::kSOURCE_BYTES, 'x'));
    unsigned long size = 0;
    EXPECT_FALSE(search(nullptr, &size));
    writeAll(cache, std::string(_sShaderManager::kSOURCE_BYTES - 1, 'x'));
    EXPECT_TRUE(search(nullptr, &size));
    EXPECT_EQ(size, static_cast<unsigned long>(_sShaderManager::kSOURCE_BYTES));
}

TEST_F(ShaderCache, ASearchWithoutNameOrOutputFails)
{
    // A usable cache is present, so each failure below comes from the argument that is missing and
    // not from a missing file.
    writeAll(cache, "text");
    unsigned long size = 0;
    const char* text = nullptr;
    EXPECT_FALSE(manager.searchCompileShader(nullptr, &text, &size, nullptr, nullptr));
    EXPECT_FALSE(manager.searchCompileShader(source.c_str(), nullptr, &size, nullptr, nullptr));
    EXPECT_FALSE(manager.searchCompileShader(source.c_str(), &text, nullptr, nullptr, nullptr));
    EXPECT_EQ(text, nullptr);
    const std::string other = folder + "/vs_L_T.cgx";
    EXPECT_FALSE(manager.searchCompileShader(other.c_str(), &text, &size, nullptr, nullptr))
        << "a source without a cache name";
}

TEST_F(ShaderCache, TheStoragePrefixDoesNotChangeWhichFileIsRead)
{
    writeAll(cache, "cached");
    // The prefix is shared by the whole process, so its text is copied before it is replaced.
    const std::string saved = _sStorage::g_current_dir;
    std::snprintf(_sStorage::g_current_dir, sizeof _sStorage::g_current_dir, "/nonexistent/");
    std::string read;
    unsigned long size = 0;
    const bool found = search(&read, &size);
    // The prefix is put back before any assertion, because a failing ASSERT leaves the test at
    // once and later tests would run with the wrong folder. The "%s" keeps a percent sign in the
    // saved path from being read as a format.
    std::snprintf(_sStorage::g_current_dir, sizeof _sStorage::g_current_dir, "%s", saved.c_str());
    ASSERT_TRUE(found);
    EXPECT_EQ(read, "cached");
}

TEST_F(ShaderCache, WriteReplacesTheCacheWithTheTextAlone)
{
    // The old text is longer than the new one, so a write that did not truncate the file would
    // leave its tail behind.
    writeAll(cache, "an older and much longer program text");
    EXPECT_TRUE(manager.writeCompileShaderCode(source.c_str(), "!!ARBvp1.0\nEND\n"));
    EXPECT_EQ(readAll(cache), "!!ARBvp1.0\nEND\n") << "no zero byte, no header";
    std::string read;
    unsigned long size = 0;
    ASSERT_TRUE(search(&read, &size));
    EXPECT_EQ(read, "!!ARBvp1.0\nEND\n");
}

TEST_F(ShaderCache, WriteErrorsAreReportedAsFalse)
{
    struct Row
    {
        const char* name;
        std::string source;
        const char* text;
    };
    // The rows cover a source without a cache name, a folder that does not exist, and a text that
    // is empty or null. An empty text is refused on writing just as an empty cache file is a miss
    // on reading.
    const Row rows[] = {
        {"no cache name", folder + "/x.cgx", "text"},
        {"folder missing", folder + "/missing/x.cg", "text"},
        {"empty text", folder + "/x.cg", ""},
        {"no text", folder + "/x.cg", nullptr},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(manager.writeCompileShaderCode(row.source.c_str(), row.text)) << row.name;
    EXPECT_FALSE(manager.writeCompileShaderCode(nullptr, "text"));
    // A failed write does not create the folder it lacked.
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
}

TEST_F(ShaderCache, WriteToAFullDeviceFails)
{
    // On Linux this device accepts an open and fails writes with "no space left". With buffered
    // output that error may appear only on flush or close, so the result of the open alone is not
    // enough to report success.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The cache file opens, but its bytes cannot be stored.
    std::filesystem::create_symlink("/dev/full", folder + "/full.asm_gl");
    EXPECT_FALSE(manager.writeCompileShaderCode((folder + "/full.cg").c_str(), "text"))
        << "the bytes never reached the device";
}

// The order is -1 when the first file is older, 0 within the same second and 1 when it is newer.
// In the first row only one nanosecond separates the files, but it crosses a second boundary and
// so counts as earlier.
TEST_F(ShaderCache, FileOrderComparesModificationSeconds)
{
    const std::string a = folder + "/a";
    const std::string b = folder + "/b";
    writeAll(a, "a");
    writeAll(b, "b");
    struct Row
    {
        const char* name;
        time_t aSecond;
        long aNanoseconds;
        long order;
    };
    const Row rows[] = {
        {"earlier", base - 1, 999999999, -1},
        {"same second", base, 999999999, 0},
        {"later", base + 1, 0, 1},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(setTime(a, row.aSecond, row.aNanoseconds));
        ASSERT_TRUE(setTime(b, base, 0));
        long order = 99;
        EXPECT_TRUE(_sShaderManager::checkFileUpdate(a.c_str(), b.c_str(), &order)) << row.name;
        EXPECT_EQ(order, row.order) << row.name;
    }
    // If either file cannot be examined, the call returns false and leaves the order as it was. A
    // caller must check the result before using the order.
    long order = 99;
    EXPECT_FALSE(_sShaderManager::checkFileUpdate((folder + "/none").c_str(), b.c_str(), &order));
    EXPECT_FALSE(_sShaderManager::checkFileUpdate(a.c_str(), (folder + "/none").c_str(), &order));
    EXPECT_EQ(order, 99);
}

} // namespace shadercachetest
