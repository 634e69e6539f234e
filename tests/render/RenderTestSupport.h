/*
 * Two scope-bound helpers for the renderer's tests. One makes a uniquely named folder and removes
 * it with its content at the end; the other installs a message sink in the renderer and takes it
 * out again.
 */
#pragma once
// Helpers of the renderer's tests: a temporary folder with files whose modification times the
// test sets, and a sink that keeps the renderer's diagnostic messages.
#include <sys/stat.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/cRenderer.h"

namespace rendertest {

class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char pattern[] = "/tmp/render_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? made : "";
    }
    ~TempFolder()
    {
        // The error_code overload reports a failure without throwing, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A copy would remove the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string at(const std::string& name) const { return root + "/" + name; }
    std::string folder() const { return root + "/"; }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        // The path is returned even if the file could not be opened; an existing file is replaced.
        const std::string path = at(name);
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }
    // Sets both times of a file to the given second (and nanosecond).
    static bool setTime(const std::string& path, long seconds, long nanoseconds = 0)
    {
        const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
    }
    std::string read(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string, just like an empty file.
        std::string bytes;
        if (FILE* file = std::fopen(at(name).c_str(), "rb")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.append(buffer, n);
            std::fclose(file);
        }
        return bytes;
    }

private:
    std::string root;
};

// Every diagnostic message while it lives.
class DebugMessages
{
public:
    DebugMessages()
    {
        s_current = this;
        cRenderer::setDebugSink(&keep);
    }
    ~DebugMessages()
    {
        // The sink is removed before the pointer is cleared. It is set to null, not to an earlier
        // sink, so use one instance at a time.
        cRenderer::setDebugSink(nullptr);
        s_current = nullptr;
    }
    DebugMessages(const DebugMessages&) = delete;
    DebugMessages& operator=(const DebugMessages&) = delete;

    bool contains(const std::string& part) const
    {
        for (const std::string& message : messages)
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> messages;

private:
    static void keep(const char* text)
    {
        if (s_current)
            s_current->messages.push_back(text);
    }
    // The sink is a plain function without an object, so it finds the instance here; inline gives
    // the whole program one variable.
    static inline DebugMessages* s_current = nullptr;
};

} // namespace rendertest
