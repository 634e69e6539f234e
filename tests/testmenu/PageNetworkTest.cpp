// The NETWORK TEST page on loopback: a host status responder in the test (a box and, when
// asked, a second box and the paired cabinet), the scripted gateway of the platform stand-in,
// TCP listeners for the service, match and database servers, and the network-service wrapper's
// availability. Each case runs the test to its end and reads the six verdicts and the status.
//
// Then the same page in a shop of network namespaces (tests/net/ShopNamespace.h): the page at
// 10.77.0.2 on the bridge, the box-host fake (and a second one) and the paired cabinet (the cabinet
// harness) as programs in namespaces of their own, found by real broadcast; the wrapper made
// available by its settings section; the servers' listeners on the page's own address.
#include "app/base/cSettingFile.h"
#include "cabinet/amOsinfo.h"
#include "cabinet/cBackup_eeprom.h"
#include "net/cQuarnetWrapper.h"
#include "net/sHostStatus.h"
#include "platform/netservice/NetServiceClient.h"
#include "testmenu/TclMenuNetworkTest.h"
#include "tests/net/ShopNamespace.h"
#include "tests/testmenu/PageTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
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
    // Waits until every question sent so far is answered (loopback datagrams are in the
    // receiver's buffer when sendto returns): the page counts its wait in frames, and a loaded
    // machine may not run this thread within the frames the test runs in a few milliseconds.
    void settle()
    {
        for (int tries = 0; tries < 5000; ++tries) {
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                int pending = 0;
                if (::ioctl(m_fd, FIONREAD, &pending) != 0 || pending == 0)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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
            // A question is taken and answered under the lock, so that settle() sees none
            // half-answered.
            const std::lock_guard<std::mutex> hold(m_lock);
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
    std::mutex m_lock;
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
            responder.settle();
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

// What an in-shop check takes of a datagram, in order on one page (seat 1, group A): each row
// the datagram and the distinct partners heard after it.
TEST(PageNetworkRecords, OnlyWholeRecordsOfANewPartnerCount)
{
    Cabinet cabinet;
    ASSERT_TRUE(cabinet.start());
    g_pBackup_eeprom->setByte(35, 1);
    Page page;
    Runner run;
    run.open(page);
    run.frame(0);
    ASSERT_EQ(Page::GetPhase(), Page::PHASE_STORE_SERVER);
    ASSERT_EQ(page.GetHeard(), 0);

    auto bytesOf = [](const sHostStatus& r, size_t length = sHostStatus::kBYTES) {
        std::vector<uint8_t> b(length, 0);
        std::memcpy(b.data(), &r, std::min(length, sizeof r));
        return b;
    };
    sHostStatus full = Responder::record("", 0xFF, ' ');
    std::memcpy(full.serial, "ABCDEFGHIJKLMNOP", 16); // no terminator within the 16 bytes
    sHostStatus lastDiffers = full;
    lastDiffers.serial[15] = 'Q';
    sHostStatus query = Responder::record("QUERY", 0xFF, ' ');
    query.nType = 3;
    sHostStatus invalid = Responder::record("INVALID", 0xFF, ' ');
    invalid.nFlags = 0;
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool pair;
        int heard;
    };
    const Row rows[] = {
        {"a box", bytesOf(Responder::record("BOX-ONE", 0xFF, ' ')), false, 1},
        {"the same box again", bytesOf(Responder::record("BOX-ONE", 0xFF, ' ')), false, 1},
        {"a 16-byte name", bytesOf(full), false, 2},
        {"its last byte differs", bytesOf(lastDiffers), false, 3},
        {"cut by one byte", bytesOf(Responder::record("BOX-CUT", 0xFF, ' '), 1023), false, 3},
        {"one byte too long", bytesOf(Responder::record("BOX-LONG", 0xFF, ' '), 1025), false, 3},
        {"empty", {}, false, 3},
        {"a query, not an answer", bytesOf(query), false, 3},
        {"flag bit 0 clear", bytesOf(invalid), false, 3},
        {"a box of a group", bytesOf(Responder::record("BOX-Z", 0xFF, 'Z')), false, 3},
        {"a cabinet in the box check", bytesOf(Responder::record("PAIR-TWO", 2, 'A')), false, 3},
        {"the partner", bytesOf(Responder::record("PAIR-TWO", 2, 'A')), true, 4},
        {"the own seat", bytesOf(Responder::record("SELF", 1, 'A')), true, 4},
        {"another group", bytesOf(Responder::record("PAIR-B", 2, 'B')), true, 4},
        {"a box in the pair check", bytesOf(Responder::record("BOX-TWO", 0xFF, ' ')), true, 4},
    };
    for (const Row& row : rows) {
        page.TakeRecord(row.bytes.empty() ? nullptr : row.bytes.data(), long(row.bytes.size()),
                        row.pair);
        EXPECT_EQ(page.GetHeard(), row.heard) << row.name;
    }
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

#if defined(RC_CABINET_HARNESS) && defined(RC_NETFAKES_PROGRAM)

// One run of the page in the shop. The partner is the cabinet harness at A2 (10.77.0.3); a
// second box joins at 10.77.0.4 for the case that asks for it and stays for the cases after.
struct ShopCase
{
    const char* name;
    int seat;       // of the operator record: 1 A1, 0 single
    bool secondBox; // a second box answers too
    bool gateway;   // the platform reports one
    bool userDbOpen;
    const char* expect[Page::kLINES];
    const char* status;
};

const ShopCase kSHOP_CASES[] = {
    {"all_good", 1, false, true, true, {G, G, G, G, G, G}, G},
    {"standalone", 0, false, true, true, {G, N, G, G, G, G}, G},
    {"no_gateway", 1, false, false, true, {G, G, N, N, N, N}, G},
    {"closed_port", 1, false, true, false, {G, G, G, G, G, B}, B},
    {"second_box", 1, true, true, true, {B, G, G, G, G, G}, B},
};

// The findings line of a run: "case NAME lines L0|L1|..|L5 status S".
std::string shopLine(const char* name, const Page& page)
{
    std::string line = std::string("case ") + name + " lines ";
    for (int i = 0; i < Page::kLINES; ++i)
        line += std::string(i ? "|" : "") + page.GetResult(i);
    return line + " status " + page.GetStatus() + "\n";
}

// Whether the member at `address` answers a query (type 3) within `ms`: a program that has
// printed its start may not hear the shop yet.
bool answersQueries(const char* address, int ms)
{
    uint16_t port = 0;
    const int fd = boundSocket(SOCK_DGRAM, "10.77.0.2", 0, port);
    if (fd < 0)
        return false;
    sHostStatus query = Responder::record("PROBE", 1, 'A');
    query.nType = 3;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(sHostStatus::kPORT);
    inet_pton(AF_INET, address, &to.sin_addr);
    bool answered = false;
    for (int waited = 0; waited < ms && !answered; waited += 100) {
        ::sendto(fd, &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        sHostStatus answer;
        answered =
            ::recv(fd, &answer, sizeof answer, 0) == sHostStatus::kBYTES && answer.nType == 16;
    }
    ::close(fd);
    return answered;
}

std::string runPageInShop(shop_ns::Shop& shop)
{
    if (!shop.joinBridge(2))
        return "skip cannot give the bridge an address with ip(8)\n";
    shop_ns::Member* box = shop.box({"--serial", "BOX-ONE"});
    shop_ns::Member* partner = shop.cabinet("B", 3, "A2");
    if (box == nullptr || partner == nullptr)
        return "skip a member could not join the bridge\n";
    if (box->waitLine("boxhost ready", 5000).empty())
        return "skip the box-host fake did not start\n";
    std::string out;
    out += "partner " + partner->waitLine("^state 2 link", 30000) + "\n";
    out += std::string("answering ") + (answersQueries("10.77.0.1", 5000) ? "box" : "-") + " "
           + (answersQueries("10.77.0.3", 5000) ? "partner" : "-") + "\n";

    uint16_t servicePort = 0, matchPort = 0, userDbPort = 0;
    const int service = boundSocket(SOCK_STREAM, "10.77.0.2", 80, servicePort);
    const int match = boundSocket(SOCK_STREAM, "10.77.0.2", 0, matchPort);
    if (service < 0 || match < 0)
        return "skip the servers' ports cannot be bound in the namespace\n";
    ::listen(service, 8);
    ::listen(match, 8);

    Cabinet cabinet;
    if (!cabinet.start() || g_pBackup_eeprom == nullptr)
        return out + "the cabinet did not start\n";
    cConfig& config = cabinet.system()._config;
    const int32_t mode = cabinet.system()._netConfig.getServerMode();
    std::strcpy(config._szStoreNetwork, "10.77.0.0/24"); // no host bit: broadcast
    // A name no one resolves here: the fallback address is taken.
    std::strcpy(config._szServiceServerHost, "service-server.invalid");
    std::strcpy(config._szServiceServerAddr, "10.77.0.2");
    std::strcpy(config._aszMatchServerAddr[mode], "10.77.0.2");
    std::strcpy(config._aszUserDbServerAddr[mode], "10.77.0.2");
    config._usMatchServerPortTcp = matchPort;

    // The service is available by its settings section, as the application hands it over.
    cSettingFile file;
    const char text[] = "[ NetService ]\nAVAILABLE = 1\n";
    file.loadFromMemory(text, sizeof text - 1);
    netservice::Settings serviceSettings;
    for (const settingKeyData& entry : file.entries)
        serviceSettings.apply(entry.section, entry.key, entry.value);
    netservice::configure(serviceSettings);
    cQuarnetWrapper wrapper;
    cQuarnetWrapper::_pInstance = &wrapper;
    wrapper.initialize();
    for (int i = 0; i < 3000 && !wrapper.serviceAvailable.load(); ++i) {
        wrapper.execute();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    out += std::string("available ") + (wrapper.serviceAvailable.load() ? "1" : "0") + "\n";

    shop_ns::Member* second = nullptr;
    for (const ShopCase& c : kSHOP_CASES) {
        if (c.secondBox && second == nullptr) {
            second = shop.box({"--serial", "BOX-TWO"}, "box2", 4);
            if (second == nullptr || second->waitLine("boxhost ready", 5000).empty())
                return out + "skip the second box could not join the bridge\n";
            out += std::string("answering ") + (answersQueries("10.77.0.4", 5000) ? "second" : "-")
                   + "\n";
        }
        g_pBackup_eeprom->setByte(trv::cBackup_eeprom::OFS_SEAT, uint8_t(c.seat));
        const int userDb = boundSocket(SOCK_STREAM, "10.77.0.2", 0, userDbPort);
        if (c.userDbOpen)
            ::listen(userDb, 8);
        config._usUserDbServerPortTcp = userDbPort;
        amOsinfoConfig os;
        amOsinfoDefaultConfig(&os);
        os.property[0] = {AM_OSINFO_OK, 1};
        os.propertySteps = 1;
        os.reported.address = 0x0A4D0002u;
        os.reported.mask = 0xFFFFFF00u;
        os.reported.gateway = c.gateway ? 0x0A4D00FEu : 0;
        amOsinfoConfigure(&os);
        {
            Page page;
            page.SetConnectTimeOut(2);
            Runner run;
            run.open(page);
            // The in-shop checks at about a third of the frame rate: the partner's monitor reads
            // its socket every 500 ms, so a check must span more than that (at 60 Hz it spans 5 s).
            for (int i = 0; i < 30000 && Page::GetPhase() != Page::PHASE_DONE; ++i) {
                wrapper.execute();
                run.frame(0);
                const bool inShop = Page::GetPhase() <= Page::PHASE_PAIR_LINK;
                std::this_thread::sleep_for(std::chrono::microseconds(inShop ? 3000 : 200));
            }
            out += shopLine(c.name, page);
            run.decide();
            run.frames(2);
        }
        ::close(userDb);
    }
    wrapper.terminate();
    cQuarnetWrapper::_pInstance = nullptr;
    ::close(service);
    ::close(match);
    return out;
}

TEST(PageNetworkShop, EachPartnerGetsItsVerdictInAShopOfNamespaces)
{
    const std::string f = shop_ns::runScenario(&runPageInShop);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_NE(f.find("partner state 2 link"), std::string::npos) << f;
    EXPECT_NE(f.find("answering box partner\n"), std::string::npos) << f;
    EXPECT_NE(f.find("answering second\n"), std::string::npos) << f;
    EXPECT_NE(f.find("available 1\n"), std::string::npos) << "[NetService] AVAILABLE = 1\n" << f;
    for (const ShopCase& c : kSHOP_CASES) {
        std::string expected = std::string("case ") + c.name + " lines ";
        for (int i = 0; i < Page::kLINES; ++i)
            expected += std::string(i ? "|" : "") + c.expect[i];
        expected += std::string(" status ") + c.status + "\n";
        EXPECT_NE(f.find(expected), std::string::npos) << "wanted: " << expected << f;
    }
}

#endif

} // namespace page_network_test
