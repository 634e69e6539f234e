/*
 * Polls the cabinet's network and keeps the answers in flags that other code reads. Each execute()
 * checks the Ethernet link, updates the icon, checks the in-shop network and then advances the two
 * server checks, which start with a requestCheck call and finish over later passes. A lost link,
 * an unconfirmed store network or a missing service stops the server checks. readConfigFile()
 * stands apart: it is a job body that uses none of the monitor's state and refreshes a local .ini
 * file from the network service.
 */
#include "net/cNetStatMonitor.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/base/cFileUtil.h"
#include "app/cJobDesc.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/HostFile.h"
#include "net/cHttpHelper.h"
#include "net/cNetClock.h"
#include "net/cQuarnetWrapper.h"
#include "net/cSVAliveChecker.h"
#include "net/cSocket.h"
#include "net/cStoreMonitor.h"
#include "net/md5.h"

namespace {

std::atomic<cNetStatMonitor::CommIconFunc> g_commIcon{nullptr};
std::atomic<cNetStatMonitor::LinkProbe> g_linkProbe{&isEthLinkUp};

constexpr long kCONFIG_LIMIT = 16384;
constexpr long kCONFIG_DIGEST_TEXT = 32;
constexpr long kCONFIG_SEPARATOR = 2;
constexpr int32_t kCONFIG_WRITTEN = 0;
constexpr int32_t kCONFIG_FAILED = 5;

// Leaves the result in the job as well as returning it, so whoever holds the descriptor can read
// it later.
int32_t configResult(cJobDesc* job, int32_t result)
{
    job->userCode = result;
    return result;
}

} // namespace

cNetStatMonitor::~cNetStatMonitor()
{
    terminate();
}

void cNetStatMonitor::setCommIcon(CommIconFunc icon)
{
    g_commIcon.store(icon);
}

// Null restores the default probe, so the stored pointer is not null and checkEth0Carrier() can
// call it without a test.
void cNetStatMonitor::setLinkProbe(LinkProbe probe)
{
    g_linkProbe.store(probe != nullptr ? probe : &isEthLinkUp);
}

// Creates just the checkers that are missing, so a repeated call keeps those already there.
void cNetStatMonitor::initialize()
{
    checkEth0Carrier();
    if (pDBChecker == nullptr)
        pDBChecker = new cSVAliveChecker;
    if (pMatchChecker == nullptr)
        pMatchChecker = new cSVAliveChecker;
}

// Clearing the pointers lets the destructor call this again after an explicit terminate().
void cNetStatMonitor::terminate()
{
    delete pDBChecker;
    pDBChecker = nullptr;
    delete pMatchChecker;
    pMatchChecker = nullptr;
    bDBCheckRunning = bMatchCheckRunning = false;
}

void cNetStatMonitor::execute()
{
    if (bTestMode)
        return;
    checkEth0Carrier();
    updateCommIcon();
    checkStoreNetwork();
    // Server checks wait until the store network has been seen running once.
    if (bStoreNotConfirmed.load() && !bStoreOk.load())
        return;
    checkGameServers();
}

bool cNetStatMonitor::serviceAvailable() const
{
    const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    return wrapper != nullptr && wrapper->serviceAvailable.load();
}

bool cNetStatMonitor::isQuarnetAuthorized() const
{
    return isLinkUp() && !bStoreNotConfirmed.load() && serviceAvailable();
}

// The not-confirmed flag is cleared by a good check and not set again here when a later one fails;
// bStoreOk follows the current state.
bool cNetStatMonitor::checkStoreNetwork()
{
    const cStoreMonitor* store = cStoreMonitor::_pInstance;
    const bool ok = store != nullptr && store->nState.load() == cStoreMonitor::STATE_RUNNING;
    bStoreOk.store(ok);
    bPairLinkOk.store(store != nullptr && store->nLinkState.load() == cStoreMonitor::LINK_LINKED);
    if (ok)
        bStoreNotConfirmed.store(false);
    return ok;
}

void cNetStatMonitor::checkEth0Carrier()
{
    const uint32_t now = netMilliseconds();
    // The first call probes regardless of the time. After that the unsigned difference limits the
    // rate and stays right when the clock wraps.
    if (_bLinkChecked && now - _nLastLinkCheck < kLINK_CHECK_MS)
        return;
    _bLinkChecked = true;
    _nLastLinkCheck = now;
    const bool up = g_linkProbe.load()(cSocket::getInterfaceName());
    // The old state has to be read before setLinkUp() replaces it. Just the change from up to down
    // goes on to count an error: the readings up, down, down, up count one.
    const bool wasUp = isLinkUp();
    setLinkUp(up);
    if (!wasUp || up)
        return;
    cSystem* machine = cSystem::_pInstance;
    if (machine == nullptr)
        return;
    if (cBookKeeping* book = machine->getBookKeeping())
        book->incNetError(0);
    if (cBackup* backup = machine->getBackup())
        backup->update();
}

void cNetStatMonitor::requestCheckDBServer(long retry)
{
    if (bTestMode || !isLinkUp() || bStoreNotConfirmed.load() || !serviceAvailable())
        return;
    // stepCheck() gives up when the counter passes 1. A positive retry starts at 0, so the first
    // failure makes 1 and tries again and the second makes 2 and stops. Otherwise it starts at 1
    // and the first failure ends it. A retry of 5 therefore does the same as 1.
    nDBRetryCounter = retry > 0 ? 0 : 1;
    bDBCheckRunning = startCheck(true);
}

void cNetStatMonitor::requestCheckMatchServer(long retry)
{
    if (bTestMode || !isLinkUp() || bStoreNotConfirmed.load() || !serviceAvailable())
        return;
    nMatchRetryCounter = retry > 0 ? 0 : 1;
    bMatchCheckRunning = startCheck(false);
}

// The return value says whether a check is now running, not whether the server answered. It is
// false before initialize() has made the checkers.
bool cNetStatMonitor::startCheck(bool db)
{
    cSVAliveChecker* checker = db ? pDBChecker : pMatchChecker;
    const cSystem* machine = cSystem::_pInstance;
    if (checker == nullptr || machine == nullptr)
        return false;
    const char* host = db ? machine->getUserDbServerAddr() : machine->getMatchServerAddr();
    const uint16_t port =
        db ? machine->_config._usUserDbServerPortTcp : machine->_config._usMatchServerPortTcp;
    // A host that gives no address times out at once; the next step counts it as a failure.
    checker->start(host, port, kSERVER_CHECK_MS);
    return true;
}

void cNetStatMonitor::stepCheck(bool db)
{
    // References to the chosen server's fields let one body serve both checks; writing through
    // them changes the members.
    bool& running = db ? bDBCheckRunning : bMatchCheckRunning;
    cSVAliveChecker* checker = db ? pDBChecker : pMatchChecker;
    if (!running || checker == nullptr)
        return;
    const int32_t result = checker->check();
    if (result == cSVAliveChecker::RESULT_PENDING)
        return;
    std::atomic<bool>& alive = db ? bDBServerAlive : bMatchServerAlive;
    running = false;
    if (result == cSVAliveChecker::RESULT_ALIVE) {
        alive.store(true);
        (db ? nDBCheckTime : nMatchCheckTime) = netMilliseconds();
        return;
    }
    alive.store(false);
    int32_t& counter = db ? nDBRetryCounter : nMatchRetryCounter;
    if (++counter > 1) {
        std::fputs(db ? "DB Server RetryCounter exceeded.\n" : "MT Server RetryCounter exceeded.\n",
                   stderr);
        return;
    }
    // The server already counts as not alive while this second attempt runs.
    running = startCheck(db);
}

void cNetStatMonitor::checkGameServers()
{
    // Running checks are dropped here, but the alive flags keep their last answers.
    if (!isLinkUp() || bStoreNotConfirmed.load() || !serviceAvailable()) {
        bDBCheckRunning = bMatchCheckRunning = false;
        return;
    }
    stepCheck(true);
    stepCheck(false);
}

void cNetStatMonitor::updateCommIcon()
{
    const CommIconFunc icon = g_commIcon.load();
    if (icon == nullptr)
        return;
    const bool link = isLinkUp();
    const bool store = !bStoreNotConfirmed.load() && bStoreOk.load();
    const bool service = serviceAvailable();
    const bool db = bDBServerAlive.load();
    // The first fault in this order sets the state: with link, store and service good but the
    // database server not alive, it is 1.
    if (!link || !store)
        nCommIconState = 3;
    else if (!service)
        nCommIconState = 2;
    else if (!db)
        nCommIconState = 1;
    else
        nCommIconState = 0;
    // The match warning needs all five conditions good to stay off; the pair warning ignores
    // service and servers.
    bMatchWarning = !(link && store && service && db && bMatchServerAlive.load());
    bPairWarning = !(link && store && bPairLinkOk.load());
    icon(nCommIconState, bMatchWarning, bPairWarning);
}

int32_t cNetStatMonitor::readConfigFile(cJobDesc* job)
{
    if (job == nullptr)
        return kCONFIG_FAILED;
    const char* path = static_cast<const char*>(job->userData);
    // The backup's name replaces ".ini"; a path without it would have none.
    const char* ini = path != nullptr ? std::strstr(path, ".ini") : nullptr;
    if (ini == nullptr) {
        std::fprintf(stderr, "readConfigFile: no .ini in the path\n");
        return configResult(job, kCONFIG_FAILED);
    }
    const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    char base[256] = "";
    if (wrapper == nullptr || !wrapper->getBaseUri(base, sizeof(base)))
        return configResult(job, kCONFIG_FAILED);
    const std::string url = std::string(base) + path;

    std::string local;
    // An empty or unreadable local file counts as absent, so it is neither compared nor backed up.
    const bool haveLocal =
        cFileUtil::readFile(path, size_t(kCONFIG_LIMIT), &local) == cFileUtil::READ_OK
        && !local.empty();
    unsigned char localDigest[md5::kDIGEST] = {};
    if (haveLocal)
        md5::generate(reinterpret_cast<const unsigned char*>(local.data()), long(local.size()),
                      localDigest);

    std::string body(size_t(kCONFIG_LIMIT), '\0');
    const long got = cHttpHelper::openURL(url.c_str(), body.data(), kCONFIG_LIMIT);
    // A body that did not fit whole is as damaged as one whose digest differs.
    if (got <= kCONFIG_DIGEST_TEXT + kCONFIG_SEPARATOR || got > kCONFIG_LIMIT - 1)
        return configResult(job, kCONFIG_FAILED);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(body.data());
    // The body is 32 characters of digest text, 2 separator bytes, then the content. A body of 100
    // bytes has 66 bytes of content; one of 34 has none and was refused above.
    const unsigned char* content = bytes + kCONFIG_DIGEST_TEXT + kCONFIG_SEPARATOR;
    const long contentLength = got - kCONFIG_DIGEST_TEXT - kCONFIG_SEPARATOR;
    unsigned char sent[md5::kDIGEST];
    unsigned char digest[md5::kDIGEST];
    md5::txt2binMD5(bytes, sent);
    md5::generate(content, contentLength, digest);
    if (!md5::compare(sent, digest))
        return configResult(job, kCONFIG_FAILED);
    // Unchanged content counts as success without touching the disk, so the existing .bak still
    // holds the older version.
    if (haveLocal && md5::compare(digest, localDigest))
        return configResult(job, kCONFIG_WRITTEN);

    // The backup is written first, and if that fails the current file is left as it is.
    if (haveLocal) {
        std::string backup(path);
        // Swaps four characters at the first ".ini": "conf/net.ini" has it at index 8 and becomes
        // "conf/net.bak".
        backup.replace(size_t(ini - path), 4, ".bak");
        if (nuvo::HostFile::replace(backup.c_str(), local.data(), local.size(), true)
            != nuvo::HostFile::RESULT_OK)
            return configResult(job, kCONFIG_FAILED);
    }
    if (nuvo::HostFile::replace(path, content, size_t(contentLength), true)
        != nuvo::HostFile::RESULT_OK)
        return configResult(job, kCONFIG_FAILED);
    return configResult(job, kCONFIG_WRITTEN);
}
