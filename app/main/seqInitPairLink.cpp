/*
 * Gives eth0 the seat's fixed address, then waits for the in-shop link or shows why it failed.
 * onTick runs one handler per state; a handler does its one-time work while stateCount is 0 and
 * moves on with changeState. Seat 0 ends once its address is confirmed and a link monitor exists,
 * while other seats wait for the monitor's result. Failures meet in PairLinkNG, which picks the
 * error from that result and either goes on after a notice or stays on screen.
 */
#include "app/main/seqInitPairLink.h"

#include "app/base/cTimer.h"
#include "app/main/BootDialog.h"
#include "cabinet/amOsinfo.h"
#include "cabinet/cSystem.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "net/cNetStatMonitor.h"
#include "net/cSocket.h"
#include "net/cStoreMonitor.h"
#include "net/sNetworkErrorCode.h"
#include "ui/screens/cVeloErrorDialog.h"

namespace {

// Gives 0 without a cSystem, which is also a real seat; seatAddress checks for the system itself,
// so the address step still fails then.
int32_t pairSeatNumber()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getSeatNumber() : 0;
}

} // namespace

seqInitPairLink::~seqInitPairLink()
{
    disposeErrorDialog(errorDialog);
}

void seqInitPairLink::makeName()
{
    setName("InitPairLink");
}

bool seqInitPairLink::seatAddress(int32_t seat, uint32_t* address)
{
    const cSystem* machine = cSystem::_pInstance;
    if (!machine || seat < 0 || seat >= kSEATS)
        return false;
    return cConfig::parseAddress(machine->_config._aszPairSeatAddr[seat], address);
}

bool seqInitPairLink::past(int32_t mark) const
{
    // The signed difference survives a clock wrap: mark 0x7FFFFFF0 and now 0x80000010 give 32, so
    // the mark is past. Reaching the mark exactly counts as past.
    return int32_t(uint32_t(cTimer::now()) - uint32_t(mark)) >= 0;
}

void seqInitPairLink::onCreate(void*)
{
    errorDialog = nullptr;
    errorCode = 0;
    changeState(Initialize);
}

void seqInitPairLink::onTick(void*)
{
    switch (state) {
    case Initialize: changeState(InitAddress); break;
    case InitAddress: tickInitAddress(); break;
    case InitPairLink: tickInitPairLink(); break;
    case WaitPairLink: tickWaitPairLink(); break;
    case PairLinkNG: tickPairLinkNG(); break;
    case Exit: kill(); break;
    default: break;
    }
}

void seqInitPairLink::tickInitAddress()
{
    uint32_t own = 0;
    const bool known = seatAddress(pairSeatNumber(), &own);
    if (stateCount == 0) {
        stateCount = 1;
        if (!known || amOsinfoModifyNetworkAdr(own, kMASK_24) != 0) {
            errorCode = 0;
            changeState(PairLinkNG);
            return;
        }
        deadline = cTimer::now() + kADDRESS_MS;
    }
    if (past(deadline)) {
        errorCode = 0;
        changeState(PairLinkNG);
        return;
    }
    amOsinfoNetworkProperty eth0{};
    // A failed read is retried on later ticks until the deadline, but a successful read of another
    // address fails at once.
    if (amOsinfoGetNetworkPropertyEth0(&eth0) != 0)
        return; // not read yet
    if (eth0.address == own) {
        // Sockets are set up only after eth0 is seen to hold the seat's address.
        cSocket::initialize();
        changeState(InitPairLink);
    } else {
        errorCode = 0;
        changeState(PairLinkNG);
    }
}

void seqInitPairLink::tickInitPairLink()
{
    if (stateCount != 0)
        return;
    stateCount = 1;
    cStoreMonitor* store = cStoreMonitor::_pInstance;
    cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    if (!store) {
        errorCode = 0;
        changeState(PairLinkNG);
        return;
    }
    // Seats other than 0 start the monitor and wait for its answer; seat 0 sets bStoreNotConfirmed
    // and ends without waiting.
    if (pairSeatNumber() != 0) {
        if (monitor)
            monitor->bStoreNotConfirmed.store(false);
        store->initialize();
        changeState(WaitPairLink);
        return;
    }
    if (monitor)
        monitor->bStoreNotConfirmed.store(true);
    changeState(Exit);
}

void seqInitPairLink::tickWaitPairLink()
{
    if (stateCount == 0) {
        stateCount = 1;
        deadline = cTimer::now() + kLINK_MS;
    }
    if (past(deadline)) {
        changeState(PairLinkNG);
        return;
    }
    const cStoreMonitor* store = cStoreMonitor::_pInstance;
    if (!store || store->nState.load() == cStoreMonitor::STATE_SEARCHING)
        return;
    // A result other than 0, 2, 3 or 4 keeps the step waiting until the deadline.
    switch (store->nResult.load()) {
    case 0:
        changeState(Exit);
        break;
    case 2:
    case 3:
    case 4:
        changeState(PairLinkNG);
        break;
    default:
        break;
    }
}

void seqInitPairLink::tickPairLinkNG()
{
    cStoreMonitor* store = cStoreMonitor::_pInstance;
    if (stateCount == 0) {
        stateCount = 1;
        deadline = cTimer::now() + kNOTICE_MS;
        // Kept until the notice ends, so the recovery matches the error shown even if the
        // monitor's result changes meanwhile. An address failure with a result of 0 gets
        // UNKNOWN_ERROR and stays on screen.
        errorKind = store ? store->nResult.load() : 0;
        switch (errorKind) {
        case 3:
            errorCode = sNetworkErrorCode::PAIR_MACHINE_ERROR;
            continueAfterError = 1;
            break;
        case 4:
            errorCode = sNetworkErrorCode::CARRIER_DOWN;
            continueAfterError = 1;
            break;
        case 2:
            errorCode = sNetworkErrorCode::SEAT_NUMBER_ERROR;
            continueAfterError = 0;
            break;
        default:
            errorCode = sNetworkErrorCode::UNKNOWN_ERROR;
            continueAfterError = 0;
            break;
        }
        if (!errorDialog) {
            boot_dialog::close();
            errorDialog = createErrorDialog();
            searchNetworkErrorMsg(errorMessage,
                                  sNetworkErrorCode::enumNetworkErrorCode(errorCode));
            errorDialog->set(errorCode, errorMessage);
            errorDialog->start();
        }
        return;
    }
    // A continuing error entered at clock 20000 is left on the first tick at 25000 or later.
    if (!continueAfterError || !past(deadline))
        return; // a stopping error stays on screen
    errorDialog->stop();
    boot_dialog::close();
    boot_dialog::showInitializing();
    if (store && errorKind == 3)
        store->setAcceptPairingMode();
    else if (store && errorKind == 4)
        store->forceStandAloneMode();
    changeState(Exit);
}

void seqInitPairLink::onDraw(void*)
{
    if (state == Exit) {
        kill();
        return;
    }
    // Hides the line for 256 ms in every 1024: clock 1024 to 1279 draws nothing, 1280 to 2047
    // draws.
    if ((uint32_t(cTimer::now()) & 0x300u) == 0)
        return;
    const char* text = nullptr;
    long offset = 0;
    const bool monitored = cStoreMonitor::_pInstance != nullptr;
    if (state == InitAddress) {
        text = "Checking IP Address...";
        offset = 11;
    } else if (state == InitPairLink && monitored) {
        text = "Initializing PairLink Network...";
        offset = 16;
    } else if (state == WaitPairLink && monitored) {
        text = "Checking PairLink Network...";
        offset = 15;
    }
    if (!text)
        return;
    // In a window 1280 wide the address line starts at column 80 - 11 = 69.
    const long column = long(_sSystem::ulWindowSizeX / 16) - offset;
    const long row = long(_sSystem::ulWindowSizeY / 32);
    _sFix::put(column, row, _sFix::FIX_COLOR_WHITE, "%s", text);
}

void seqInitPairLink::onExit(void*)
{
    disposeErrorDialog(errorDialog);
    // Cleared so the destructor does not pass on the same dialog again.
    errorDialog = nullptr;
}
