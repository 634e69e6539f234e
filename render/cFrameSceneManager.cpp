// Runs one pass's queued packet list: initialize installs executeCallback, which hands each run to
// executeFramePacketList. That method adds its state-switch callbacks, regroups and sorts the
// packets, sets the view-projection held in cRenderer, then walks the list and draws each packet
// by its type. A depth-only walk of opaque models may come before the main walk, and one for
// transparent models after it. The top four bits of a packet's key hold its group, which the
// regrouping and the transparent walk test. Apart from the run, primitives can get preset states
// chosen by texture name, and their textures can be recorded, compared and printed.
#define GL_GLEXT_PROTOTYPES 1
#include "render/cFrameSceneManager.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cinttypes>
#include <cstdio>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/scene/scene/opengl/sRenderModel.h"
#include "render/cRenderer.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "render/shaders/cShaderGroup.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderState.h"

namespace frame_scene_manager {
namespace {

constexpr uint64_t kGROUP_MASK = uint64_t(0xF) << 60;
constexpr uint32_t kCALLBACK_KEY_ZERO = 256;
constexpr uint32_t kCALLBACK_TRANSPARENT = 257;
constexpr uint32_t kCALLBACK_GROUP_3 = 0;
// The invalid marker of a primitive attribute's texture word.
const void* const kINVALID_TEXTURE = reinterpret_cast<const void*>(~uintptr_t(0));

// The shift leaves a value from 0 to 15: a key of 0x2000000000000000 gives group 2.
uint32_t groupOf(const scenePacket* packet)
{
    return uint32_t(packet->key >> 60);
}

// The first shape stands for the whole packet when the depth pre-pass decides whether to draw it.
// Null comes back for no model, no header, a first index past the shape array or an empty slot
// there, so the caller needs a single test.
const _sSerial::_sState* firstState(const scenePacket* packet)
{
    const _sModel* model = packet->pModel;
    const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
    if (!header || packet->usFirstShape >= header->shape.getSize())
        return nullptr;
    const _sSerial::_sShape* shape = header->shape[packet->usFirstShape];
    return shape ? shape->state : nullptr;
}

} // namespace
} // namespace frame_scene_manager

// The callback goes in only after the base class has accepted the id; on failure nothing is
// installed. The manager passes its own address as the callback's data, so the object must not
// move or die while the callback is installed.
bool cFrameSceneManager::initialize(uint32_t id)
{
    if (!_sSceneManager::initialize(id))
        return false;
    setUserExecutePacketList(&executeCallback, this);
    return true;
}

// Static so that it fits a plain function pointer; the data argument carries the manager that
// initialize registered.
void cFrameSceneManager::executeCallback(void* manager)
{
    if (manager)
        static_cast<cFrameSceneManager*>(manager)->executeFramePacketList();
}

// Characters after the second digit are ignored, so "!07_x" gives 7. The result is -1 for null,
// for a name without the '!', for a missing digit and for a number at or above kSHADER_ID_NUMBER.
int32_t cFrameSceneManager::getPresetIdOfName(const char* name)
{
    if (!name || name[0] != '!')
        return -1;
    const char d1 = name[1];
    // The third character is read only when the second is not the terminator, so a name of just
    // "!" is not read past its end.
    const char d2 = d1 ? name[2] : '\0';
    if (d1 < '0' || d1 > '9' || d2 < '0' || d2 > '9')
        return -1;
    // "!12" gives 1 * 10 + 2 = 12; two digits reach 99 at most, and the table size cuts that down
    // further.
    const int32_t id = (d1 - '0') * 10 + (d2 - '0');
    return id < int32_t(cPrimitiveShaderPreset::kSHADER_ID_NUMBER) ? id : -1;
}

// Covers the packets from the mark set by beginEntryVelotraPrimitive up to the current count. It
// has to be called before the pass runs, because sorting moves packets away from the indices the
// mark refers to and the run resets the mark.
void cFrameSceneManager::endEntryVelotraPrimitive()
{
    const cPrimitiveShaderPreset* presets = cRenderer::primitiveShaderPreset();
    // Both bounds are tested so that the walk stays inside the pointer array whatever the count
    // says.
    for (uint32_t i = m_ulEntryStart; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        scenePacket* packet = ppPacketList[i];
        if (!packet || packet->type != scenePacket::kTYPE_PRIMITIVE || !packet->pAttribute)
            continue;
        _sAttribute* attribute = packet->pAttribute;
        // A null state sends the primitive down the plain route in drawPrimitive: material colour
        // and the attribute's own exec.
        if (!attribute->pTexture) {
            attribute->pState = nullptr;
            continue;
        }
        // A name outside the table (or without its two digits) leaves the attribute as it was.
        const int32_t id = getPresetIdOfName(attribute->pTexture->name.getText());
        if (id >= 0 && presets)
            attribute->pState = presets->getState(uint32_t(id));
    }
}

// Only compares the texture pointer with the marker and does not read through it. The search stops
// at the first match.
bool cFrameSceneManager::hasInvalidPrimitvePacket() const
{
    for (uint32_t i = 0; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        const scenePacket* packet = ppPacketList[i];
        if (packet && packet->type == scenePacket::kTYPE_PRIMITIVE && packet->pAttribute
            && packet->pAttribute->pTexture == frame_scene_manager::kINVALID_TEXTURE)
            return true;
    }
    return false;
}

// Replaces the previous record. Packet and texture pointers are stored, not copies, so the packets
// must still exist when isPrimitivePacketChange reads them.
void cFrameSceneManager::snapshotPrimitivePacket()
{
    m_snapshots.clear();
    for (uint32_t i = 0; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        const scenePacket* packet = ppPacketList[i];
        if (packet && packet->type == scenePacket::kTYPE_PRIMITIVE && packet->pAttribute)
            m_snapshots.push_back({packet, packet->pAttribute->pTexture});
    }
}

// Follows the recorded packets rather than the list, so a new order or packets queued after the
// snapshot do not count as a change. Without a snapshot the answer is false.
bool cFrameSceneManager::isPrimitivePacketChange() const
{
    for (const PrimitiveSnapshot& snapshot : m_snapshots)
        if (snapshot.packet->pAttribute && snapshot.packet->pAttribute->pTexture != snapshot.texture)
            return true;
    return false;
}

void cFrameSceneManager::dumpPrimitivePacket() const
{
    cRenderer::outputDebugString("cFrameSceneManager::dumpPrimitivePacket\n");
    for (uint32_t i = 0; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        const scenePacket* packet = ppPacketList[i];
        if (!packet || packet->type != scenePacket::kTYPE_PRIMITIVE || !packet->pAttribute)
            continue;
        const _sAttribute* a = packet->pAttribute;
        // Null and the marker both have to be ruled out before the name is read through the
        // pointer; either one prints as NULL.
        const bool valid = a->pTexture && a->pTexture != frame_scene_manager::kINVALID_TEXTURE;
        // The 64-bit key is printed as two halves, high one first, so the leading hex digit is the
        // group: 20000000:00000005 belongs to group 2.
        cRenderer::outputDebugString("packet:%p attr:%p tex:%p sortgroup:%08" PRIx32 ":%08" PRIx32
                                     "\n",
                                     static_cast<const void*>(packet), static_cast<const void*>(a),
                                     static_cast<const void*>(a->pTexture),
                                     uint32_t(packet->key >> 32), uint32_t(packet->key));
        cRenderer::outputDebugString("ATTRBUTE: %d\n", int(i));
        const char* textureName = valid ? a->pTexture->name.getText() : nullptr;
        cRenderer::outputDebugString(
            "texture name:%s\nsort group:  %d\nalpha blend: %s\npunchthrough:%s\nblend mode:  "
            "%d\ndepth bias:  %d\n",
            textureName && *textureName ? textureName : "NULL", int(a->usSortGroup),
            a->isAlphaBlend ? "TRUE" : "FALSE", a->isPunchThrough ? "TRUE" : "FALSE",
            int(a->BlendMode), int(a->scDepthBias));
    }
}

// Shared by the main walk and writeTransparentDepth. It refreshes the common world-view-projection
// if needed and then draws the packet's range of shapes.
void cFrameSceneManager::drawModelShapes(scenePacket* packet)
{
    _sModel* model = packet->pModel;
    const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
    if (!header)
        return;
    const _sSerial::_sMatrix34* world = model->getWorldMatrix();
    // Addresses are compared, not contents, so neighbouring packets with the same matrix share one
    // product: matrices A, A, B in a row cost two products. A matrix therefore must not be altered
    // in place while the pass runs.
    if (world != cRenderer::s_pm3World) {
        cRenderer::s_pm3World = world;
        cRenderer::s_m4WorldViewProj.setMul(cRenderer::s_m4ViewProj,
                                            world ? *world : _sSerial::_sMatrix34::unit);
        ++s_ulWorldViewProjNumber;
    }
    // The engine's transforms too, for shapes drawn by the engine's own materials.
    drawShape(model, packet->usFirstShape, packet->usShapeCount);
    // Leaves modelview as the current matrix mode with identity in it, so that later drawing does
    // not inherit a model's transform.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A preset with a pre-draw callback sets up its own state; otherwise the mask, colour and
// attribute are applied here. The vertices are read straight from the packet's pointer, so that
// memory must stay valid until the pass has run.
void cFrameSceneManager::drawPrimitive(scenePacket* packet, bool writeColor)
{
    if (!packet->pAttribute || !packet->pVertexData
        || packet->usPrimitiveType > _sScene::kPRIMITIVE_QUAD_STRIP)
        return;
    _sAttribute* attribute = packet->pAttribute;
    const _sSerial::_sState* preset = attribute->pState;
    if (preset && preset->preDrawCallback) {
        // The callback receives just its preset's argument, so the attribute reaches it through
        // cShaderGroup. It is cleared right after the call so that no later draw picks up this
        // primitive's attribute.
        cShaderGroup::setCurrentAttribute(attribute);
        preset->preDrawCallback(preset->preDrawArgument);
        cShaderGroup::setCurrentAttribute(nullptr);
    } else {
        // Alpha writes stay off whatever writeColor says.
        _sRender::setColorMask(writeColor, writeColor, writeColor, false);
        const _sSerial::_sColor8& c = attribute->Color;
        // Byte channels are scaled to the range 0 to 1: 51 becomes 0.2.
        _sRender::setMaterialColor({c.getR() / 255.0f, c.getG() / 255.0f, c.getB() / 255.0f,
                                    c.getA() / 255.0f});
        attribute->exec();
    }
    _sRender::drawVerticesUP(_sScene::PRIMITIVE_TYPE(packet->usPrimitiveType),
                             packet->ulVertexCount, packet->pVertexData, attribute->ulVertexFormat);
}

// Draws models again with colour writes off to add their depth. It follows the main walk because
// depth written earlier could make transparent surfaces behind fail the depth test before they
// were blended.
void cFrameSceneManager::writeTransparentDepth()
{
    // Finds where group 2 begins. The walk below does not test the group again, so packets of
    // later groups are drawn as well.
    uint32_t first = 0;
    for (uint32_t i = 0; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        if (ppPacketList[i] && frame_scene_manager::groupOf(ppPacketList[i]) == 2) {
            first = i;
            break;
        }
    }
    _sRender::setEnableWriteDepth(true);
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    // The manager's colour switch is remembered and put back at the end. The mask is also set
    // directly, which covers the case of no group manager.
    const bool saved = groups ? groups->isEnableWriteColor() : true;
    if (groups)
        groups->setEnableWriteColor(false);
    _sRender::setColorMask(false, false, false, false);
    // The shapes' own fill states would turn depth writes off for transparent materials.
    cShaderState::setForceWriteDepth(true);
    for (uint32_t i = first; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        scenePacket* packet = ppPacketList[i];
        if (packet && packet->ignore == 0 && packet->type == scenePacket::kTYPE_MODEL)
            drawModelShapes(packet);
    }
    // The switch is static, so if it stayed on it would force depth writes in later draws too.
    cShaderState::setForceWriteDepth(false);
    _sRender::setEnableWriteDepth(true);
    if (groups)
        groups->setEnableWriteColor(saved);
}

// Lays down the depth of opaque models first, so that surfaces hidden behind them can fail the
// depth test in the main walk. It builds its own matrices and leaves cRenderer's remembered world
// matrix untouched.
void cFrameSceneManager::prerenderOpaqueDepth(const _sSerial::_sMatrix44& viewProjection)
{
    auto* shaders = static_cast<_sShaderManager*>(_sScene::pShaderManager);
    if (shaders && m_pDepthShader) {
        shaders->loadVertexShader(m_pDepthShader->getVertexShader());
        shaders->loadPixelShader(m_pDepthShader->getPixelShader());
    }
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableAlphaBlend(false);
    bool r, g, b, a;
    // The mask is read before it is cleared, so the same four channels can be put back after the
    // loop.
    _sRender::getColorMask(&r, &g, &b, &a);
    _sRender::setColorMask(false, false, false, false);
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL, true);
    for (uint32_t i = 0; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        scenePacket* packet = ppPacketList[i];
        if (!packet || packet->ignore != 0 || packet->type != scenePacket::kTYPE_MODEL)
            continue;
        // The first shape's fill type decides for the packet; the shapes in the loop below are not
        // tested for it again. A non-null state also proves that the model and its header exist,
        // which is why both are used without a check.
        const _sSerial::_sState* state = frame_scene_manager::firstState(packet);
        if (!state || state->fillType != 0)
            continue;
        const _sModel* model = packet->pModel;
        _sSerial::_sMatrix44 worldViewProj;
        worldViewProj.setMul(viewProjection, model->getWorldMatrix() ? *model->getWorldMatrix()
                                                                     : _sSerial::_sMatrix34::unit);
        // The matrix fills four registers starting at 0, so the depth shader has to take its
        // transform from there.
        _sShaderConstantTable::writeRegisters(true, 0, 4, &worldViewProj.m[0][0]);
        const _sSerial::_sShapeHeader* header = model->getShapeHeader();
        // The end is exclusive, and the loop also stops at the header's size: first shape 3 with a
        // count of 4 in a header of 5 shapes draws shapes 3 and 4.
        const uint32_t end = uint32_t(packet->usFirstShape) + packet->usShapeCount;
        for (uint32_t s = packet->usFirstShape; s < end && int32_t(s) < header->shape.getSize(); ++s) {
            const _sSerial::_sShape* shape = header->shape[int32_t(s)];
            if (!shape || !shape->state || !shape->displayList)
                continue;
            // Shapes with this state id add no depth here, but the main walk still draws them with
            // the rest of their packet.
            if (uint32_t(shape->state->stateId) == m_ulExcludedMaterialID)
                continue;
            const uint8_t cull = shape->state->cullMode;
            // bk_CullMode mirrors GL's culling state, so GL is called only on a change. Values of
            // 3 and above keep the current culling.
            if (cull < 3 && cull != _sRender::bk_CullMode) {
                if (cull == _sSceneState::kCULLMODE_NONE) {
                    glDisable(GL_CULL_FACE);
                } else {
                    // Culling needs enabling only when coming from NONE; a change between the two
                    // windings just swaps the culled face.
                    if (_sRender::bk_CullMode == _sSceneState::kCULLMODE_NONE)
                        glEnable(GL_CULL_FACE);
                    glCullFace(cull == _sSceneState::kCULLMODE_CW ? GL_FRONT : GL_BACK);
                }
                _sRender::bk_CullMode = cull;
            }
            _sRender::loadDisplayList(shape->displayList, nullptr);
        }
    }
    _sRender::setColorMask(r, g, b, a);
}

// With kFLAG_NO_EXECUTE set, nothing happens at all: no callbacks run and the entry mark stays as
// it was.
void cFrameSceneManager::executeFramePacketList()
{
    if (ulFlags & kFLAG_NO_EXECUTE)
        return;
    // Taken before the three callbacks are added, so that bringPacketsToFront gets the number of
    // packets queued ahead of them.
    const uint32_t queued = ulPacketNumber;
    addCallBack(frame_scene_manager::kCALLBACK_KEY_ZERO, &callbackOpaqueProc, nullptr);
    addCallBack(frame_scene_manager::kCALLBACK_TRANSPARENT, &callbackTransparentProc, nullptr);
    addCallBack(frame_scene_manager::kCALLBACK_GROUP_3, &callbackOpaqueProc, nullptr);
    if (!(ulFlags & kFLAG_NO_SORT))
        bringPacketsToFront(queued);
    executePacketListStart();
    // Runs before the regrouping and the sort, so changes it makes to packet keys still affect the
    // order.
    if (m_pBeginCallback)
        m_pBeginCallback(m_pBeginCallbackData);
    if (!(ulFlags & kFLAG_NO_SORT)) {
        // With the option off, group 1 packets lose their group bits and join group 0, keeping the
        // rest of the key: 0x1000000000000040 becomes 0x40. This has to precede sortPacket to have
        // an effect on the order.
        if (!m_bPostrenderPunchThrough) {
            for (uint32_t i = 0; i < ulPacketNumber && i < ulPacketListSize; ++i) {
                scenePacket* packet = ppPacketList[i];
                if (packet && frame_scene_manager::groupOf(packet) == 1)
                    packet->key &= ~frame_scene_manager::kGROUP_MASK;
            }
        }
        sortPacket();
    }
    cRenderer::s_m4ViewProj.setMul(mProjection, mView);
    // The last product was made with another view-projection. Forgetting its matrix makes the next
    // model with a world matrix compute a new one, even if the address is the same.
    cRenderer::s_pm3World = nullptr;
    if (m_bPrerenderOpaqueDepth)
        prerenderOpaqueDepth(cRenderer::s_m4ViewProj);
    cCourseShader::initializeCommonStatus();
    // The remembered world matrices belong to the previous pass, whose camera may differ: the
    // first car and effect shapes of this pass upload their transforms afresh.
    cCarShader::s_pmWorld_Backup = nullptr;
    cEffectShader::ms_pmWorld_Backup = nullptr;
    cCourseShader::s_ulCallNumber = 0;
    cCourseShader::s_ulModelNumber = 0;

    // The count is read on every step: a callback may queue further packets.
    for (uint32_t i = 0; i < ulPacketNumber && i < ulPacketListSize; ++i) {
        scenePacket* packet = ppPacketList[i];
        if (!packet || packet->ignore != 0)
            continue;
        switch (packet->type) {
        case scenePacket::kTYPE_MODEL:
            if (!packet->pModel)
                break;
            drawModelShapes(packet);
            // Masks out just the queued bit, so the model's other flags survive.
            packet->pModel->setFlags(packet->pModel->getFlags() & ~_sModel::kFLAG_QUEUED);
            break;
        case scenePacket::kTYPE_CALLBACK:
            // The direct-render calls bracket the callback and are made even when its pointer is
            // null, which keeps the pair balanced.
            _sScene::initializeDirectRender();
            if (packet->pCallback)
                packet->pCallback(packet->pCallbackData);
            _sScene::terminateDirectRender();
            break;
        case scenePacket::kTYPE_PRIMITIVE:
            drawPrimitive(packet, true);
            break;
        default:
            break;
        }
    }
    if (m_bWriteAlphaDepth)
        writeTransparentDepth();
    executePacketListEnd();
    if (pEndCallbackProc)
        pEndCallbackProc(pEndCallbackData);
    // Drops the mark, which indexes the list just executed and would mean nothing for the next
    // one.
    m_ulEntryStart = 0;
}
