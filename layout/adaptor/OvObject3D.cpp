#include "layout/adaptor/OvObject3D.h"

#include <cmath>

#include "anim/AnimDatabase.h"
#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvBlend.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvMotion.h"

namespace ovobject3d {

// The arguments the layout tool's model instances give their scene object: no culling, every
// skeleton, 32 animation resources, room for one blend, 32 per-bone blends.
constexpr bool kCULLING = false;
constexpr uint32_t kRESOURCE_TABLE = 32;
constexpr uint32_t kBLEND_NUMBER = 1;
constexpr uint32_t kPER_BONE_BLEND_NUMBER = 32;
// The motion's animation is resource 0 of the scene object.
constexpr unsigned long kMOTION_RESOURCE = 0;

_sSceneManager* currentSceneManager()
{
    return g_pEnv ? g_pEnv->GetSceneManager() : nullptr;
}

// A colour channel as the filter colour's byte: 255 above 1.0, else the product with 255
// truncated. Below 0 (and NaN) gives 0: the float-to-byte conversion is undefined there.
uint32_t filterByte(float value)
{
    if (value > 1.0f)
        return 255;
    if (!(value > 0.0f))
        return 0;
    return uint32_t(value * 255.0f);
}

bool isUvSet(int32_t set)
{
    return set >= 0 && set < int32_t(OvObject3D::kUV_SETS);
}

// The 3x4 rows of m under rows 0 to 2 of a 4x4 matrix, bottom row (0, 0, 0, 1).
void toMatrix44(const _sSerial::_sMatrix34& m, ZrMatrix* out)
{
    *out = _sSerial::_sMatrix44::unit;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = m.m[r][c];
}

} // namespace ovobject3d

OvObject3D::OvObject3D(OvModel* model, OvTexture* /*texture*/) : OvContainer(nullptr)
{
    if (model) {
        _pModel = model;
        _pSceneDatabase = model->GetSceneDatabase();
        model->AttachInstance(this);
    }
    _pSceneObject = new pelo::SceneObject(ovobject3d::currentSceneManager(), _pSceneDatabase,
                                          ovobject3d::kCULLING, pelo::SceneObject::kALL_SKELETONS,
                                          ovobject3d::kRESOURCE_TABLE, ovobject3d::kBLEND_NUMBER,
                                          ovobject3d::kPER_BONE_BLEND_NUMBER);
}

OvObject3D::~OvObject3D()
{
    if (_pModel)
        _pModel->DetachInstance(this);
    if (_pSceneObject) {
        _pSceneObject->destroy();
        delete _pSceneObject;
    }
}

void OvObject3D::databaseGone()
{
    // The trees point into the database's skeletons and shapes, the animation into nothing of it.
    if (_pSceneObject)
        _pSceneObject->destroy();
    _pSceneDatabase = nullptr;
    _pMotion = nullptr;
    _pMotionDatabase = nullptr;
    _motionDatabaseID = 0;
}

int OvObject3D::Destroy()
{
    SetDeleteDelay(1);
    return OvContainer::Destroy();
}

_sSerial::_sColor8 OvObject3D::ToFilterColor(const OvColorReal& c)
{
    using ovobject3d::filterByte;
    return _sSerial::_sColor8(filterByte(c.a) << 24 | filterByte(c.r) << 16 | filterByte(c.g) << 8
                              | filterByte(c.b));
}

_sTree* OvObject3D::GetFirstTree() const
{
    return _pSceneObject ? _pSceneObject->getTree(0) : nullptr;
}

int OvObject3D::Draw()
{
    if (!_pSceneObject || !g_pEnv)
        return 1;
    const OvAttribute* attribute = g_pEnv->GetAttribute();
    _sTree* tree = GetFirstTree();
    if (tree && attribute) {
        const uint32_t flags = attribute->flags;
        const bool forcedBlend = (flags & OvAttribute::kFLAG_FORCE_BLEND) != 0;
        bool forcedAlpha = forcedBlend;
        if (flags & OvAttribute::kFLAG_NO_FORCE_ALPHA)
            forcedAlpha = false;
        else if (flags & OvAttribute::kFLAG_FORCE_ALPHA)
            forcedAlpha = true;

        for (uint32_t set = 0; set < kUV_SETS; ++set)
            tree->setUVOffset(_sSerial::_sVector2d(_uvOffsetU[set], _uvOffsetV[set]), uint8_t(set));

        tree->enableForcedAlpha(forcedAlpha);
        // The models keep the low 8 bits of 255 times the transparency: an alpha past 1 would
        // wrap to a faint one, so it is held to 0 to 1 like the filter colour's channels.
        if (forcedAlpha)
            tree->setTransparency(float(ovobject3d::filterByte(attribute->color.a)) / 255.0f);

        const bool filter = attribute->isColorFilter();
        tree->enableFilterColor(filter);
        if (filter)
            tree->setFilterColor(ToFilterColor(attribute->color));

        tree->setEnalbleForcedBlendMode(forcedBlend);
        if (forcedBlend) {
            // A byte without a conversion leaves the engine's alpha blend.
            _sSceneState::BLEND_MODE mode = _sSceneState::kBLENDMODE_ADD;
            _sSceneState::BLEND_FACTOR source = _sSceneState::kBLENDFACTOR_SRCALPHA;
            _sSceneState::BLEND_FACTOR destination = _sSceneState::kBLENDFACTOR_INVSRCALPHA;
            toKOBlendModeAndFactor(attribute->blendMode, mode, source, destination);
            tree->setBlendMode(mode, source, destination);
        }

        tree->setSortGroup(g_pEnv->GetSortGroup());

        if (const ZrMatrix* current = g_pEnv->GetCurrentMatrix())
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    tree->mRootMatrix.m[r][c] = current->m[r][c];
    }
    _pSceneObject->toWorldMatrix();
    // Without a scene manager the trees would fall back to their own, which is none either.
    if (_pSceneObject->getSceneManager())
        _pSceneObject->addScene();
    return 1;
}

// ---- Motion ----

void OvObject3D::SetMotion(OvMotion* motion)
{
    _pMotion = motion;
    _pMotionDatabase = nullptr;
    _motionDatabaseID = 0;
    if (!_pSceneObject)
        return;
    _pSceneObject->destroyAllAnimation();
    pelo::AnimDatabase* database = motion ? motion->GetAnimDatabase() : nullptr;
    if (!database)
        return;
    _pSceneObject->addResource(database, ovobject3d::kMOTION_RESOURCE, true, false);
    _pSceneObject->startAnimation(pelo::Animation::kPLAY_MODE_KEEP, 0.0f);
    _pMotionDatabase = database;
    _motionDatabaseID = database->_databaseID;
}

bool OvObject3D::motionGone() const
{
    return _pMotionDatabase && _motionDatabaseID != 0
           && pelo::AnimDatabase::getByID(_motionDatabaseID) != _pMotionDatabase;
}

void OvObject3D::SetFrameMotion(float frame, const ZrMatrix* matrix)
{
    _frame = frame;
    if (!_pSceneObject)
        return;
    // The animators read the database's curves: a freed one must not be evaluated.
    if (motionGone()) {
        _pSceneObject->destroyAllAnimation();
        _pMotion = nullptr;
        _pMotionDatabase = nullptr;
        _motionDatabaseID = 0;
        return;
    }
    pelo::Animation* animation = _pSceneObject->getAnimation(ovobject3d::kMOTION_RESOURCE);
    if (!animation)
        return;
    animation->update(frame);
    if (!animation->isCameraAnimation() || !matrix)
        return;
    _sSceneManager* manager = ovobject3d::currentSceneManager();
    _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    if (!camera)
        return;
    ZrMatrix34 rows;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows.m[r][c] = matrix->m[r][c];
    camera->vEye = rows.transformPoint(camera->vEye);
    camera->vTarget = rows.transformPoint(camera->vTarget);
    camera->vUp = {0.0f, 1.0f, 0.0f};
    camera->setLookAt();
}

// ---- Nodes ----

bool OvObject3D::nodeMatrix(int32_t node, ZrMatrix* out) const
{
    const _sTree* tree = GetFirstTree();
    if (!tree)
        return false;
    // Ids are unsigned in the tree: a negative id finds no node and gives the identity.
    _sSerial::_sMatrix34 product = _sSerial::_sMatrix34::unit;
    for (const _sNode* n = tree->getNode(uint32_t(node)); n; n = n->getParent()) {
        // Only scene nodes carry a transform; the walk goes upwards, so each parent goes left.
        if (n->isType(_sNode::kTYPE_SCENE_NODE))
            product = static_cast<const _sSceneNode*>(n)->getLocalMatrix() * product;
    }
    ovobject3d::toMatrix44(product, out);
    return true;
}

int OvObject3D::GetNodeMatrix(ZrMatrix* result, int32_t node) const
{
    ZrMatrix m;
    if (!result || !nodeMatrix(node, &m))
        return 0;
    *result = m;
    return 1;
}

int OvObject3D::GetNodeConverted(ZrMatrix* result, const ZrMatrix* matrix, int32_t node) const
{
    ZrMatrix m;
    if (!result || !matrix || !nodeMatrix(node, &m))
        return 0;
    ZrMatrixCopy(result, matrix);
    ZrMatrixMul(result, &m);
    return 1;
}

int OvObject3D::GetNodeConverted(ZrMatrix* result, const TzVector* translation,
                                 const ZrRotation* rotation, const TzVector* scale,
                                 int32_t node) const
{
    ZrMatrix m;
    if (!result || !nodeMatrix(node, &m))
        return 0;
    ZrMatrixInit(result);
    if (translation)
        ZrMatrixTranslate(result, translation);
    if (rotation)
        ZrMatrixRotate(result, rotation);
    if (scale)
        ZrMatrixScale(result, scale);
    ZrMatrixMul(result, &m);
    return 1;
}

int32_t OvObject3D::GetNodeCount() const
{
    const _sTree* tree = GetFirstTree();
    return tree ? int32_t(tree->getNodeNumber(_sNode::kTYPE_NODE)) : 0;
}

int32_t OvObject3D::GetTextureSurfaceNumber() const
{
    if (!_pSceneDatabase)
        return 0;
    const int32_t count = _pSceneDatabase->getTextureNumber();
    return count < 0 ? 0 : count;
}

// ---- UV offsets ----

void OvObject3D::SetUvOffset(int32_t set, float u, float v)
{
    if (!ovobject3d::isUvSet(set))
        return;
    _uvOffsetU[set] = u;
    _uvOffsetV[set] = v;
}

void OvObject3D::GetUvOffset(int32_t set, float* u, float* v) const
{
    if (!ovobject3d::isUvSet(set))
        return;
    if (u)
        *u = _uvOffsetU[set];
    if (v)
        *v = _uvOffsetV[set];
}

void OvObject3D::AddUvOffset(int32_t set, float du, float dv)
{
    if (!ovobject3d::isUvSet(set))
        return;
    _uvOffsetU[set] += du;
    _uvOffsetV[set] += dv;
}
