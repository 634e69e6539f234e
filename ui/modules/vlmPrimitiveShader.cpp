/*
 * Ties a shader id to a branch for exactly as long as the module lives: the constructor adds the
 * entry and the destructor removes it. The frame steps only switch the active state, and Exec has
 * nothing to do.
 */
#include "ui/modules/vlmPrimitiveShader.h"

#include "ui/layout/cVeloGlobalSpace.h"

_vlkMomBase* _vlmPrimitiveShader::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                        _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmPrimitiveShader>(trunk, branch, leaf);
}

_vlmPrimitiveShader::_vlmPrimitiveShader(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                         _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND)
{
    cVeloGlobalSpace::addPrimitiveShader(branch, param().s32(0));
}

_vlmPrimitiveShader::~_vlmPrimitiveShader()
{
    // The entry is found by branch alone, so the id is not needed again.
    cVeloGlobalSpace::removePrimitiveShader(_pBranchStatus);
}

void _vlmPrimitiveShader::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmPrimitiveShader::ExecCallingAfter(ZrMatrix*, float)
{
    deactivateUnlessKept();
}

void _vlmPrimitiveShader::Exec(ZrMatrix*, float) {}
