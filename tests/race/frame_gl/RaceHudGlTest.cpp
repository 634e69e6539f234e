// The race HUD on the GL race rig: the race pack current, over the game's generated layouts
// (layoutgen --game: digits and patterns drawn as cells of their own solid colours, each layout
// marking a row of its own), two scripted cars on the small set's generated road, the renderer's
// whole frame on an 800 x 600 window that shows the layouts' screen plane one to one. Read back at
// known frames: the intro's course, route, time and weather cells; after standing the digits of
// the times, speed and gear the race pushed, the needle at the engine speed's angle, the
// advantage digits in the ramp colour; the wrong-way notice while the player's car drives
// backwards; the finish, the won result and the result screen's layout, then the player's car
// turning on the display course in front of it. In time attack without
// the network service: reference kind 2 and the no-time cells of the references and splits. On
// the wide screen's own size: the map's icons where the cars stand, turned with the player's car,
// over the course's generated map model that its record names.
#include "tests/race/frame_gl/RaceHudRig.h"

using namespace race_hud_gl;

TEST_F(RaceHudGl, TheRacePushesReachTheScreenFromTheIntroToTheResult)
{
    // The player 10 points ahead on the road (the advantage counts what each has driven since
    // the start).
    ASSERT_NO_FATAL_FAILURE(makeRace(210.0f, 200.0f));
    packs->resetCurrent();
    packs->setCurrent(cVeloPackManager::AP_GAME);
    cVeloGamePack* pack = packs->getGamePack();
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(getRaceHud(), static_cast<iRaceHud*>(pack));
    // The in-shop versus: the left block on trunk 0, the right block's advantage on trunk 3,
    // the intro on trunk 4.
    pack->initialize(5);
    pack->initRace(2);
    ASSERT_NE(pack->start2D, nullptr);
    ASSERT_NE(pack->leftBlock, nullptr);
    ASSERT_NE(pack->tacho, nullptr);
    pack->onBeforeStart();

    // The intro: course 0 of the table (the generated course's name is not in it), the forward
    // route of course index 0 (3), day (8) and dry (12), each list twice.
    for (int i = 0; i < 3; ++i)
        step();
    const struct
    {
        int32_t code;
        uint32_t cell;
    } intro[] = {{1, 0}, {2, 3}, {3, 8}, {4, 12}, {5, 0}, {6, 3}, {7, 8}, {8, 12}};
    for (const auto& row : intro) {
        const uint32_t got = cellPixel(kINTRO, 4, 0, row.code, 0);
        EXPECT_TRUE(near(got, layoutgen::gameCellColour(row.cell)))
            << "intro list " << row.code << ": " << std::hex << got;
    }
    EXPECT_FALSE(markerShows(kBLOCK, 0, 0)) << "the blocks wait for the standing";
    EXPECT_FALSE(markerShows(kMETER, 0, 0));

    // The sequence waits for the intro's end (its 500 frames), then the cars stand.
    for (int i = 0; i < 700 && !pack->isStartCameraDead(); ++i)
        quietStep();
    ASSERT_TRUE(pack->isStartCameraDead());
    pack->onDrawStanding(true);
    ready(-3016);
    step();
    EXPECT_FALSE(near(cellPixel(kINTRO, 4, 0, 2, 0), layoutgen::gameCellColour(3))) << "the intro ended";
    EXPECT_TRUE(markerShows(kBLOCK, 0, 0));
    EXPECT_TRUE(markerShows(kNAVIMAP, 0, 0)) << "the map's frame";
    for (int i = 0; i < 400 && race->getState() != cRace::RACE_STATE_RACE; ++i)
        quietStep();
    ASSERT_EQ(race->getState(), cRace::RACE_STATE_RACE);

    // The needle steps 500 a frame toward the engine speed: 3000 in six frames.
    player().tacho = 3000.0f;
    player().gear = 4;
    player().kmh = 123.0f;
    player().step = 0.25f;
    programs[1]->step = 0.25f;
    std::vector<float> needle;
    for (int i = 0; i < 8; ++i) {
        quietStep();
        needle.push_back(pack->tacho->needle);
    }
    EXPECT_EQ(needle, (std::vector<float>{500, 1000, 1500, 2000, 2500, 3000, 3000, 3000}));
    // The go fades out over 61 frames; the other car gains on the player meanwhile.
    programs[1]->step = 0.26f;
    for (int i = 0; i < 70; ++i)
        quietStep();
    programs[1]->step = 0.25f;
    step();
    // 3000 of 9000 turns the needle 90 degrees clockwise from pointing right: straight down.
    EXPECT_TRUE(needleAt(90.0f));
    EXPECT_FALSE(needleAt(0.0f));
    EXPECT_FALSE(needleAt(180.0f));
    expectDigits(kMETER, 0, 0, 1, 3, 123);
    expectDigits(kMETER, 0, 0, 2, 1, 4);
    // 4500 three frames later: 135 degrees, down and to the left.
    player().tacho = 4500.0f;
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_FLOAT_EQ(pack->tacho->needle, 4500.0f);
    EXPECT_TRUE(needleAt(135.0f));
    EXPECT_FALSE(needleAt(90.0f));

    // The advantage in tenths of a metre, its cells' green and blue by the ramp: the player 1 to
    // 2 metres behind, half way up the ramp.
    const float advantage = pack->rightBlock->advantage;
    EXPECT_LT(advantage, -1.0f);
    EXPECT_GT(advantage, -2.0f);
    float green = 0, blue = 0;
    cVelo2DRightBlock::rampColour(advantage, false, green, blue);
    expectDigits(kBLOCK, 3, 0, 10, 6, cVelo2DRightBlock::advantageTenths(advantage), 1.0f, green, blue);
    // A minute of time left less the seconds run: its digits in the calm white.
    EXPECT_GT(pack->leftBlock->timeLeft, 50);
    EXPECT_LT(pack->leftBlock->timeLeft, 60);
    expectDigits(kBLOCK, 0, 0, 4, 2, pack->leftBlock->timeLeft);

    // Backwards: once the race calls it wrong way the notice blinks in.
    EXPECT_FALSE(markerShows(kWRONG_WAY, 0, 0));
    player().backward = true;
    player().step = -0.25f;
    // Three seconds against the road before the race calls it wrong way (not drawn: the race
    // reports it from its drawing), then it blinks in.
    for (int i = 0; i < 185; ++i)
        quietStep();
    EXPECT_FALSE(pack->wrongWayFlag);
    bool shown = false;
    for (int i = 0; i < 40 && !shown; ++i) {
        step();
        shown = markerShows(kWRONG_WAY, 0, 0);
    }
    EXPECT_TRUE(shown) << "the wrong-way notice";
    EXPECT_TRUE(pack->wrongWayFlag);
    // Forward again: the race drops it after its recovery frames, the notice goes out.
    player().backward = false;
    player().step = 0.25f;
    for (int i = 0; i < 120 && pack->wrongWayFlag; ++i)
        step();
    EXPECT_FALSE(pack->wrongWayFlag);
    // It stands out its blink of 30 frames (0.96 a frame at 16 ms), then goes.
    for (int i = 0; i < 33; ++i)
        quietStep();
    step();
    EXPECT_FALSE(markerShows(kWRONG_WAY, 0, 0));

    // The race's time at 61.234 s: the total and the running first section, the time left
    // run out (its cells in the warning's dim green).
    jumpTo(61234);
    step();
    step();
    const long total = pack->leftBlock->totalTime;
    EXPECT_GE(total, 61234);
    EXPECT_LE(total, 61234 + 32);
    expectDigits(kBLOCK, 0, 0, 5, 6, hud::timeDigits(total));
    ASSERT_GT(pack->leftBlock->sectionTime[0], 0);
    expectDigits(kBLOCK, 0, 1, 61, 6, hud::timeDigits(pack->leftBlock->sectionTime[0]));
    EXPECT_EQ(pack->leftBlock->timeLeft, 0);
    expectDigits(kBLOCK, 0, 0, 4, 2, 0, 1.0f, 0.25f, 0.0f);
    expectDigits(kMETER, 0, 0, 1, 3, 123);

    // The finish: its goal list over the race, the blocks and the meter gone; then the result.
    pack->onFinish(race);
    step();
    step();
    EXPECT_TRUE(markerShows(kFINISH, 0, 1)) << std::hex << markerPixel(kFINISH, 0);
    EXPECT_FALSE(markerShows(kBLOCK, 0, 0));
    EXPECT_FALSE(markerShows(kMETER, 0, 0));
    pack->onResult(cVeloGamePack::RESULT_WON, race);
    step();
    step();
    EXPECT_TRUE(markerShows(kFINISH, 0, 2)) << "won: " << std::hex << markerPixel(kFINISH, 0);

    // The result screen of the in-shop versus: its layout opened over the race.
    cVeloResult result;
    result.initialize(5);
    ASSERT_NE(result.vira, nullptr);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_TRUE(markerShows(kRESULT, 0, 0)) << std::hex << markerPixel(kRESULT, 0);

    // Then the player's car turning on the display course in front of it, the race no longer
    // drawn.
    result.initializeCar();
    ASSERT_EQ(result.carModel, &model(0)) << "the player's car";
    ASSERT_NE(result.displayCourse, nullptr);
    // The car stands a sixth of a turn round at 0.8 m, the camera set before it.
    EXPECT_FLOAT_EQ(result.displayCar.yaw, 3.14159265f / 3.0f);
    EXPECT_EQ(result.displayCar.position.y, 0.8f);
    EXPECT_EQ(viewer->position.x, 1.2f);
    EXPECT_EQ(viewer->position.y, 1.8f);
    EXPECT_EQ(viewer->position.z, 5.5f);
    EXPECT_EQ(viewer->interest.x, 0.6f);
    EXPECT_EQ(viewer->interest.y, 1.0f);
    // The shadow maps' clear colour is made opaque.
    for (uint32_t pass : {18u, 19u}) {
        ASSERT_NE(_sSceneManager::get(pass), nullptr) << pass;
        EXPECT_EQ(_sSceneManager::get(pass)->getBackgroundColor().getA(), 255) << pass;
    }
    int frames = 0;
    for (; frames < 2000 && !result.isCompletedLoadingCar(); ++frames)
        resultFrame(result, true);
    ASSERT_TRUE(result.isCompletedLoadingCar());
    EXPECT_NEAR(result.displayCar.yaw, 3.14159265f / 3.0f + float(frames) * 3.14159265f / 180.0f,
                1e-4f)
        << "a degree a frame";

    // The display course without the car, then the same frame with it: the car stands where
    // its body projects, in front of the stand.
    resultFrame(result, false);
    const std::vector<uint32_t> stand = readWindow();
    result.displayCar.yaw -= 3.14159265f / 180.0f; // the same pose again
    resultFrame(result, true);
    const std::vector<uint32_t> first = readWindow();
    const WindowPoint car = windowPoint(result.displayCar.position);
    ASSERT_TRUE(car.ahead);
    long sx = 0, sy = 0;
    const size_t carPixels = differing(first, stand, 12, &sx, &sy);
    ASSERT_GT(carPixels, 2000u) << "the car";
    EXPECT_NEAR(float(sx) / float(carPixels), car.x, 80.0f) << "where the car stands";
    EXPECT_NEAR(float(sy) / float(carPixels), car.y, 80.0f);
    // The stand: the box's blue front face behind the car, half a metre behind its plane.
    const WindowPoint face = windowPoint({-1.3f, 1.2f, -0.5f});
    ASSERT_TRUE(face.ahead);
    const uint32_t standFace = stand[size_t(kH - 1 - int(face.y)) * kW + size_t(face.x)];
    EXPECT_GT(int(standFace & 0xFF), int((standFace >> 16) & 0xFF) + 16) << std::hex << standFace;
    // The result layout over it.
    EXPECT_TRUE(markerShows(kRESULT, 0, 0)) << std::hex << markerPixel(kRESULT, 0);

    // Thirty frames later the car has turned thirty degrees: its outline is another.
    for (int i = 0; i < 30; ++i)
        resultFrame(result, true);
    const std::vector<uint32_t> turned = readWindow();
    EXPECT_GT(differing(turned, first, 12), carPixels / 10) << "turning";

    result.destroy();
    EXPECT_EQ(result.displayCourse, nullptr);
    EXPECT_EQ(result.carModel, nullptr);
    packs->resetCurrent();
}

TEST_F(RaceHudGl, TimeAttackWithoutTheNetworkShowsNoReferenceTimes)
{
    ASSERT_NO_FATAL_FAILURE(makeRace(210.0f, 200.0f));
    packs->resetCurrent();
    packs->setCurrent(cVeloPackManager::AP_GAME);
    cVeloGamePack* pack = packs->getGamePack();
    ASSERT_NE(pack, nullptr);
    // Time attack: the left block on trunk 1, the right block's references on trunk 4.
    pack->initialize(3);
    pack->initRace(2);
    ASSERT_NE(pack->rightBlock, nullptr);
    EXPECT_EQ(pack->rightBlock->referenceKind, 2) << "no network service";
    pack->onBeforeStart();
    for (int i = 0; i < 700 && !pack->isStartCameraDead(); ++i)
        quietStep();
    ASSERT_TRUE(pack->isStartCameraDead());
    pack->onDrawStanding(false);
    ready(-3016);
    for (int i = 0; i < 400 && race->getState() != cRace::RACE_STATE_RACE; ++i)
        quietStep();
    ASSERT_EQ(race->getState(), cRace::RACE_STATE_RACE);
    player().step = 0.25f;
    jumpTo(12345);
    for (int i = 0; i < 70; ++i)
        quietStep();
    step();
    const long total = pack->leftBlock->totalTime;
    EXPECT_GE(total, 12345 + 70 * 16);
    expectDigits(kBLOCK, 1, 0, 5, 6, hud::timeDigits(total));
    // Neither a reference nor a best of its own: the totals and the splits show the no-time
    // cell (13) in every position.
    for (int32_t code : {201, 202, 211, 212})
        for (int k = 0; k < 10; ++k) {
            const uint32_t got = cellPixel(kBLOCK, 4, 0, code, k);
            EXPECT_TRUE(near(got, layoutgen::gameCellColour(hud::kNO_TIME_PATTERN)))
                << "code " << code << " position " << k << ": " << std::hex << got;
        }
    EXPECT_EQ(pack->rightBlock->referenceKind, 2);
    EXPECT_FALSE(markerShows(kNAVIMAP, 0, 0)) << "standing without the map";
    packs->resetCurrent();
}

namespace {

// Where a car stands on the map, from the map's own rule: the player's car in the middle of the
// map viewport, its forward direction up, its right (-fz, fx) right, 133 units to half the view.
struct MapPixel
{
    float x, y;
};

// The map's corner lies left of a 4:3 window's share of the wide screen: its fixture takes the
// wide screen's own size, where the map viewport is (73, 513) to (263, 703).
class RaceMapGl : public RaceHudGl
{
public:
    static constexpr uint32_t kWIDE_W = 1360;
    static constexpr uint32_t kWIDE_H = 768;
    static void SetUpTestSuite()
    {
        s_extraData = writeLayouts;
        s_windowWidth = kWIDE_W;
        s_windowHeight = kWIDE_H;
        RaceGlRig::SetUpTestSuite();
    }
};

uint32_t screenPixel(const MapPixel& at)
{
    return gltest::readPixel(int(std::lround(at.x)),
                             int(RaceMapGl::kWIDE_H) - 1 - int(std::lround(at.y)));
}

MapPixel mapPlace(const _sViewport& vp, const cCarState& player, const cCarState& car)
{
    const _sSerial::_sMatrix34& p = player.bodyMatrix;
    const _sSerial::_sMatrix34& c = car.bodyMatrix;
    const float dx = c.m[0][3] - p.m[0][3], dz = c.m[2][3] - p.m[2][3];
    float fx = p.m[0][2], fz = p.m[2][2];
    const float length = std::sqrt(fx * fx + fz * fz);
    fx /= length;
    fz /= length;
    const float ahead = dx * fx + dz * fz;
    const float right = -dx * fz + dz * fx;
    return {float(vp.x) + float(vp.width) * 0.5f + right * float(vp.width) / 266.0f,
            float(vp.y) + float(vp.height) * 0.5f - ahead * float(vp.height) / 266.0f};
}

} // namespace

TEST_F(RaceMapGl, TheMapShowsTheCarsIconsWhereTheyStandTurnedWithThePlayersCar)
{
    // The pack current before the course: the course model makes its map through the pack's
    // hooks.
    packs->resetCurrent();
    packs->setCurrent(cVeloPackManager::AP_GAME);
    cVeloGamePack* pack = packs->getGamePack();
    ASSERT_NE(pack, nullptr);
    ASSERT_NO_FATAL_FAILURE(makeRace(210.0f, 180.0f, true));
    cCourseModel* course = race->getCourse()->getModel();
    ASSERT_NE(course->_pNavimap, nullptr) << "the course model made the map";
    const cNavimap& map = *course->_pNavimap;
    ASSERT_NE(map.iconScene, nullptr) << "the icon scene loads";
    pack->initialize(5);
    pack->initRace(2);
    ready(-3016);
    for (int i = 0; i < 400 && race->getState() != cRace::RACE_STATE_RACE; ++i)
        quietStep();
    ASSERT_EQ(race->getState(), cRace::RACE_STATE_RACE);
    _sViewport vp;
    r().getPass(cNavimap::kSCENE_MANAGER)->getViewport(&vp);
    EXPECT_EQ(vp.x, 73u);
    EXPECT_EQ(vp.y, 513u);
    EXPECT_EQ(vp.width, 190u);
    EXPECT_EQ(vp.height, 190u);

    // Map drawing off until standing: no icon at the middle of the map.
    step();
    const MapPixel middle{float(vp.x) + float(vp.width) * 0.5f,
                          float(vp.y) + float(vp.height) * 0.5f};
    EXPECT_FALSE(near(screenPixel(middle), scenegen::kNaviIconPlayerColour, 16))
        << std::hex << screenPixel(middle);

    pack->onDrawStanding(true);
    ASSERT_TRUE(r().isEnableDrawNavimap());
    player().step = 0.25f;
    programs[1]->step = 0.25f;
    // Two moments down the road, the heading changing between them: each time the icons stand
    // where the player's heading puts them.
    float headings[2] = {0.0f, 0.0f};
    for (int moment = 0; moment < 2; ++moment) {
        for (int i = 0; i < (moment == 0 ? 4 : 240); ++i)
            step();
        const cCarState& own = race->getActor(0)->carState;
        const cCarState& other = race->getActor(1)->carState;
        headings[moment] = std::atan2(own.bodyMatrix.m[0][2], own.bodyMatrix.m[2][2]);
        const MapPixel me = mapPlace(vp, own, own);
        const MapPixel them = mapPlace(vp, own, other);
        const uint32_t mine = screenPixel(me);
        EXPECT_TRUE(near(mine, scenegen::kNaviIconPlayerColour, 16))
            << "moment " << moment << " player icon at " << me.x << "," << me.y << ": " << std::hex
            << mine;
        const uint32_t theirs = screenPixel(them);
        EXPECT_TRUE(near(theirs, scenegen::kNaviIconOpponentColour, 16))
            << "moment " << moment << " opponent icon at " << them.x << "," << them.y << ": "
            << std::hex << theirs;
        // A map that kept +Z up would show the opponent elsewhere: nothing of its icon there.
        const float dx = other.bodyMatrix.m[0][3] - own.bodyMatrix.m[0][3];
        const float dz = other.bodyMatrix.m[2][3] - own.bodyMatrix.m[2][3];
        const MapPixel northUp{me.x - dx * float(vp.width) / 266.0f,
                               me.y - dz * float(vp.height) / 266.0f};
        ASSERT_GT(std::hypot(northUp.x - them.x, northUp.y - them.y), 20.0f) << "moment " << moment;
        EXPECT_FALSE(near(screenPixel(northUp), scenegen::kNaviIconOpponentColour, 16))
            << "moment " << moment << " at " << northUp.x << "," << northUp.y;
    }
    EXPECT_GT(std::fabs(headings[1] - headings[0]), 0.2f) << "the road turned between the moments";
    packs->resetCurrent();
}

namespace {

// Where a world point falls on the screen (top-down pixels of the wide screen) through the map's
// camera, by the map's own projection.
MapPixel onMap(const cNavimap& map, const _sCamera& camera, const _sViewport& vp,
               const _sSerial::_sVector3d& point)
{
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(camera.mProjection, camera.mView);
    _sSerial::_sVector3d out;
    map.getScreenPosition(viewProjection, point, vp, out);
    return {float(vp.x) + out.x, float(vp.y) + out.y};
}

} // namespace

TEST_F(RaceMapGl, TheCoursesMapModelLoadsFromItsRecordAndDrawsTheRoadOverThePlate)
{
    packs->resetCurrent();
    packs->setCurrent(cVeloPackManager::AP_GAME);
    cVeloGamePack* pack = packs->getGamePack();
    ASSERT_NE(pack, nullptr);
    ASSERT_NO_FATAL_FAILURE(makeRace(210.0f, 180.0f, true));
    cCourseModel* course = race->getCourse()->getModel();
    ASSERT_NE(course->_pNavimap, nullptr);
    const cNavimap& map = *course->_pNavimap;
    // The record's "Navimap" names the generated map as it names the course's other files.
    const cCourseData* record = cCourseDB::_pInstance->get(0);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->naviMap, "./data/COURSE/KIRIMI/navimap.nav");
    ASSERT_NE(map.mapScene, nullptr) << "the map file reads as a scene";
    ASSERT_NE(map.mapModel, nullptr) << "the map model is built on its shape header 0";
    pack->initialize(5);
    pack->initRace(2);
    ready(-3016);
    for (int i = 0; i < 400 && race->getState() != cRace::RACE_STATE_RACE; ++i)
        quietStep();
    ASSERT_EQ(race->getState(), cRace::RACE_STATE_RACE);
    pack->onDrawStanding(true);
    _sViewport vp;
    _sSceneManager* pass = r().getPass(cNavimap::kSCENE_MANAGER);
    pass->getViewport(&vp);
    const _sCamera* camera = pass->getAttachedCamera();
    ASSERT_NE(camera, nullptr);
    step();
    step();

    // The road 30 units ahead of the player's car (15 points of 2 m), clear of both icons, and a
    // place 30 units to its left that no stretch of the road comes near.
    const cPathUtil* centre = race->getCourse()->getCenterPath();
    const float at = programs[0]->pathPos + 15.0f;
    const _sSerial::_sVector3d road = centre->getPointEx(at);
    const _sSerial::_sVector3d along = centre->getPointEx(at + 1.0f) - centre->getPointEx(at - 1.0f);
    const float length = std::hypot(along.x, along.z);
    ASSERT_GT(length, 0.0f);
    const _sSerial::_sVector3d off{road.x - along.z / length * 30.0f, road.y,
                                   road.z + along.x / length * 30.0f};
    for (long k = 0; k < long(centre->pointCount); ++k) {
        const _sSerial::_sVector3d p = centre->getPoint(k);
        ASSERT_GT(std::hypot(p.x - off.x, p.z - off.z), 3.0f * coursegen::kMAP_HALF_WIDTH) << k;
    }
    const MapPixel onRoad = onMap(map, *camera, vp, road);
    const MapPixel beside = onMap(map, *camera, vp, off);
    for (const MapPixel& p : {onRoad, beside}) {
        ASSERT_GT(p.x, float(vp.x) + 8.0f);
        ASSERT_LT(p.x, float(vp.x + vp.width) - 8.0f);
        ASSERT_GT(p.y, float(vp.y) + 8.0f);
        ASSERT_LT(p.y, float(vp.y + vp.height) - 8.0f);
    }
    // The road in the map's colour, the plate 100 below the car hidden behind it; beside the
    // road the plate's black at alpha 0x19 darkens the race's frame.
    const uint32_t roadShown = screenPixel(onRoad);
    EXPECT_TRUE(near(roadShown, coursegen::kMAP_COLOUR, 6))
        << "road at " << onRoad.x << "," << onRoad.y << ": " << std::hex << roadShown;
    const uint32_t besideShown = screenPixel(beside);
    // The player's icon stays over the road.
    const MapPixel me = mapPlace(vp, race->getActor(0)->carState, race->getActor(0)->carState);
    EXPECT_TRUE(near(screenPixel(me), scenegen::kNaviIconPlayerColour, 16))
        << std::hex << screenPixel(me);

    // Hidden, the map draws nothing: the race's own frame shows at both places.
    course->setNavimapVisible(false);
    step();
    const uint32_t roadHidden = screenPixel(onRoad);
    const uint32_t besideHidden = screenPixel(beside);
    EXPECT_FALSE(near(roadHidden, coursegen::kMAP_COLOUR, 20)) << std::hex << roadHidden;
    const float keep = 1.0f - float(cNavimap::kPLATE_COLOUR >> 24) / 255.0f;
    EXPECT_NE(besideShown, besideHidden);
    EXPECT_TRUE(near(besideShown, tinted(besideHidden, keep, keep, keep), 2))
        << "beside the road at " << beside.x << "," << beside.y << ": " << std::hex
        << besideShown << " shown, " << besideHidden << " hidden";
    packs->resetCurrent();
}
