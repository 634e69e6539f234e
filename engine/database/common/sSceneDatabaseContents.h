#pragma once
// Private to the scene database's own source files: every class its lists hold, complete.

#include "engine/serial/Lib_sSerial.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sFile.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
