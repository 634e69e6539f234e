#include "render/characters/cCharacterModel.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "anim/SceneObject.h"
#include "app/base/cFileUtil.h"
#include "core/morvane/ClassObject.h"
#include "core/nuvoset/ByteOrder.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/vertex/sVertexArray.h"
#include "render/cRenderer.h"
#include "render/characters/cEdgeDatabase.h"
#include "render/characters/cEdgeFlag.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/characters/cEdgeVBModel.h"
#include "render/characters/cFaceModel.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shadow/cShadowCamera.h"

using _sSerial::_sShapeHeader;
using _sSerial::_sState;

namespace {

constexpr uint32_t kSHADER_DESC_SKINNED = 0x8;
constexpr uint32_t kHEADER_FLAG_FACE = 0x2;
constexpr uint32_t kSHADOW_HEADER_NAME = 120;
// Texture tables are small; a larger file is not one.
constexpr size_t kMAX_TABLE_BYTES = 1u << 20;

const char* const kHeadParts[] = {"_face", "_fronthair", "_hair", "_neck"};

bool contains(const char* text, const char* part)
{
    return text && std::strstr(text, part) != nullptr;
}

const char* headerName(const _sModel* model)
{
    const _sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
    return header ? header->name.getText() : "";
}

const char* nodeName(const _sNode* node)
{
    return node->name.getText();
}

bool isVertexBlend(const _sModel* model)
{
    return model && model->isVertexBlendModel();
}

cShaderGroupManager* groups()
{
    return cRenderer::shaderGroupManager();
}

} // namespace

// ---- Parts ----

bool cCharacterModel::getHandModelInfo(const char* name, HandModelInfo& info)
{
    const char* at = name ? std::strstr(name, "_te_") : nullptr;
    if (!at)
        return false;
    at += 4;
    if (*at < '0' || *at > '9')
        return false;
    uint64_t shape = 0;
    while (*at >= '0' && *at <= '9') {
        shape = std::min<uint64_t>(shape * 10 + uint64_t(*at - '0'), 0xFFFFFFFFu);
        ++at;
    }
    info.shape = uint32_t(shape);
    info.side = *at == 'R' ? kHAND_SIDE_RIGHT : kHAND_SIDE_LEFT;
    return true;
}

bool cCharacterModel::getEyeModelId(const char* name, uint32_t* id)
{
    const char* at = name ? std::strstr(name, "_EX") : nullptr;
    if (!at)
        return false;
    at += 3;
    uint64_t value = 0;
    while (*at >= '0' && *at <= '9') {
        value = std::min<uint64_t>(value * 10 + uint64_t(*at - '0'), 0xFFFFFFFFu);
        ++at;
    }
    *id = uint32_t(value);
    return true;
}

bool cCharacterModel::isHeadPartName(const char* name)
{
    for (const char* part : kHeadParts)
        if (contains(name, part))
            return true;
    return false;
}

bool cCharacterModel::isShadowShapeHeader(const _sShapeHeader* header)
{
    return header && isHeadPartName(header->name.getText());
}

_sState* cCharacterModel::getState(const std::vector<_sState*>& materials,
                                   const char* materialName, const char* shaderName)
{
    for (_sState* s : materials)
        if (std::strcmp(s->name.getText(), materialName) == 0
            && std::strcmp(s->shaderName.getText(), shaderName) == 0)
            return s;
    return nullptr;
}

float cCharacterModel::computeEdgeTransparency(const _sSerial::_sMatrix34& faceBase,
                                               const _sSerial::_sMatrix44& projectionView,
                                               float minAlpha, float maxAlpha, float scale,
                                               float bias)
{
    const _sSerial::_sVector3d t = faceBase.getTranslation();
    const _sSerial::_sVector4d low = projectionView.transform({t.x, t.y - 1.5f, t.z, 1.0f});
    const _sSerial::_sVector4d high = projectionView.transform({t.x, t.y + 0.2f, t.z, 1.0f});
    const float y1 = low.y / low.w, y2 = high.y / high.w;
    float alpha = std::fabs(y1 - y2) * 0.5f * scale + bias;
    // A point at the camera plane gives no finite height: the bias alone.
    if (!std::isfinite(alpha))
        alpha = bias;
    alpha = std::min(alpha, maxAlpha);
    alpha = std::max(alpha, minAlpha);
    return alpha;
}

_sSerial::_sMatrix34 cCharacterModel::computeClipperMatrix(const _sSerial::_sMatrix34& faceBase)
{
    _sSerial::_sMatrix34 m = faceBase;
    const float a = float(-M_PI / 2), b = float(M_PI);
    for (int r = 0; r < 3; ++r) {
        const float c0 = m.m[r][0], c2 = m.m[r][2];
        m.m[r][0] = c0 * std::cos(a) - c2 * std::sin(a);
        m.m[r][2] = c2 * std::cos(a) + c0 * std::sin(a);
    }
    for (int r = 0; r < 3; ++r) {
        const float c1 = m.m[r][1], c2 = m.m[r][2];
        m.m[r][1] = c1 * std::cos(b) + c2 * std::sin(b);
        m.m[r][2] = c2 * std::cos(b) - c1 * std::sin(b);
    }
    return m;
}

std::vector<std::string> cCharacterModel::readTextureTable(const uint8_t* data, uint64_t size,
                                                          uint32_t sets)
{
    std::vector<std::string> names;
    uint64_t at = 0;
    for (uint64_t i = 0; i < uint64_t(sets) * 2; ++i) {
        if (size - at < 4)
            break;
        const uint32_t length = nuvo::loadLE<uint32_t>(data + at);
        at += 4;
        if (length > kMAX_TEXTURE_NAME || length > size - at)
            break;
        names.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    // Names come in pairs; a half pair is dropped.
    names.resize(names.size() & ~size_t(1));
    return names;
}

// ---- Assembling ----

bool cCharacterModel::initialize(const char* name, _sSerial::_sSceneDatabase* textureDatabase,
                                 const char* bodyPath, const char* facePath,
                                 const char* edgeFlagPath, const char* edgeDatabasePath,
                                 const char* textureTablePath, bool loadEdgeDatabase)
{
    std::snprintf(m_name, sizeof m_name, "%s", name ? name : "");
    m_pBody = bodyPath && *bodyPath ? cFileUtil::createSceneDatabaseFromFile(bodyPath) : nullptr;
    if (!m_pBody) {
        cRenderer::outputDebugString("<cCharacterModel> body %s of %s does not load\n",
                                     bodyPath ? bodyPath : "", m_name);
        return false;
    }
    m_pBody->deleteTextureFile();
    if (edgeDatabasePath && *edgeDatabasePath && loadEdgeDatabase)
        deserializeEdgeDatabase(edgeDatabasePath);

    m_pSceneObject = new pelo::SceneObject(_sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME),
                                           m_pBody, false, pelo::SceneObject::kALL_SKELETONS, 32,
                                           1, 32);
    m_pSceneObject->update();
    m_pTree = m_pSceneObject->getTree(0);

    if (edgeFlagPath && *edgeFlagPath)
        loadEdgeFlag(edgeFlagPath);
    if (!m_pEdgeDatabase) {
        m_pEdgeDatabase = new cEdgeDatabase;
        m_pEdgeDatabase->initialize();
    }
    if (facePath && *facePath) {
        m_pFace = new cFaceModel;
        if (!m_pFace->initialize(facePath)) {
            cRenderer::outputDebugString("<cCharacterModel> face %s of %s does not load\n",
                                         facePath, m_name);
            return false;
        }
    }
    if (m_pFace)
        replaceFaceShape(m_pTree, m_pFace);
    else
        cRenderer::outputDebugString("<cCharacterModel> キャラクタ(%s)に顔がありません。\n", m_name);

    refreshModelArray();
    createToonMaterials();
    if (groups())
        groups()->attachShaderGroup(m_models, nullptr);
    for (_sState* s : m_toonMaterials)
        if (s->fillType == 2 && contains(s->name.getText(), "_lens"))
            m_lensMaterials.push_back(s);
    createEdgeModels();
    if (groups())
        groups()->attachShaderGroup(m_edgeModels, nullptr);
    createCloneStates("shadowMapW2");
    createShadowModels();
    createShadowClippers();

    if (m_pFace) {
        _sModel* faceModel = nullptr;
        for (_sModel* m : m_models)
            if (contains(headerName(m), "_face"))
                faceModel = m;
        const _sShapeHeader* header = faceModel ? faceModel->getShapeHeader() : nullptr;
        if (header && header->shape.getSize() > 0 && header->shape[0])
            m_pFace->initializeTexture(header->shape[0]->state);
    }
    if (textureTablePath && *textureTablePath && textureDatabase)
        readExpressionTextures(textureDatabase, textureTablePath);
    registerHands();
    if (m_hands[kHAND_SIDE_RIGHT][0][kSLOT_BODY])
        setHand(kHAND_SIDE_RIGHT, kHAND_SHAPE_DEFAULT);
    if (m_hands[kHAND_SIDE_LEFT][0][kSLOT_BODY])
        setHand(kHAND_SIDE_LEFT, kHAND_SHAPE_DEFAULT);
    updateEyeModelMap();
    if (m_eyes.count(0))
        setEye(0);
    setLensOpacity(kLENS_OPACITY);
    m_bMistLens = false;
    refreshVisibleModelArray();
    return true;
}

void cCharacterModel::refreshModelArray()
{
    m_models.clear();
    for (_sNode* n = m_pTree ? m_pTree->getRoot() : nullptr; n; n = n->getNext()) {
        if (!n->isType(_sNode::kTYPE_MODEL_NODE))
            continue;
        if (_sModel* model = static_cast<_sModelNode*>(n)->getModel())
            m_models.push_back(model);
    }
}

void cCharacterModel::createToonMaterials()
{
    for (_sModel* model : m_models) {
        _sShapeHeader* header = model->getShapeHeader();
        for (int32_t i = 0; header && i < header->shape.getSize(); ++i) {
            _sSerial::_sShape* shape = header->shape[i];
            _sState* material = shape ? shape->state : nullptr;
            if (!material)
                continue;
            const char* shader = "sorvelS";
            if (material->shaderDesc & kSHADER_DESC_SKINNED)
                shader = isShadowShapeHeader(header) ? "sorvelSW2" : "sorvelW2";
            _sState* toon = getState(m_toonMaterials, material->name.getText(), shader);
            if (!toon) {
                toon = static_cast<_sState*>(morvane::ClassObject::clone(material, true));
                if (!toon)
                    continue;
                toon->shaderName.set(shader);
                m_toonMaterials.push_back(toon);
            }
            shape->state = toon;
        }
        model->setSortGroup(1);
    }
}

void cCharacterModel::createNeighborModelArray(std::vector<_sModel*>* out, _sModel* model) const
{
    out->clear();
    const char* own = headerName(model);
    static const char* const kSide[2] = {"_handR_", "_handL_"};
    static const char* const kDefault[2] = {"_handR_DEFAULT_", "_handL_DEFAULT_"};
    for (_sModel* candidate : m_models) {
        if (!isVertexBlend(candidate)
            || !cEdgeVBModel::isEdgeModelSource(static_cast<_sVertexBlendModel*>(candidate)))
            continue;
        const char* name = headerName(candidate);
        bool excluded = false;
        for (int side = 0; side < 2 && !excluded; ++side) {
            if (!contains(name, kSide[side]))
                continue;
            excluded = contains(own, kSide[side]) || !contains(name, kDefault[side]);
        }
        if (!excluded)
            out->push_back(candidate);
    }
}

void cCharacterModel::createEdgeModels()
{
    for (_sModel* model : m_models) {
        if (!isVertexBlend(model))
            continue;
        auto* source = static_cast<_sVertexBlendModel*>(model);
        if (!cEdgeVBModel::isEdgeModelSource(source))
            continue;
        std::vector<_sModel*> neighbours;
        createNeighborModelArray(&neighbours, model);
        auto* edge = new cEdgeVBModel;
        edge->initialize(m_pEdgeDatabase, &neighbours, source, &m_edgeFlags, m_pFace);
        _sShapeHeader* header = edge->getShapeHeader();
        if (!header || header->shape.getSize() == 0) {
            delete edge;
            continue;
        }
        edge->entryWorldMatrix(source->getWorldMatrix());
        for (int32_t i = 0; i < header->shape.getSize(); ++i)
            if (header->shape[i] && header->shape[i]->state)
                header->shape[i]->state->shaderName.set("edgeW2");
        m_edgeModels.push_back(edge);
        if (source->getShapeHeader()->flag & kHEADER_FLAG_FACE)
            m_faceEdgeModels.push_back(edge);
    }
}

void cCharacterModel::createCloneStates(const char* shaderName)
{
    m_shadowMapMaterials.clear();
    for (_sModel* model : m_models) {
        if (!isVertexBlend(model))
            continue;
        _sShapeHeader* header = model->getShapeHeader();
        for (int32_t i = 0; header && i < header->shape.getSize(); ++i) {
            _sState* material = header->shape[i] ? header->shape[i]->state : nullptr;
            if (!material || m_shadowMapMaterials.count(material))
                continue;
            auto* clone = static_cast<_sState*>(morvane::ClassObject::clone(material, true));
            if (!clone)
                continue;
            clone->shaderName.set(shaderName);
            // Depth only: the casters need no textures.
            clone->texture.setArraySize(0);
            clone->textureRef.setArraySize(0);
            if (groups())
                groups()->attachShaderGroup(clone, nullptr);
            m_shadowMapMaterials[material] = clone;
        }
    }
}

void cCharacterModel::createShadowModels()
{
    for (_sModel* model : m_models) {
        if (!isVertexBlend(model))
            continue;
        _sShapeHeader* source = model->getShapeHeader();
        if (!isShadowShapeHeader(source) || source->shape.getSize() == 0)
            continue;
        _sShapeHeader* header = _sShapeHeader::_create();
        const int32_t n = source->shape.getSize();
        header->createShape(uint32_t(n));
        header->flag = source->flag;
        header->BBoxCenter = source->BBoxCenter;
        header->BBoxSize = source->BBoxSize;
        header->BSphere = source->BSphere;
        char name[kSHADOW_HEADER_NAME + 8];
        std::snprintf(name, sizeof name, "%.*s_shadow", int(kSHADOW_HEADER_NAME),
                      source->name.getText());
        header->name.set(name);
        for (int32_t i = 0; i < n; ++i) {
            const _sSerial::_sShape* from = source->shape[i];
            _sSerial::_sShape* to = header->shape[i];
            if (!from || !to)
                continue;
            to->displayList = from->displayList;
            auto it = m_shadowMapMaterials.find(from->state);
            to->state = it != m_shadowMapMaterials.end() ? it->second : from->state;
            to->BBoxCenter = from->BBoxCenter;
            to->BBoxSize = from->BBoxSize;
            to->BSphere = from->BSphere;
        }
        header->initialize();
        auto* shadow = new _sVertexBlendModel;
        shadow->initialize(header);
        auto* vb = static_cast<_sVertexBlendModel*>(model);
        shadow->entryWorldMatrix(vb->getWorldMatrix());
        shadow->setVertexBlendMtx(vb->getVertexBlendMtxList(), vb->getVertexBlendMtxNumber());
        m_shadowModels.push_back(shadow);
    }
}

void cCharacterModel::createShadowClippers()
{
    if (!m_pTree)
        return;
    std::vector<_sModelNode*> heads;
    for (_sNode* n = m_pTree->getRoot(); n; n = n->getNext()) {
        if (!n->isType(_sNode::kTYPE_MODEL_NODE))
            continue;
        auto* node = static_cast<_sModelNode*>(n);
        if (node->getModel() && isShadowShapeHeader(node->getModel()->getShapeHeader()))
            heads.push_back(node);
    }
    _sNode* kao = m_pTree->getNodeByName("kao", 0);
    if (!kao || !kao->isType(_sNode::kTYPE_SCENE_NODE))
        return;
    m_pFaceBase = static_cast<_sSceneNode*>(kao)->getWorldMatrixPtr();
    const _sSerial::_sVector3d base = m_pFaceBase->getTranslation();
    for (_sModelNode* node : heads) {
        const _sShapeHeader* header = node->getModel()->getShapeHeader();
        auto* clipper = new cShadowClipper;
        const _sSerial::_sVector3d centre(header->BBoxCenter.x - base.x,
                                          header->BBoxCenter.y - base.y,
                                          header->BBoxCenter.z - base.z);
        clipper->initialize(centre, header->BBoxSize, &m_mClipper);
        m_shadowClippers.push_back(clipper);
    }
}

void cCharacterModel::readExpressionTextures(_sSerial::_sSceneDatabase* textures, const char* path)
{
    std::string bytes;
    if (!m_pFace || cFileUtil::readFile(path, kMAX_TABLE_BYTES, &bytes) != cFileUtil::READ_OK)
        return;
    const uint32_t sets = m_pFace->getExpressionNumber() / cFaceModel::kTARGETS_PER_EXPRESSION;
    const std::vector<std::string> names =
        readTextureTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), sets);
    if (names.size() < size_t(sets) * 2)
        cRenderer::outputDebugString("<cCharacterModel> %s: texture table %s ends after %zu sets\n",
                                     m_name, path, names.size() / 2);
    for (size_t i = 0; i + 1 < names.size(); i += 2)
        m_pFace->setTextureImage(uint32_t(i / 2), textures->getTextureImageByName(names[i].c_str()),
                                 textures->getTextureImageByName(names[i + 1].c_str()));
}

void cCharacterModel::registerHands()
{
    const std::vector<_sModel*> edges(m_edgeModels.begin(), m_edgeModels.end());
    const std::vector<_sModel*> shadows(m_shadowModels.begin(), m_shadowModels.end());
    const std::vector<_sModel*>* lists[kSLOTS] = {&m_models, &edges, &shadows};
    for (int slot = 0; slot < kSLOTS; ++slot) {
        for (_sModel* model : *lists[slot]) {
            const char* name = headerName(model);
            HandModelInfo info;
            if (!contains(name, "_te_"))
                continue;
            if (!getHandModelInfo(name, info) || info.shape >= kHAND_SHAPES) {
                cRenderer::outputDebugString("<cCharacterModel> %s: hand model %s has no pose "
                                             "slot\n",
                                             m_name, name);
                continue;
            }
            m_hands[info.side][info.shape][slot] = model;
        }
    }
}

// ---- Poses and switches ----

void cCharacterModel::refreshVisibleModelArray()
{
    m_visibleModels.clear();
    if (!m_bOnlyEdge)
        for (_sModel* m : m_models)
            if (!(m->getFlags() & _sModel::kFLAG_HIDE))
                m_visibleModels.push_back(m);
    for (_sModel* m : m_edgeModels)
        if (!(m->getFlags() & _sModel::kFLAG_HIDE))
            m_visibleModels.push_back(m);
}

void cCharacterModel::setEnableOnlyShowEdge(bool on)
{
    m_bOnlyEdge = on;
    refreshVisibleModelArray();
}

void cCharacterModel::setLensOpacity(uint8_t opacity)
{
    for (_sState* s : m_lensMaterials)
        s->opacity = opacity;
    m_ucLensOpacity = opacity;
}

void cCharacterModel::setEnableMistLens(bool on)
{
    setLensOpacity(on ? kMIST_OPACITY : kLENS_OPACITY);
    m_bMistLens = on;
}

void cCharacterModel::setHand(HAND_SIDE_ID side, HAND_SHAPE_ID shape)
{
    if (side >= kHAND_SIDES || shape >= kHAND_SHAPES || !m_hands[side][shape][kSLOT_BODY])
        return;
    for (uint32_t s = 0; s < kHAND_SHAPES; ++s)
        for (_sModel* m : m_hands[side][s])
            if (m)
                m->enableHide(true);
    for (_sModel* m : m_hands[side][shape])
        if (m)
            m->enableHide(false);
    refreshVisibleModelArray();
}

uint32_t cCharacterModel::getHand(HAND_SIDE_ID side) const
{
    for (uint32_t s = 0; side < kHAND_SIDES && s < kHAND_SHAPES; ++s) {
        const _sModel* m = m_hands[side][s][kSLOT_BODY];
        if (m && !(m->getFlags() & _sModel::kFLAG_HIDE))
            return s;
    }
    return 0;
}

bool cCharacterModel::isAvailableHand(HAND_SIDE_ID side, uint32_t shape) const
{
    return side < kHAND_SIDES && shape < kHAND_SHAPES && m_hands[side][shape][kSLOT_BODY];
}

void cCharacterModel::updateEyeModelMap()
{
    m_eyes.clear();
    for (_sNode* n = m_pTree ? m_pTree->getRoot() : nullptr; n; n = n->getNext()) {
        if (std::strcmp(nodeName(n), "eye_ctrl") != 0)
            continue;
        for (_sNode* pose = n->getChild(); pose; pose = pose->getSibling()) {
            uint32_t id;
            if (!getEyeModelId(nodeName(pose), &id)) {
                cRenderer::outputDebugString("<cCharacterModel> %s: eye pose %s has no _EX id\n",
                                             m_name, nodeName(pose));
                continue;
            }
            std::vector<_sModel*>& models = m_eyes[id];
            for (_sNode* c = pose->getChild(); c; c = c->getSibling())
                if (c->isType(_sNode::kTYPE_MODEL_NODE) && static_cast<_sModelNode*>(c)->getModel())
                    models.push_back(static_cast<_sModelNode*>(c)->getModel());
        }
    }
}

void cCharacterModel::setEye(uint32_t eyeId)
{
    if (!m_eyes.count(eyeId)) {
        if (!m_eyes.count(0))
            return;
        eyeId = 0;
    }
    if (eyeId == m_ulEye)
        return;
    m_ulEye = eyeId;
    for (auto& [id, models] : m_eyes)
        for (_sModel* m : models)
            m->enableHide(id != eyeId);
    refreshVisibleModelArray();
}

void cCharacterModel::setExpression(uint32_t a, uint32_t b, float weight)
{
    if (!m_pFace)
        return;
    m_pFace->blend(0, a, b, weight);
    for (cEdgeVBModel* edge : m_faceEdgeModels)
        edge->updateVertexArray();
}

void cCharacterModel::setExpression(uint32_t a, uint32_t pronunciationA, uint32_t b,
                                    uint32_t pronunciationB, float weight)
{
    setExpression(a * kPRONUNCIATIONS + pronunciationA, b * kPRONUNCIATIONS + pronunciationB,
                  weight);
}

uint32_t cCharacterModel::getExpressionNumber() const
{
    return m_pFace ? m_pFace->getExpressionNumber() : 0;
}

void cCharacterModel::setTextureImage(uint32_t index, _sSerial::_sTextureImage* base,
                                      _sSerial::_sTextureImage* highlight)
{
    if (m_pFace)
        m_pFace->setTextureImage(index, base, highlight);
}

bool cCharacterModel::appendCircleShadow(_sShapeHeader* shape)
{
    _sNode* target = nullptr;
    for (_sNode* n = m_pTree ? m_pTree->getRoot() : nullptr; n && !target; n = n->getNext())
        if (contains(nodeName(n), "Shadow"))
            target = n;
    if (!target || !shape || shape->shape.getSize() == 0 || !shape->shape[0])
        return false;
    auto* header = static_cast<_sShapeHeader*>(morvane::ClassObject::clone(shape, true));
    if (!header)
        return false;
    _sState* from = header->shape[0] ? header->shape[0]->state : nullptr;
    auto* material = from ? static_cast<_sState*>(morvane::ClassObject::clone(from, true)) : nullptr;
    if (material) {
        if (groups())
            groups()->attachShaderGroup(material, nullptr);
        header->shape[0]->state = material;
        m_toonMaterials.push_back(material);
    }
    header->initialize();
    if (m_pCircleShadowShape)
        m_pCircleShadowShape->unlink();
    m_pCircleShadowShape = header;
    auto* model = new _sModel;
    model->initialize(header);
    m_pCircleShadowNode = new _sModelNode(0, nullptr, 9);
    m_pCircleShadowNode->setModel(model);
    m_pCircleShadowNode->name.set("CircleShadow");
    target->addChild(m_pCircleShadowNode);
    refreshModelArray();
    refreshVisibleModelArray();
    return true;
}

// ---- Frame ----

void cCharacterModel::update()
{
    if (m_pSceneObject)
        m_pSceneObject->update();
}

void cCharacterModel::draw(uint32_t sceneManagerId, float minAlpha, float maxAlpha,
                           float alphaScale, float alphaBias)
{
    if (!m_bVisible)
        return;
    _sSceneManager* manager = _sSceneManager::get(sceneManagerId);
    if (manager)
        for (_sModel* m : m_visibleModels)
            manager->addModel(m);
    if (m_bDrawShadow) {
        if (!m_pFaceBase)
            return;
        m_mClipper = computeClipperMatrix(*m_pFaceBase);
        if (cRenderer* renderer = cRenderer::_pInstance)
            for (cShadowClipper* c : m_shadowClippers)
                renderer->appendShadowClipper(cRenderer::kSHADOW_CLIPPER_CHARACTER, c);
        if (_sSceneManager* shadow = _sSceneManager::get(cRenderer::kSCENE_MANAGER_CHARACTERSHADOWMAP))
            for (_sVertexBlendModel* m : m_shadowModels)
                if (!(m->getFlags() & _sModel::kFLAG_HIDE))
                    shadow->addModel(m);
    }
    const _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    if (!m_pFaceBase || !camera)
        return;
    _sSerial::_sMatrix44 projectionView;
    projectionView.setMul(camera->mProjection, camera->mView);
    const float t = computeEdgeTransparency(*m_pFaceBase, projectionView, minAlpha, maxAlpha,
                                            alphaScale, alphaBias);
    for (_sModel* m : m_edgeModels)
        m->setTransparency(t);
}

// ---- Files ----

void cCharacterModel::loadEdgeFlag(const char* path)
{
    auto* flag = new cEdgeFlag;
    flag->initialize(path);
    m_edgeFlags.push_back(flag);
}

bool cCharacterModel::deserializeEdgeDatabase(const char* path)
{
    if (!m_pEdgeDatabase)
        m_pEdgeDatabase = new cEdgeDatabase;
    m_pEdgeDatabase->initialize();
    return m_pEdgeDatabase->deserialize(path);
}

void cCharacterModel::serializeEdgeDatabase(const char* path) const
{
    if (m_pEdgeDatabase)
        m_pEdgeDatabase->serialize(path);
}

// ---- Face installation ----

void cCharacterModel::replaceFaceShape(_sTree* tree, cFaceModel* face)
{
    _sShapeHeader* faceHeader = face ? face->getShapeHeader() : nullptr;
    _sModel* body = nullptr;
    for (_sNode* n = tree ? tree->getRoot() : nullptr; n && !body; n = n->getNext())
        if (n->isType(_sNode::kTYPE_VB_MODEL_NODE) && contains(nodeName(n), "_face"))
            body = static_cast<_sModelNode*>(n)->getModel();
    _sShapeHeader* header = body ? body->getShapeHeader() : nullptr;
    if (!header || !faceHeader) {
        cRenderer::outputDebugString("<cCharacterModel> the body has no _face vertex-blend node: "
                                     "the face is not installed\n");
        return;
    }
    _sSerial::_sGeometry* g = header->shape.getSize() > 0 && header->shape[0]
                                      && header->shape[0]->displayList
                                  ? header->shape[0]->displayList->geometry
                                  : nullptr;
    face->setSkinningParams(header);
    const int32_t n = faceHeader->shape.getSize();
    header->createShape(uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const _sSerial::_sShape* from = faceHeader->shape[i];
        _sSerial::_sShape* to = header->shape[i];
        if (!from || !to)
            continue;
        to->state = from->state;
        to->displayList = from->displayList;
        to->BBoxCenter = from->BBoxCenter;
        to->BBoxSize = from->BBoxSize;
        to->BSphere = from->BSphere;
    }
    header->flag |= kHEADER_FLAG_FACE;
    header->initialize();
    body->initialize(header);

    _sSerial::_sDisplayList* first = n > 0 && faceHeader->shape[0] ? faceHeader->shape[0]->displayList
                                                                  : nullptr;
    _sSerial::_sGeometry* f = first ? first->geometry : nullptr;
    if (!g || !f || f->vertexDesc != g->vertexDesc || f->strideSize != g->strideSize
        || !cEdgeGeometry::isReadable(g) || !cEdgeGeometry::isReadable(f)) {
        cRenderer::outputDebugString("<cCharacterModel> the face's vertices differ from the "
                                     "body's: not merged, expressions do nothing\n");
        return;
    }
    const uint32_t n0 = g->vertexNumber, s0 = g->vertexSize;
    // Every face index moves up by n0 and must stay a 16-bit index.
    if (uint64_t(n0) + f->vertexNumber > cEdgeGeometry::kMAX_VERTICES) {
        cRenderer::outputDebugString("<cCharacterModel> face and body exceed 65,535 vertices: not "
                                     "merged, expressions do nothing\n");
        return;
    }
    std::vector<uint8_t> kept(cEdgeGeometry::getVertexData(g), cEdgeGeometry::getVertexData(g) + s0);
    g->vertexArray->setVertexNumber(n0 + f->vertexNumber);
    uint8_t* data = cEdgeGeometry::getVertexData(g);
    if (!data || g->getVertexArrayBytes() < uint64_t(s0) + f->vertexSize) {
        // The array could not grow: put the body back as it was.
        g->vertexArray->setVertexNumber(n0);
        if (cEdgeGeometry::getVertexData(g))
            std::memcpy(cEdgeGeometry::getVertexData(g), kept.data(), s0);
        return;
    }
    std::memcpy(data, kept.data(), s0);
    std::memcpy(data + s0, cEdgeGeometry::getVertexData(f), f->vertexSize);
    g->vertexSize = s0 + f->vertexSize;
    g->vertexNumber = n0 + f->vertexNumber;
    g->terminate();
    g->initialize();

    std::set<_sSerial::_sDisplayList*> lists;
    for (int32_t i = 0; i < n; ++i)
        if (faceHeader->shape[i] && faceHeader->shape[i]->displayList)
            lists.insert(faceHeader->shape[i]->displayList);
    std::set<const _sSerial::_sDisplayList*> owners;
    for (_sSerial::_sDisplayList* list : lists) {
        list->geometry = g;
        // The draw range of every primitive list moves with its indices.
        for (int32_t p = 0; p < list->primitiveList.getSize(); ++p) {
            if (_sSerial::_sPrimitiveList* primitive = list->primitiveList[p]) {
                primitive->startNumber += n0;
                primitive->endNumber += n0;
            }
        }
        const _sSerial::_sDisplayList* owner = list->getChainEnd();
        if (!owner || !owners.insert(owner).second)
            continue;
        auto* indices = const_cast<_sSerial::_sDisplayList*>(owner);
        for (int32_t k = 0; k < indices->index.getSize(); ++k)
            if (indices->index[k] != _sSerial::_sDisplayList::kRESTART_INDEX)
                indices->index[k] = uint16_t(indices->index[k] + n0);
        const uint32_t buffer = owner->getIndexBufferObjectID();
        if (!buffer || indices->index.getSize() == 0)
            continue;
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer);
        void* mapped = glMapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
        // The buffer holds the owner's indices, or fewer after a restart conversion.
        if (mapped && owner->indexBufferNumber <= uint32_t(indices->index.getSize()))
            std::memcpy(mapped, indices->index.getData(), size_t(owner->indexBufferNumber) * 2);
        glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    face->setDestination(g, s0, header);
}

// ---- Release ----

void cCharacterModel::destroy()
{
    m_pCircleShadowNode = nullptr;
    m_visibleModels.clear();
    m_eyes.clear();
    m_ulEye = kNO_EYE;
    std::memset(m_hands, 0, sizeof m_hands);
    if (groups()) {
        groups()->detachShaderGroup(m_edgeModels);
        groups()->detachShaderGroup(m_models);
    }
    for (_sModel* m : m_edgeModels)
        delete m;
    m_edgeModels.clear();
    m_faceEdgeModels.clear();
    for (cEdgeFlag* f : m_edgeFlags)
        delete f;
    m_edgeFlags.clear();
    if (m_pFace) {
        m_pFace->destroy();
        delete m_pFace;
        m_pFace = nullptr;
    }
    for (cShadowClipper* c : m_shadowClippers) {
        c->destroy();
        delete c;
    }
    m_shadowClippers.clear();
    for (_sVertexBlendModel* m : m_shadowModels) {
        if (_sShapeHeader* header = m->getShapeHeader())
            header->unlink();
        delete m;
    }
    m_shadowModels.clear();
    for (auto& [source, clone] : m_shadowMapMaterials) {
        if (groups())
            groups()->detachShaderGroup(clone);
        clone->unlink();
    }
    m_shadowMapMaterials.clear();
    m_models.clear();
    m_lensMaterials.clear();
    for (_sState* s : m_toonMaterials)
        s->unlink();
    m_toonMaterials.clear();
    if (m_pCircleShadowShape) {
        m_pCircleShadowShape->unlink();
        m_pCircleShadowShape = nullptr;
    }
    if (m_pEdgeDatabase) {
        m_pEdgeDatabase->destroy();
        delete m_pEdgeDatabase;
        m_pEdgeDatabase = nullptr;
    }
    if (m_pSceneObject) {
        m_pSceneObject->destroy();
        delete m_pSceneObject;
        m_pSceneObject = nullptr;
    }
    m_pTree = nullptr;
    m_pFaceBase = nullptr;
    if (m_pBody) {
        m_pBody->destroy();
        m_pBody = nullptr;
    }
}
