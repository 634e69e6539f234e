#pragma once
// One animated, toon-shaded person of the cut scenes and result screens: a skinned body scene
// file played by a scene object, an optional face blended between expression targets, ink
// outlines built from the body's edges (or read from its edge database file), hand and eye poses,
// misted glasses, a head self-shadow in the character shadow map and a circle shadow. Owned by
// the rival scene. Main thread only.
//
// Names the body file gives meaning to: "_face", "_fronthair", "_hair", "_neck" (head parts:
// self-shadow shader, shadow casters and clippers); "_lens" (a translucent glasses lens);
// "_te_<n>R" / "_te_<n>" (right / left hand of pose n); "_handR_", "_handL_" and their
// "_DEFAULT_" forms (hand sides and open hands, for outline neighbourhood); the node "eye_ctrl"
// whose children "..._EX<id>..." hold the eye poses; the node "kao" (the face base) and a node
// containing "Shadow" (where the circle shadow hangs).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"

namespace _sSerial {
class _sSceneDatabase;
class _sShapeHeader;
class _sState;
class _sTextureImage;
} // namespace _sSerial
namespace pelo {
class SceneObject;
}
class _sModel;
class _sModelNode;
class _sTree;
class _sVertexBlendModel;
class cEdgeDatabase;
class cEdgeFlag;
class cEdgeVBModel;
class cFaceModel;
class cShadowClipper;

class cCharacterModel
{
public:
    enum HAND_SIDE_ID : uint32_t { kHAND_SIDE_RIGHT = 0, kHAND_SIDE_LEFT = 1, kHAND_SIDES = 2 };
    enum HAND_SHAPE_ID : uint32_t { kHAND_SHAPE_DEFAULT = 0, kHAND_SHAPES = 9 };
    enum PRONUNCIATION_ID : uint32_t { kPRONUNCIATIONS = 7 };
    struct HandModelInfo
    {
        HAND_SIDE_ID side;
        uint32_t shape;
    };
    enum HAND_SLOT { kSLOT_BODY, kSLOT_EDGE, kSLOT_SHADOW, kSLOTS };
    static constexpr uint32_t kNAME_CHARS = 128;
    static constexpr uint32_t kNO_EYE = 0xFFFFFFFFu;
    static constexpr uint8_t kLENS_OPACITY = 30;
    static constexpr uint8_t kMIST_OPACITY = 255;
    // Texture names of the expression table; longer ones end the table.
    static constexpr uint32_t kMAX_TEXTURE_NAME = 259;

    cCharacterModel() = default;
    virtual ~cCharacterModel() = default;
    cCharacterModel(const cCharacterModel&) = delete;
    cCharacterModel& operator=(const cCharacterModel&) = delete;

    // Assembles the character. False (nothing left to release but by destroy) when the body, or
    // a named face, does not load.
    bool initialize(const char* name, _sSerial::_sSceneDatabase* textureDatabase,
                    const char* bodyPath, const char* facePath, const char* edgeFlagPath,
                    const char* edgeDatabasePath, const char* textureTablePath,
                    bool loadEdgeDatabase);
    void destroy();

    void draw(uint32_t sceneManagerId, float minAlpha, float maxAlpha, float alphaScale,
              float alphaBias);
    void update();

    _sTree* getTree() const { return m_pTree; }
    pelo::SceneObject* getSceneObject() const { return m_pSceneObject; }
    const char* getCharacterName() const { return m_name; }

    void setEnableVisible(bool on) { m_bVisible = on; }
    bool isEnableVisible() const { return m_bVisible; }
    void setEnableDrawShadow(bool on) { m_bDrawShadow = on; }
    bool isEnableDrawShadow() const { return m_bDrawShadow; }
    void setEnableOnlyShowEdge(bool on);
    bool isEnableOnlyShowEdge() const { return m_bOnlyEdge; }
    void setLensOpacity(uint8_t opacity);
    uint8_t getLensOpacity() const { return m_ucLensOpacity; }
    void setEnableMistLens(bool on);
    bool isEnableMistLens() const { return m_bMistLens; }

    void setHand(HAND_SIDE_ID side, HAND_SHAPE_ID shape);
    uint32_t getHand(HAND_SIDE_ID side) const;
    bool isAvailableHand(HAND_SIDE_ID side, uint32_t shape) const;
    void setEye(uint32_t eyeId);
    uint32_t getEye() const { return m_ulEye; }
    bool isAvailableEye(uint32_t eyeId) const { return m_eyes.count(eyeId) != 0; }

    void setExpression(uint32_t a, uint32_t b, float weight);
    void setExpression(uint32_t a, uint32_t pronunciationA, uint32_t b, uint32_t pronunciationB,
                       float weight);
    uint32_t getExpressionNumber() const;
    void setTextureImage(uint32_t index, _sSerial::_sTextureImage* base,
                         _sSerial::_sTextureImage* highlight);

    const _sSerial::_sMatrix34* getShadowClipperBaseMatrix() const { return m_pFaceBase; }
    const _sSerial::_sMatrix34& getShadowClipperMatrix() const { return m_mClipper; }
    bool appendCircleShadow(_sSerial::_sShapeHeader* shape);

    void loadEdgeFlag(const char* path);
    bool deserializeEdgeDatabase(const char* path);
    void serializeEdgeDatabase(const char* path) const;

    // ---- Parts, callable alone ----
    // False when the name has no "_te_" followed by a decimal number.
    static bool getHandModelInfo(const char* name, HandModelInfo& info);
    // The decimal number after the first "_EX"; false without one.
    static bool getEyeModelId(const char* name, uint32_t* id);
    static bool isShadowShapeHeader(const _sSerial::_sShapeHeader* header);
    static bool isHeadPartName(const char* name);
    static _sSerial::_sState* getState(const std::vector<_sSerial::_sState*>& materials,
                                       const char* materialName, const char* shaderName);
    // The outline's transparency from the screen height of the span 1.5 below to 0.2 above the
    // face base under projection x view.
    static float computeEdgeTransparency(const _sSerial::_sMatrix34& faceBase,
                                         const _sSerial::_sMatrix44& projectionView,
                                         float minAlpha, float maxAlpha, float scale, float bias);
    // The head shadow's frame: the face base turned -90 degrees about its Y axis, then 180
    // degrees about its X axis.
    static _sSerial::_sMatrix34 computeClipperMatrix(const _sSerial::_sMatrix34& faceBase);
    // The expression texture names of the table file, two a set; a name that runs past the file
    // or is longer than kMAX_TEXTURE_NAME ends the table.
    static std::vector<std::string> readTextureTable(const uint8_t* data, uint64_t size,
                                                     uint32_t sets);
    // Installs the face into the body (its vertices after the body face geometry's).
    static void replaceFaceShape(_sTree* tree, cFaceModel* face);

    const std::vector<_sModel*>& getModels() const { return m_models; }
    const std::vector<_sModel*>& getEdgeModels() const { return m_edgeModels; }
    const std::vector<_sModel*>& getVisibleModels() const { return m_visibleModels; }
    const std::vector<_sVertexBlendModel*>& getShadowModels() const { return m_shadowModels; }
    const std::vector<cShadowClipper*>& getShadowClippers() const { return m_shadowClippers; }
    const std::vector<_sSerial::_sState*>& getToonMaterials() const { return m_toonMaterials; }
    const std::vector<_sSerial::_sState*>& getLensMaterials() const { return m_lensMaterials; }
    cFaceModel* getFaceModel() const { return m_pFace; }
    cEdgeDatabase* getEdgeDatabase() const { return m_pEdgeDatabase; }
    _sModel* getHandModel(uint32_t side, uint32_t shape, HAND_SLOT slot) const
    {
        return side < kHAND_SIDES && shape < kHAND_SHAPES ? m_hands[side][shape][slot] : nullptr;
    }
    _sModelNode* getCircleShadowNode() const { return m_pCircleShadowNode; }

    void refreshModelArray();
    void refreshVisibleModelArray();
    void updateEyeModelMap();

private:
    void createToonMaterials();
    void createEdgeModels();
    void createCloneStates(const char* shaderName);
    void createShadowModels();
    void createShadowClippers();
    void readExpressionTextures(_sSerial::_sSceneDatabase* textures, const char* path);
    void registerHands();
    void createNeighborModelArray(std::vector<_sModel*>* out, _sModel* model) const;

    char m_name[kNAME_CHARS] = {};
    _sSerial::_sSceneDatabase* m_pBody = nullptr;
    _sTree* m_pTree = nullptr;
    pelo::SceneObject* m_pSceneObject = nullptr;
    std::vector<_sModel*> m_models;
    std::vector<_sModel*> m_edgeModels;
    std::vector<cEdgeFlag*> m_edgeFlags;
    cFaceModel* m_pFace = nullptr;
    std::vector<cEdgeVBModel*> m_faceEdgeModels;
    std::vector<_sSerial::_sState*> m_toonMaterials;
    std::vector<_sSerial::_sState*> m_lensMaterials;
    std::vector<_sVertexBlendModel*> m_shadowModels;
    std::map<_sSerial::_sState*, _sSerial::_sState*> m_shadowMapMaterials;
    std::vector<cShadowClipper*> m_shadowClippers;
    bool m_bVisible = true;
    bool m_bDrawShadow = true;
    _sModelNode* m_pCircleShadowNode = nullptr;
    _sSerial::_sShapeHeader* m_pCircleShadowShape = nullptr;
    _sSerial::_sMatrix34 m_mClipper = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34* m_pFaceBase = nullptr;
    _sModel* m_hands[kHAND_SIDES][kHAND_SHAPES][kSLOTS] = {};
    std::vector<_sModel*> m_visibleModels;
    std::map<uint32_t, std::vector<_sModel*>> m_eyes;
    uint32_t m_ulEye = kNO_EYE;
    cEdgeDatabase* m_pEdgeDatabase = nullptr;
    bool m_bOnlyEdge = false;
    bool m_bMistLens = false;
    uint8_t m_ucLensOpacity = kLENS_OPACITY;
};
