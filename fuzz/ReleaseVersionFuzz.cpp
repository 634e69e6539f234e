// Fuzz target: any bytes as the delivery's release-version file, read at start-up. Checked
// against the file's form, one decimal integer 0..2147483647 with blanks (space, tab, CR, LF)
// around it in at most 63 bytes: such a file gives its number, anything else -1, and the value
// kept is the one returned.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cabinet/MessagePool.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

bool blank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The number the bytes hold by the file's form, or -1.
int64_t expected(const uint8_t* data, size_t size)
{
    if (size > 63)
        return -1;
    size_t begin = 0, end = size;
    while (begin < end && blank(data[begin]))
        ++begin;
    while (end > begin && blank(data[end - 1]))
        --end;
    if (begin == end)
        return -1;
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return -1;
        value = value * 10 + (data[i] - '0');
        if (value > INT32_MAX)
            return -1;
    }
    return value;
}

// The input's file, in a folder of its own that goes when the run ends.
const std::string& scratchFile()
{
    static const std::string name = fuzzsupport::scratchFolder("release_version_fuzz") + "/version.txt";
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string& name = scratchFile();
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;
    const int32_t value = loadReleaseVersion(name.c_str());
    check(value == expected(data, size));
    check(getReleaseVersionValue() == value);
    return 0;
}
