#pragma once
// Which candidate objects can be seen from a sample position: the course's occluders are drawn
// into the depth buffer of a shared 1280 x 768 off-screen target from six views around the
// position, and each candidate in view is drawn inside an occlusion query whose result is waited
// for at once; a candidate with one passing sample is visible. A candidate without models is
// tested by its box (the unit cube scaled to it), and one reaching into the first unit in front
// of the eye is visible without a query. Computed while the course is created; main thread, GL.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "course/cCullingCamera.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"

class _sModel;
class _sShader;
namespace _sSerial {
class _sSceneDatabase;
class _sShapeHeader;
class _sTexture;
} // namespace _sSerial

// One GL query name, made with the object and deleted with it, through the renderer's query table.
class cOccuQuery
{
public:
    cOccuQuery();
    virtual ~cOccuQuery();
    cOccuQuery(const cOccuQuery&) = delete;
    cOccuQuery& operator=(const cOccuQuery&) = delete;

    uint32_t uId = 0;
};

class cOcclusionRender
{
public:
    // One candidate: its box, the models drawn for it (none: the box is drawn) and its id; the
    // candidate of id k is element k.
    struct Geometry
    {
        cCullingCamera::sAABBox box;
        std::vector<_sModel*> apModel;
        uint16_t uId = 0;
    };

    // The shared target; owns its two render textures while initialised.
    class cSceneFrameBuffer : public _sSceneFrameBuffer
    {
    public:
        cSceneFrameBuffer() = default;
        virtual ~cSceneFrameBuffer();
        // Destroys and releases both textures and terminates the target, when initialised.
        void release();

        _sSerial::_sTexture* pColour = nullptr;
        _sSerial::_sTexture* pDepth = nullptr;
        bool bInitialized = false;
    };

    // A material's fill type: its draw group.
    enum FILL_TYPE : uint8_t { kFILL_OPAQUE = 0, kFILL_PUNCHTHROUGH = 1, kFILL_TRANSPARENT = 2 };

    static constexpr uint32_t kMapWidth = 1280;
    static constexpr uint32_t kMapHeight = 768;

    cOcclusionRender() = default;
    // Leaves the user set (the last user releases the target), destroys the cube scene.
    virtual ~cOcclusionRender();
    cOcclusionRender(const cOcclusionRender&) = delete;
    cOcclusionRender& operator=(const cOcclusionRender&) = delete;

    // The set-up of a computation: the shared target (first user), the shader, the cube, the
    // candidates and the flag. False, logged, when the shader or the cube cannot be had: the
    // render can then compute nothing.
    bool setUp(const std::vector<Geometry>& candidates, bool fullOcclude);
    bool isReady() const { return pShader && pConstTable && pCube; }

    // The ids of the candidates seen from around position looking towards next; nothing when
    // visible is not empty.
    void calcVisibleArray(std::set<uint16_t>& visible, const _sSerial::_sVector3d& position,
                          const _sSerial::_sVector3d& next);
    // Sets mtxViewProj from the camera and draws the occluders into the depth buffer.
    void renderOcculder(cCullingCamera* camera);
    void drawBBox(const cCullingCamera::sAABBox& box);
    void drawModel(const _sModel* model);

    // The shared target (null before the first user).
    static cSceneFrameBuffer* occlusionMap() { return s_pOcclusionMap; }
    // The eye points and directions of the six views of a position, in their order.
    static void views(const _sSerial::_sVector3d& position, const _sSerial::_sVector3d& next,
                      _sSerial::_sVector3d eyes[6], _sSerial::_sVector3d directions[6]);

    // Queries issued by every render of the process, for the tests.
    static uint64_t s_ulQueryCount;

    _sShader* pShader = nullptr;
    bool abColorMask[4] = {true, true, true, true};
    _sShaderConstantTable* pConstTable = nullptr;
    _sShaderConstantTable::ShaderParam mtxParam;
    cOccuQuery query;
    std::vector<std::pair<const _sSerial::_sShapeHeader*, _sSerial::_sMatrix34>> aOccluder;
    _sSerial::_sSceneDatabase* pCubeDatabase = nullptr;
    _sSerial::_sShapeHeader* pCube = nullptr;
    _sSerial::_sMatrix44 mtxViewProj = _sSerial::_sMatrix44::unit;
    std::vector<Geometry> aGeometry;
    bool bFullOcclude = false;

private:
    bool query1(const _sModel* const* models, size_t count, const cCullingCamera::sAABBox* box);
    void drawShapes(const _sSerial::_sShapeHeader* header, const _sSerial::_sMatrix34& world);

    bool m_bUser = false;
    static cSceneFrameBuffer* s_pOcclusionMap;
    static std::set<cOcclusionRender*>* sfbOcclusionMapUsers;
};
