#pragma once
// The headers of the library's module classes, one per row of VlmLibrary.def.
#include "layout/momentum/vlmTexScreen.h"
#include "layout/momentum/vlmFontSet.h"
#include "layout/momentum/vlmTextBox.h"
#include "layout/momentum/vlmTextBoxEasy.h"
#include "layout/momentum/vlmParticleBillboard.h"
#include "layout/momentum/vlmThunder.h"
#include "layout/momentum/vlmTranslate.h"
#include "layout/momentum/vlmRotate.h"
#include "layout/momentum/vlmScale.h"
#include "layout/momentum/vlmMaterialColor.h"
#include "layout/momentum/vlmUv.h"
#include "layout/momentum/vlmSendParam.h"
