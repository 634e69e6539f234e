#pragma once
// Node trees and scene objects for the animation tests: scene files written by tools/scenegen
// and read back, bones renamed and relinked as a test needs them, a registered scene manager
// with a camera, and databases registered through the registry's own load path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/SceneObject.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "tests/anim/AnimTestSupport.h"
#include "tools/scenegen/SceneGen.h"

namespace animscene {

// A scene database read back from a scenegen file. Bone i is named names[i] (or "bone<i>"),
// bone 0 is the root carrying header 0, every other bone its child unless parents says
// otherwise (-1: a further top-level bone).
struct Scene
{
    explicit Scene(std::vector<std::string> names, std::vector<int> parents = {},
                   scenegen::SceneSpec spec = {})
    {
        spec.bones = uint32_t(names.size());
        bytes = scenegen::writeScene(spec);
        db = _sSerial::_sSceneDatabase::dynamicCast(serializer.deserializeFromMemory(
            bytes.data(), unsigned(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO));
        if (!db)
            return;
        for (int i = 0; i < db->shapeHeader.getSize(); ++i)
            db->shapeHeader[i]->initialize();
        if (db->skeleton.getSize() == 0)
            return;
        _sSerial::_sSkeleton* s = db->skeleton[0];
        for (int i = 0; i < s->bone.getSize(); ++i)
            s->bone[i]->name.set(names[size_t(i)].c_str());
        if (!parents.empty())
            relink(s, parents);
    }
    ~Scene()
    {
        if (db)
            db->unlink();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Bone i becomes the child of bone parents[i], children in bone order.
    static void relink(_sSerial::_sSkeleton* s, const std::vector<int>& parents)
    {
        const int n = s->bone.getSize();
        for (int i = 0; i < n; ++i) {
            _sSerial::_sBone* b = s->bone[i];
            b->parentIndex = parents[size_t(i)];
            b->child = nullptr;
            b->sibling = nullptr;
            b->parent = parents[size_t(i)] >= 0 ? s->bone[parents[size_t(i)]] : nullptr;
        }
        for (int i = n - 1; i > 0; --i) {
            const int p = parents[size_t(i)];
            if (p < 0 || p >= n)
                continue;
            s->bone[i]->sibling = s->bone[p]->child;
            s->bone[p]->child = s->bone[i];
        }
    }

    // Appends the skeleton of other as a further skeleton of this database (other must stay
    // alive: its bones name its shape headers).
    void addSkeletonOf(const Scene& other)
    {
        const int n = db->skeleton.getSize();
        std::vector<_sSerial::_sSkeleton*> kept;
        for (int i = 0; i < n; ++i) {
            kept.push_back(db->skeleton[i]);
            kept.back()->link();
        }
        kept.push_back(other.db->skeleton[0]);
        kept.back()->link();
        db->skeleton.setArraySize(n + 1);
        for (int i = 0; i <= n; ++i) {
            db->skeleton.setItem(i, kept[size_t(i)]);
            kept[size_t(i)]->unlink();
        }
    }

    scenegen::Bytes bytes;
    morvane::Serializer serializer;
    _sSerial::_sSceneDatabase* db = nullptr;
};

// A database built by AnimTestSupport, written by the serializer and loaded and registered by
// the registry; destroyed at the end of the scope.
struct Registered
{
    explicit Registered(const animtest::DatabaseSpec& spec)
        : Registered(animtest::serializeDatabase(spec))
    {}
    explicit Registered(pelo::AnimDatabase* built) : Registered(animtest::serialize(built))
    {
        built->unlink();
    }
    explicit Registered(const animtest::Bytes& bytes)
    {
        db = pelo::AnimDatabase::createFromMemory(bytes.data(), bytes.size(), 0);
    }
    ~Registered()
    {
        if (db)
            db->destroy();
    }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;
    pelo::AnimDatabase* operator->() const { return db; }
    pelo::AnimDatabase* get() const { return db; }

    pelo::AnimDatabase* db = nullptr;
};

// A registered scene manager with a perspective camera attached, the scene tables it needs and
// a frame clock the test sets (the engine's frame time).
class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _sScene::initialize();
        ASSERT_TRUE(manager.initialize(1));
        camera.vEye = {0.0f, 0.0f, 10.0f};
        camera.setPerspective(0.5f, 1.5f, 1.0f, 100.0f);
        manager.attachCamera(&camera);
        manager.beginPacketList();
        savedClock = _sSystem::ulUserExecuteStartTime;
        setClock(1000);
    }
    void TearDown() override
    {
        manager.terminate();
        _sSystem::ulUserExecuteStartTime = savedClock;
    }

    static void setClock(uint32_t ms) { _sSystem::ulUserExecuteStartTime = ms; }

    // A scene object with every skeleton of scene's database.
    std::unique_ptr<pelo::SceneObject> sceneObject(const Scene& scene)
    {
        return std::make_unique<pelo::SceneObject>(&manager, scene.db, false,
                                                   pelo::SceneObject::kALL_SKELETONS, 32, 1, 32);
    }

    _sSceneManager manager;
    _sCamera camera;
    uint32_t savedClock = 0;
};

inline _sSceneNode* sceneNode(_sNode* node)
{
    return static_cast<_sSceneNode*>(node);
}

inline _sSerial::_sVector3d translationOf(_sNode* node)
{
    return sceneNode(node)->getLocalMatrix().getTranslation();
}

// The translation x of AnimTestSupport's animated entries at frame: its ramp from 0 to `frames`
// has flat tangents at both keys, so it eases in and out (Hermite h01).
inline float ramp(float frame, float frames = 60.0f)
{
    const float t = frame / frames;
    return frames * (3.0f * t * t - 2.0f * t * t * t);
}

inline bool near(const _sSerial::_sMatrix34& a, const _sSerial::_sMatrix34& b,
                 float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= tolerance))
                return false;
    return true;
}

} // namespace animscene
