#pragma once
// One person of a cut: a character model of the cut scene's rival scene driven by a node track
// and a face-shape track, with the per-frame hands, eyes, misted lens and the story aura with its
// sound, a jaw following the lip track and a ground shadow under the root. The preloader makes up
// to eight models ahead of a cut, so that loading a cut never builds one; a character past those
// eight is left out of its cut rather than given no model.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/cutscene/cDemoResource.h"

class cCharacterModel;
class cRivalScene;
class _sSceneNode;
struct caPlayADX;

class cDemoCharacter
{
public:
    static constexpr uint32_t kENDED = 0x1;
    static constexpr uint32_t kAURA = 0x2;
    static constexpr uint32_t kBORROWED = 0x4;
    static constexpr uint8_t kNO_NODE = 255;
    static constexpr const char* kAURA_CUE = "SE:RIVAL_AURA";

    cRivalScene* scene = nullptr;
    cCharacterModel* model = nullptr;
    cDemoAnimResource anim;
    cDemoAnimIterator animIterator;
    cDemoShapeResource shape;
    cDemoShapeIterator shapeIterator;
    int32_t frame = 0;
    std::vector<uint8_t> nodeMap; // tree node index per animation node, kNO_NODE when absent
    // The scene node each map entry names (null for none or a node of another kind), found once
    // when the tracks load: the tree's lookup by index walks the tree.
    std::vector<_sSceneNode*> nodeTargets;
    _sSceneNode* rootNode = nullptr;
    _sSceneNode* shadowNode = nullptr;
    _sSceneNode* faceNode = nullptr;
    _sSceneNode* jawNode = nullptr;
    caPlayADX* auraSound = nullptr;
    uint32_t flags = 0;

    cDemoCharacter() = default;
    ~cDemoCharacter();
    cDemoCharacter(const cDemoCharacter&) = delete;
    cDemoCharacter& operator=(const cDemoCharacter&) = delete;

    // A model of its own, made by the scene (placed at the origin, hidden); false when the scene
    // makes none.
    bool initialize(cRivalScene* characterScene, const char* name);
    // A preloader's model, borrowed; false for a null model.
    bool initialize(cRivalScene* characterScene, cCharacterModel* borrowed);
    // Both tracks are needed: false, nothing playing, when either is missing or fails its check.
    // A second load replaces both and restarts at frame 0.
    bool loadAnimation(const char* animFile, const char* shapeFile);
    bool loadAnimation(const uint8_t* animBytes, size_t animLength, const uint8_t* shapeBytes,
                       size_t shapeLength);
    bool isLoaded() const { return anim.isValid() && shape.isValid(); }
    int32_t getFrameCount() const { return anim.frameCount; }
    // Shows frame (seeking unless it follows the previous one); the frame shown.
    int32_t update(int32_t showFrame, float groundY);
    void setFrame(int32_t f);
    void resetFrame();
    // The face blend of the shape position, without stepping.
    void setShape();
    void terminate();
    bool isAuraOn() const { return (flags & kAURA) != 0; }

    // Development aids: a scene node's axes (red x, green y, blue z, kICON_LENGTH long) on its
    // world matrix, into the main 3D frame; drawIcons marks every scene node of the tree.
    // Nothing without a model, such a node or the shared primitive drawer.
    static constexpr float kICON_LENGTH = 0.1f;
    void drawIcon(const char* nodeName) const;
    void drawIcons() const;

private:
    void prepare();
    void applyNodes();
    void applyCustom(int32_t f);
    void followLip(int32_t f);
    void placeShadow(float groundY);
    void stopAuraSound();
};

class cDemoCharacterPreloader
{
public:
    static constexpr int kSLOTS = 8;

    cCharacterModel* models[kSLOTS] = {};
    cRivalScene* scene = nullptr;

    ~cDemoCharacterPreloader() { clear(); }
    // Releases the models held for the previous scene and keeps the new one.
    void initialize(cRivalScene* characterScene);
    // Makes the named model unless held; nothing when the eight slots hold others (logged).
    void create(const char* name);
    // The held model of the name (letter case ignored), null when none.
    cCharacterModel* get(const char* name) const;
    int count() const;
    void clear();
};
