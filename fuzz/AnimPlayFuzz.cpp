// Fuzz target: an animation database of any bytes, loaded and registered as the game loads one,
// bound to a scene object and played over frames. The scene is one skeleton written by
// tools/scenegen (bones "root", "arm_L", "arm_R", "node0", "node1", the names the animation
// seeds use; root, arm_L and node0 carry models), the scene manager headless.
//
// Input: [bindings][mode][speed][clock][op count n][n op bytes][the database]. Bindings: low and
// high nibble for resources 0 and 1 (bits 0-1: by position, by name, by a matching table of the
// three searches; bit 2 left-right swapped; a high nibble of 0xF: no resource 1). Mode: bits 0-1
// the play mode, bit 2 the inclusive end frame, bit 3 a skeleton filter that binds translations.
// Speed: (byte - 128) / 16. Clock: bit 7 time steps, bits 0-6 the frames per second. Each op
// byte: bits 0-2 the step (a frame of the scene object, seek, suspend, restart, start, stop, a
// blended frame, poses and a copy), bit 3 which resource, bits 4-7 its value.
//
// Checked after every step: a frame seeked or stepped inside the range rule stays at or below
// the range's limit; an animation plays exactly while it is in the scene object's playing map;
// the poses come from bound nodes only; a copy of the scene object plays the same animations in
// the same state, frame and mode.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/Animation.h"
#include "anim/Environment.h"
#include "anim/SceneObject.h"
#include "anim/SkeletonFilter.h"
#include "anim/TransformAnimator.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/render/sScene.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "fuzz/FuzzSupport.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using fuzzsupport::check;
using pelo::Animation;
using pelo::SceneObject;

constexpr size_t kHEADER = 5;
constexpr const char* kBONES[] = {"root", "arm_L", "arm_R", "node0", "node1"};
constexpr uint32_t kFRAME_MS = 16;

// The scene manager, its camera and the scene database, once per process.
struct Stage
{
    _sSceneManager manager;
    _sCamera camera;
    scenegen::Bytes bytes;
    morvane::Serializer serializer;
    _sSerial::_sSceneDatabase* db = nullptr;

    Stage()
    {
        fuzzsupport::startObjectSystem();
        fuzzsupport::silenceOutput();
        fuzzsupport::requireClasses({pelo::AnimDatabase::__pClassObject});
        _sScene::initialize();
        if (!manager.initialize(1))
            return;
        camera.vEye = {0.0f, 0.0f, 10.0f};
        camera.setPerspective(0.5f, 1.5f, 1.0f, 100.0f);
        manager.attachCamera(&camera);
        manager.beginPacketList();
        // Bones 0, 1 and 3 carry models, so that node properties and baked records bind to model
        // nodes as well as to plain ones.
        scenegen::SceneSpec spec;
        spec.bones = uint32_t(sizeof kBONES / sizeof kBONES[0]);
        spec.shapeHeaders = 3;
        spec.boneLooks = {{0, 0.0f, 0.0f, 0.0f}, {1, 1.0f, 0.0f, 0.0f}, {-1, -1.0f, 0.0f, 0.0f},
                          {2, 0.0f, 1.0f, 0.0f}, {-1, 0.0f, -1.0f, 0.0f}};
        // The shader the seeds' colour entries name, so that their colours reach a material.
        spec.stateShaderNames = {"shader0"};
        bytes = scenegen::writeScene(spec);
        db = _sSerial::_sSceneDatabase::dynamicCast(serializer.deserializeFromMemory(
            bytes.data(), unsigned(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO));
        if (!db || db->skeleton.getSize() == 0)
            return;
        for (int i = 0; i < db->shapeHeader.getSize(); ++i)
            db->shapeHeader[i]->initialize();
        _sSerial::_sSkeleton* skeleton = db->skeleton[0];
        for (int i = 0; i < skeleton->bone.getSize(); ++i)
            skeleton->bone[i]->name.set(kBONES[i]);
    }
};

// The poses evaluatePoses hands out: every node one of the object's trees holds.
struct PoseCheck
{
    const SceneObject* object;
    uint32_t count = 0;
};

void takePose(_sSceneNode* node, const pelo::NodePose&, void* context)
{
    auto* poses = static_cast<PoseCheck*>(context);
    check(node != nullptr);
    bool found = false;
    for (uint32_t t = 0; t < poses->object->getTreeNumber() && !found; ++t)
        found = poses->object->getTree(t)->getNode(node->getID()) == node;
    check(found);
    ++poses->count;
}

Animation* bind(SceneObject& object, pelo::AnimDatabase* database, unsigned long id, uint8_t how)
{
    const bool swap = (how & 4) != 0;
    switch (how & 3) {
    case 0: return object.addResource(database, id, false, swap);
    case 1: return object.addResource(database, id, true, swap);
    default: {
        const std::vector<Animation::MatchingTableElement> table =
            (how & 1) ? object.createMatchingTableSwapLR(database)
                      : id == 0 ? object.createMatchingTable(database)
                                : object.createMatchingTableByName(database);
        return object.addResourceWithTable(database, table.empty() ? nullptr : table.data(), id,
                                           swap);
    }
    }
}

bool sameFrame(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

void checkPlaying(const SceneObject& object, const Animation* animation, unsigned long id)
{
    const auto found = object.getPlayingMap().find(uint16_t(id));
    const bool listed = found != object.getPlayingMap().end() && found->second == animation;
    if (animation->_state == Animation::kSTATE_PLAY)
        check(listed);
    if (animation->_state == Animation::kSTATE_STOP || animation->_state == Animation::kSTATE_SUSPEND)
        check(!listed);
}

void checkRange(const Animation* animation)
{
    const float limit = animation->_pSceneObject && animation->_pSceneObject->_bIncludeEndFrame
                            ? animation->_endFrame
                            : animation->_endFrame - 1.0f;
    check(!(animation->_currentFrame > limit));
}

void checkCopy(const SceneObject& object, Animation* const animations[2])
{
    std::unique_ptr<SceneObject> copy(object.clone());
    check(copy != nullptr);
    for (unsigned long id = 0; id < 2; ++id) {
        const Animation* source = animations[id];
        const Animation* copied = copy->getAnimation(id);
        if (!source) {
            check(!copied);
            continue;
        }
        check(copied != nullptr && copied != source);
        check(copied->_state == source->_state);
        check(copied->_playMode == source->_playMode);
        check(sameFrame(copied->_currentFrame, source->_currentFrame));
        check(sameFrame(copied->_speed, source->_speed));
        check(copied->_animatorNumber == source->_animatorNumber);
        check(copied->_cameraAnimatorNumber == source->_cameraAnimatorNumber);
        checkPlaying(*copy, copied, id);
    }
    copy->update();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Stage stage;
    check(stage.db != nullptr);
    if (size < kHEADER)
        return 0;
    const uint8_t bindings = data[0], mode = data[1], clock = data[4];
    const float speed = float(int(data[2]) - 128) / 16.0f;
    const size_t ops = std::min<size_t>(data[3], size - kHEADER);
    const uint8_t* steps = data + kHEADER;
    const uint8_t* bytes = steps + ops;
    const size_t length = size - kHEADER - ops;

    pelo::AnimDatabase* database = pelo::AnimDatabase::createFromMemory(bytes, length, 0);
    if (!database)
        return 0;
    const uint32_t savedMode = pelo::Environment::_updateMode;
    const uint16_t savedFps = pelo::Environment::_framePerSecond;
    pelo::Environment::_updateMode = clock >> 7;
    pelo::Environment::_framePerSecond = uint16_t(clock & 0x7F);
    _sSystem::ulUserExecuteStartTime = 1000;
    pelo::SkeletonFilter filter(pelo::SkeletonFilter::kMODE_BIND_TRANSLATION);
    {
        SceneObject object(&stage.manager, stage.db, false, SceneObject::kALL_SKELETONS, 4, 2, 4);
        object._bIncludeEndFrame = (mode & 4) != 0;
        if (mode & 8)
            object.setSkeletonFilter(&filter);
        Animation* animations[2] = {bind(object, database, 0, bindings & 0x0F), nullptr};
        if ((bindings >> 4) != 0x0F)
            animations[1] = bind(object, database, 1, uint8_t(bindings >> 4));
        for (Animation* a : animations)
            if (a)
                a->_speed = speed;
        if (animations[0])
            animations[0]->start(Animation::PLAY_MODE(mode & 3), 0.0f);
        for (size_t n = 0; n < ops; ++n) {
            const uint8_t op = steps[n];
            const unsigned long id = (op >> 3) & 1;
            Animation* a = animations[id];
            const float value = float(op >> 4) * 2.5f - 5.0f;
            bool ranged = false;
            switch (op & 7) {
            case 0:
                _sSystem::ulUserExecuteStartTime += kFRAME_MS;
                object.update();
                ranged = a && a->_state == Animation::kSTATE_PLAY;
                break;
            case 1:
                if (a) {
                    a->setCurrentFrame(value);
                    ranged = true;
                }
                break;
            case 2:
                if (a)
                    a->suspend();
                break;
            case 3:
                if (a)
                    a->restart();
                break;
            case 4:
                if (a)
                    a->start(Animation::PLAY_MODE((op >> 4) % 3), float(op >> 6));
                break;
            case 5:
                if (a)
                    a->stop(value);
                break;
            case 6:
                // The high bit picks the per-bone form (bones 0-3, the next bit closes the
                // setting); an open setting may outlive updates and replacements.
                if (a && (op & 0x80)) {
                    object.addAnimBlend(a, float((op >> 4) & 7) / 7.0f, 0.0f,
                                        uint16_t((op >> 4) & 3));
                    if (op & 0x40)
                        object.endAnimBlendSettingPerBone();
                } else if (a) {
                    object.addAnimBlend(a, float(op >> 4) / 15.0f);
                }
                _sSystem::ulUserExecuteStartTime += kFRAME_MS;
                object.update();
                break;
            default: {
                if (a) {
                    PoseCheck poses{&object};
                    a->evaluatePoses(&takePose, &poses);
                    check(poses.count <= a->_animatorNumber);
                }
                object.update(value);
                checkCopy(object, animations);
                break;
            }
            }
            for (unsigned long i = 0; i < 2; ++i)
                if (animations[i])
                    checkPlaying(object, animations[i], i);
            if (ranged)
                checkRange(a);
        }
    }
    database->destroy();
    pelo::Environment::_updateMode = savedMode;
    pelo::Environment::_framePerSecond = savedFps;
    return 0;
}
