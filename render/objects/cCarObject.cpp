/*
 * Draws a car's models and fades groups of their materials at run time, the groups being chosen by
 * shader name and by the ending of the material name. arrange prepares the models and collects the
 * groups, update writes the matrix and each active group's opacity, and draw does nothing until
 * arrange has run. An optional mirror copy has cloned materials, which are listed in the same
 * groups as their sources. Those lists hold plain pointers, so they are collected again whenever
 * materials or the mirror copy change.
 */
#include "render/objects/cCarObject.h"

#include <cstring>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/objects/cPartsTexture.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/shaders/cShaderGroupManager.h"

namespace {

constexpr uint16_t kCAR_SORT_GROUP = 10;
constexpr uint32_t kBACK_MIRROR_MANAGER = 5;
// The engine's blend-factor codes: the lamps are drawn additively.
constexpr uint8_t kBLEND_SRC_ALPHA = 4;
constexpr uint8_t kBLEND_ONE = 1;

// Turns a null text into an empty one, so the results can go straight into strcmp.
const char* text(const morvane::String& s)
{
    const char* t = s.getText();
    return t ? t : "";
}

bool isOneOf(const char* name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (std::strcmp(name, candidate) == 0)
            return true;
    return false;
}

// Skips models without a shape header and empty shape slots. A material used by several shapes is
// met once for each of them.
template <class F>
void forEachShape(const std::vector<_sModel*>& models, F&& f)
{
    for (_sModel* model : models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
            if (header->shape[s])
                f(header->shape[s]);
    }
}

} // namespace

cCarObject::cCarObject()
    : m_locatorMatrix(_sSerial::_sMatrix34::unit), m_localMatrix(_sSerial::_sMatrix34::unit)
{
}

// destroy sets m_pBackMirror to null, so running it again here after an explicit call does not
// delete the copy twice.
cCarObject::~cCarObject()
{
    cCarObject::destroy();
}

// The name decides first, and the non-caster prefix wins over the caster prefix. Only a shape with
// neither is judged by its shader.
bool cCarObject::_isShadowShape(const _sSerial::_sShape* shape)
{
    if (!shape)
        return false;
    const char* name = text(shape->name);
    if (isBeginWith(name, s_szNonShadowCaster))
        return false;
    if (isBeginWith(name, s_szShadowCaster))
        return true;
    const _sSerial::_sState* state = shape->state;
    if (!state)
        return false;
    const char* shader = text(state->shaderName);
    // Tested before the fill type, so these shaders cast a shadow with any fill type, while the
    // longer list below counts only for fill type 0.
    if (isOneOf(shader, {"glass", "lamp", "lampG", "lampCover"}))
        return true;
    if (state->fillType != 0)
        return false;
    return isOneOf(shader, {"carDSF", "carDSGF", "carSF", "carSFR", "carDF", "carDC1", "carDC1F",
                            "carDC1FA", "carDC1GF", "carDSC1F", "carDSC1G", "carDSC1GF",
                            "carDSC1GFA", "carbonDSF", "constant", "constantV", "constant2"});
}

// Gives the index into m_groups, or -1 for a material that is not faded. With shader "add", a name
// ending in "_brake" gives 0; the same name with shader "glass" gives -1. "_on_Rr" does not end in
// "_on", so the two tests cannot clash.
int32_t cCarObject::getDynamicGroup(const _sSerial::_sState* state)
{
    if (!state
        || !isOneOf(text(state->shaderName), {"carAddVT", "carAddV", "add", "addGg", "addGgA"}))
        return -1;
    const char* name = text(state->name);
    if (isTerminateWith(name, "_on"))
        return 1;
    if (isTerminateWith(name, "_brake"))
        return 0;
    if (isTerminateWith(name, "_hole"))
        return 2;
    if (isTerminateWith(name, "_heat"))
        return 3;
    if (isTerminateWith(name, "_on_Rr"))
        return 4;
    return -1;
}

void cCarObject::extractDynamicMaterials()
{
    for (DynamicGroup& group : m_groups) {
        group.active = false;
        group.materials.clear();
    }
    forEachShape(m_models, [&](_sSerial::_sShape* shape) {
        const int32_t group = getDynamicGroup(shape->state);
        if (group < 0)
            return;
        // A shared material may be listed twice; that does no harm, as the same values are just
        // written again.
        m_groups[group].materials.push_back(shape->state);
        if (m_pBackMirror) {
            // The mirror's clone joins the group of its source, so one opacity drives both.
            const auto& map = m_pBackMirror->getMaterialMap();
            if (auto found = map.find(shape->state); found != map.end())
                m_groups[group].materials.push_back(found->second);
        }
    });
    for (DynamicGroup& group : m_groups) {
        if (group.materials.empty())
            continue;
        group.active = true;
        for (_sSerial::_sState* state : group.materials) {
            state->blendSrc = kBLEND_SRC_ALPHA;
            state->blendDst = kBLEND_ONE;
        }
    }
}

bool cCarObject::arrange(const cShaderConfig* config, void* arg)
{
    cModelObject::arrange(config, arg);
    for (_sModel* model : m_models)
        model->setSortGroup(kCAR_SORT_GROUP);
    // Collected after the base arrange, and before m_bArranged lets draw add the models.
    extractDynamicMaterials();
    m_bArranged = true;
    return true;
}

void cCarObject::updateMatrix()
{
    // Without a locator the world matrix stays as it was set.
    if (!m_bHasLocator)
        return;
    // The parent's current world matrix: a parent drawn through an attached matrix (the car's
    // pose) leaves its own stored one behind.
    const _sSerial::_sMatrix34 base =
        m_pLocatorParent ? *m_pLocatorParent->getWorldMatrixPtr() : m_worldMatrix;
    m_worldMatrix = base * m_locatorMatrix * m_localMatrix;
}

void cCarObject::updateMaterial()
{
    for (DynamicGroup& group : m_groups)
        if (group.active)
            for (_sSerial::_sState* state : group.materials)
                state->opacity = group.opacity;
}

void cCarObject::update(void*)
{
    updateMatrix();
    updateMaterial();
}

void cCarObject::draw(void* arg)
{
    if (!m_bArranged)
        return;
    if (_sSceneManager* manager = _sSceneManager::get(m_ulSceneManagerID))
        for (_sModel* model : m_models) {
            // The offset counts only during addModel and is then taken back, so it does not add up
            // from draw to draw: a stored group of 10 with offset 2 is added as 12 and is 10 again
            // afterwards.
            const uint16_t stored = model->getSortGroup();
            model->setSortGroup(uint16_t(stored + m_usSortGroupOffset));
            manager->addModel(model);
            model->setSortGroup(stored);
        }
    cShadowingObject::draw(arg);
}

void cCarObject::entryWorldMatrix(_sSerial::_sMatrix34* m)
{
    // Set before getWorldMatrixPtr is asked, so that the new attachment is taken into account. The
    // models and the shadow model all get the same pointer.
    m_pAttachedWorld = m;
    _sSerial::_sMatrix34* world = getWorldMatrixPtr();
    for (_sModel* model : m_models)
        model->entryWorldMatrix(world);
    if (m_pShadowModel)
        m_pShadowModel->entryWorldMatrix(world);
}

void cCarObject::createBackMirrorModel()
{
    if (m_pBackMirror) {
        m_pBackMirror->destroy();
        delete m_pBackMirror;
    }
    m_pBackMirror = new cClonedMaterialModelObject();
    m_pBackMirror->load(m_models);
    m_pBackMirror->m_ulSceneManagerID = kBACK_MIRROR_MANAGER;
    // A mirrored image reverses the winding of triangles, so cull modes 0 and 1 change places; a
    // mode of 2 or more is left alone. This touches the clones only, not the car's own materials.
    for (auto& [source, copy] : m_pBackMirror->getMaterialMap())
        if (copy->cullMode <= 1)
            copy->cullMode = uint8_t(1 - copy->cullMode);
    // The groups may still point to clones of the copy deleted above, so they are collected again
    // before update can write through them.
    extractDynamicMaterials();
}

void cCarObject::drawBackMirrorModel(void* arg)
{
    if (!m_pBackMirror)
        return;
    _sSceneManager* manager = _sSceneManager::get(kBACK_MIRROR_MANAGER);
    // The copy is added only while the mirror's manager has its packet list open; otherwise the
    // call does nothing.
    if (manager && manager->isBeginPacketList())
        m_pBackMirror->draw(arg);
}

uint16_t cCarObject::getSortGroup() const
{
    // The first model stands for them all, since arrange gives each the same group.
    return m_models.empty() ? 0 : m_models.front()->getSortGroup();
}

void cCarObject::updateAttachedMaterial(const cShaderConfig* config)
{
    // Shaders are attached before a missing mirror copy is made, so it is cloned from models that
    // already have them. An existing copy is kept as it is.
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        groups->attachShaderGroup(m_models, config);
    if (!m_pBackMirror)
        createBackMirrorModel();
}

void cCarObject::setMaterial(cMaterial* material)
{
    cModelObject::setMaterial(material);
    // The clones came from the previous materials, so an existing copy is rebuilt. The collection
    // below is needed for a car without one.
    if (m_pBackMirror)
        createBackMirrorModel();
    extractDynamicMaterials();
}

void cCarObject::resetMaterial()
{
    cModelObject::resetMaterial();
    if (m_pBackMirror)
        createBackMirrorModel();
    extractDynamicMaterials();
}

void cCarObject::destroy()
{
    if (m_pBackMirror) {
        m_pBackMirror->destroy();
        delete m_pBackMirror;
        m_pBackMirror = nullptr;
    }
    // The lists do not own their materials; they are emptied before the base class tears down the
    // models.
    for (DynamicGroup& group : m_groups) {
        group.active = false;
        group.materials.clear();
    }
    cShadowingObject::destroy();
}

// Looks at the car's own models only; a shape of the mirror copy is not found.
bool cCarObject::hasShape(const _sSerial::_sShape* shape) const
{
    bool found = false;
    forEachShape(m_models, [&](_sSerial::_sShape* s) { found = found || s == shape; });
    return found;
}

void cCarObject::enumCurrentShape(std::set<_sSerial::_sShape*>& shapes) const
{
    forEachShape(m_models, [&](_sSerial::_sShape* s) { shapes.insert(s); });
    if (m_pBackMirror)
        m_pBackMirror->enumCurrentShape(shapes);
}

void cCarObject::enumCurrentShapeHeader(std::set<_sSerial::_sShapeHeader*>& headers) const
{
    // Unlike enumCurrentShape, this leaves out hidden models and the mirror copy.
    for (_sModel* model : m_models)
        if ((model->getFlags() & _sModel::kFLAG_HIDE) == 0 && model->getShapeHeader())
            headers.insert(model->getShapeHeader());
}

void cCarObject::enumCurrentMaterial(std::set<_sSerial::_sState*>& materials) const
{
    forEachShape(m_models, [&](_sSerial::_sShape* s) {
        if (s->state)
            materials.insert(s->state);
    });
}

void cCarObject::getMaterialMap(std::map<_sSerial::_sState*, _sSerial::_sState*>& map) const
{
    // Cleared first, so a car without a database or duplicator gives an empty map and not the
    // caller's old entries.
    map.clear();
    if (!m_pSceneDatabase || !m_pDuplicator)
        return;
    for (int32_t i = 0; i < m_pSceneDatabase->getStateNumber(); ++i)
        if (_sSerial::_sState* state = m_pSceneDatabase->getState(i))
            map[state] = m_pDuplicator->getExistingDuplicatedMaterial(state);
}

void cCarObject::replaceTexture(cPartsTexture* texture)
{
    if (!texture)
        return;
    // The set brings a material shared by several shapes up once. Clones of the mirror copy are
    // not in it.
    std::set<_sSerial::_sState*> materials;
    enumCurrentMaterial(materials);
    for (_sSerial::_sState* state : materials)
        for (int32_t i = 0; i < state->texture.getSize(); ++i)
            if (texture->isReplacedTexture(state->texture[i]))
                state->texture.setItem(i, texture->getTexture());
}
