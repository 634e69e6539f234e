#pragma once
// One fake server process of tools/netfakes (dbserver or recordserver) with its folders of
// scripted replies and kept requests, and the reply blocks the tests script into it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/Torv_Database_Client.h"
#include "tests/player/DatabaseTestSupport.h"

extern char** environ;

#ifdef RC_NETFAKES_PROGRAM
namespace dbfake {

using Bytes = std::vector<uint8_t>;

inline uint32_t u16(const Bytes& b, size_t at)
{
    return b.at(at) | (uint32_t(b.at(at + 1)) << 8);
}
inline uint32_t u32(const Bytes& b, size_t at)
{
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// A reply block of its type's size, filled field by field.
struct Block
{
    explicit Block(uint16_t type) : bytes(size_t(Torv_Database::get_com_size(type)), 0)
    {
        w16(0, type);
    }
    Block& w8(size_t at, uint32_t v)
    {
        bytes.at(at) = uint8_t(v);
        return *this;
    }
    Block& w16(size_t at, uint32_t v) { return w8(at, v).w8(at + 1, v >> 8); }
    Block& w32(size_t at, uint32_t v) { return w16(at, v).w16(at + 2, v >> 16); }
    Block& text(size_t at, const std::string& s)
    {
        std::memcpy(&bytes.at(at), s.data(), s.size());
        return *this;
    }
    Bytes bytes;
};

// One fake server process with its folders of scripted replies and kept requests. Connections
// are counted from 0 over the process's life.
class FakeServer
{
public:
    FakeServer(const std::string& mode, std::vector<std::string> extra,
               const char* program = RC_NETFAKES_PROGRAM)
    {
        std::filesystem::create_directories(folder.file("replies"));
        std::filesystem::create_directories(folder.file("requests"));
        std::vector<std::string> args = {program,      mode,
                                         "--replies",  folder.file("replies"),
                                         "--requests", folder.file("requests")};
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* text = fdopen(out[0], "r");
        unsigned value = 0;
        if (text && std::fscanf(text, "port %u", &value) == 1)
            port = uint16_t(value);
        if (text)
            std::fclose(text);
    }
    ~FakeServer()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    void reply(int connection, const Block& block) const
    {
        folder.write("replies/reply-" + std::to_string(connection) + ".bin",
                     std::string(block.bytes.begin(), block.bytes.end()));
    }
    // The reply to every request of `type` that has no reply of its connection's own.
    void replyToType(uint16_t type, const Block& block) const
    {
        folder.write("replies/type-" + std::to_string(type) + ".bin",
                     std::string(block.bytes.begin(), block.bytes.end()));
    }
    void stall(int connection) const
    {
        folder.write("replies/reply-" + std::to_string(connection) + ".stall", "");
    }
    // The request of a connection, waited for up to 20 s (empty when it never came).
    Bytes request(int connection) const
    {
        const std::string path =
            folder.file("requests/request-" + std::to_string(connection) + ".bin");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (FILE* in = std::fopen(path.c_str(), "rb")) {
                Bytes bytes(8192);
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
                std::fclose(in);
                return bytes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {};
    }
    int requestCount() const
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("requests")))
            n += entry.path().extension() == ".bin" ? 1 : 0;
        return n;
    }

    dbtest::TempFolder folder;
    pid_t pid = -1;
    uint16_t port = 0;
};

} // namespace dbfake
#endif
