#pragma once
// The game's layout module classes (one header per row of GameMomentums.def) and their
// registration table.
#include <cstdint>

#include "layout/VlkMomServer.h"
#include "ui/modules/vlmAlignDraw.h"
#include "ui/modules/vlmBackgroundColor.h"
#include "ui/modules/vlmBlendDraw.h"
#include "ui/modules/vlmCopyDraw.h"
#include "ui/modules/vlmCounterDraw.h"
#include "ui/modules/vlmCounterDrawEx.h"
#include "ui/modules/vlmDrawParam.h"
#include "ui/modules/vlmFadeSoft.h"
#include "ui/modules/vlmLayerDraw.h"
#include "ui/modules/vlmLayerDraw2.h"
#include "ui/modules/vlmListDraw.h"
#include "ui/modules/vlmOlfArrayText.h"
#include "ui/modules/vlmOlfArrayTextEx.h"
#include "ui/modules/vlmOlfDraw.h"
#include "ui/modules/vlmOlfDraw2.h"
#include "ui/modules/vlmOlfDrawEx.h"
#include "ui/modules/vlmPlaceDrawSoft.h"
#include "ui/modules/vlmPositionSoft.h"
#include "ui/modules/vlmPrimitiveDraw.h"
#include "ui/modules/vlmPrimitiveDraw2.h"
#include "ui/modules/vlmPrimitiveDrawMask.h"
#include "ui/modules/vlmPrimitiveShader.h"
#include "ui/modules/vlmRotateSoft.h"
#include "ui/modules/vlmRotateStep.h"
#include "ui/modules/vlmShadowDraw.h"
#include "ui/modules/vlmShearNormal.h"
#include "ui/modules/vlmSortGroupOffset.h"
#include "ui/modules/vlmTransMatrixSoft.h"
#include "ui/modules/vlmTranslateSoft.h"
// The particle emitters.
#include "ui/modules/vlmCustomParticle.h"
#include "ui/modules/vlmParticleSystem.h"
// The material value family.
#include "ui/modules/vlmMaterialValue.h"
#include "ui/modules/vlmDBAccess.h"
#include "ui/modules/vlmResourceSwitch.h"
#include "ui/modules/vlmRotateBillboard.h"
#include "ui/modules/vlmUVSet.h"
// Drops and ripples.
#include "ui/modules/vlmDropParticle.h"
#include "ui/modules/vlmRippleParticle.h"
// The model-drawing modules.
#include "ui/modules/vlmTorVtest.h"
#include "ui/modules/vlmTorvDraw.h"

// The rows of GameMomentums.def in their order.
const VlkMomentumTableRow* VlmGetGameMomentumTable(uint32_t* count);
// Registers every row; the number registered.
uint32_t VlmAttachGameMomentums(VlkMomServer* server);
