#pragma once
// The course map in the corner of the race screen: the course's map model seen from 200 units
// above the player's car, turned so that the car's forward direction points up, a darkening back
// plate under it and one icon per visible car, all queued into the navigation-map scene manager
// (2), which the renderer draws only while its map drawing is on. The course model owns the map
// through g_navimapHooks, which the race pack fills while it exists (installHooks). Main thread
// only.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"

class _sCamera;
class _sPrimitive;
class _sStandardModel;
class cRace;
struct _sViewport;
namespace _sSerial {
class _sSceneDatabase;
}

class cNavimap
{
public:
    static constexpr const char* kICON_FILE = "./data/CAR/NaviIcon.efo";
    static constexpr uint32_t kSCENE_MANAGER = 2;
    static constexpr uint32_t kMAIN_SCENE_MANAGER = 12;
    static constexpr float kORTHO_HALF = 133.0f;
    static constexpr float kCAMERA_HEIGHT = 200.0f;
    static constexpr float kPLATE_HALF = 250.0f;
    static constexpr float kPLATE_DROP = 100.0f;
    static constexpr uint32_t kPLATE_COLOUR = 0x19000000u;
    static constexpr float kICON_HALF = 7.5f;
    static constexpr float kICON_DEPTH = 0.001f;
    static constexpr uint16_t kICON_SORT_GROUP = 15;
    static constexpr uint32_t kMAX_ICON_VERTICES = 10;

    struct sVertexPC
    {
        float x, y, z;
        uint32_t colour; // 0xAARRGGBB
    };
    struct sVertexPT
    {
        float x, y, z;
        float u, v;
    };

    // The cars the icons stand for: the opponent (when shown) comes first in the strip.
    struct sIconCars
    {
        bool player = false;
        bool opponent = false;
        _sSerial::_sVector3d playerPlace = _sSerial::_sVector3d::zero;
        _sSerial::_sVector3d opponentPlace = _sSerial::_sVector3d::zero;
    };

    cNavimap() = default;
    ~cNavimap();
    cNavimap(const cNavimap&) = delete;
    cNavimap& operator=(const cNavimap&) = delete;

    // False when the map file gives no model; the map then draws only its plate and icons. A
    // missing icon scene leaves the icons untextured.
    bool initialize(const char* mapFile);
    void update() {}
    void draw();
    void destroy();
    void setVisible(bool on) { visible = on; }
    bool isVisible() const { return visible; }

    // World point to viewport pixels: x = (cx/cw W + W)/2, y = (H - cy/cw H)/2, z = cz/cw.
    void getScreenPosition(const _sSerial::_sMatrix44& viewProjection,
                           const _sSerial::_sVector3d& point, const _sViewport& viewport,
                           _sSerial::_sVector3d& out) const;
    // A square of half size `half` around centre as a strip: (x - h, y + h), (x - h, y - h),
    // (x + h, y + h), (x + h, y - h) at the centre's depth, texture corners (u1, v1), (u1, v2),
    // (u2, v1), (u2, v2) from uvFirst (u1, v1) and uvSecond (u2, v2).
    void appendRectangle(const _sSerial::_sVector3d& centre, float half,
                         const _sSerial::_sVector2d& uvFirst, const _sSerial::_sVector2d& uvSecond,
                         sVertexPT* out) const;

    // Which cars get an icon: none without a player car; at night with two cars the opponent's
    // is left out while its head-lights are off and the player leads.
    static sIconCars chooseIcons(const cRace* race);
    // The icon strip for the chosen cars: 0, 4 or 10 vertices written to out (room for
    // kMAX_ICON_VERTICES); two icons are joined by two repeated vertices.
    uint32_t buildIcons(const sIconCars& cars, const _sSerial::_sMatrix44& viewProjection,
                        const _sViewport& viewport, sVertexPT* out) const;
    // The back plate's four vertices around a car place.
    static void buildPlate(const _sSerial::_sVector3d& car, sVertexPC out[4]);
    // Places a camera 200 above the car body, looking at it, up along the body's forward axis;
    // a forward axis with no horizontal part leaves the camera as it was.
    static void placeCamera(_sCamera& camera, const _sSerial::_sMatrix34& body);

    // Fills or clears the course model's map hooks. Clearing keeps the delete hook, so that a
    // map a course still owns is freed with it rather than leaked; it frees only maps the
    // create hook made.
    static void installHooks();
    static void removeHooks();

    _sPrimitive* backPlate = nullptr;
    bool visible = true;
    _sSerial::_sSceneDatabase* iconScene = nullptr;
    _sPrimitive* iconPrimitive = nullptr;
    _sSerial::_sSceneDatabase* mapScene = nullptr;
    _sStandardModel* mapModel = nullptr;
};
