/*
 * Runs a muffler flame as a cycle: emit starts or restarts the layout, onUpdate places and
 * advances it, and onDraw hides it after the last frame. finishedThisFrame carries the end of a
 * run from onUpdate to onDraw.
 */
#include "ui/race/cVeloAfterFire.h"

#include <cmath>

#include "engine/scene/math/sMath.h"
#include "layout/VlkTrunk.h"

cVeloAfterFire::cVeloAfterFire()
    : cVeloEffect(kSTEM), mufflerMatrix(_sSerial::_sMatrix34::unit),
      localMatrix(_sSerial::_sMatrix34::unit)
{}

cVeloAfterFire::~cVeloAfterFire() = default;

void cVeloAfterFire::initialize()
{
    cVeloEffect::initialize(0);
    StartBranch(1);
    lifeTime = kLIFE;
    autoRelease = 1;
    localMatrix = _sSerial::_sMatrix34::unit;
    finishedThisFrame = false;
}

_sSerial::_sMatrix34 cVeloAfterFire::flameMatrix(const _sSerial::_sMatrix34& muffler,
                                                 const _sSerial::_sMatrix34& local)
{
    _sSerial::_sMatrix34 m = muffler * local;
    // With cosine -1 and sine near 0 the first and third columns change sign. The loop leaves the
    // translation column alone, so the scale does not move the flame.
    const float c = std::cos(_sMath::PI), s = std::sin(_sMath::PI);
    for (int r = 0; r < 3; ++r) {
        const float first = m.m[r][0], third = m.m[r][2];
        m.m[r][0] = (c * first - s * third) * kSCALE;
        m.m[r][1] *= kSCALE;
        m.m[r][2] = (s * first + c * third) * kSCALE;
    }
    return m;
}

bool cVeloAfterFire::isRunFinished() const
{
    if (!loaded || _pTrunk == nullptr || CheckFinish())
        return true;
    const float end = _pTrunk->GetLength();
    // onUpdate stops one margin short of the end, so the test allows two: with length 60 the clock
    // rests at 59.999, and 60 is not above 60.001.
    return end >= 0.0f && !(end > _pTrunk->GetClock() + 2.0f * kEND_MARGIN);
}

void cVeloAfterFire::onUpdate(float step)
{
    finishedThisFrame = false;
    if (!loaded || !active || _pTrunk == nullptr)
        return;
    setMatrix(flameMatrix(mufflerMatrix, localMatrix));
    ExecuteSwap();
    const float t = _pTrunk->GetClock(), e = _pTrunk->GetLength();
    const float v = step * timeScale;
    clearMaskState();
    // An endless layout (negative length) plays on.
    if (e < 0.0f || e > t + v) {
        _pTrunk->ServerExec(v);
    } else {
        _pTrunk->ServerExec(std::max(e - t - kEND_MARGIN, 0.0f));
        finishedThisFrame = true;
    }
    tick(step);
}

void cVeloAfterFire::onDraw()
{
    if (active)
        cVeloEffect::onDraw();
    // Deactivation waits until after the draw; done in onUpdate, it would lose the final frame.
    if (finishedThisFrame) {
        active = 0;
        finishedThisFrame = false;
    }
}

void cVeloAfterFire::emit()
{
    if (isRunFinished()) {
        // The fresh start resets the local matrix, which holds the locator's offset from the
        // muffler object: without it every later flame would sit at the object's origin.
        const _sSerial::_sMatrix34 locator = localMatrix;
        destroy();
        initialize();
        localMatrix = locator;
        // Replaces the 180 frames that initialize has just set.
        lifeTime = -1.0f;
        autoRelease = 1;
    } else if ((_pTrunk->GetState() & VlkTrunk::kTRUNK_STARTED) == 0) {
        // _pTrunk is not null here, because isRunFinished returns true for a null one.
        Restart();
        setFrame(0.0f);
    }
    active = 1;
    visible = 1;
}
