/*
 * Plays one character of a cut: each update turns one frame of a node track and a face track into
 * local matrices, an expression, hands, eyes, lens and aura on the model. A model comes first
 * through initialize, then loadAnimation binds track nodes to tree nodes by name, and update runs
 * for each shown frame until terminate. The frame field and the two iterators move together, so
 * steady playback needs no seek. The preloader at the end keeps named models ready in a small
 * array filled from the front.
 */
#include "media/cutscene/cDemoCharacter.h"

#include <strings.h>

#include <cstring>

#include "app/cPrimitive.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sSceneManager.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "media/cutscene/DemoCharacterMath.h"
#include "media/cutscene/cDemoAudioPlayer.h"
#include "platform/soundkit/adx_talk.h"
#include "race/RaceSound.h"
#include "race/camera/cCameraInterface.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloRivalPack.h"

namespace {

cVeloRivalPack* rivalPack()
{
    cVeloPackManager* manager = cVeloPackManager::get();
    return manager != nullptr ? manager->getRivalPack() : nullptr;
}

_sSceneNode* sceneNodeNamed(_sTree* tree, const char* name)
{
    // A node with the right name but another type counts as absent, which keeps the static_cast
    // below valid.
    _sNode* node = tree != nullptr ? tree->getNodeByName(name) : nullptr;
    return node != nullptr && node->isType(_sNode::kTYPE_SCENE_NODE)
               ? static_cast<_sSceneNode*>(node)
               : nullptr;
}

cCharacterModel* newModel(cRivalScene* scene, const char* name)
{
    cCharacterModel* model = scene != nullptr ? scene->createCharacter(name, true) : nullptr;
    if (model == nullptr)
        return nullptr;
    // The new model's root goes to the unit matrix, so it stands at the origin until something
    // else places it.
    if (_sTree* tree = model->getTree())
        tree->mRootMatrix = _sSerial::_sMatrix34::unit;
    model->setEnableVisible(false);
    return model;
}

} // namespace

cDemoCharacter::~cDemoCharacter()
{
    // Stops the sound and nothing more: the model goes back to its scene in terminate, which has
    // to run while that scene still exists.
    stopAuraSound();
}

bool cDemoCharacter::initialize(cRivalScene* characterScene, const char* name)
{
    scene = characterScene;
    model = newModel(characterScene, name);
    frame = 0;
    // Marks the model as this object's own, so that terminate hands it back to the scene.
    flags &= ~kBORROWED;
    return model != nullptr;
}

bool cDemoCharacter::initialize(cRivalScene* characterScene, cCharacterModel* borrowed)
{
    scene = characterScene;
    model = borrowed;
    frame = 0;
    // The lender keeps ownership: terminate sees this flag and merely drops the pointer.
    flags |= kBORROWED;
    return model != nullptr;
}

bool cDemoCharacter::loadAnimation(const char* animFile, const char* shapeFile)
{
    // Both initializations run before their results are combined, so a bad node track does not
    // leave an older face track in place. prepare runs even after a failure, to drop the node
    // pointers of an earlier load.
    const bool a = anim.initialize(animFile);
    const bool s = shape.initialize(shapeFile);
    prepare();
    return a && s;
}

bool cDemoCharacter::loadAnimation(const uint8_t* animBytes, size_t animLength,
                                   const uint8_t* shapeBytes, size_t shapeLength)
{
    const bool a = anim.initialize(animBytes, animLength);
    const bool s = shape.initialize(shapeBytes, shapeLength);
    prepare();
    return a && s;
}

void cDemoCharacter::prepare()
{
    animIterator.initialize(&anim, 0);
    shapeIterator.initialize(&shape, 0);
    frame = 0;
    flags &= ~kENDED;
    // Bindings of an earlier load go before the check below, so the early return leaves no stale
    // node pointers behind.
    nodeMap.clear();
    nodeTargets.clear();
    rootNode = shadowNode = faceNode = jawNode = nullptr;
    _sTree* tree = model != nullptr ? model->getTree() : nullptr;
    if (!isLoaded() || tree == nullptr) {
        // Without both tracks nothing plays: the update leaves the model as it is.
        animIterator.current = nullptr;
        return;
    }
    // The map's size is rounded up to a multiple of four: 5 track nodes give (5 + 3) & ~3 = 8
    // entries, and 8 stay 8. The padding entries hold kNO_NODE.
    nodeMap.assign((size_t(anim.nodeCount) + 3) & ~size_t(3), kNO_NODE);
    for (int32_t i = 0; i < anim.nodeCount; ++i) {
        _sNode* node = tree->getNodeByName(anim.getNodeName(i));
        // Indexes past the byte's range cannot be held: such a node is left unmoved.
        if (node != nullptr && node->getID() < kNO_NODE)
            nodeMap[size_t(i)] = uint8_t(node->getID());
    }
    // Track node 0 drives the tree's root whatever its name is; this overrides the match by name
    // made above.
    if (anim.nodeCount > 0 && tree->getRoot() != nullptr && tree->getRoot()->getID() < kNO_NODE)
        nodeMap[0] = uint8_t(tree->getRoot()->getID());
    nodeTargets.assign(size_t(anim.nodeCount), nullptr);
    for (int32_t i = 0; i < anim.nodeCount; ++i) {
        _sNode* node = nodeMap[size_t(i)] != kNO_NODE ? tree->getNode(nodeMap[size_t(i)]) : nullptr;
        if (node != nullptr && node->isType(_sNode::kTYPE_SCENE_NODE))
            nodeTargets[size_t(i)] = static_cast<_sSceneNode*>(node);
    }
    // Any of these may stay null when the tree lacks the node. The aura and the shadow then do
    // nothing without shadowNode, and the jaw stays as the track left it without jawNode or
    // faceNode.
    rootNode = sceneNodeNamed(tree, "groot");
    shadowNode = sceneNodeNamed(tree, "Shadow");
    faceNode = sceneNodeNamed(tree, "kao");
    jawNode = sceneNodeNamed(tree, "ha");
}

void cDemoCharacter::setFrame(int32_t f)
{
    if (!isLoaded())
        return;
    // With 100 frames the last is 99: a request for 120 shows 99 and sets kENDED, -5 becomes 0,
    // and going back to 40 clears kENDED again.
    const int32_t last = anim.frameCount - 1;
    frame = f < 0 ? 0 : f;
    if (frame >= last) {
        frame = last;
        flags |= kENDED;
    } else {
        flags &= ~kENDED;
    }
    // Both iterators have to seek together with frame, because update trusts them to match
    // whenever its requested frame equals this field.
    animIterator.setFrame(frame);
    shapeIterator.setFrame(frame);
}

void cDemoCharacter::resetFrame()
{
    frame = 0;
    flags &= ~kENDED;
    if (isLoaded()) {
        animIterator.setFrame(0);
        shapeIterator.setFrame(0);
    }
}

void cDemoCharacter::setShape()
{
    if (model == nullptr || !shape.isValid())
        return;
    cDemoShapeResource::KEY previous{0, 0}, current{0, 0};
    // A key that cannot be read falls back to expression 0 and pronunciation 0, so the model still
    // gets a complete pair to blend.
    if (!shape.getKey(shapeIterator.previousKey, &previous))
        previous = {0, 0};
    if (!shape.getKey(shapeIterator.currentKey(), &current))
        current = {0, 0};
    // Going through uint16_t keeps the low 16 bits without sign extension: -1 arrives as 65535,
    // not as 4294967295.
    model->setExpression(uint32_t(uint16_t(previous.expression)),
                         uint32_t(uint16_t(previous.pronunciation)),
                         uint32_t(uint16_t(current.expression)),
                         uint32_t(uint16_t(current.pronunciation)), shapeIterator.getWeight());
}

int32_t cDemoCharacter::update(int32_t showFrame, float groundY)
{
    _sTree* tree = model != nullptr ? model->getTree() : nullptr;
    if (!isLoaded() || tree == nullptr)
        return showFrame;
    // After frame 10 was shown, frame is already 11, so a request for 11 goes straight on, while
    // one for 10 or 30 is clamped and both iterators seek.
    if (showFrame != frame) {
        frame = anim.clampFrame(showFrame);
        animIterator.setFrame(frame);
        shapeIterator.setFrame(frame);
    }
    // Kept apart because frame advances before the return; the per-frame arrays and the caller
    // need the frame that was really shown.
    const int32_t shown = frame;
    applyNodes();
    // The face is set before its iterator steps, otherwise it would run one frame ahead of the
    // body.
    setShape();
    ++shapeIterator;
    applyCustom(shown);
    // The jaw and shadow steps read world matrices, so these must first reflect the local ones
    // just written. Both steps then change local matrices again, which the final tree update
    // carries into world space.
    tree->updateWorldMatrix();
    if ((anim.trackFlags & cDemoAnimResource::kLIP) != 0)
        followLip(shown);
    placeShadow(groundY);
    // World, blend matrices and spheres from the root, and the frustum when the tree culls.
    tree->update();
    // With 100 frames, showing 98 moves frame on to 99; showing 99 leaves it at 99 and sets
    // kENDED.
    if (frame + 1 >= anim.frameCount) {
        frame = anim.frameCount - 1;
        flags |= kENDED;
    } else {
        ++frame;
    }
    return shown;
}

void cDemoCharacter::applyNodes()
{
    for (int32_t i = 0; i < anim.nodeCount; ++i) {
        if (_sSceneNode* node = nodeTargets[size_t(i)]) {
            _sSerial::_sMatrix34 m;
            animIterator.createMatrix(m);
            node->setLocalMatrix(&m);
        }
        // Stepping happens for track nodes without a target too. Skipping it would hand the next
        // node the matrix of this one and shift all that follow.
        animIterator.step();
    }
}

void cDemoCharacter::applyCustom(int32_t f)
{
    // A hand is set only when it changes: setting one rebuilds the model's visible list.
    const struct
    {
        cCharacterModel::HAND_SIDE_ID side;
        const uint8_t* array;
    } hands[] = {{cCharacterModel::kHAND_SIDE_RIGHT, anim.rightHand},
                 {cCharacterModel::kHAND_SIDE_LEFT, anim.leftHand}};
    for (const auto& hand : hands) {
        const uint32_t pose = uint32_t(cDemoAnimResource::perFrame(hand.array, f, 0));
        if (model->getHand(hand.side) != pose)
            model->setHand(hand.side, cCharacterModel::HAND_SHAPE_ID(pose));
    }
    model->setEye(uint32_t(cDemoAnimResource::perFrame(anim.eye, f, 0)));

    cVeloRivalPack* pack = rivalPack();
    // Without the shadow node or the pack this whole block is passed over, and kAURA and the sound
    // keep their last state.
    if (shadowNode != nullptr && pack != nullptr) {
        const _sSerial::_sMatrix34* where = &shadowNode->getWorldMatrix();
        if (cDemoAnimResource::perFrame(anim.aura, f, 0) != 0) {
            // kAURA makes the start happen once per run of non-zero frames, while the matrix is
            // passed again on every such frame. A sound still held is stopped before its pointer
            // is replaced.
            if ((flags & kAURA) == 0) {
                pack->startAura(where);
                stopAuraSound();
                auraSound = g_caAppAudio.nextEffect();
                race_sound::play(auraSound, kAURA_CUE, cDemoAudioPlayer::effectLevel());
                flags |= kAURA;
            }
            pack->setAuraMatrix(where);
        } else {
            if ((flags & kAURA) != 0)
                pack->stopAura();
            flags &= ~kAURA;
            stopAuraSound();
        }
    }
    // A track without mist data leaves the lens as it is instead of switching it off.
    if (anim.mist != nullptr)
        model->setEnableMistLens(cDemoAnimResource::perFrame(anim.mist, f, 0) != 0);
}

void cDemoCharacter::followLip(int32_t f)
{
    if (jawNode == nullptr || faceNode == nullptr || anim.lipParams == nullptr)
        return;
    float lip[3] = {0.0f, 0.0f, 0.0f};
    animIterator.getLipnTeethPoint(f, lip);
    float params[3];
    for (int i = 0; i < 3; ++i) {
        // The three parameters are little-endian floats at bytes 0, 4 and 8. Loading the bits as
        // an integer and copying them avoids both alignment and aliasing trouble.
        const uint32_t bits = nuvo::loadLE<uint32_t>(anim.lipParams + 4 * i);
        std::memcpy(&params[i], &bits, sizeof(float));
    }
    const float theta = demo_character::jawAngle(
        lip, model->getTree()->mRootMatrix, jawNode->getWorldMatrix(), faceNode->getWorldMatrix(),
        {params[0], params[1], params[2]});
    // The jaw's translation is copied out first, so the new local matrix changes its rotation but
    // keeps its place under the parent.
    const _sSerial::_sMatrix34& local = jawNode->getLocalMatrix();
    const float translation[3] = {local.m[0][3], local.m[1][3], local.m[2][3]};
    _sSerial::_sMatrix34 m;
    demo_character::jawLocal(theta, translation, m);
    jawNode->setLocalMatrix(&m);
}

void cDemoCharacter::placeShadow(float groundY)
{
    if (shadowNode == nullptr || rootNode == nullptr)
        return;
    // The shadow's new matrix is local, so it must be worked out against the parent's world
    // matrix; when the parent is no scene node, the tree's root matrix stands in.
    _sNode* parent = shadowNode->getParent();
    const _sSerial::_sMatrix34& parentWorld =
        parent != nullptr && parent->isType(_sNode::kTYPE_SCENE_NODE)
            ? static_cast<_sSceneNode*>(parent)->getWorldMatrix()
            : model->getTree()->mRootMatrix;
    _sSerial::_sMatrix34 m;
    demo_character::shadowLocal(shadowNode->getWorldMatrix(), rootNode->getWorldMatrix(),
                                parentWorld, groundY, m);
    shadowNode->setLocalMatrix(&m);
}

void cDemoCharacter::stopAuraSound()
{
    // The player object is not deleted here, only stopped and forgotten, so a repeated call does
    // nothing.
    if (auraSound != nullptr && auraSound->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(auraSound->handle));
    auraSound = nullptr;
}

void cDemoCharacter::terminate()
{
    // Must come before model, scene and flags are cleared, since all three decide whether the
    // model is released.
    if (model != nullptr && scene != nullptr && (flags & kBORROWED) == 0)
        scene->releaseCharacter(model);
    model = nullptr;
    anim.terminate();
    shape.terminate();
    animIterator.current = nullptr;
    shapeIterator.resource = nullptr;
    nodeMap.clear();
    nodeTargets.clear();
    // The pack's aura is ended here too, as a cut may finish while it is on and no later update
    // would switch it off.
    if ((flags & kAURA) != 0) {
        if (cVeloRivalPack* pack = rivalPack())
            pack->stopAura();
    }
    scene = nullptr;
    rootNode = shadowNode = faceNode = jawNode = nullptr;
    stopAuraSound();
    flags = 0;
    frame = 0;
}

// ---- development aids ----

void cDemoCharacter::drawIcon(const char* nodeName) const
{
    _sTree* tree = model != nullptr ? model->getTree() : nullptr;
    const _sSceneNode* node = sceneNodeNamed(tree, nodeName);
    _sSceneManager* world = _sSceneManager::get(cCameraInterface::kSCENE_MANAGER_FRAME);
    if (node == nullptr || world == nullptr || cPrimitive::pInstance == nullptr)
        return;
    cPrimitive::drawAxis(node->getWorldMatrix(), kICON_LENGTH, world);
}

void cDemoCharacter::drawIcons() const
{
    const _sTree* tree = model != nullptr ? model->getTree() : nullptr;
    _sSceneManager* world = _sSceneManager::get(cCameraInterface::kSCENE_MANAGER_FRAME);
    if (tree == nullptr || world == nullptr || cPrimitive::pInstance == nullptr)
        return;
    // Every node of the tree in pre-order; only scene nodes have a place.
    for (const _sNode* n = tree->getRoot(); n != nullptr; n = n->getNext()) {
        if (n->isType(_sNode::kTYPE_SCENE_NODE))
            cPrimitive::drawAxis(static_cast<const _sSceneNode*>(n)->getWorldMatrix(), kICON_LENGTH,
                                 world);
    }
}

// ---- preloader ----

void cDemoCharacterPreloader::initialize(cRivalScene* characterScene)
{
    // Old models must return to the scene that made them, so clearing comes before the pointer is
    // replaced.
    clear();
    scene = characterScene;
}

int cDemoCharacterPreloader::count() const
{
    // Slots fill from the front without gaps, so the first null ends the count; get stops there
    // for the same reason.
    int n = 0;
    while (n < kSLOTS && models[n] != nullptr)
        ++n;
    return n;
}

void cDemoCharacterPreloader::create(const char* name)
{
    // A name already held, in any letter case, is not made twice.
    if (name == nullptr || get(name) != nullptr)
        return;
    const int slot = count();
    if (slot == kSLOTS) {
        nuvo::Platform::printf("[cDemoCharacterPreloader] %s left out: all %d slots are taken\n",
                               name, kSLOTS);
        return;
    }
    // If the scene makes no model, the slot stays null and the next create uses it again.
    models[slot] = newModel(scene, name);
}

cCharacterModel* cDemoCharacterPreloader::get(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < kSLOTS && models[i] != nullptr; ++i) {
        if (strcasecmp(models[i]->getCharacterName(), name) == 0)
            return models[i];
    }
    return nullptr;
}

void cDemoCharacterPreloader::clear()
{
    for (cCharacterModel*& m : models) {
        if (m != nullptr && scene != nullptr)
            scene->releaseCharacter(m);
        m = nullptr;
    }
}
