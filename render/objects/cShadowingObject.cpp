/*
 * Lets objects take part in shadow maps, by drawing casting shapes and by submitting clippers.
 * cShadowingObject gathers the casting shapes of its models into one additional model whose
 * material copies use the "shadowMap" shader; createShadowModel() has to run after the models
 * exist, and draw() does nothing until it has produced that model. cShadowModelObject instead
 * builds its models in arrange() from a scene database, with headers from a duplicator. Both make
 * and submit their clippers through the shared s_hooks, which rendererHooks() can fill with the
 * versions that talk to the renderer.
 */
#include "render/objects/cShadowingObject.h"

#include "core/morvane/ClassObject.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shadow/cShadowCamera.h"

namespace {

void releaseClippers(std::vector<cShadowClipper*>& clippers)
{
    // A clipper goes back through the counterpart of the hook that made it, so create and release
    // have to come from the same set.
    for (cShadowClipper* clipper : clippers)
        if (cShadowingObject::s_hooks.release)
            cShadowingObject::s_hooks.release(clipper);
    clippers.clear();
}

void releaseShadowMaterials(std::map<_sSerial::_sState*, _sSerial::_sState*>& materials)
{
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (auto& [source, copy] : materials) {
        // Undoes the attachment while the copy is still held, since unlink() may end its life.
        if (groups)
            groups->detachShaderGroup(copy);
        copy->unlink();
    }
    materials.clear();
}

} // namespace

// ---- cShadowingObject ----

sShadowClipperHooks cShadowingObject::rendererHooks()
{
    sShadowClipperHooks hooks;
    hooks.create = [](_sSerial::_sShapeHeader* header, _sSerial::_sMatrix34* world) {
        auto* clipper = new cShadowClipper();
        clipper->initialize(header, world);
        return clipper;
    };
    hooks.release = [](cShadowClipper* clipper) {
        clipper->destroy();
        delete clipper;
    };
    // Without a renderer instance this reports false and the clipper is not submitted.
    hooks.append = [](uint32_t shadowMap, cShadowClipper* clipper) {
        cRenderer* renderer = cRenderer::_pInstance;
        return renderer && renderer->appendShadowClipper(shadowMap, clipper);
    };
    hooks.entryWorldMatrix = [](cShadowClipper* clipper, _sSerial::_sMatrix34* world) {
        clipper->entryWorldMatrix(world);
    };
    return hooks;
}

cShadowingObject::~cShadowingObject()
{
    // Qualified because this class's part has to be released here, before its members go; the base
    // destructor cannot reach this override.
    cShadowingObject::destroy();
}

void cShadowingObject::createShadowModel(uint8_t shadowMapIndex)
{
    // The index is stored before the early return, so calling again with another index moves the
    // object to that shadow map without building anything anew.
    m_ulShadowMapIndex = shadowMapIndex;
    if (m_pShadowModel)
        return;
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    std::vector<_sSerial::_sShape*> casting;
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
            _sSerial::_sShape* shape = header->shape[s];
            if (!shape || !shape->state || !isShadowShape(shape))
                continue;
            // The shape is listed before its material is cloned, so a shape whose clone fails
            // still casts, with its source material.
            casting.push_back(shape);
            // Shapes that share a material share one shadow copy.
            if (m_shadowMaterials.count(shape->state))
                continue;
            auto* clone =
                static_cast<_sSerial::_sState*>(morvane::ClassObject::clone(shape->state, true));
            if (!clone)
                continue;
            // The name is set before the group is attached, so the manager is given a material
            // that already names the shadow shader.
            clone->shaderName.set("shadowMap");
            if (groups)
                groups->attachShaderGroup(clone, nullptr);
            clone->fillType = 0;
            m_shadowMaterials[shape->state] = clone;
        }
    }
    // All casting shapes go into a single header: two models with three and two of them give one
    // shadow model with five shapes. Without any, no shadow model is made and draw() stays idle.
    if (!casting.empty()) {
        m_pShadowHeader = _sSerial::_sShapeHeader::_create();
        if (m_pShadowHeader) {
            m_pShadowHeader->name.set("shadow");
            m_pShadowHeader->createShape(uint32_t(casting.size()));
            // The second bound follows the number of shapes the header really has, in case fewer
            // were created than asked for.
            for (size_t j = 0; j < casting.size() && int(j) < m_pShadowHeader->shape.getSize(); ++j) {
                _sSerial::_sShape* shape = m_pShadowHeader->shape[int(j)];
                const auto found = m_shadowMaterials.find(casting[j]->state);
                shape->state = found != m_shadowMaterials.end() ? found->second : casting[j]->state;
                // The display list is taken over from the source shape instead of being built
                // again; only the material differs.
                shape->displayList = casting[j]->displayList;
            }
            // Comes after the loop, so that the header is initialised with its materials and
            // display lists in place.
            m_pShadowHeader->initialize();
            m_pShadowModel = new _sModel();
            m_pShadowModel->initialize(m_pShadowHeader);
            // One matrix places the whole shadow model, whereas the clippers below are each given
            // the matrix of their own model.
            m_pShadowModel->entryWorldMatrix(&m_worldMatrix);
        }
    }
    if (!s_hooks.create)
        return;
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        bool casts = false;
        // One casting shape is enough, and the loop ends there; the clipper is then made for the
        // model's whole header, not just for that shape.
        for (int32_t s = 0; header && s < header->shape.getSize() && !casts; ++s)
            casts = header->shape[s] && header->shape[s]->state && isShadowShape(header->shape[s]);
        if (casts)
            if (cShadowClipper* clipper = s_hooks.create(header, model->getWorldMatrix()))
                m_clippers.push_back(clipper);
    }
}

void cShadowingObject::draw(void*)
{
    if (!m_pShadowModel)
        return;
    // Either flag submits the clippers, but only m_bDrawShadow also adds the shadow model. With
    // m_bClipShadow alone the object therefore affects the clipping without drawing a shadow.
    if (m_bDrawShadow || m_bClipShadow)
        if (s_hooks.append)
            for (cShadowClipper* clipper : m_clippers)
                s_hooks.append(m_ulShadowMapIndex, clipper);
    if (m_bDrawShadow)
        if (_sSceneManager* manager = _sSceneManager::get(m_ulShadowSceneManagerID))
            manager->addModel(m_pShadowModel);
}

void cShadowingObject::destroy()
{
    cModelObject::destroy();
    releaseClippers(m_clippers);
    // The shadow model goes before the materials and the header it was built on.
    delete m_pShadowModel;
    m_pShadowModel = nullptr;
    releaseShadowMaterials(m_shadowMaterials);
    if (m_pShadowHeader) {
        m_pShadowHeader->unlink();
        m_pShadowHeader = nullptr;
    }
}

// ---- cShadowModelObject ----

cShadowModelObject::~cShadowModelObject()
{
    cShadowModelObject::destroy();
}

bool cShadowModelObject::arrange(const cShaderConfig* config, void*)
{
    if (!m_pSceneDatabase || !m_pDuplicator)
        return false;
    // A matrix entered before arrange() is used from the start; otherwise the models follow the
    // object's own.
    _sSerial::_sMatrix34* world = m_pAttachedWorld ? m_pAttachedWorld : &m_worldMatrix;
    for (int32_t i = 0; i < m_pSceneDatabase->getShapeHeaderNumber(); ++i) {
        // The duplicator keeps the header copies and hands the same one out again, so this object
        // owns only the models, and destroy() leaves the headers alone.
        _sSerial::_sShapeHeader* copy =
            m_pDuplicator->getDuplicatedShapeHeader(m_pSceneDatabase->getShapeHeader(i));
        if (!copy)
            continue;
        auto* model = new _sModel();
        model->initialize(copy);
        model->entryWorldMatrix(world);
        m_models.push_back(model);
    }
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        groups->attachShaderGroup(m_models, config);
    // Recorded after the shader groups are attached, so the map holds the material each shape has
    // once arranged.
    m_arrangedMaterials.clear();
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
            if (header->shape[s])
                m_arrangedMaterials[header->shape[s]] = header->shape[s]->state;
    }
    // Unlike createShadowModel(), this does not ask isShadowShape(): each model is offered to the
    // hook.
    if (cShadowingObject::s_hooks.create)
        for (_sModel* model : m_models)
            if (cShadowClipper* clipper =
                    cShadowingObject::s_hooks.create(model->getShapeHeader(), model->getWorldMatrix()))
                m_clippers.push_back(clipper);
    m_bArranged = true;
    return true;
}

void cShadowModelObject::draw(void*)
{
    // Only the models are added here; the clippers are submitted separately by clip(), so a caller
    // that needs both has to call both.
    if (_sSceneManager* manager = _sSceneManager::get(m_ulSceneManagerID))
        for (_sModel* model : m_models)
            manager->addModel(model);
}

void cShadowModelObject::entryWorldMatrix(_sSerial::_sMatrix34* m)
{
    // The pointer is kept, not the matrix, so it has to stay valid until another is entered; null
    // returns to the object's own matrix.
    m_pAttachedWorld = m;
    _sSerial::_sMatrix34* world = m ? m : &m_worldMatrix;
    for (_sModel* model : m_models)
        model->entryWorldMatrix(world);
    // The clippers were given their matrix when they were made, so they are told of the change as
    // well; otherwise they would go on using the former one.
    if (cShadowingObject::s_hooks.entryWorldMatrix)
        for (cShadowClipper* clipper : m_clippers)
            cShadowingObject::s_hooks.entryWorldMatrix(clipper, world);
}

void cShadowModelObject::clip()
{
    if (cShadowingObject::s_hooks.append)
        for (cShadowClipper* clipper : m_clippers)
            cShadowingObject::s_hooks.append(m_ulShadowMapIndex, clipper);
}

void cShadowModelObject::destroy()
{
    // The duplicator is not touched, since its copies may serve other objects; whoever owns it
    // destroys it.
    cModelObject::destroy();
    releaseClippers(m_clippers);
    releaseShadowMaterials(m_shadowMaterials);
}
