/*
 * Defines the scene state shared below the scene front: pointers start null and frame-buffer
 * objects switched on, before any start-up code runs.
 */
#include "engine/render/gl/sSceneState.h"

#include "core/nuvoset/Platform.h"

_sSerial::_sSceneDatabase* _sSceneState::pSceneDatabaseList[kSCENE_DATABASES] = {};
_sSceneState::SceneDatabaseMap* _sSceneState::pMapSceneDatabase = nullptr;
const _sSceneView* _sSceneState::pCurrentSceneView = nullptr;
_sSceneFrameBuffer* _sSceneState::_pPrimaryFrameBuffer = nullptr;
bool _sSceneState::_bIsUseFBO = true;
uint32_t _sSceneState::ulFSAASample = 0;
_sShaderManager* _sSceneState::pShaderManager = nullptr;

void _sSceneState::setSceneDatabase(uint32_t slot, _sSerial::_sSceneDatabase* database)
{
    // The slot is unsigned, so 511 is the last accepted and a negative argument wraps to a refused
    // value.
    if (slot >= kSCENE_DATABASES) {
        nuvo::Platform::printf("[_sScene] err: scene database slot %u out of range\n", slot);
        return;
    }
    // Replaces the pointer without deleting the previous database; null empties the slot.
    pSceneDatabaseList[slot] = database;
}
