// The NETWORK TEST page on loopback: a host status responder in the test (a box and, when
// asked, a second box and the paired cabinet), the scripted gateway of the platform stand-in,
// TCP listeners for the service, match and database servers, and the network-service wrapper's
// availability. Each case runs the test to its end and reads the six verdicts and the status.
#include "cabinet/amOsinfo.h"
#include "cabinet/cBackup_eeprom.h"
#include "net/cQuarnetWrapper.h"
#include "net/sHostStatus.h"
#include "testmenu/TclMenuNetworkTest.h"
#include "tests/testmenu/PageTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace page_network_test {

using namespace page_test;
using Page = TCL_MENU_NETWORK_TEST_TRV;

// The servers' loopback address: of the whole 127/8, one no other test uses.
constexpr const char* kSERVERS = "127.0.0.5";

int boundSocket(int type, const char* address, uint16_t port, uint16_t& bound)
{
    const int fd = ::socket(AF_INET, type, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address, &at.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    bound = ntohs(at.sin_port);
    return fd;
}

// Answers every type-3 record with the records it stands for, to the sender.
class Responder
{
public:
    explicit Responder(std::vector<sHostStatus> answers) : m_answers(std::move(answers))
    {
        m_fd = boundSocket(SOCK_DGRAM, "127.0.0.1", 0, port);
        m_thread = std::thread([this] { run(); });
    }
    ~Responder()
    {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    static sHostStatus record(const char* serial, uint8_t seat, char group)
    {
        sHostStatus r;
        r.init();
        r.nType = 16;
        r.nFlags = sHostStatus::kFLAG_VALID;
        r.ucSeat = seat;
        r.cGroup = group;
        std::strncpy(r.serial, serial, sizeof r.serial - 1);
        return r;
    }
    uint16_t port = 0;
    std::atomic<int> asked{0};

private:
    void run()
    {
        while (!m_stop) {
            pollfd p = {m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            sHostStatus in;
            sockaddr_in from = {};
            socklen_t length = sizeof from;
            const ssize_t n =
                ::recvfrom(m_fd, &in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n != sHostStatus::kBYTES || in.nType != 3)
                continue;
            ++asked;
            for (const sHostStatus& out : m_answers)
                ::sendto(m_fd, &out, sizeof out, 0, reinterpret_cast<sockaddr*>(&from), length);
            // A short datagram is never a record.
            ::sendto(m_fd, &m_answers[0], 100, 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }
    std::vector<sHostStatus> m_answers;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Shop
{
    const char* name;
    int seat;         // of the operator record: 0 single, 1 A1
    bool secondBox;   // another box answers too
    bool pairAnswers; // the paired cabinet answers
    bool gateway;     // the platform reports one
    bool userDbOpen;  // the database server listens
    const char* expect[Page::kLINES];
    const char* status;
};

class PageNetwork : public ::testing::TestWithParam<Shop>
{};

TEST_P(PageNetwork, EachPartnerGetsItsVerdict)
{
    const Shop& s = GetParam();
    Cabinet cabinet;
    ASSERT_TRUE(cabinet.start());
    ASSERT_NE(g_pBackup_eeprom, nullptr);
    g_pBackup_eeprom->setByte(35, uint8_t(s.seat));

    uint16_t servicePort = 0, matchPort = 0, userDbPort = 0;
    const int service = boundSocket(SOCK_STREAM, kSERVERS, 80, servicePort);
    if (service < 0)
        GTEST_SKIP() << "skipped case: port 80 of " << kSERVERS << " cannot be bound here";
    const int match = boundSocket(SOCK_STREAM, kSERVERS, 0, matchPort);
    const int userDb = boundSocket(SOCK_STREAM, kSERVERS, 0, userDbPort);
    ::listen(service, 8);
    ::listen(match, 8);
    if (s.userDbOpen)
        ::listen(userDb, 8);

    std::vector<sHostStatus> answers = {Responder::record("BOX-ONE", 0xFF, ' ')};
    if (s.secondBox)
        answers.push_back(Responder::record("BOX-TWO", 0xFF, ' '));
    // The same box twice counts once.
    answers.push_back(Responder::record("BOX-ONE", 0xFF, ' '));
    if (s.pairAnswers)
        answers.push_back(Responder::record("PAIR-TWO", 2, 'A'));
    Responder responder(answers);
    Page::SetStorePort(responder.port);

    cConfig& config = cabinet.system()._config;
    std::strcpy(config._szStoreNetwork, "127.0.0.1/24"); // host bits set: sent as it stands
    std::strcpy(config._szServiceServerHost, kSERVERS);
    std::strcpy(config._aszMatchServerAddr[cabinet.system()._netConfig.getServerMode()], kSERVERS);
    std::strcpy(config._aszUserDbServerAddr[cabinet.system()._netConfig.getServerMode()], kSERVERS);
    config._usMatchServerPortTcp = matchPort;
    config._usUserDbServerPortTcp = userDbPort;

    amOsinfoConfig os;
    amOsinfoDefaultConfig(&os);
    os.property[0] = {AM_OSINFO_OK, 1};
    os.propertySteps = 1;
    os.reported.address = 0x7F000001u;
    os.reported.gateway = s.gateway ? 0x7F000001u : 0;
    ASSERT_EQ(amOsinfoConfigure(&os), 0);

    cQuarnetWrapper wrapper;
    cQuarnetWrapper::_pInstance = &wrapper;
    wrapper.serviceAvailable = true;

    {
        Page page;
        page.SetConnectTimeOut(2);
        Runner run;
        run.open(page);
        EXPECT_FALSE(page.GetGuide()->GetVisible());
        for (int i = 0; i < 30000 && Page::GetPhase() != Page::PHASE_DONE; ++i) {
            run.frame(i == 10 ? uint32_t(TCL_KEY_TEST) : 0u); // TEST before the end does nothing
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(Page::GetPhase(), Page::PHASE_DONE);
        EXPECT_EQ(run.menus(), 1) << "the page stayed";
        for (int line = 0; line < Page::kLINES; ++line)
            EXPECT_STREQ(page.GetResult(line), s.expect[line]) << "line " << line;
        EXPECT_STREQ(page.GetStatus(), s.status);
        EXPECT_TRUE(page.GetGuide()->GetVisible());
        run.decide();
        run.frames(2);
        EXPECT_EQ(run.menus(), 0) << "TEST leaves once the test has ended";
        EXPECT_STREQ(page.GetResult(0), "     ");
    }
    EXPECT_GE(responder.asked.load(), 4) << "the own record went out every 60 ticks";
    cQuarnetWrapper::_pInstance = nullptr;
    Page::SetStorePort(sHostStatus::kPORT);
    amOsinfoDefaultConfig(&os);
    amOsinfoConfigure(&os);
    for (int fd : {service, match, userDb})
        ::close(fd);
}

constexpr const char* G = "GOOD ";
constexpr const char* B = "BAD  ";
constexpr const char* N = "N/A  ";

INSTANTIATE_TEST_SUITE_P(
    Shops, PageNetwork,
    ::testing::Values(Shop{"all_good", 1, false, true, true, true, {G, G, G, G, G, G}, G},
                      Shop{"second_box", 1, true, true, true, true, {B, G, G, G, G, G}, B},
                      Shop{"standalone", 0, false, false, true, true, {G, N, G, G, G, G}, G},
                      Shop{"no_gateway", 1, false, true, false, true, {G, G, N, N, N, N}, G},
                      Shop{"closed_port", 1, false, true, true, false, {G, G, G, G, G, B}, B},
                      Shop{"no_pair", 1, false, false, true, true, {G, B, G, G, G, G}, B}),
    [](const ::testing::TestParamInfo<Shop>& shop) { return std::string(shop.param.name); });

} // namespace page_network_test
