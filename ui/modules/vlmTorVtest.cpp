/*
 * Spins a leaf's 3D object at a constant rate per axis and draws it. ExecCalling1st sets the start
 * angles from a game counter, ExecCallingNow advances them, Exec turns the matrix, and
 * DrawCallingNow hands that matrix to the engine's stack before drawing the object.
 */
#include "ui/modules/vlmTorVtest.h"

#include "engine/scene/math/sMatrixStack.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/ZrMatrix.h"

_vlkMomBase* _vlmTorVtest::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmTorVtest>(trunk, branch, leaf);
}

_vlmTorVtest::_vlmTorVtest(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kDRAWS)
{}

void _vlmTorVtest::ExecCalling1st(ZrMatrix*, float)
{
    // The start angle is counter times rate: a counter of 30 at a rate of 2 starts at 60 degrees.
    const float c = GetGTCounter(GT_COUNTER(param().s32(kCOUNTER)));
    rotation.x = _vlkTruncS32(c * param().f32(kRATES) * kVLK_DEGREE_TO_ANGLE);
    rotation.y = _vlkTruncS32(c * param().f32(kRATES + 1) * kVLK_DEGREE_TO_ANGLE);
    rotation.z = _vlkTruncS32(c * param().f32(kRATES + 2) * kVLK_DEGREE_TO_ANGLE);
    texture = leafTexture();
    setActive(true);
}

void _vlmTorVtest::ExecCallingNow(ZrMatrix*, float step)
{
    // The first call adds nothing, so the start angles set from the counter hold for one step.
    if (!ranOnce) {
        ranOnce = true;
        return;
    }
    rotation.x = _vlkWrapAdd(rotation.x,
                             _vlkTruncS32(step * param().f32(kRATES) * kVLK_DEGREE_TO_ANGLE));
    rotation.y = _vlkWrapAdd(
        rotation.y, _vlkTruncS32(step * param().f32(kRATES + 1) * kVLK_DEGREE_TO_ANGLE));
    rotation.z = _vlkWrapAdd(
        rotation.z, _vlkTruncS32(step * param().f32(kRATES + 2) * kVLK_DEGREE_TO_ANGLE));
}

void _vlmTorVtest::ExecCallingFinished(ZrMatrix*, float)
{
    deactivateUnlessKept();
}

void _vlmTorVtest::Exec(ZrMatrix* matrix, float)
{
    if (isActive() && matrix)
        ZrMatrixRotate(matrix, &rotation, nullptr);
}

void _vlmTorVtest::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !g_pEnv)
        return;
    if (matrix) {
        // Overwrites the top three rows of the current entry; the fourth row keeps its values.
        _sSerial::_sMatrix44& top = _sMatrixStack::getCurrent();
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                top.m[r][k] = matrix->m[r][k];
    }
    const bool pushed = g_pEnv->PushMatrix();
    ZrMatrix identity;
    ZrMatrixInit(&identity);
    g_pEnv->SetCurrentMatrix(&identity);
    if (_pLeafStatus && _pLeafStatus->object)
        _pLeafStatus->object->Draw();
    // Pops only after a successful push, which keeps the environment's stack balanced.
    if (pushed)
        g_pEnv->PopMatrix();
}
