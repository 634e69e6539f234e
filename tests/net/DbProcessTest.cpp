// The database client against the fake server as a process of its own, killed in the middle of
// its reply; and the game program, which must not link the cryptography library the fakes use.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/net/DbTestSupport.h"

extern char** environ;

namespace {

#ifdef RC_NETFAKES_PROGRAM
// Starts `netfakes <args>` with its standard output on a pipe and reads the "port <n>" line.
class FakeProcess
{
public:
    explicit FakeProcess(std::vector<std::string> args)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        args.insert(args.begin(), RC_NETFAKES_PROGRAM);
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, RC_NETFAKES_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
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
    ~FakeProcess() { kill(); }
    // SIGKILL and reap; true when the process was running.
    bool kill()
    {
        if (pid <= 0)
            return false;
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    pid_t pid = -1;
    uint16_t port = 0;
};

TEST(DbProcessTest, ServerKilledMidReplyEndsInTwo)
{
    dbtest::KeyFile keyFile;
    dbtest::CabinetIdentity identity;
    FakeProcess fake({"dbserver", "--keys", keyFile.path, "--serial", dbtest::kSERIAL, "--place",
                      std::to_string(dbtest::kPLACE_ID), "--stall-after", "720"});
    ASSERT_GT(fake.pid, 0);
    ASSERT_NE(fake.port, 0) << "the fake did not report its port";

    Torv_Database_Client client;
    ASSERT_EQ(client.loadServerKeys(keyFile.path.c_str()), cServerKeys::kRESULT_OK);
    client.socket._hostEntry.set(INADDR_LOOPBACK, fake.port);
    dbtest::fillRequest(client, 9);
    client.Start_Command();
    // Up to the middle of the reply: 720 of 1440 bytes.
    int32_t result = Torv_Database_Client::kRESULT_BUSY;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (result == Torv_Database_Client::kRESULT_BUSY && client.bytesReceived < 720
           && std::chrono::steady_clock::now() < end) {
        result = client.exe();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(result, Torv_Database_Client::kRESULT_BUSY);
    ASSERT_EQ(client.bytesReceived, 720);
    ASSERT_EQ(client.step, Torv_Database_Client::kSTEP_REPLY);
    // The reply so far is the fake's: its type, then the request type echoed.
    EXPECT_EQ(client.replyType, 10);
    EXPECT_EQ(client.replyBuffer[2], 9);

    ASSERT_TRUE(fake.kill());
    EXPECT_EQ(dbtest::runToEnd([&] { return client.exe(); }),
              Torv_Database_Client::kRESULT_CONNECT);
    EXPECT_FALSE(client.socket.isOpen());
    EXPECT_EQ(client.retriesLeft, 1) << "one retry, then the refused connection ends it";
}

TEST(DbProcessTest, FakeRejectsBadArguments)
{
    FakeProcess fake({"dbserver", "--place", "70000"});
    ASSERT_GT(fake.pid, 0);
    EXPECT_EQ(fake.port, 0);
    int status = 0;
    waitpid(fake.pid, &status, 0);
    fake.pid = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

#endif // RC_NETFAKES_PROGRAM

#ifdef RC_GAME_PROGRAM
TEST(DbProcessTest, GameProgramDoesNotLinkLibcrypto)
{
    ASSERT_EQ(access(RC_GAME_PROGRAM, X_OK), 0) << RC_GAME_PROGRAM << " is not built";
    const std::string command = std::string("readelf -d '") + RC_GAME_PROGRAM + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    ASSERT_EQ(pclose(pipe), 0) << out;
    ASSERT_NE(out.find("(NEEDED)"), std::string::npos) << "no dynamic section read:\n" << out;
    EXPECT_EQ(out.find("libcrypto"), std::string::npos) << out;
    EXPECT_EQ(out.find("libssl"), std::string::npos) << out;
    // Nor linked in statically.
    const std::string symbols =
        std::string("nm '") + RC_GAME_PROGRAM
        + "' 2>/dev/null | grep -c -E ' (BN_mod_exp|EVP_CipherInit_ex|AES_encrypt)$'";
    FILE* nm = popen(symbols.c_str(), "r");
    ASSERT_NE(nm, nullptr);
    int count = -1;
    EXPECT_EQ(std::fscanf(nm, "%d", &count), 1);
    pclose(nm);
    EXPECT_EQ(count, 0);
}
#endif

} // namespace
