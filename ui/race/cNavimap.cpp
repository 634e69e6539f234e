/*
 * Queues the corner map for each frame and manages the scenes and primitives it is made of. The
 * free functions adapt the class to the course model's hook table and keep a list of the maps they
 * created. initialize builds the plate, the icons and the map model, and destroy releases them.
 * draw places the camera before anything else, because the plate is centred on the camera's target
 * and the icons are projected with its matrices.
 */
#include "ui/race/cNavimap.h"

#include <algorithm>
#include <vector>

#include "app/base/cFileUtil.h"
#include "car/cActor.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/model/cNavimapHooks.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "race/base/cRace.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "ui/race/HudCounter.h"

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector2d;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

namespace {

constexpr uint32_t kFORMAT_PC = _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_COLOR;
constexpr uint32_t kFORMAT_PT = _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_TEXCOORD0;
constexpr uint32_t kSTRIP = _sSceneState::kPRIMITIVE_TRIANGLE_STRIP;
constexpr uint32_t kNIGHT = 1;
// The icon texture: the player's icon in the upper half, the opponent's in the lower.
constexpr float kPLAYER_TOP = 0.0f, kPLAYER_BOTTOM = 0.5f;
constexpr float kOPPONENT_TOP = 0.5f, kOPPONENT_BOTTOM = 1.0f;

// The vertex lists are filled by casting them to these structs, so the sizes must match the two
// formats: 12 bytes of position plus 4 of colour, or plus 8 of texture coordinates.
static_assert(sizeof(cNavimap::sVertexPC) == 16 && sizeof(cNavimap::sVertexPT) == 20);

_sVector3d placeOf(const cActor& car)
{
    // The fourth column of the body matrix is the car's world position.
    const _sMatrix34& m = car.carState.bodyMatrix;
    return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

const cActor* playerCar(const cRace* race)
{
    return race != nullptr ? race->getActor(race->getPlayerIndex()) : nullptr;
}

// The maps createMap made and deleteMap has not freed: the delete hook outlives the pack, and
// a map another table made (a test's stand-in) is not ours to free.
std::vector<cNavimap*>& madeMaps()
{
    static std::vector<cNavimap*> maps;
    return maps;
}

cNavimap* createMap(const char* fileName)
{
    // A map file that gives no model still leaves the plate and the cars' icons to show.
    auto* map = new cNavimap;
    if (!map->initialize(fileName))
        cRenderer::outputDebugString("navigation map: \"%s\" gives no map model\n",
                                     fileName ? fileName : "");
    // Without this entry deleteMap would not recognise the map and would leave it allocated.
    madeMaps().push_back(map);
    return map;
}

void updateMap(cNavimap* map)
{
    if (map)
        map->update();
}

void drawMap(cNavimap* map)
{
    if (map)
        map->draw();
}

void showMap(cNavimap* map, bool on)
{
    if (map)
        map->setVisible(on);
}

void deleteMap(cNavimap* map)
{
    std::vector<cNavimap*>& maps = madeMaps();
    const auto at = std::find(maps.begin(), maps.end(), map);
    // Null and pointers that are not in the list, such as a map already deleted, are ignored.
    if (!map || at == maps.end())
        return;
    maps.erase(at);
    map->destroy();
    delete map;
}

} // namespace

cNavimap::~cNavimap()
{
    destroy();
}

// Starts with destroy, so a second call replaces the old resources instead of leaking them. The
// plate and the icons are built before the map file is examined, which is why they exist even when
// this returns false.
bool cNavimap::initialize(const char* mapFile)
{
    destroy();
    backPlate = new _sPrimitive;
    backPlate->attribute.isAlphaBlend = true;
    backPlate->attribute.ulThreshold = 0;
    backPlate->attribute.usSortGroup = 0;
    // The plate's vertices are world coordinates and go through the camera; the icons' vertices
    // are already viewport pixels, hence the 2D screen mode below.
    backPlate->attribute.ulMatrixMode = _sAttribute::kMATRIX_CAMERA;

    if (_sSceneManager* manager = _sSceneManager::get(kSCENE_MANAGER)) {
        // The map camera borrows just the near and far distances from the main scene's camera. If
        // either camera is missing, its projection stays as it was.
        const _sSceneManager* main = _sSceneManager::get(kMAIN_SCENE_MANAGER);
        const _sCamera* mainCamera = main ? main->getAttachedCamera() : nullptr;
        if (_sCamera* camera = manager->getAttachedCamera(); camera && mainCamera)
            camera->setOrtho(-kORTHO_HALF, kORTHO_HALF, -kORTHO_HALF, kORTHO_HALF,
                             mainCamera->fNear, mainCamera->fFar);
    }

    iconScene = cFileUtil::createSceneDatabaseFromFile(kICON_FILE);
    if (iconScene)
        iconScene->deleteTextureFile();
    iconPrimitive = new _sPrimitive;
    iconPrimitive->attribute.pTexture = iconScene ? iconScene->getTexture(0) : nullptr;
    iconPrimitive->attribute.ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
    iconPrimitive->attribute.isAlphaBlend = true;
    iconPrimitive->attribute.ulThreshold = 0;
    iconPrimitive->attribute.usSortGroup = kICON_SORT_GROUP;

    // A scene refused by the next check stays in mapScene without a model until destroy releases
    // it.
    mapScene = mapFile ? cFileUtil::createSceneDatabaseFromFile(mapFile) : nullptr;
    // A file without a shape gives no map model to build on.
    if (!mapScene || mapScene->getShapeHeaderNumber() <= 0 || !mapScene->getShapeHeader(0))
        return false;
    mapScene->deleteTextureFile();
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        groups->attachShaderGroup(mapScene, nullptr);
    mapModel = new _sStandardModel;
    mapModel->initialize(mapScene, 0);
    mapModel->setWorldMatrix(_sMatrix34::unit);
    return true;
}

// Can run repeatedly, since each pointer is nulled after its release: deleteMap calls it and the
// destructor then calls it again with nothing left to do.
void cNavimap::destroy()
{
    // Only a scene that got its model reached the shader groups: a refused file never did.
    const bool attached = mapModel != nullptr;
    // Users go before what they use: the model before the scene it was initialised with, the icon
    // primitive before the scene whose texture it points to.
    delete mapModel;
    mapModel = nullptr;
    if (mapScene) {
        if (attached)
            if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
                groups->detachShaderGroup(mapScene);
        mapScene->destroy();
        mapScene = nullptr;
    }
    delete iconPrimitive;
    iconPrimitive = nullptr;
    if (iconScene) {
        iconScene->destroy();
        iconScene = nullptr;
    }
    delete backPlate;
    backPlate = nullptr;
}

void cNavimap::getScreenPosition(const _sMatrix44& viewProjection, const _sVector3d& point,
                                 const _sViewport& viewport, _sVector3d& out) const
{
    // Dividing by w maps the view to -1..1, and y is flipped because pixels count downwards. In a
    // 200 x 100 viewport, a point at (0.5, 0.5) lands at x = (100 + 200) / 2 = 150, y = (100 - 50)
    // / 2 = 25. The division needs a w other than zero, which an orthographic projection gives.
    const _sVector4d c = viewProjection.transform(_sVector4d(point.x, point.y, point.z, 1.0f));
    const float w = float(viewport.width);
    const float h = float(viewport.height);
    out.x = (c.x / c.w * w + w) * 0.5f;
    out.y = (h - c.y / c.w * h) * 0.5f;
    out.z = c.z / c.w;
}

void cNavimap::appendRectangle(const _sVector3d& centre, float half, const _sVector2d& uvFirst,
                               const _sVector2d& uvSecond, sVertexPT* out) const
{
    out[0] = {centre.x - half, centre.y + half, centre.z, uvFirst.x, uvFirst.y};
    out[1] = {centre.x - half, centre.y - half, centre.z, uvFirst.x, uvSecond.y};
    out[2] = {centre.x + half, centre.y + half, centre.z, uvSecond.x, uvFirst.y};
    out[3] = {centre.x + half, centre.y - half, centre.z, uvSecond.x, uvSecond.y};
}

cNavimap::sIconCars cNavimap::chooseIcons(const cRace* race)
{
    sIconCars cars;
    const cActor* player = playerCar(race);
    if (!player)
        return cars;
    cars.player = true;
    cars.playerPlace = placeOf(*player);
    if (race->getActorCount() < 2)
        return cars;
    // The opponent is the other one of actors 0 and 1, even when the race has more cars.
    const long other = 1 - long(race->getPlayerIndex());
    const cActor* opponent = race->getActor(other);
    if (!opponent)
        return cars;
    const cCourse* course = race->getCourse();
    // The night digit is bits 20 to 23 of the course code: 0x00100000 gives 1. Without a course
    // the code is 0, which does not count as night, so the opponent stays visible.
    const uint32_t code = course ? uint32_t(course->getCourseCode()) : 0u;
    const bool night = ((code >> 20) & 0xF) == kNIGHT;
    const bool lampsOff = (opponent->carState.flags & cCarState::kFLAG_HEADLAMP) == 0;
    const cCourseProgress* own = race->getProgress(race->getPlayerIndex());
    const cCourseProgress* theirs = race->getProgress(other);
    // Missing progress or an equal ratio does not count as leading, so in doubt the opponent's
    // icon is shown.
    const bool leads = own && theirs && own->fRaceRatio > theirs->fRaceRatio;
    if (night && race->getActorCount() == 2 && lampsOff && leads)
        return cars;
    cars.opponent = true;
    cars.opponentPlace = placeOf(*opponent);
    return cars;
}

uint32_t cNavimap::buildIcons(const sIconCars& cars, const _sMatrix44& viewProjection,
                              const _sViewport& viewport, sVertexPT* out) const
{
    auto icon = [&](const _sVector3d& place, float top, float bottom, sVertexPT* at) {
        _sVector3d screen;
        getScreenPosition(viewProjection, place, viewport, screen);
        // The projected depth is replaced by a fixed one, so a car's height on the course does not
        // affect its icon.
        screen.z = kICON_DEPTH;
        appendRectangle(screen, kICON_HALF, _sVector2d(0.0f, top), _sVector2d(1.0f, bottom), at);
    };
    if (!cars.player)
        return 0;
    if (!cars.opponent) {
        icon(cars.playerPlace, kPLAYER_TOP, kPLAYER_BOTTOM, out);
        return 4;
    }
    icon(cars.opponentPlace, kOPPONENT_TOP, kOPPONENT_BOTTOM, out);
    icon(cars.playerPlace, kPLAYER_TOP, kPLAYER_BOTTOM, out + 6);
    // Repeating the last vertex of the first square and the first of the second makes the four
    // joining triangles have no area. The second square starts at index 6, an even place, so its
    // winding matches the first.
    out[4] = out[3];
    out[5] = out[6];
    return 10;
}

// The plate lies flat below the car and reaches 250 units each way. The camera's square view
// reaches 133, or about 188 at its corners, so the plate fills the view however the map is turned.
void cNavimap::buildPlate(const _sVector3d& car, sVertexPC out[4])
{
    const float y = car.y - kPLATE_DROP;
    out[0] = {car.x - kPLATE_HALF, y, car.z + kPLATE_HALF, kPLATE_COLOUR};
    out[1] = {car.x - kPLATE_HALF, y, car.z - kPLATE_HALF, kPLATE_COLOUR};
    out[2] = {car.x + kPLATE_HALF, y, car.z + kPLATE_HALF, kPLATE_COLOUR};
    out[3] = {car.x + kPLATE_HALF, y, car.z - kPLATE_HALF, kPLATE_COLOUR};
}

void cNavimap::placeCamera(_sCamera& camera, const _sMatrix34& body)
{
    // A forward axis along the view (a car standing on its nose or tail) gives no up: the view
    // would be NaN, so the camera keeps its last placement.
    const float fx = body.m[0][2], fz = body.m[2][2];
    // Written as a negated "greater than" so that a NaN axis is turned away too. The limit means a
    // horizontal length of about 0.001.
    if (!(fx * fx + fz * fz > 1e-6f))
        return;
    const _sVector3d place(body.m[0][3], body.m[1][3], body.m[2][3]);
    camera.vEye = _sVector3d(place.x, place.y + kCAMERA_HEIGHT, place.z);
    camera.vTarget = place;
    // Looking straight down, the car's forward axis serves as up, which turns the map with the
    // car. Eye, target and up must all be set before setLookAt builds the view from them.
    camera.vUp = _sVector3d(body.m[0][2], body.m[1][2], body.m[2][2]);
    camera.setLookAt();
}

void cNavimap::draw()
{
    _sSceneManager* manager = _sSceneManager::get(kSCENE_MANAGER);
    _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    const cRace* race = hud::currentRace();
    const cActor* player = playerCar(race);
    // Done before the visibility test, so the camera keeps following the car while the map is
    // hidden.
    if (player && camera)
        placeCamera(*camera, player->carState.bodyMatrix);
    if (!visible || !manager || !manager->isBeginPacketList())
        return;
    // The plate follows the camera's target: the player car while there is one.
    const _sVector3d centre = camera ? camera->vTarget : _sVector3d::zero;
    // The vertex list is written only after setup has succeeded for that number of vertices; a
    // failed setup skips the plate and leaves the rest of the map to be drawn.
    if (backPlate && backPlate->setup(kSTRIP, kFORMAT_PC, 4)) {
        buildPlate(centre, static_cast<sVertexPC*>(backPlate->pVertexList));
        manager->addPrimitive(backPlate);
        backPlate->terminate();
    }
    const sIconCars cars = chooseIcons(race);
    if (iconPrimitive && camera && cars.player) {
        _sViewport viewport;
        manager->getViewport(&viewport);
        _sMatrix44 viewProjection;
        viewProjection.setMul(camera->mProjection, camera->mView);
        // Built in a local array first, because setup has to be told the vertex count and
        // buildIcons is what decides it: 4 for the player alone, 10 with the opponent.
        sVertexPT strip[kMAX_ICON_VERTICES];
        const uint32_t count = buildIcons(cars, viewProjection, viewport, strip);
        if (count > 0 && iconPrimitive->setup(kSTRIP, kFORMAT_PT, count)) {
            auto* v = static_cast<sVertexPT*>(iconPrimitive->pVertexList);
            for (uint32_t k = 0; k < count; ++k)
                v[k] = strip[k];
            manager->addPrimitive(iconPrimitive);
            iconPrimitive->terminate();
        }
    }
    if (mapModel)
        manager->addModel(mapModel);
}

void cNavimap::installHooks()
{
    g_navimapHooks.pCreate = &createMap;
    g_navimapHooks.pUpdate = &updateMap;
    g_navimapHooks.pDraw = &drawMap;
    g_navimapHooks.pSetVisible = &showMap;
    g_navimapHooks.pDelete = &deleteMap;
}

void cNavimap::removeHooks()
{
    g_navimapHooks.pCreate = nullptr;
    g_navimapHooks.pUpdate = nullptr;
    g_navimapHooks.pDraw = nullptr;
    g_navimapHooks.pSetVisible = nullptr;
}
