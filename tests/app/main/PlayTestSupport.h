#pragma once
// What the whole-game play tests (tests/app/main/play_*/) share: a temporary folder, a file's
// text, a play script with its shots moved into the test's folder, cardinfo's print and its
// values, and the line of a log that matches.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/main/OnlineRoad.h"

namespace play_support {

// The repository's top folder, with its trailing slash.
inline std::string repositoryTop()
{
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "../../../";
}

// /tmp/PREFIX_XXXXXX, removed at the end unless the environment variable `keep` is set.
struct TempFolder
{
    std::string path;
    const char* keep;
    explicit TempFolder(const std::string& prefix, const char* keepVariable = nullptr)
        : keep(keepVariable)
    {
        std::string pattern = "/tmp/" + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty() && (keep == nullptr || std::getenv(keep) == nullptr))
            std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script of `mode` (its shots go to build/release/play/MODE/) with its shots taken into
// `shots`; the shots' paths in `paths`.
inline std::string scriptFor(const std::string& text, const std::string& mode, const std::string& shots,
                             std::vector<std::string>* paths)
{
    const std::string folder = "build/release/play/" + mode + "/";
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("shot ", 0) == 0 && line.find(folder) == 5) {
            line = "shot " + shots + "/" + line.substr(5 + folder.size());
            paths->push_back(line.substr(5));
        }
        out += line + "\n";
    }
    return out;
}

// What the program at `program` prints for ARGS (standard error too) and its exit status in
// *status.
inline std::string runProgram(const std::string& program, const std::string& args, int* status)
{
    const std::string command = online_road::quoted(program) + " " + args + " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return out;
    }
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    const int end = ::pclose(pipe);
    *status = WIFEXITED(end) ? WEXITSTATUS(end) : -1;
    return out;
}

// What the cardinfo program at `program` prints for ARGS and its exit status in *status.
inline std::string cardinfo(const std::string& program, const std::string& args, int* status)
{
    return runProgram(program, args, status);
}

// Whether the shot at `path` shows the texts its frame drew (scripts/check_shot.py --texts: at
// least `least`, each inside the window with its ink in its box, none on another, and each of
// `expected` whole among them), with the check's print in *report.
inline bool shotShowsItsTexts(const std::string& path, int least, std::string* report,
                              const std::vector<std::string>& expected = {})
{
    std::string args = online_road::quoted(repositoryTop() + "scripts/check_shot.py") + " --texts "
                       + online_road::quoted(path) + " " + std::to_string(least);
    for (const std::string& text : expected)
        args += " " + online_road::quoted(text);
    int status = -1;
    *report = runProgram("python3", args, &status);
    return status == 0;
}

// The value of the print's line `key: ...`, or "" when there is none.
inline std::string cardValue(const std::string& print, const std::string& key)
{
    const std::string head = key + ": ";
    const size_t at = print.find(head);
    if (at == std::string::npos || (at != 0 && print[at - 1] != '\n'))
        return "";
    const size_t end = print.find('\n', at);
    return print.substr(at + head.size(), end - at - head.size());
}

// The first line of `text` that matches `pattern`, or "".
inline std::string lineOf(const std::string& text, const std::string& pattern)
{
    const std::regex re(pattern);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, re))
            return line;
    return "";
}

// The game's count of missing shader programs as its renderer ends ("[shader] programs missing:
// N"), which must be the number of programs it named missing on the way ("[shader] missing
// program NAME: PATH cannot be read", once each); -1 without the count.
inline int missingProgramCount(const std::string& out)
{
    const std::string count = lineOf(out, "^\\[shader\\] programs missing: [0-9]+$");
    EXPECT_NE(count, "") << "the game counted no missing programs as its renderer ended";
    if (count.empty())
        return -1;
    int named = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        named += line.rfind("[shader] missing program ", 0) == 0;
    const int counted = std::atoi(count.c_str() + count.rfind(' ') + 1);
    EXPECT_EQ(counted, named) << "the count and the programs named missing";
    return counted;
}

// When the test has failed, prints the last lines of each cabinet's log that say where it stood
// (its sequences, its script, its status), after everything else: a log cut to its tail still
// shows them.
class FailureDigest
{
public:
    static constexpr size_t kLINES = 30;
    void add(const std::string& name, const std::string* text) { logs.push_back({name, text}); }
    ~FailureDigest()
    {
        if (!::testing::Test::HasFailure())
            return;
        static const std::regex kept("^(\\[seq|\\[script\\]|\\[c[A-Z]|online_road status)");
        for (const auto& [name, text] : logs) {
            std::deque<std::string> last;
            std::istringstream in(*text);
            for (std::string line; std::getline(in, line);) {
                if (!std::regex_search(line, kept))
                    continue;
                last.push_back(line);
                if (last.size() > kLINES)
                    last.pop_front();
            }
            std::cout << "--- the end of cabinet " << name << "'s log, in short\n";
            for (const std::string& line : last)
                std::cout << line << "\n";
        }
        std::cout.flush();
    }

private:
    std::vector<std::pair<std::string, const std::string*>> logs;
};

} // namespace play_support
