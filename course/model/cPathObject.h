#pragma once
// The base of the objects placed along the course paths (trees, spectators): the scene database
// the instances come from with its clones, the scene manager they are queued into, and two
// visibility managers. Also the placement matrix of a path point and the per-instance record of
// model lists with a bounding sphere and box. Main thread only.
#include <cstdint>
#include <vector>

#include "course/model/CourseModelHelpers.h"
#include "course/model/cSceneDatabasePtr.h"
#include "course/model/cVisibleManager.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "render/cRenderer.h"

class _sSceneManager;

class cPathObject
{
public:
    struct cPathModelAttr
    {
        // Columns X = up x d, Y = d x X, d and p with up = (0, 1, 0); nothing normalised.
        static _sSerial::_sMatrix34 createMatrix(const _sSerial::_sVector3d& direction,
                                                 const _sSerial::_sVector3d& position);
    };

    // N model lists (levels of detail, or drawn and spare) with the bounding sphere and box of
    // the placed instance. Copies copy every model (each with its own world matrix).
    template <unsigned N>
    struct ObjectData
    {
        ObjectData() = default;
        ObjectData(const ObjectData& source) = default;
        // The models cannot be assigned (they register their own matrix): the lists are rebuilt
        // from copies.
        ObjectData& operator=(const ObjectData& source)
        {
            if (this == &source)
                return *this;
            for (unsigned l = 0; l < N; ++l) {
                aModel[l].clear();
                aModel[l].reserve(source.aModel[l].size());
                for (const cStandardModel& model : source.aModel[l])
                    aModel[l].emplace_back(model);
            }
            afSphere[0] = source.afSphere[0];
            afSphere[1] = source.afSphere[1];
            afSphere[2] = source.afSphere[2];
            afSphere[3] = source.afSphere[3];
            vBoxCenter = source.vBoxCenter;
            vBoxSize = source.vBoxSize;
            return *this;
        }
        virtual ~ObjectData() = default;

        std::vector<cStandardModel> aModel[N];
        float afSphere[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // centre x, y, z and radius
        _sSerial::_sVector3d vBoxCenter = {0.0f, 0.0f, 0.0f};
        _sSerial::_sVector3d vBoxSize = {0.0f, 0.0f, 0.0f}; // full extents
    };

    // Radians per degree.
    static constexpr float kDegrees = 0.017453292f;
    // The length of one column of w: the scale along that axis.
    static float columnLength(const _sSerial::_sMatrix34& w, int column);

    // A point's model id: finite and truncating toward zero into 0 .. 2^32 - 1, else false.
    static bool modelIdOf(float value, uint32_t* modelId);

    // An empty database pointer, the scene manager of id, two empty visibility managers.
    explicit cPathObject(cRenderer::SCENE_MANAGER_ID id);
    // Destroys aVisible 1, then aVisible 0, then the database pointer.
    virtual ~cPathObject();
    cPathObject(const cPathObject&) = delete;
    cPathObject& operator=(const cPathObject&) = delete;

    cSceneDatabasePtr pSceneDatabase;
    cRenderer::SCENE_MANAGER_ID eSceneManager;
    _sSceneManager* pSceneManager = nullptr;
    cVisibleManager aVisible[2];
};

// The largest f32 halved: a box search starts from it so that maximum - minimum stays finite.
inline constexpr float kPathBoxStart = 1.7014117e38f;
