// Two cabinets and the fake match server as three processes on 127.0.0.1: both cabinets reach
// progress 20 with result 1, the same course, boost and start time, each other's player id and
// shop values and one key; the direct-path test's 35 probes behind the Offer_OK figures the server
// received; the ping's clock offset to the server's clock (set 123456 ms ahead) within a round
// trip; and a trace and a car-state packet crossing enciphered in both directions.
#include "DbTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace online_process_test {
namespace {

#if defined(RC_NETFAKES_PROGRAM) && defined(RC_CABINET_HARNESS)

// A child process in its own folder, its standard output into "out.txt" there.
struct Child
{
    Child(const std::string& folderIn, std::vector<std::string> argv) : folder(folderIn)
    {
        std::filesystem::create_directories(folder);
        std::fflush(nullptr);
        pid = fork();
        if (pid != 0)
            return;
        if (chdir(folder.c_str()) != 0)
            _exit(5);
        const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0)
            _exit(6);
        dup2(out, 1);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(7);
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string output() const
    {
        std::ifstream in(folder + "/out.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Waits for the process's end; its exit status, or -1 after `ms`.
    int wait(int ms)
    {
        for (int i = 0; i < ms / 10; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string folder;
    pid_t pid = -1;
};

// The words after `key` on the first line that starts with it.
std::vector<std::string> line(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind(key + " ", 0) != 0)
            continue;
        std::istringstream words(l.substr(key.size() + 1));
        std::vector<std::string> out;
        for (std::string w; words >> w;)
            out.push_back(w);
        return out;
    }
    return {};
}

TEST(OnlineProcess, TwoCabinetsMatchThroughTheServer)
{
    char pattern[] = "/tmp/online_match_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string folder = made;
    const std::string keys = folder + "/keys.ini";
    ASSERT_TRUE(netfakes::writeKeyFile(keys, dbtest::testKeys()));
    const std::string fakeFolder = folder + "/server";
    Child server(fakeFolder, {RC_NETFAKES_PROGRAM, "matchserver", "--keys", keys,
                              "--clock-offset", "123456"});
    std::vector<std::string> ports;
    for (int i = 0; i < 500 && ports.size() != 3; ++i) {
        ports = line(server.output(), "ports");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ports.size(), 3u) << "the fake did not report its ports";

    struct Seat
    {
        std::string name, seat, place, region;
    };
    const Seat seats[2] = {{"Alpha", "A1", "4660", "5"}, {"Bo", "B1", "22136", "7"}};
    std::vector<std::unique_ptr<Child>> cabinets;
    for (const Seat& s : seats) {
        const std::string dir = folder + "/" + s.name;
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/settings.ini") << "[ Assignments ]\nSEAT_NUMBER = " << s.seat << "\n";
        cabinets.push_back(std::make_unique<Child>(
            dir, std::vector<std::string>{RC_CABINET_HARNESS, "--settings", dir + "/settings.ini",
                                          "--name", s.name, "--online", ports[0], ports[1],
                                          ports[2], "--keys", keys, "--place", s.place,
                                          "--region", s.region}));
    }
    for (auto& c : cabinets)
        EXPECT_EQ(c->wait(60000), 0) << c->output();
    const std::string out[2] = {cabinets[0]->output(), cabinets[1]->output()};
    const std::string serverLog = server.output();

    // Player ids as the harness makes them: the name's length in every byte.
    const uint32_t ids[2] = {0x05050505u, 0x02020202u};
    std::set<std::vector<std::string>> harnessOffers, serverOffers;
    std::string key[2], start[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(seats[i].name + ":\n" + out[i]);
        // "result 1 course ... boost ... start ..."
        const std::vector<std::string> r = line(out[i], "result");
        ASSERT_GE(r.size(), 7u);
        EXPECT_EQ(r[0], "1");
        EXPECT_EQ(r[2], "00000203");
        EXPECT_EQ(r[4], "1") << "boost";
        start[i] = r[6];
        const std::vector<std::string> o = line(out[i], "opponent");
        ASSERT_GE(o.size(), 9u);
        const int other = 1 - i;
        EXPECT_EQ(std::stoul(o[0], nullptr, 16), ids[other]);
        EXPECT_EQ(o[2], seats[other].place);
        EXPECT_EQ(o[4], seats[other].region);
        key[i] = o[8];
        EXPECT_NE(out[i].find("shop Shop of " + seats[other].name), std::string::npos);
        EXPECT_EQ(line(out[i], "tuning"), (std::vector<std::string>{"3", "-2", "7", "-5"}));
        const std::vector<std::string> offer = line(out[i], "offer_ok");
        ASSERT_EQ(offer.size(), 7u);
        EXPECT_EQ(offer[4], "35") << "the direct-path test's probes";
        const uint32_t replies = uint32_t(std::stoul(offer[6]));
        EXPECT_EQ(std::stoul(offer[1]), (35u - replies) * 10000u / 35u) << "the loss figure";
        harnessOffers.insert({offer[0], offer[1], offer[2]});
        const std::vector<std::string> offset = line(out[i], "offset");
        ASSERT_EQ(offset.size(), 3u);
        const long difference = std::stol(offset[0]) + 123456;
        EXPECT_LE(std::labs(difference), std::stol(offset[2]) + 1)
            << "the clock offset within one round trip";
        EXPECT_EQ(line(out[i], "exchange"), (std::vector<std::string>{"trace", "1", "car", "1"}));
    }
    EXPECT_EQ(start[0], start[1]);
    EXPECT_EQ(key[0], key[1]);
    EXPECT_NE(key[0], std::string(32, '0'));
    std::istringstream lines(serverLog);
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind("offer_ok ", 0) != 0)
            continue;
        std::istringstream words(l);
        std::string word, id, rtt, loss, reg;
        words >> word >> id >> rtt >> loss >> reg;
        serverOffers.insert({rtt, loss, reg});
    }
    EXPECT_EQ(serverOffers, harnessOffers) << serverLog;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

#endif

} // namespace
} // namespace online_process_test
