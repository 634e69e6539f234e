// The socket layer in a network namespace of the test's own (a forked child unshares it, so the
// test machine's network is untouched): names that only a name server could resolve fail, a veth
// interface named "eth0" gives cSocket::initialize its address, and isEthLinkUp follows its
// carrier (the peer end down, then up).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "net/cHostEntry.h"
#include "net/cNetClock.h"
#include "net/cNetStatMonitor.h"
#include "net/cSocket.h"
#include "tests/net/ShopNamespace.h"
#include "tests/net/SocketTestSupport.h"

namespace {

// Runs in the child: one line per finding, "skip <why>" when the namespace cannot be made.
std::string findingsInNamespace()
{
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("skip unshare(CLONE_NEWNET): ") + std::strerror(errno) + "\n";
    const char* setup = "ip link add eth0 type veth peer name peer0 >/dev/null 2>&1"
                        " && ip addr add 10.9.8.7/24 dev eth0 >/dev/null 2>&1"
                        " && ip link set eth0 up >/dev/null 2>&1";
    if (std::system(setup) != 0)
        return "skip cannot make a veth pair with ip(8) in the namespace\n";
    std::string out;
    char line[128];
    cHostEntry entry;
    entry.set(0x01020304u, 7);
    std::snprintf(line, sizeof line, "unknown %d %08x\n",
                  entry.determine("cabinet-test-host.invalid", 80), entry.address());
    out += line;
    cSocket::setInterfaceName("eth0");
    const bool found = cSocket::initialize();
    std::snprintf(line, sizeof line, "address %d %08x\n", found ? 1 : 0,
                  cSocket::_localHostEntry.address());
    out += line;
    std::snprintf(line, sizeof line, "peerdown %d\n", isEthLinkUp("eth0") ? 1 : 0);
    out += line;
    std::snprintf(line, sizeof line, "lodown %d\n", isEthLinkUp("lo") ? 1 : 0);
    out += line;
    std::system("ip link set peer0 up >/dev/null 2>&1");
    const bool up = socktest::waitFor([] { return isEthLinkUp("eth0"); }, 3000);
    std::snprintf(line, sizeof line, "peerup %d\n", up ? 1 : 0);
    out += line;
    return out;
}

uint32_t g_stepped = 100000;
uint32_t steppedClock()
{
    return g_stepped;
}

// Runs in the child: the network status monitor over a veth eth0 whose peer goes down.
std::string linkDropInNamespace()
{
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("skip unshare(CLONE_NEWNET): ") + std::strerror(errno) + "\n";
    if (std::system("ip link add eth0 type veth peer name peer0 >/dev/null 2>&1"
                    " && ip link set eth0 up >/dev/null 2>&1"
                    " && ip link set peer0 up >/dev/null 2>&1")
        != 0)
        return "skip cannot make a veth pair with ip(8) in the namespace\n";
    char folder[] = "/tmp/net_linkdrop_XXXXXX";
    if (mkdtemp(folder) == nullptr || amBackupInit(folder) != AM_BACKUP_OK)
        return "skip no backup folder\n";
    setNetClock(&steppedClock);
    cSocket::setInterfaceName("eth0");
    std::string out;
    char line[128];
    {
        cSystem machine;
        cBackup::_bResident = true;
        machine.getBackup()->create();
        cSystem::_pInstance = &machine;
        cNetStatMonitor monitor;
        socktest::waitFor([] { return isEthLinkUp("eth0"); }, 3000);
        monitor.initialize();
        std::snprintf(line, sizeof line, "up %d\n", monitor.isLinkUp() ? 1 : 0);
        out += line;
        const uint64_t writes = machine.getBackup()->getWriteCount();
        std::system("ip link set peer0 down >/dev/null 2>&1");
        socktest::waitFor([] { return !isEthLinkUp("eth0"); }, 3000);
        for (int i = 0; i < 10; ++i) {
            g_stepped += 2000;
            monitor.execute();
        }
        std::snprintf(line, sizeof line, "down %d errors %d written %d\n",
                      monitor.isLinkUp() ? 0 : 1, int(machine.getBookKeeping()->getNetError(0)),
                      machine.getBackup()->getWriteCount() > writes ? 1 : 0);
        out += line;
        monitor.terminate();
        cSystem::_pInstance = nullptr;
    }
    cBackup::_bResident = false;
    amBackupExit();
    setNetClock(nullptr);
    std::system((std::string("rm -rf ") + folder).c_str());
    return out;
}

std::string runInChild(std::string (*findingsOf)() = &findingsInNamespace)
{
    return shop_ns::runInChild(findingsOf);
}

TEST(NetNamespaceTest, UnknownNamesFailAndTheVethEth0GivesAddressAndCarrier)
{
    const std::string findings = runInChild();
    if (findings.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "this machine does not allow a network namespace: " << findings.substr(5);
    EXPECT_NE(findings.find("unknown 4 01020304\n"), std::string::npos)
        << "an unknown name gives 4 and leaves the entry; findings:\n"
        << findings;
    EXPECT_NE(findings.find("address 1 0a090807\n"), std::string::npos)
        << "eth0's address becomes the local host entry; findings:\n"
        << findings;
    EXPECT_NE(findings.find("peerdown 0\n"), std::string::npos)
        << "up without carrier is not a link; findings:\n"
        << findings;
    EXPECT_NE(findings.find("lodown 0\n"), std::string::npos)
        << "a namespace's loopback starts down; findings:\n"
        << findings;
    EXPECT_NE(findings.find("peerup 1\n"), std::string::npos)
        << "with the peer up the link is up; findings:\n"
        << findings;
}

TEST(NetNamespaceTest, ALinkDropCountsOneNetworkErrorAndWritesTheBackup)
{
    const std::string findings = runInChild(&linkDropInNamespace);
    if (findings.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "this machine does not allow a network namespace: " << findings.substr(5);
    EXPECT_NE(findings.find("up 1\n"), std::string::npos) << findings;
    EXPECT_NE(findings.find("down 1 errors 1 written 1\n"), std::string::npos)
        << "one error however long the link stays down; findings:\n"
        << findings;
}

} // namespace
