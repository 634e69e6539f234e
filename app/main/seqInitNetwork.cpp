/*
 * Takes the machine from its DHCP lease through the router check, the in-shop link, the network
 * service, the two server checks and the ranking update to Exit. Each state does its set-up when
 * stateCount is 0 and then polls against the shared deadline. Failures pass through the NG states,
 * which either hold the boot on an error or continue after a notice. The online member carries the
 * outcome: it decides whether the server checks run and, in onExit, whether the shop monitor is
 * forced to stand alone.
 */
#include "app/main/seqInitNetwork.h"

#include <cstdio>
#include <mutex>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/BootDialog.h"
#include "cabinet/amBackup.h"
#include "cabinet/amOsinfo.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "net/Torv_Database_Client.h"
#include "net/cHostEntry.h"
#include "net/cNetClock.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cSocket.h"
#include "net/cStoreMonitor.h"
#include "net/cWatchReport.h"
#include "net/sNetworkErrorCode.h"
#include "seq/ranking/seqUpdateRankTable.h"
#include "ui/screens/cVeloErrorDialog.h"

// A replaceable maker for the ranking child. Null is allowed: tickUpdateRankTable then logs it and
// goes straight to Exit.
cSequence* (*seqInitNetwork::makeRankingUpdater)() = &seqUpdateRankTable::make;

namespace {

constexpr unsigned long kCOLOUR_ERROR = 1;

const cConfig* netConfig()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine ? &machine->_config : nullptr;
}

bool storeMonitorEnabled()
{
    const cConfig* c = netConfig();
    return c && c->_bStoreUseServerMonitor;
}

// One bounded look-up; 0 when the name gives no IPv4 address within the limit.
bool resolveRouter(const char* name, uint32_t* address)
{
    // An empty name fails without a look-up. The caller's address is written only on success, so
    // it keeps its initial value otherwise.
    if (!name || name[0] == '\0')
        return false;
    cHostEntry entry;
    if (entry.determine(name, 0, netMilliseconds(), seqInitNetwork::kRESOLVE_LIMIT_MS) != 0)
        return false;
    *address = entry.address();
    return true;
}

// Offsets count text cells of 16 by 32 pixels: in a window 1280 wide, an offset of 9 starts the
// text at column 80 - 9 = 71.
void putNetworkLine(long offset, long rowOffset, unsigned long colour, const char* text)
{
    const long column = long(_sSystem::ulWindowSizeX / 16) - offset;
    const long row = long(_sSystem::ulWindowSizeY / 32) + rowOffset;
    _sFix::put(column, row, _sFix::FIX_COLOR_TYPE(colour), "%s", text);
}

} // namespace

// Gives the database client its server address. Any missing piece or failed look-up returns early
// and leaves the client's current address as it was, so this can be called repeatedly.
void resolveDatabaseServer(uint32_t limitMs)
{
    const cSystem* machine = cSystem::_pInstance;
    Torv_Database_Client* client = pTorv_db_client;
    if (!machine || !client)
        return;
    const char* host = machine->getUserDbServerAddr();
    if (!host || host[0] == '\0')
        return;
    cHostEntry entry;
    if (entry.determine(host, machine->_config._usUserDbServerPortTcp, netMilliseconds(), limitMs)
        != 0)
        return;
    // The lock is taken only after the look-up, so other users of the client are not held up for
    // as long as limitMs.
    std::lock_guard<std::mutex> lock(client->mutex);
    client->socket._hostEntry.set(entry.address(), entry.port());
}

seqInitNetwork::seqInitNetwork() : deadline(cTimer::now()) {}

seqInitNetwork::~seqInitNetwork()
{
    disposeErrorDialog(errorDialog);
    errorDialog = nullptr;
}

void seqInitNetwork::makeName()
{
    setName("InitNetwork");
}

const char* seqInitNetwork::stateName(int32_t s)
{
    switch (s) {
    case Initialize: return "Initialize";
    case WaitDHCP: return "WaitDHCP";
    case CheckNetworkInfra: return "CheckNetworkInfra";
    case NetworkInfraNG: return "NetworkInfraNG";
    case InitStoreNetwork: return "InitStoreNetwork";
    case StoreNetworkNG: return "StoreNetworkNG";
    case WaitQuarnet: return "WaitQuarnet";
    case QuarnetNG: return "QuarnetNG";
    case CheckDBServer: return "CheckDBServer";
    case CheckMatchServer: return "CheckMatchServer";
    case UpdateRankTable: return "UpdateRankTable";
    case Exit: return "Exit";
    default: return "?";
    }
}

// The address must lie in the shop's network, the mask must match exactly, and gateway and DNS
// must both be the shop router, which is the network part with kROUTER_HOST as its host part. A
// lease from some other router therefore fails even if its address happens to fit.
bool seqInitNetwork::isShopAddress(uint32_t network, uint32_t address, uint32_t mask,
                                   uint32_t gateway, uint32_t dns)
{
    const uint32_t router = (network & kMASK_24) | kROUTER_HOST;
    return (address & kMASK_24) == (network & kMASK_24) && mask == kMASK_24 && gateway == router
           && dns == router;
}

// Gives 0 when there is no configuration or its text does not parse. A lease in a real network
// then fails isShopAddress, so WaitDHCP ends in the DHCP error.
uint32_t seqInitNetwork::shopNetwork()
{
    const cConfig* c = netConfig();
    uint32_t network = 0;
    if (!c || !parseStoreNetwork(c->_szStoreNetwork, &network))
        return 0;
    return network;
}

// State changes go through here so that they are logged and traced. Once the trace holds kTRACE
// entries, later states are logged but no longer recorded. errorCode must be set before entering
// NetworkInfraNG, since it is printed here.
void seqInitNetwork::enter(int32_t next)
{
    if (traceCount < kTRACE)
        trace[traceCount++] = next;
    if (next == NetworkInfraNG)
        nuvo::Platform::printf("[seqInitNetwork] %s (error %d)\n", stateName(next), int(errorCode));
    else
        nuvo::Platform::printf("[seqInitNetwork] %s\n", stateName(next));
    changeState(next);
}

// True from the mark itself onward, also across the int32_t limit: mark 0x7FFFFFF0 and now
// 0x80000010 differ by +32, although a plain signed comparison would call now the earlier one.
// This holds while the two are less than 2^31 ms apart.
bool seqInitNetwork::past(int32_t mark) const
{
    return int32_t(uint32_t(cTimer::now()) - uint32_t(mark)) >= 0;
}

void seqInitNetwork::onCreate(void*)
{
    errorDialog = nullptr;
    errorCode = 0;
    traceCount = 0;
    enter(Initialize);
}

void seqInitNetwork::onTick(void*)
{
    switch (state) {
    case Initialize: tickInitialize(); break;
    case WaitDHCP: tickWaitDHCP(); break;
    case CheckNetworkInfra: tickCheckNetworkInfra(); break;
    case NetworkInfraNG: tickNetworkInfraNG(); break;
    case InitStoreNetwork: tickInitStoreNetwork(); break;
    case StoreNetworkNG: tickStoreNetworkNG(); break;
    case WaitQuarnet: tickWaitQuarnet(); break;
    case QuarnetNG: tickQuarnetNG(); break;
    case CheckDBServer: tickCheckDBServer(); break;
    case CheckMatchServer: tickCheckMatchServer(); break;
    case UpdateRankTable: tickUpdateRankTable(); break;
    case Exit: kill(); break;
    default: break;
    }
}

void seqInitNetwork::tickInitialize()
{
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
        monitor->initialize();
    nextAfterStoreError = 0;
    enter(WaitDHCP);
}

// Besides reporting the error, this sets a fixed address in the shop network, with kFALLBACK_HOST
// as host part, so the machine is not left with the unusable lease.
void seqInitNetwork::failDHCP()
{
    errorCode = sNetworkErrorCode::DHCP_ERROR;
    enter(NetworkInfraNG);
    amOsinfoModifyNetworkAdr((shopNetwork() & kMASK_24) | kFALLBACK_HOST, kMASK_24);
}

void seqInitNetwork::tickWaitDHCP()
{
    if (stateCount == 0) {
        stateCount = 1;
        amSysDataNetwork eth0{};
        // An unreadable network record is replaced by the defaults and written back, so the flag
        // test below works on initialised data.
        if (amBackupRecordReadDup(&amSysDataRecord_Eth0, &eth0) < 0) {
            amSysData_InitNetwork0(&eth0);
            amBackupRecordWriteDup(&amSysDataRecord_Eth0, &eth0);
        }
        // With DHCP switched off in the record there is no lease to wait for, so this is an error
        // at once, and the fallback address is not set.
        if ((eth0.flags & AM_SYSDATA_NETWORK_DHCP) == 0) {
            errorCode = sNetworkErrorCode::DHCP_ERROR;
            enter(NetworkInfraNG);
            return;
        }
        dhcpRetries = kDHCP_RETRIES;
        deadline = cTimer::now() + kDHCP_MS;
    }
    amOsinfoNetworkProperty property{};
    const int status = amOsinfoGetNetworkProperty(&property);
    switch (status) {
    case AM_OSINFO_OK:
        // A lease that arrives but does not fit the shop is final: it uses up no retry and does
        // not wait for the deadline.
        if (!isShopAddress(shopNetwork(), property.address, property.mask, property.gateway,
                           property.dns[0])) {
            failDHCP();
            return;
        }
        errorCode = 0;
        // Sockets are started only here, once the address has been accepted. The later states,
        // with their look-ups, rely on that.
        cSocket::initialize();
        online = 1;
        enter(CheckNetworkInfra);
        return;
    case AM_OSINFO_ERR_FAILED:
        // Each failure uses up one retry and asks again on the spot, so with two retries left the
        // third failure gives up.
        if (dhcpRetries > 0) {
            --dhcpRetries;
            amOsinfoGetParamByDhcp(0);
            return;
        }
        failDHCP();
        return;
    default:
        // Pending or still working: the 30 s deadline bounds both, so that a client that never
        // answers cannot hold the boot.
        if (past(deadline))
            failDHCP();
        return;
    }
}

void seqInitNetwork::tickCheckNetworkInfra()
{
    if (stateCount == 0) {
        stateCount = 1;
        deadline = cTimer::now() + kROUTER_MS;
    }
    const cConfig* c = netConfig();
    uint32_t router = 0;
    // A name that does not resolve fails at once, without waiting for the deadline. Each look-up
    // may hold the tick for up to kRESOLVE_LIMIT_MS.
    if (!c || !resolveRouter(c->_szStoreRouterHost, &router)) {
        errorCode = sNetworkErrorCode::ROUTER_ERROR;
        enter(NetworkInfraNG);
        return;
    }
    if (router == cHostEntry::kLOOPBACK) {
        // The name server does not know the router yet.
        if (past(deadline)) {
            errorCode = sNetworkErrorCode::ROUTER_ERROR;
            enter(NetworkInfraNG);
        }
        return;
    }
    // The first octet sits in the top byte, so 0x0A000001 >> 24 is 10. A router outside that
    // private range is not accepted as the shop's.
    if ((router >> 24) != 10) {
        errorCode = sNetworkErrorCode::ROUTER_ERROR;
        enter(NetworkInfraNG);
        return;
    }
    uint32_t broadband = 0;
    // Both router names must lead to the same address. A failed look-up or a different address is
    // reported as a line error, which, unlike a router error, does not go on to the in-shop
    // network.
    if (resolveRouter(c->_szBroadbandRouterHost, &broadband) && broadband == router) {
        enter(InitStoreNetwork);
        return;
    }
    errorCode = sNetworkErrorCode::LINE_ERROR;
    enter(NetworkInfraNG);
}

// Closes the boot dialog before the error dialog starts, and sets messageKind from the current
// errorCode, so errorCode has to be final before this is called.
void seqInitNetwork::openErrorDialog()
{
    boot_dialog::close();
    if (!errorDialog)
        errorDialog = createErrorDialog();
    messageKind = searchNetworkErrorMsg(
        errorMessage, sNetworkErrorCode::enumNetworkErrorCode(errorCode));
    errorDialog->set(errorCode, errorMessage);
    errorDialog->start();
}

// Stops the error dialog but keeps the object; the caller, onExit or the destructor disposes of
// it.
void seqInitNetwork::closeErrorDialog()
{
    if (errorDialog)
        errorDialog->stop();
    boot_dialog::close();
    boot_dialog::showInitializing();
}

void seqInitNetwork::tickNetworkInfraNG()
{
    if (stateCount == 0) {
        stateCount = 1;
        openErrorDialog();
        if (messageKind != sNetworkErrorCode::SEVERITY_CONTINUE)
            return; // the boot stops with the error on screen
        deadline = cTimer::now() + kNOTICE_MS;
        return;
    }
    // For an error that does not continue, the deadline was never set for this state. messageKind
    // is therefore tested first, and the boot stays here.
    if (messageKind != sNetworkErrorCode::SEVERITY_CONTINUE || !past(deadline))
        return;
    closeErrorDialog();
    disposeErrorDialog(errorDialog);
    errorDialog = nullptr;
    // A router error still lets the in-shop network be tried, with online left as it was. Other
    // continuing errors end the step offline.
    if (errorCode == sNetworkErrorCode::ROUTER_ERROR) {
        enter(InitStoreNetwork);
        return;
    }
    online = 0;
    enter(Exit);
}

void seqInitNetwork::tickInitStoreNetwork()
{
    cStoreMonitor* store = cStoreMonitor::_pInstance;
    if (stateCount == 0) {
        stateCount = 1;
        if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
            monitor->bStoreNotConfirmed.store(false);
        // Later ticks use store without a null test, so this first tick must leave the state when
        // there is no monitor. StoreNetworkNG then finds no matching row and holds the boot on the
        // unknown error.
        if (!storeMonitorEnabled() || !store) {
            enter(StoreNetworkNG);
            return;
        }
        storeSince = storeLogged = cTimer::now();
        deadline = storeSince + kSTORE_MS;
        if (store->initialize() == 0)
            nuvo::Platform::printf("[seqInitNetwork] the in-shop network's monitor started no watch "
                                   "(one runs already, or it has none)\n");
    }
    const int32_t linkState = store->nState.load();
    const int32_t pairing = store->nLinkState.load();
    // A long wait says where the monitor stands, the box search's outcome being the question.
    if (past(storeLogged + kSTORE_LOG_MS)) {
        storeLogged = cTimer::now();
        nuvo::Platform::printf("[seqInitNetwork] the in-shop network after %d ms: monitor state "
                               "%d, link %d, result %d\n",
                               int(storeLogged - storeSince), int(linkState), int(pairing),
                               int(store->nResult.load()));
    }
    // Success is tested before failure and timeout, so a link that settles on the very tick the
    // deadline passes still counts. Running alone is not enough: the pairing must have ended as
    // standalone or linked.
    if (linkState == cStoreMonitor::STATE_RUNNING
        && (pairing == cStoreMonitor::LINK_STANDALONE || pairing == cStoreMonitor::LINK_LINKED)) {
        online = 1;
        enter(WaitQuarnet);
        return;
    }
    if (linkState == cStoreMonitor::STATE_FAILED || store->nResult.load() != 0) {
        enter(StoreNetworkNG);
        return;
    }
    if (past(deadline)) {
        int32_t none = cStoreMonitor::RESULT_NONE;
        // The timeout is stored only if there is still no result. One the monitor sets between the
        // test above and this line is kept, and StoreNetworkNG then shows that real cause.
        store->nResult.compare_exchange_strong(none, cStoreMonitor::RESULT_PAIR_TIMEOUT);
        enter(StoreNetworkNG);
    }
}

namespace {

// The in-shop link's error kinds as the boot shows them.
struct StoreErrorRow
{
    int32_t kind;
    int32_t code;
    bool continues;
    bool online;
};
// Only the pairing timeout stays online. A missing server box lets the boot continue, but offline,
// so WaitQuarnet later goes to Exit and skips the server checks. The other two kinds hold the boot
// on the error.
const StoreErrorRow kStoreErrors[] = {
    {cStoreMonitor::RESULT_NO_BOX, sNetworkErrorCode::SERVER_BOX_ERROR, true, false},
    {cStoreMonitor::RESULT_REFUSED, sNetworkErrorCode::SEAT_NUMBER_ERROR, false, false},
    {cStoreMonitor::RESULT_PAIR_TIMEOUT, sNetworkErrorCode::PAIR_MACHINE_ERROR, true, true},
    {cStoreMonitor::RESULT_FOREIGN_MAGIC, sNetworkErrorCode::VERSION_MISMATCH, false, false},
};

} // namespace

void seqInitNetwork::tickStoreNetworkNG()
{
    if (stateCount == 0) {
        stateCount = 1;
        deadline = cTimer::now() + kNOTICE_MS;
        // These are the values for a result without a row: unknown error, no continuing, offline.
        // A matching row overwrites them and also sets the state to continue with.
        errorCode = sNetworkErrorCode::UNKNOWN_ERROR;
        continueAfterError = 0;
        online = 0;
        const cStoreMonitor* store = cStoreMonitor::_pInstance;
        if (storeMonitorEnabled() && store) {
            const int32_t kind = store->nResult.load();
            for (const StoreErrorRow& row : kStoreErrors) {
                if (row.kind != kind)
                    continue;
                errorCode = row.code;
                continueAfterError = row.continues ? 1 : 0;
                online = row.online ? 1 : 0;
                nextAfterStoreError = WaitQuarnet;
            }
        }
        if (!errorDialog)
            openErrorDialog();
        return;
    }
    // Continuing follows the table's flag, not the messageKind that openErrorDialog looked up.
    if (!continueAfterError || !past(deadline))
        return;
    closeErrorDialog();
    enter(nextAfterStoreError);
}

void seqInitNetwork::tickWaitQuarnet()
{
    cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    if (stateCount == 0) {
        stateCount = 1;
        if (wrapper && !wrapper->isInitialized())
            wrapper->initialize();
        deadline = cTimer::now() + kSERVICE_MS;
    }
    // Availability is tested before the deadline, so a service that comes up on the last tick is
    // still used. The database address is then resolved before CheckDBServer asks for its check.
    if (wrapper && wrapper->serviceAvailable.load()) {
        std::fprintf(stderr, "[seqInitNetwork] the network service is available\n");
        resolveDatabaseServer(kRESOLVE_LIMIT_MS);
        enter(online ? CheckDBServer : Exit);
        return;
    }
    if (past(deadline)) {
        std::fprintf(stderr, "[seqInitNetwork] the network service is unavailable\n");
        // QuarnetNG has no set-up tick of its own, so its notice time must be set before entering
        // it.
        deadline = cTimer::now() + kNOTICE_MS;
        enter(QuarnetNG);
    }
}

void seqInitNetwork::tickQuarnetNG()
{
    if (!past(deadline))
        return;
    deadline = cTimer::now() + kRANKING_MS;
    enter(UpdateRankTable);
}

void seqInitNetwork::tickCheckDBServer()
{
    cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    if (stateCount == 0) {
        stateCount = 1;
        if (monitor)
            monitor->requestCheckDBServer(1);
    }
    // The flag is read on the same tick as the request, so it has to be raised by the time the
    // request returns, or the state moves on at once. The outcome of the check is not looked at
    // here; only its end matters.
    if (!monitor || !monitor->bDBCheckRunning)
        enter(CheckMatchServer);
}

void seqInitNetwork::tickCheckMatchServer()
{
    cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    if (stateCount == 0) {
        stateCount = 1;
        if (monitor)
            monitor->requestCheckMatchServer(1);
    }
    // Works like the database check: a missing monitor or a finished check moves on, whatever the
    // result.
    if (!monitor || !monitor->bMatchCheckRunning)
        enter(UpdateRankTable);
}

void seqInitNetwork::tickUpdateRankTable()
{
    // stateCount guards against registering a second updater on later ticks. The child goes into
    // this step's own slot, and its end comes back through childTerminationHandler.
    if (stateCount != 0)
        return; // the updater's end brings the step to Exit
    stateCount = 1;
    cSequenceManager* manager = cSequenceManager::_pInstance;
    if (!makeRankingUpdater || !manager) {
        nuvo::Platform::printf("[seqInitNetwork] seqUpdateRankTable is not in the program yet\n");
        enter(Exit);
        return;
    }
    manager->regist(makeRankingUpdater(), slot);
}

// The updater's result is ignored, so a failed ranking update does not hold up the boot.
void seqInitNetwork::childTerminationHandler(long, long)
{
    enter(Exit);
}

void seqInitNetwork::onDraw(void*)
{
    const int32_t now = cTimer::now();
    if (!isLineShown(now))
        return;
    constexpr unsigned long white = _sFix::FIX_COLOR_WHITE;
    switch (state) {
    case WaitDHCP:
        putNetworkLine(9, 0, white, "Determining DHCP...");
        break;
    case CheckNetworkInfra:
        putNetworkLine(9, 0, white, "Checking Network...");
        break;
    case InitStoreNetwork: {
        const cStoreMonitor* store = cStoreMonitor::_pInstance;
        // Once the monitor has failed or holds a result, no progress line is drawn, since the
        // state is about to change to the error or to the next wait.
        if (!storeMonitorEnabled() || !store || store->nState.load() == cStoreMonitor::STATE_FAILED
            || store->nResult.load() != 0)
            break;
        if (store->nState.load() == cStoreMonitor::STATE_RUNNING)
            putNetworkLine(15, 0, white, "Checking IN-SHOP Network...");
        else
            putNetworkLine(16, 0, white, "Initializing IN-SHOP Network...");
        break;
    }
    case WaitQuarnet: {
        putNetworkLine(9, 0, white, "Waiting for Network Service...");
        const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
        const int32_t code = wrapper ? wrapper->lastNetworkError.load() : 599;
        if (code != cQuarnetWrapper::kDEFAULT_ERROR) {
            char line[32];
            // The code is printed as unsigned 32-bit, so a negative one shows as a large number:
            // -1 gives 4294967295. Even that fits in the 32-byte line.
            std::snprintf(line, sizeof line, "Network Error %4lu", static_cast<unsigned long>(uint32_t(code)));
            putNetworkLine(8, 1, kCOLOUR_ERROR, line);
        }
        break;
    }
    case QuarnetNG:
        putNetworkLine(10, 0, kCOLOUR_ERROR, "Network Service Unavailable");
        break;
    case CheckDBServer:
        putNetworkLine(14, 0, white, "Checking Game DB Server...");
        break;
    case CheckMatchServer:
        putNetworkLine(14, 0, white, "Checking Matching Server...");
        break;
    case UpdateRankTable:
        putNetworkLine(12, 0, white, "Updating Ranking Data...");
        break;
    default:
        break;
    }
}

void seqInitNetwork::onExit(void*)
{
    disposeErrorDialog(errorDialog);
    errorDialog = nullptr;
    // This flag is one of those seqInitNetConfig::isDatabaseUsable reads, so an offline end here
    // makes that step use its defaults.
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
        monitor->bStoreNotConfirmed.store(!online);
    if (!online) {
        if (cStoreMonitor* store = cStoreMonitor::_pInstance)
            store->forceStandAloneMode();
    }
    // Repeated on leaving because several roads to Exit never reach the look-up in WaitQuarnet,
    // for example a line error or an unavailable network service.
    resolveDatabaseServer(kRESOLVE_LIMIT_MS);
}
