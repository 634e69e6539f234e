#pragma once
// The spectators along a course. Each skeleton of the gallery scene is one spectator template
// made of the models on its bones; its name carries the animation ("f30_l45": follows the target
// within 45 degrees; "f2000_l10": sways with a period of 2000 ms by 10 degrees). One gallery path,
// chosen by the day of the month, places one spectator per point. Each frame only spectators
// within 75 units of the camera are queued; the second model of each turns or sways about its
// joint. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "course/model/cPathObject.h"

class cShaderConfig;
namespace _sSerial {
class _sSceneDatabase;
class _sSkeleton;
} // namespace _sSerial

class cPathGalleryObject : public cPathObject
{
public:
    // One template or one placed spectator: the first list is drawn (model 0 as placed, model 1
    // the moving part), the second stays empty.
    struct GalleryObjectData : public cPathObject::ObjectData<2>
    {
        _sSerial::_sMatrix34 mJoint = _sSerial::_sMatrix34::unit;
        _sSerial::_sMatrix34 mJointInverse = _sSerial::_sMatrix34::unit;
        _sSerial::_sMatrix34 mFrame = _sSerial::_sMatrix34::unit;
        _sSerial::_sMatrix34 mFrameInverse = _sSerial::_sMatrix34::unit;
        float fRate = 0.0f;
        float fPhase = 0.0f;
        float fLimit = 0.0f; // radians
        bool bFollow = false;
    };

    // Spectators are drawn this near (squared) and culled beyond this far plane.
    static constexpr float kDrawDistanceSquared = 5625.0f;
    static constexpr float kFarClip = 100.0f;

    // The day of the month (1 to 31) that picks the gallery path; local time unless replaced.
    using DayOfMonth = int (*)();
    static DayOfMonth s_pfnDayOfMonth;
    static int localDayOfMonth();

    explicit cPathGalleryObject(cRenderer::SCENE_MANAGER_ID id);
    // Releases the spectators, the templates, then the base.
    ~cPathGalleryObject() override;

    void initialize(_sSerial::_sSceneDatabase* database, const std::vector<std::string>& paths,
                    const cShaderConfig* config, long sortGroup);
    void initializeModelData(const std::vector<_sSerial::_sSkeleton*>& skeletons);
    void initializePathData(const std::vector<PATH_VERTEX>& points);
    void draw(const _sSerial::_sVector3d& target);
    void setDrawFlag(bool on) { bDraw = on; }

    // The parameters of a skeleton name into data (rate, limit and follow flag; others kept).
    static void parseName(const char* name, GalleryObjectData* data);
    // The moving part's angle: toward target within the limit, or the sway at time t (ms).
    static float partAngle(const GalleryObjectData& data, const _sSerial::_sVector3d& target,
                           float t);
    // The path of a day among count paths.
    static size_t pathIndex(int day, size_t count) { return count ? size_t(day) % count : 0; }
    // Spectators queued by the last draw.
    uint32_t getDrawnCount() const { return m_uDrawn; }

    std::map<uint32_t, GalleryObjectData> mapGallery;
    std::vector<GalleryObjectData> aGalleryObjectData;
    bool bDraw = true;

private:
    uint32_t m_uDrawn = 0;
};
