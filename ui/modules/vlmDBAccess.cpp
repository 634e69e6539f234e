/*
 * Fills the exchange state from the two record words once, at construction; after that its steps
 * refresh only the placement, so values others write into the state stay.
 */
#include "ui/modules/vlmDBAccess.h"

#include "carmodel/state/cCarState.h"

_vlkMomBase* _vlmDBAccess::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmDBAccess>(trunk, branch, leaf);
}

_vlmDBAccess::_vlmDBAccess(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), carState(std::make_unique<cCarState>())
{
    carState->init();
    // The view keeps the car id in 16 bits.
    state.carId = uint16_t(param().u32(0));
    state.colorId = param().s32(1);
    state.reload = 1;
    state.display = 0;
    state.world = _sSerial::_sMatrix34::unit;
}

_vlmDBAccess::~_vlmDBAccess() = default;

void _vlmDBAccess::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmDBAccess::ExecCallingNow(ZrMatrix* matrix, float)
{
    // A step without a matrix keeps the last placement, the unit matrix until a first one arrives.
    if (matrix)
        state.world = to34(matrix);
}
