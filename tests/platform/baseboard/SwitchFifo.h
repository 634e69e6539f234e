#pragma once
// A FIFO of the test's own in a temporary folder, with a write end that is open from the start
// (read-write, so opening never waits for a reader), for the push-switch feed's tests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace switchfifo {

class SwitchFifo
{
public:
    SwitchFifo()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "switch_fifo_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        mFolder = pattern;
        if (::mkfifo(path().c_str(), 0600) == 0)
            mWriter = ::open(path().c_str(), O_RDWR | O_CLOEXEC);
    }
    ~SwitchFifo()
    {
        if (mWriter >= 0)
            ::close(mWriter);
        std::error_code ignored;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ignored);
    }
    SwitchFifo(const SwitchFifo&) = delete;
    SwitchFifo& operator=(const SwitchFifo&) = delete;

    bool ok() const { return mWriter >= 0; }
    std::string path() const { return mFolder + "/switches"; }
    std::string folder() const { return mFolder; }

    // True when every byte went in (a test writes far less than a pipe holds).
    bool write(const std::string& text) const
    {
        return ::write(mWriter, text.data(), text.size()) == ssize_t(text.size());
    }

private:
    std::string mFolder;
    int mWriter = -1;
};

} // namespace switchfifo
