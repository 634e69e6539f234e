/*
 * Multiplies the leaf's matrix by a shear built afresh from the record in each Exec, while the
 * module is active.
 */
#include "ui/modules/vlmShearNormal.h"

#include "layout/adaptor/ZrMatrix.h"

_vlkMomBase* _vlmShearNormal::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                    _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmShearNormal>(trunk, branch, leaf);
}

_vlmShearNormal::_vlmShearNormal(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, 0)
{}

void _vlmShearNormal::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmShearNormal::ExecCallingAfter(ZrMatrix*, float)
{
    deactivateUnlessKept();
}

void _vlmShearNormal::Exec(ZrMatrix* matrix, float)
{
    if (!isActive() || !matrix)
        return;
    const VlkMomParamView& p = param();
    ZrMatrix shear;
    // The identity supplies the ones on the diagonal, so six zero factors change nothing. With
    // word 0 at 0.5, the point (0, 2, 0) goes to (1, 2, 0).
    ZrMatrixInit(&shear);
    shear.m[0][1] = p.f32(0); // x by y
    shear.m[1][0] = p.f32(1); // y by x
    shear.m[0][2] = p.f32(2); // x by z
    // The words do not run row by row: this one belongs to row 1.
    shear.m[1][2] = p.f32(3); // y by z
    shear.m[2][0] = p.f32(4); // z by x
    shear.m[2][1] = p.f32(5); // z by y
    ZrMatrixMul(matrix, matrix, &shear);
}

void _vlmShearNormal::Draw(ZrMatrix*, float) {}
