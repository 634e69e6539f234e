#pragma once
// What a reader of whole files must refuse without waiting and without reading: a pipe with no
// writer, a link to an endless device, a folder, and a regular file of valid lines one byte past
// the reader's bound, each made at a path the test chooses. A pipe is watched: should a reader
// wait in its open, a writer opens the pipe after a few seconds and closes it again, so that the
// test fails instead of hanging and waited() says so.
#include "app/base/cFileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace unreadable {

enum class Kind { Pipe, EndlessDevice, Folder, Oversized };

struct Case
{
    const char* name;
    Kind kind;
    cFileUtil::ReadResult result; // what cFileUtil::readFile says of it
};

inline const Case kCASES[] = {
    {"pipe without a writer", Kind::Pipe, cFileUtil::READ_NOT_REGULAR},
    {"link to /dev/zero", Kind::EndlessDevice, cFileUtil::READ_NOT_REGULAR},
    {"folder", Kind::Folder, cFileUtil::READ_NOT_REGULAR},
    {"one byte past the bound", Kind::Oversized, cFileUtil::READ_TOO_LARGE},
};

// `bound` sizes the oversized file: bound + 1 bytes of "A = 1" lines.
class Made
{
public:
    Made(Kind kind, const std::string& path, size_t bound) : path_(path)
    {
        switch (kind) {
        case Kind::Pipe:
            ok_ = ::mkfifo(path.c_str(), 0600) == 0;
            if (ok_)
                watch_ = std::thread([this] { watch(); });
            break;
        case Kind::EndlessDevice:
            ok_ = ::symlink("/dev/zero", path.c_str()) == 0;
            break;
        case Kind::Folder:
            ok_ = ::mkdir(path.c_str(), 0700) == 0;
            break;
        case Kind::Oversized: {
            std::string text;
            while (text.size() <= bound)
                text += "A = 1\n";
            text.resize(bound + 1);
            FILE* file = std::fopen(path.c_str(), "wb");
            ok_ = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
            ok_ = file && std::fclose(file) == 0 && ok_;
            break;
        }
        }
    }
    ~Made()
    {
        stop_ = true;
        if (watch_.joinable())
            watch_.join();
    }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;

    bool ok() const { return ok_; }
    // A reader waited in the pipe's open until the watch let it go.
    bool waited() const { return waited_; }

private:
    void watch()
    {
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop_ && std::chrono::steady_clock::now() < patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A writer's open succeeds only while a reader has the pipe open: one waiting in its
        // open is let go, and reads the end of the file.
        while (!stop_) {
            const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                waited_ = true;
                ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string path_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> waited_{false};
    std::thread watch_;
};

} // namespace unreadable
