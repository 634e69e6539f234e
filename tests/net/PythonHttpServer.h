#pragma once
// Python's http.server (independent of our code) as a child process of a test, serving a
// folder of the test's own.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace socktest {

// Python's http.server on 127.0.0.1 at a free port over a folder of the test's own.
class PythonServer
{
public:
    PythonServer()
    {
        char pattern[] = "/tmp/net_http_test_XXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
    }
    ~PythonServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    // A file below the folder; its folders are made.
    void write(const std::string& name, const std::string& bytes) const
    {
        std::error_code ignored;
        std::filesystem::create_directories(
            std::filesystem::path(folder + "/" + name).parent_path(), ignored);
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }

    // False when python3 is missing or does not start.
    bool start()
    {
        static const char kScript[] = "import functools, http.server, sys\n"
                                      "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
                                      "    def log_message(self, *args): pass\n"
                                      "server = http.server.HTTPServer(('127.0.0.1', 0),\n"
                                      "    functools.partial(Quiet, directory=sys.argv[1]))\n"
                                      "print(server.server_address[1], flush=True)\n"
                                      "server.serve_forever()\n";
        int out[2];
        if (folder.empty() || pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string dir = folder;
        char python[] = "python3";
        char dashC[] = "-c";
        std::string script = kScript;
        char* argv[] = {python, dashC, script.data(), dir.data(), nullptr};
        const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            pid = -1;
            ::close(out[0]);
            return false;
        }
        std::string line;
        char c = 0;
        pollfd entry = {out[0], POLLIN, 0};
        while (line.size() < 16 && ::poll(&entry, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1
               && c != '\n')
            line += c;
        ::close(out[0]);
        port = std::atoi(line.c_str());
        return port > 0;
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    std::string folder;
    pid_t pid = -1;
    int port = 0;
};

} // namespace socktest
