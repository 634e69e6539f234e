/*
 * Builds, plays and tears down one cut of a cut scene: camera, light, people, extra models,
 * layouts, cars, sound, captions, balloons and rain. The content comes from a cut pack or from a
 * contents file, and either can be loaded in one blocking call or in steps through beginBgLoad,
 * repeated doBgLoad calls and endBgLoad. Both routes fill the same members and stretch frameCount
 * to the longest camera or character track. initialize has to come first, because it registers the
 * camera and reads course and race; after loading, play poses a frame, update poses the race's car
 * models and draw submits the result. The cut array at the end gives its cuts two preloaders by
 * turns.
 */
#include "media/cutscene/cDemoCut.h"

#include <cmath>
#include <cstdio>

#include "app/cPrimitive.h"
#include "car/cActor.h"
#include "car/sActorHooks.h"
#include "carmodel/spec/cCarSpec.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "render/shaders/cShaderGroupManager.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "media/cutscene/cDemoCamera.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoPack.h"
#include "player/cCharacter.h"
#include "player/cGameSession.h"
#include "player/database/cCarData.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "text/sFontManager.h"

namespace {

// These are values of two four-bit fields that initialize cuts out of the course code.
constexpr uint32_t kWEATHER_WET = 1;
constexpr uint32_t kTIME_NIGHT = 1;

// An extra model's name from a cut file names a file in the extra-model folder: never one
// outside it (an absolute path or a ".." step), nor an empty one.
bool isFolderLocalName(const char* name)
{
    // Both kinds of slash are refused at the start, since either would make the name absolute.
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\')
        return false;
    // Looks at one path step at a time. "a/../b" is refused at its second step, while "a..b"
    // passes because that step is four characters long.
    for (const char* p = name; *p != '\0';) {
        const char* end = p;
        while (*end != '\0' && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        // Skips the separator, or stays on the terminator so that the loop ends there.
        p = *end != '\0' ? end + 1 : end;
    }
    return true;
}

// A list of count empty items, filled afterwards.
template <class Item>
void makeItems(std::vector<std::unique_ptr<Item>>& items, uint32_t count)
{
    // Every slot exists before anything is loaded, so an item whose load fails still keeps its
    // place and the indexes go on matching the source's tables.
    items.clear();
    for (uint32_t i = 0; i < count; ++i)
        items.push_back(std::make_unique<Item>());
}

// Fills the next item of the list; true once every item is filled (at once for none).
template <class Item, class Fill>
bool fillNext(std::vector<std::unique_ptr<Item>>& items, int32_t& counter, Fill fill)
{
    // The caller sets the counter to 0 before the first call. With two items, the first call fills
    // item 0 and returns false, the second fills item 1 and returns true.
    if (size_t(counter) < items.size()) {
        fill(uint32_t(counter), *items[size_t(counter)]);
        ++counter;
    }
    return size_t(counter) >= items.size();
}

// Asked anew on each use, because the camera interface or its channel can be replaced while a cut
// still remembers the old one.
cCameraChannel* currentChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras != nullptr ? cameras->getMainChannel() : nullptr;
}

void setScatteringFromView(const cDemoCamera& camera)
{
    // The light direction is the negated third row of the view matrix, brought to length 1: a row
    // of (0, 0, 2) gives (0, 0, -1). A row of zeros has no direction and would divide by zero, so
    // the renderer then keeps its old vector.
    float v[3] = {-camera.view.m[2][0], -camera.view.m[2][1], -camera.view.m[2][2]};
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 0.0f)
        return;
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setLightScatteringLightVector(
            _sSerial::_sVector3d(v[0] / length, v[1] / length, v[2] / length));
}

} // namespace

// Makes the file-local name test available to code outside this source file.
bool cDemoCut::isFolderFileName(const char* name)
{
    return isFolderLocalName(name);
}

cDemoCut::cDemoCut() = default;

// cDemoCutArray::destroy calls terminate before it frees the cuts, so everything in terminate has
// to bear a second run.
cDemoCut::~cDemoCut()
{
    terminate();
}

void cDemoCut::initialize(cRivalScene* characterScene, cDemoCharacterPreloader* models,
                          float ground)
{
    // The scene and the preloader are borrowed. Later character loads use both, so they must
    // outlive those loads.
    scene = characterScene;
    preloader = models;
    // The camera has to exist before the lines below, which set its rain flag and take the rain's
    // view from it.
    registerCamera();
    course = nullptr;
    wet = night = false;
    cGameSession* session = cGameSession::_pInstance;
    race = session != nullptr ? session->getRace() : nullptr;
    if (race != nullptr && race->getCourse() != nullptr) {
        course = race->getCourse();
        // For example, 0x01100005 gives weather 1 (wet), time 1 (night) and course index 5.
        const uint32_t code = uint32_t(course->getCourseCode());
        wet = ((code >> 24) & 0xF) == kWEATHER_WET;
        night = ((code >> 20) & 0xF) == kTIME_NIGHT;
        // These three values are shared by all cuts and keep their earlier contents when there is
        // no course. startRain and play look up the rain's ground height by courseIndex, so it is
        // set before the rain starts.
        cDemoDatabase::courseIndex = int32_t(code & 0xFF);
        cDemoDatabase::courseTime = int32_t((code >> 20) & 0xF);
        cDemoDatabase::courseWeather = int32_t((code >> 24) & 0xF);
        camera->rain = wet;
    }
    balloons.fade.clear();
    if (wet)
        startRain();
    groundHeight = ground;
    // No frame has been played yet; play stores the latest one here.
    previousFrame = -1;
}

// Exactly one owner holds the new camera, either the channel or ownCamera. The plain camera
// pointer serves the rest of the class in both cases.
void cDemoCut::registerCamera()
{
    removeCamera();
    auto made = std::make_unique<cDemoCamera>();
    cCameraChannel* channel = currentChannel();
    const long slot = channel != nullptr ? channel->add(made.get()) : -1;
    // Taken before the unique pointer gives the object up in either branch below.
    camera = made.get();
    if (slot >= 0) {
        cameraSlot = int32_t(slot);
        cameraChannel = channel;
        made.release(); // the channel owns it now
    } else {
        // Without a free slot the cut keeps the channel's current camera on screen.
        if (channel != nullptr)
            nuvo::Platform::printf("[cDemoCut] no free camera slot: the current camera stays\n");
        // The cut still needs a camera object for its track and its rain view. With slot -1,
        // activate does not select it on the channel.
        ownCamera = std::move(made);
        cameraSlot = -1;
    }
}

void cDemoCut::removeCamera()
{
    // Only from the channel that holds it: a channel set up since then has other cameras in
    // that slot, and one released since then took the camera with it.
    if (cameraSlot >= 0 && cameraChannel != nullptr && currentChannel() == cameraChannel)
        cameraChannel->remove(cameraSlot);
    // Cleared even when nothing was removed, since the camera may have gone with its channel and
    // the pointer would then dangle.
    cameraSlot = -1;
    cameraChannel = nullptr;
    ownCamera.reset();
    camera = nullptr;
}

// Needs a camera, which registerCamera supplies and removeCamera takes away.
cDemoRainView cDemoCut::rainView() const
{
    return camera->rainView();
}

void cDemoCut::startRain()
{
    const float ground = cDemoDatabase::getGroundHeight(cDemoDatabase::courseIndex);
    for (cDemoRain& drop : rain)
        drop.initialize(rainView(), ground);
    rainModels.clear();
    _sSerial::_sSceneDatabase* shape = cDemoDatabase::pSdbRainDrop;
    // Without a drop shape the drops are still set up and moved, but rainModels stays empty and
    // drawEffect has nothing to add.
    if (shape == nullptr || shape->getShapeHeaderNumber() < 1)
        return;
    for (cDemoRain& drop : rain) {
        auto model = std::make_unique<_sStandardModel>();
        model->initialize(shape, 0);
        // play changes the drop's matrix in place and does not pass it to the model again, so the
        // address given here has to remain that of the drop's own matrix.
        model->entryWorldMatrix(&drop.matrix);
        model->enableForcedAlpha(true);
        model->setTransparency(0.15f);
        rainModels.push_back(std::move(model));
    }
}

// Changes the weather after initialize. Turning it off clears only the models; the drops keep
// their last state, and play stops moving them because it tests wet.
void cDemoCut::setWet(bool on)
{
    wet = on;
    if (camera != nullptr)
        camera->rain = on;
    if (on)
        startRain();
    else
        rainModels.clear();
}

void cDemoCut::terminate()
{
    unloadContents();
    destroyBalloon();
    // Clears the top byte of the fade colour and keeps the other three: 0xFF102030 becomes
    // 0x00102030.
    balloons.fade.color &= 0x00FFFFFFu;
    balloons.fade.length = 0;
    rainModels.clear();
    removeCamera();
    bgLoad.reset();
}

// Can only lower the flag. With true the camera keeps whatever its track load set; with false
// isValid fails from then on.
void cDemoCut::markCamera(bool animated)
{
    if (camera != nullptr && !animated)
        camera->loaded = false;
}

void cDemoCut::activate()
{
    // A slot number means something only in the channel that gave it, so a cut registered with
    // another channel leaves the current camera alone.
    cCameraChannel* channel = currentChannel();
    if (channel != nullptr && cameraSlot >= 0 && channel == cameraChannel)
        channel->setCurrent(cameraSlot);
    // A cut of a contents file has no cut pack: its camera keeps the track it loaded, as at the
    // end of a background load.
    markCamera(cutPack == nullptr || cutPack->hasData());
    for (auto& c : characters) {
        if (c->model != nullptr) {
            c->model->setEnableVisible(true);
            c->model->setEnableDrawShadow(true);
        }
    }
}

// Cuts 0 and 2 draw on the same preloader and may hold the same model. Inactivate the old cut
// before activating the new one, or a shared model ends up hidden.
void cDemoCut::inactivate()
{
    for (auto& c : characters) {
        if (c->model != nullptr) {
            c->model->setEnableVisible(false);
            c->model->setEnableDrawShadow(false);
        }
    }
}

bool cDemoCut::isValid() const
{
    // A cut with people and sound but no loaded camera track does not count as valid, whatever its
    // length.
    return frameCount > 0 && camera != nullptr && camera->loaded;
}

bool cDemoCut::isAuraActive() const
{
    for (const auto& c : characters) {
        if (c->isAuraOn())
            return true;
    }
    return false;
}

// Keeps the maximum: tracks of 120, 90 and 150 frames end at 150. Only camera and character tracks
// report here, and each loader sets frameCount to 0 beforehand so that an earlier cut's length
// does not linger.
void cDemoCut::raiseFrameCount(int32_t frames)
{
    if (frames > frameCount)
        frameCount = frames;
}

// ---- loading ----

void cDemoCut::unloadContents()
{
    // Balloons, the camera's registration and frameCount are not touched here; callers that need
    // them reset do so themselves.
    if (camera != nullptr)
        camera->unloadAnimation();
    light.unloadAnimation();
    for (auto& c : characters)
        c->terminate();
    characters.clear();
    extraModels.clear();
    layouts.clear();
    car.unloadAnimation();
    // The voice player may have been given the address of the captions (see beginAudio), so it
    // ends before they do.
    voicePlayer.terminate();
    musicPlayer.terminate();
    captions.terminate();
    // The pack goes last, because the tracks, the sound and the captions above were loaded from
    // data it holds.
    cutPack.reset();
}

// Passing false keeps the balloons on hand while everything else is dropped.
void cDemoCut::unload(bool withBalloon)
{
    unloadContents();
    if (withBalloon)
        destroyBalloon();
}

void cDemoCut::createCharacters()
{
    // This and the other pack helpers use cutPack without a test. They are reached only once the
    // pack has data and has passed check.
    makeItems(characters, cutPack->characterCount());
}

bool cDemoCut::loadCharacter(size_t i)
{
    uint32_t anim = 0, shape = 0;
    const char* name = cutPack->characterEntry(uint32_t(i), &anim, &shape);
    cCharacterModel* model = preloader != nullptr ? preloader->get(name) : nullptr;
    cDemoCharacter& c = *characters[i];
    if (model == nullptr || !c.initialize(scene, model)) {
        // Past the preloader's slots or not in the cast: the person is left out of the cut.
        nuvo::Platform::printf("[cDemoCut] %s is not preloaded: left out of the cut\n",
                               name != nullptr ? name : "?");
        // The person's item stays in the list, so later indexes still match the pack's entries.
        // loadContents, in contrast, drops such a person altogether.
        c.terminate();
        return false;
    }
    const DemoBlob a = cutPack->track(anim);
    const DemoBlob s = cutPack->track(shape);
    // The result tells only whether the person has a model. If the animation fails to load, the
    // person stays in the cut and adds nothing to its length.
    if (c.loadAnimation(a.data, a.size, s.data, s.size))
        raiseFrameCount(c.getFrameCount());
    return true;
}

void cDemoCut::createExtraModels()
{
    makeItems(extraModels, cutPack->extraModelCount());
}

void cDemoCut::loadExtraModel(size_t i)
{
    uint32_t anim = 0, material = 0;
    const char* name = cutPack->extraModelEntry(uint32_t(i), &anim, &material);
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    const char* parts[] = {cDemoDatabase::extraModelPathName, name};
    // The name is tested before it is joined to the folder, and a path too long for the buffer is
    // treated the same way. The item stays in the list without being initialized.
    if (!isFolderLocalName(name) || !cDemoDatabase::joinPath(path, sizeof(path), parts, 2)) {
        nuvo::Platform::printf("[cDemoCut] extra model %s is no file of its folder: left out\n",
                               name != nullptr ? name : "?");
        return;
    }
    const DemoBlob a = cutPack->track(anim);
    const DemoBlob m = cutPack->track(material);
    // An offset of 0 means the model has no material track, so the blob looked up for it is passed
    // on only for other offsets.
    extraModels[i]->initialize(path, a.data, a.size, material != 0 ? m.data : nullptr,
                               material != 0 ? m.size : 0);
}

void cDemoCut::createLayouts()
{
    makeItems(layouts, cutPack->layoutCount());
}

void cDemoCut::loadLayout(size_t i)
{
    const DemoBlob b = cutPack->track(cutPack->layoutTrack(uint32_t(i)));
    layouts[i]->load(b.data, b.size);
}

void cDemoCut::loadCameraLight()
{
    // The camera track is looked up whatever its offset, while the light is optional and marked
    // absent by an offset of 0. If the camera track fails to load, it adds no length.
    const DemoBlob c = cutPack->track(cutPack->word(cDemoCutPack::kCAMERA_AT));
    if (camera != nullptr && camera->loadAnimation(c.data, c.size))
        raiseFrameCount(camera->track.frameCount);
    const uint32_t lightAt = cutPack->word(cDemoCutPack::kLIGHT_AT);
    if (lightAt != 0) {
        const DemoBlob l = cutPack->track(lightAt);
        light.loadAnimation(l.data, l.size);
    }
}

// The car track's cars light and stand as the cut scene's course and race have them.
void cDemoCut::prepareCarTrack()
{
    // Both car loaders call this before car.loadAnimation, so the values are in place when the
    // track is read. Without a race the player's actor is 0.
    car.night = night;
    car.wet = wet;
    car.groundHeight = groundHeight;
    car.playerActor = race != nullptr ? race->playerSlot() : 0;
}

void cDemoCut::loadCar()
{
    const uint32_t at = cutPack->word(cDemoCutPack::kCAR_AT);
    if (at == 0)
        return;
    prepareCarTrack();
    const DemoBlob b = cutPack->track(at);
    car.loadAnimation(b.data, b.size);
    // Has to follow the track load, which supplies the cars that are walked through here.
    bindRaceCars();
}

// The race's own cars keep the race's measures (the car database's record of the car each
// actor drives), so that their wheels settle where the race's model has them.
void cDemoCut::bindRaceCars()
{
    if (race == nullptr)
        return;
    for (int32_t i = 0; i < car.carCount; ++i) {
        cDemoCarModel& m = car.cars[i];
        // Cars with other ids belong to the story and keep the measures they already have.
        if (m.carId != cDemoCarModel::kPLAYER_CAR && m.carId != cDemoCarModel::kRIVAL_CAR)
            continue;
        // The search goes from the actor to its character, to the car that character drives now,
        // to the database record. A gap at any point leaves the car as the track set it up.
        const cActor* actor = race->getActor(m.actor);
        cCarSpec* spec = actor != nullptr && actor->character != nullptr
                             ? actor->character->getCurrentCar()
                             : nullptr;
        const cCarData* record = spec != nullptr ? cActor::findCarRecord(spec->carId) : nullptr;
        if (record == nullptr)
            continue;
        // The car's own id and actor are handed back unchanged; only the dimensions are new.
        m.initialize(m.carId, m.actor, cDemoCarModel::dimensionsOf(*record));
    }
}

bool cDemoCut::beginAudio(cDemoAudioPlayer& player, size_t at, const char* prefix,
                          bool withCaptions)
{
    // The argument at names a header word, and that word holds the track's offset. An offset of 0
    // means there is no such sound, and false tells the caller to skip the loading and ending
    // calls.
    const uint32_t offset = cutPack->word(at);
    if (offset == 0)
        return false;
    const DemoBlob b = cutPack->track(offset);
    // The captions have to be initialized before the voice begins, otherwise the player gets no
    // list. Music passes false and does without one.
    const cDemoCaptionResource* list = withCaptions && captions.isValid() ? &captions : nullptr;
    player.beginBgLoad(b.data, b.size, prefix, list);
    return true;
}

void cDemoCut::loadBalloon()
{
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    // A cut that names no balloon file must not show those of the cut before it.
    if (cutPack->createBalloonFileName(path, sizeof(path)))
        createBalloonFromFile(path);
    else
        destroyBalloon();
}

// Does in one call what doPackStep spreads over many, and takes ownership of the pack. The caller
// is held up until both sounds are loaded.
void cDemoCut::setCutPack(std::unique_ptr<cDemoCutPack> pack, bool withBalloon)
{
    unloadContents();
    cutPack = std::move(pack);
    frameCount = 0;
    // The pack's offsets may be used only after check has passed. A missing or empty pack is
    // passed over in silence; only data that fails the check is reported.
    if (cutPack == nullptr || !cutPack->hasData() || !cutPack->check()) {
        if (cutPack != nullptr && cutPack->hasData())
            nuvo::Platform::printf("[cDemoCut] cut file of %zu bytes is damaged: left out\n",
                                   cutPack->buffer.size());
        // The rejected pack stays in cutPack, but the lowered flag makes isValid false.
        markCamera(false);
        return;
    }
    loadCameraLight();
    createCharacters();
    for (size_t i = 0; i < characters.size(); ++i)
        loadCharacter(i);
    createExtraModels();
    for (size_t i = 0; i < extraModels.size(); ++i)
        loadExtraModel(i);
    createLayouts();
    for (size_t i = 0; i < layouts.size(); ++i)
        loadLayout(i);
    loadCar();
    // Comes before the voice, because beginAudio hands the captions over only if they are already
    // valid.
    if (const std::string* eng = cutPack->getCaptionResource(); eng != nullptr && !eng->empty())
        captions.initialize(reinterpret_cast<const uint8_t*>(eng->data()), eng->size(),
                            cutPack->owner != nullptr ? cutPack->owner->packName : "");
    if (beginAudio(voicePlayer, cDemoCutPack::kVOICE_AT, cDemoDatabase::voicePathName, true)) {
        // Runs the player's background load to its end state, 3, without giving control back in
        // between.
        while (voicePlayer.doBgLoad() != 3) {
        }
        voicePlayer.endBgLoad();
    }
    if (beginAudio(musicPlayer, cDemoCutPack::kSOUND_AT, cDemoDatabase::bgmsePathName, false)) {
        while (musicPlayer.doBgLoad() != 3) {
        }
        musicPlayer.endBgLoad();
    }
    if (withBalloon)
        loadBalloon();
}

// ---- contents mode ----

namespace {

// The buffer behind out must hold kSCENE_PATH_BYTES, since its size cannot be told from the
// pointer. It may be read only when the result is true.
bool namedPath(const cDemoContents& contents, size_t at, char* out)
{
    return contents.path(contents.name(at), out, cDemoDatabase::kSCENE_PATH_BYTES);
}

// A scene entry's file (its contents or balloon file); null past the scene table.
using SceneFile = char (cDemoDatabase::SCENEINFO::*)[cDemoDatabase::kPATH_BYTES];
// The member pointer picks which of the entry's file names to use, so one range test serves both.
// A negative handle also gives null.
const char* scenePath(int32_t sceneHandle, SceneFile field)
{
    if (sceneHandle < 0 || sceneHandle >= cDemoDatabase::nbScnInfo)
        return nullptr;
    return cDemoDatabase::buildScenePath(sceneHandle,
                                         cDemoDatabase::pScnInfoTbl[sceneHandle].*field);
}

} // namespace

void cDemoCut::loadContentsCamera(const cDemoContents& contents)
{
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    // The tests run from left to right, so the path is read only after namedPath has filled it.
    if (camera != nullptr && namedPath(contents, cDemoContents::kCAMERA_AT, path)
        && camera->loadAnimation(path))
        raiseFrameCount(camera->track.frameCount);
}

void cDemoCut::loadContentsLight(const cDemoContents& contents)
{
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    if (namedPath(contents, cDemoContents::kLIGHT_AT, path))
        light.loadAnimation(path);
}

// On false the person has been terminated but still belongs to the caller: loadContents throws it
// away, while the stepwise load keeps it and tests its model later.
bool cDemoCut::takeContentsModel(const cDemoContents& contents, uint32_t i, cDemoCharacter& person)
{
    const char* name = contents.characterName(i);
    cCharacterModel* model = preloader != nullptr ? preloader->get(name) : nullptr;
    if (model != nullptr && person.initialize(scene, model))
        return true;
    nuvo::Platform::printf("[cDemoCut] %s is not preloaded: left out of the cut\n",
                           name != nullptr ? name : "?");
    person.terminate();
    return false;
}

void cDemoCut::loadContentsTracks(const cDemoContents& contents, uint32_t i, cDemoCharacter& person)
{
    char anim[cDemoDatabase::kSCENE_PATH_BYTES];
    char shape[cDemoDatabase::kSCENE_PATH_BYTES];
    // Both names must give a path. If either is missing, neither track is loaded and the person
    // adds no frames.
    if (contents.path(contents.characterAnim(i), anim, sizeof anim)
        && contents.path(contents.characterShape(i), shape, sizeof shape)
        && person.loadAnimation(anim, shape))
        raiseFrameCount(person.getFrameCount());
}

void cDemoCut::loadContentsExtra(const cDemoContents& contents, uint32_t i,
                                 cDemoExtraModelAnimated& extra)
{
    char model[cDemoDatabase::kSCENE_PATH_BYTES];
    char anim[cDemoDatabase::kSCENE_PATH_BYTES];
    char material[cDemoDatabase::kSCENE_PATH_BYTES];
    const char* materialName = contents.extraMaterial(i);
    // The model and its animation are both required; without either, the item stays in the list
    // uninitialized.
    if (!contents.path(contents.extraModel(i), model, sizeof model)
        || !contents.path(contents.extraAnim(i), anim, sizeof anim))
        return;
    // The material is optional. Its buffer is filled only when this turns out true, and the call
    // below reads it only then.
    const bool withMaterial = materialName != nullptr && materialName[0] != '\0'
                              && contents.path(materialName, material, sizeof material);
    extra.initialize(model, anim, withMaterial ? material : "");
}

void cDemoCut::loadContentsLayout(const cDemoContents& contents, uint32_t i, cDemoVelotra& layout)
{
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    if (contents.path(contents.layoutName(i), path, sizeof path))
        layout.load(path);
}

void cDemoCut::loadContentsCar(const cDemoContents& contents)
{
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    if (!namedPath(contents, cDemoContents::kCAR_AT, path))
        return;
    prepareCarTrack();
    car.loadAnimation(path);
    bindRaceCars();
}

void cDemoCut::loadSceneBalloon(int32_t sceneHandle)
{
    // A handle outside the scene table gives a null path, which makes createBalloonFromFile drop
    // the present balloons.
    createBalloonFromFile(scenePath(sceneHandle, &cDemoDatabase::SCENEINFO::balloon));
}

// Loads everything in one call. Balloons are not part of it: load adds them from the scene entry.
void cDemoCut::loadContents(const cDemoContents& contents)
{
    unloadContents();
    frameCount = 0;
    if (!contents.hasData())
        return;
    loadContentsCamera(contents);
    loadContentsLight(contents);
    for (uint32_t i = 0; i < contents.characterCount; ++i) {
        auto person = std::make_unique<cDemoCharacter>();
        // People without a model are skipped, so list positions can differ from contents indexes:
        // if the second of three is missing, the list holds entries 0 and 2.
        if (!takeContentsModel(contents, i, *person))
            continue;
        loadContentsTracks(contents, i, *person);
        characters.push_back(std::move(person));
    }
    for (uint32_t i = 0; i < contents.extraCount; ++i) {
        extraModels.push_back(std::make_unique<cDemoExtraModelAnimated>());
        loadContentsExtra(contents, i, *extraModels.back());
    }
    for (uint32_t i = 0; i < contents.layoutCount; ++i) {
        layouts.push_back(std::make_unique<cDemoVelotra>());
        loadContentsLayout(contents, i, *layouts.back());
    }
    loadContentsCar(contents);
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    // The players' initialize is used here in place of the begin, do and end calls of the stepwise
    // load. The path buffer is reused for the music.
    if (namedPath(contents, cDemoContents::kVOICE_AT, path))
        voicePlayer.initialize(path, cDemoDatabase::voicePathName);
    if (namedPath(contents, cDemoContents::kMUSIC_AT, path))
        musicPlayer.initialize(path, cDemoDatabase::bgmsePathName);
}

bool cDemoCut::load(int32_t sceneHandle, bool withBalloon)
{
    const char* contentsPath = scenePath(sceneHandle, &cDemoDatabase::SCENEINFO::content);
    cDemoContents contents;
    // On failure the old contents go and the cut becomes invalid, but balloons already there stay.
    if (contentsPath == nullptr || !contents.read(contentsPath)) {
        unloadContents();
        frameCount = 0;
        markCamera(false);
        return false;
    }
    loadContents(contents);
    if (withBalloon)
        loadSceneBalloon(sceneHandle);
    return true;
}

// The pack is borrowed and must outlive the load. The counter carries the cut's index until the
// first step passes it on; after that it counts list items.
void cDemoCut::beginBgLoad(cDemoPack* pack, int32_t cutIndex)
{
    bgLoad = std::make_unique<BGLOAD>();
    bgLoad->sceneHandle = -1;
    bgLoad->step = kBG_PACK_INIT;
    bgLoad->counter = cutIndex;
    bgLoad->pack = pack;
}

void cDemoCut::beginBgLoad(int32_t sceneHandle)
{
    bgLoad = std::make_unique<BGLOAD>();
    const char* contentsPath = scenePath(sceneHandle, &cDemoDatabase::SCENEINFO::content);
    // A failed read is only reported. The load is still set up, so the caller steps through it and
    // ends it in the usual way.
    if (contentsPath == nullptr || !bgLoad->contents.read(contentsPath))
        nuvo::Platform::printf("[cDemoCut] scene %d has no contents to load\n", sceneHandle);
    bgLoad->sceneHandle = sceneHandle;
    bgLoad->step = kBG_INIT;
    bgLoad->pack = nullptr;
}

int32_t cDemoCut::doBgLoad()
{
    // With no load begun, or after endBgLoad, the result is -1, which no finished load returns.
    if (bgLoad == nullptr)
        return -1;
    BGLOAD& load = *bgLoad;
    // The step number alone chooses the sequence, so the contents steps must stay within kBG_INIT
    // to kBG_END and the pack steps outside that range.
    return load.step >= kBG_INIT && load.step <= kBG_END ? doContentsStep(load) : doPackStep(load);
}

// Each call does one step and returns the step to run next. The steps take the same order as
// loadContents, with the balloons put in before the sound.
int32_t cDemoCut::doContentsStep(BGLOAD& load)
{
    const cDemoContents& contents = load.contents;
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    switch (load.step) {
    case kBG_INIT:
        unloadContents();
        destroyBalloon();
        frameCount = 0;
        load.step = kBG_CAMERA;
        break;
    case kBG_CAMERA:
        loadContentsCamera(contents);
        load.step = kBG_LIGHT;
        break;
    case kBG_LIGHT:
        loadContentsLight(contents);
        load.step = kBG_CHARACTER_INIT;
        break;
    case kBG_CHARACTER_INIT:
        makeItems(characters, contents.characterCount);
        load.counter = 0;
        load.subStep = 0;
        // The next step indexes the list without a test, so an empty list has to be passed over
        // here. The extra model and layout steps need no such jump, because fillNext copes with an
        // empty list.
        load.step = characters.empty() ? kBG_EXTRA_INIT : kBG_CHARACTER;
        break;
    case kBG_CHARACTER: {
        // Two calls a person: the model, then its node and face files.
        const uint32_t i = uint32_t(load.counter);
        cDemoCharacter& person = *characters[i];
        if (load.subStep == 0) {
            takeContentsModel(contents, i, person);
            load.subStep = 1;
            break;
        }
        // A person without a model still takes both calls and keeps a place in the list, because
        // the counter indexes the list and the contents alike.
        if (person.model != nullptr)
            loadContentsTracks(contents, i, person);
        load.subStep = 0;
        if (size_t(++load.counter) >= characters.size())
            load.step = kBG_EXTRA_INIT;
        break;
    }
    case kBG_EXTRA_INIT:
        makeItems(extraModels, contents.extraCount);
        load.counter = 0;
        load.step = kBG_EXTRA;
        break;
    case kBG_EXTRA:
        // Returns true together with the last item, so three models take three calls and an empty
        // list takes one.
        if (fillNext(extraModels, load.counter, [&](uint32_t i, cDemoExtraModelAnimated& m) {
                loadContentsExtra(contents, i, m);
            }))
            load.step = kBG_VELOTRA_INIT;
        break;
    case kBG_VELOTRA_INIT:
        makeItems(layouts, contents.layoutCount);
        load.counter = 0;
        load.step = kBG_VELOTRA;
        break;
    case kBG_VELOTRA:
        if (fillNext(layouts, load.counter,
                     [&](uint32_t i, cDemoVelotra& l) { loadContentsLayout(contents, i, l); }))
            load.step = kBG_CAR;
        break;
    case kBG_CAR:
        loadContentsCar(contents);
        load.step = kBG_BALLOON;
        break;
    case kBG_BALLOON:
        loadSceneBalloon(load.sceneHandle);
        load.step = kBG_VOICE_INIT;
        break;
    case kBG_VOICE_INIT:
        // A scene without a voice goes on to the music; the player is not begun and so need not be
        // ended.
        if (!namedPath(contents, cDemoContents::kVOICE_AT, path)) {
            load.step = kBG_AUDIO_INIT;
            break;
        }
        voicePlayer.beginBgLoad(path, cDemoDatabase::voicePathName);
        load.step = kBG_VOICE;
        break;
    case kBG_VOICE:
        // Any result other than 3 leaves the step as it is, so the next call asks the player
        // again.
        if (voicePlayer.doBgLoad() == 3) {
            voicePlayer.endBgLoad();
            load.step = kBG_AUDIO_INIT;
        }
        break;
    case kBG_AUDIO_INIT:
        if (!namedPath(contents, cDemoContents::kMUSIC_AT, path)) {
            load.step = kBG_END;
            break;
        }
        musicPlayer.beginBgLoad(path, cDemoDatabase::bgmsePathName);
        load.step = kBG_AUDIO;
        break;
    case kBG_AUDIO:
        if (musicPlayer.doBgLoad() == 3) {
            musicPlayer.endBgLoad();
            load.step = kBG_END;
        }
        break;
    default:
        // The finished state.
        break;
    }
    return load.step;
}

// Takes the same parts as setCutPack, but with camera and light after the layouts. That is allowed
// because raiseFrameCount keeps the maximum whatever the order.
int32_t cDemoCut::doPackStep(BGLOAD& load)
{
    switch (load.step) {
    case kBG_PACK_INIT:
        unloadContents();
        destroyBalloon();
        frameCount = 0;
        if (load.pack != nullptr)
            load.pack->beginCutLoad(uint32_t(load.counter));
        load.step = kBG_PACK_LOAD;
        break;
    case kBG_PACK_LOAD:
        if (load.pack == nullptr) {
            load.step = kBG_PACK_END;
            break;
        }
        // While the pack is still reading, the step stays the same and the call returns at once.
        if (!load.pack->continueCutLoad())
            break;
        // endCutLoad hands over a plain pointer, and the cut owns that object from here on.
        cutPack.reset(load.pack->endCutLoad());
        if (!cutPack->hasData() || !cutPack->check()) {
            if (cutPack->hasData())
                nuvo::Platform::printf("[cDemoCut] cut file of %zu bytes is damaged: left out\n",
                                       cutPack->buffer.size());
            // endBgLoad and activate decide about the camera by the pack's hasData, so a damaged
            // file is emptied here and the load goes straight to its end.
            cutPack->buffer.clear();
            load.step = kBG_PACK_END;
            break;
        }
        // Done several steps ahead of the voice, which needs the captions to be valid when it
        // begins.
        if (const std::string* eng = cutPack->getCaptionResource(); eng != nullptr && !eng->empty())
            captions.initialize(reinterpret_cast<const uint8_t*>(eng->data()), eng->size(),
                                cutPack->owner != nullptr ? cutPack->owner->packName : "");
        load.step = kBG_PACK_CHARACTER_INIT;
        break;
    case kBG_PACK_CHARACTER_INIT:
        createCharacters();
        load.counter = 0;
        // The item steps index their list without a test, so each of the three lists is skipped
        // here when it is empty.
        load.step = characters.empty() ? kBG_PACK_EXTRA_INIT : kBG_PACK_CHARACTER;
        break;
    case kBG_PACK_CHARACTER:
        loadCharacter(size_t(load.counter));
        if (size_t(++load.counter) >= characters.size())
            load.step = kBG_PACK_EXTRA_INIT;
        break;
    case kBG_PACK_EXTRA_INIT:
        createExtraModels();
        load.counter = 0;
        load.step = extraModels.empty() ? kBG_PACK_VELOTRA_INIT : kBG_PACK_EXTRA;
        break;
    case kBG_PACK_EXTRA:
        loadExtraModel(size_t(load.counter));
        if (size_t(++load.counter) >= extraModels.size())
            load.step = kBG_PACK_VELOTRA_INIT;
        break;
    case kBG_PACK_VELOTRA_INIT:
        createLayouts();
        load.counter = 0;
        load.step = layouts.empty() ? kBG_PACK_CAMERA_LIGHT : kBG_PACK_VELOTRA;
        break;
    case kBG_PACK_VELOTRA:
        loadLayout(size_t(load.counter));
        if (size_t(++load.counter) >= layouts.size())
            load.step = kBG_PACK_CAMERA_LIGHT;
        break;
    case kBG_PACK_CAMERA_LIGHT:
        loadCameraLight();
        load.step = kBG_PACK_CAR;
        break;
    case kBG_PACK_CAR:
        loadCar();
        load.step = kBG_PACK_VOICE_INIT;
        break;
    case kBG_PACK_VOICE_INIT:
        // beginAudio returns false when the pack has no such sound, and the load then leaves out
        // the waiting step.
        load.step = beginAudio(voicePlayer, cDemoCutPack::kVOICE_AT, cDemoDatabase::voicePathName,
                               true)
                        ? kBG_PACK_VOICE
                        : kBG_PACK_AUDIO_INIT;
        break;
    case kBG_PACK_VOICE:
        if (voicePlayer.doBgLoad() == 3) {
            voicePlayer.endBgLoad();
            load.step = kBG_PACK_AUDIO_INIT;
        }
        break;
    case kBG_PACK_AUDIO_INIT:
        load.step = beginAudio(musicPlayer, cDemoCutPack::kSOUND_AT,
                               cDemoDatabase::bgmsePathName, false)
                        ? kBG_PACK_AUDIO
                        : kBG_PACK_BALLOON;
        break;
    case kBG_PACK_AUDIO:
        if (musicPlayer.doBgLoad() == 3) {
            musicPlayer.endBgLoad();
            load.step = kBG_PACK_BALLOON;
        }
        break;
    case kBG_PACK_BALLOON:
        loadBalloon();
        load.step = kBG_PACK_END;
        break;
    default:
        // The finished state, or a step no load takes: nothing more to do.
        load.step = kBG_PACK_END;
        break;
    }
    return load.step;
}

void cDemoCut::endBgLoad()
{
    // Frees the step state along with the contents read for it. stopBgLoad does nothing after
    // this.
    bgLoad.reset();
    markCamera(cutPack == nullptr || cutPack->hasData());
}

void cDemoCut::stopBgLoad()
{
    // Only in these two steps can the pack be busy with this cut's file; later steps work from the
    // cut's own copy of the pointer in cutPack. Since this reads bgLoad, it has to be called
    // before endBgLoad or terminate.
    if (bgLoad != nullptr && bgLoad->pack != nullptr
        && (bgLoad->step == kBG_PACK_INIT || bgLoad->step == kBG_PACK_LOAD))
        bgLoad->pack->stopCutLoad();
}

// ---- balloons ----

void cDemoCut::createBalloonFromFile(const char* path)
{
    std::vector<uint8_t> bytes;
    // Balloons switched off, a null path and a failed read all end the same way: the balloons of
    // the cut before are removed.
    if (cDemoDatabase::isBalloonOff() || path == nullptr
        || !DEMO::readFile(path, cDemoPack::kMAX_FILE_BYTES, &bytes)) {
        destroyBalloon();
        return;
    }
    balloons.create(std::move(bytes));
}

bool cDemoCut::updateBalloon(const BALLOON_UPDATE& update)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    return update.index >= 0 && balloons.update(uint32_t(update.index), update.balloon);
}

void cDemoCut::destroyBalloon()
{
    balloons.destroy();
}

// ---- per frame ----

void cDemoCut::play(int32_t frame)
{
    // The camera moves to the frame first, because the night light and the rain below take their
    // view from it.
    if (camera != nullptr)
        camera->iterator.setFrame(frame);
    light.update(frame);
    if (night && camera != nullptr)
        setScatteringFromView(*camera);
    // People stand on the height given to initialize, raised by a fixed lift, whereas the rain
    // further down uses the course's own height from the database.
    for (auto& c : characters)
        c->update(frame, groundHeight + kCHARACTER_LIFT);
    for (auto& m : extraModels)
        m->update(frame);
    for (auto& l : layouts)
        l->update(frame);
    car.tick(frame);
    // Balloons take the frame, shakes act inside their ranges, fades start on their first frame
    // (once per frame), then one fade step.
    balloons.play(frame);
    if (wet && camera != nullptr) {
        const float ground = cDemoDatabase::getGroundHeight(cDemoDatabase::courseIndex);
        for (cDemoRain& drop : rain)
            drop.update(rainView(), ground);
    }
    voicePlayer.execute(frame);
    musicPlayer.execute(frame);
    previousFrame = frame;
}

void cDemoCut::update()
{
    // The story's fixed cars are the cut's own.
    car.update();
    // Without a race, an update hook or a loaded car track there is no race model to pose.
    if (race == nullptr || g_actorHooks.pUpdateModel == nullptr || (car.flags & cDemoCar::kUNLOADED) != 0)
        return;
    // Only the model is posed: the race's own states stay as the race left them.
    for (int32_t i = 0; i < car.carCount; ++i) {
        const cDemoCarModel& m = car.cars[i];
        if (m.carId != cDemoCarModel::kPLAYER_CAR && m.carId != cDemoCarModel::kRIVAL_CAR)
            continue;
        cActor* actor = race->getActor(m.actor);
        if (actor != nullptr && actor->carModel != nullptr)
            g_actorHooks.pUpdateModel(actor->carModel, &m.state);
    }
}

void cDemoCut::draw()
{
    _sSceneManager* screen = _sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER);
    _sSceneManager* world = _sSceneManager::get(cCameraInterface::kSCENE_MANAGER_FRAME);
    // The order matters at the end: drawEffect sets the caption opacity, and the voice player
    // draws afterwards with that value.
    drawBalloons(screen);
    for (auto& m : extraModels)
        m->draw(world);
    for (auto& l : layouts)
        l->draw(screen);
    car.draw();
    drawEffect();
    voicePlayer.draw();
}

void cDemoCut::drawBalloons(_sSceneManager* screen)
{
    if (screen == nullptr || cPrimitive::pInstance == nullptr)
        return;
    for (auto& balloon : balloons.balloons) {
        cDemoBalloon::PLACEMENT at{};
        // A balloon that has no placement at this frame shows neither text nor picture.
        if (!balloon->place(&at))
            continue;
        // The text shows even without its picture.
        balloon->drawText(at);
        if (balloon->texture == nullptr)
            continue;
        // The picture pops in about its centre.
        const float w = float(balloon->texture->width), h = float(balloon->texture->height);
        // Scaling keeps the centre in place: a 200 by 100 picture at (50, 20) with scale 0.5 has
        // its centre at (150, 70) and covers 100 to 200 across and 45 to 95 down.
        const float cx = at.x + 0.5f * w, cy = at.y + 0.5f * h;
        const float hw = 0.5f * w * at.scale, hh = 0.5f * h * at.scale;
        // Kept within 0 to 1 so that the product with 255 fits a byte; 1.2 would give 306.
        const float alpha = at.alpha < 0.0f ? 0.0f : at.alpha > 1.0f ? 1.0f : at.alpha;
        // The pictures are drawn for text that runs right to left: flipped, unless the record
        // says they stand as drawn. Tinted by the light's balloon colour.
        const float left = balloon->isMirrored() ? 0.0f : 1.0f;
        const uint32_t tint = cDemoDatabase::balloonColor;
        cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
        cPrimitive::setSortGroup(1);
        cPrimitive::enableAlphaBlend(true);
        cPrimitive::setTexture(balloon->texture);
        // The tint is read as red, green, blue from the third byte down: 0xFF8040 gives 255, 128,
        // 64. Its top byte is not used, as the balloon's own alpha takes that place.
        cPrimitive::setColor(_sSerial::_sColor8(uint8_t(tint >> 16), uint8_t(tint >> 8),
                                                uint8_t(tint), uint8_t(alpha * 255.0f)));
        // The corners go row by row, top left, top right, bottom left, bottom right. With left at
        // 1 the texture runs from 1 to 0 across the screen, which is the flip.
        cPrimitive::setVertex(cx - hw, cy - hh, kBALLOON_DEPTH, left, 0.0f);
        cPrimitive::setVertex(cx + hw, cy - hh, kBALLOON_DEPTH, 1.0f - left, 0.0f);
        cPrimitive::setVertex(cx - hw, cy + hh, kBALLOON_DEPTH, left, 1.0f);
        cPrimitive::setVertex(cx + hw, cy + hh, kBALLOON_DEPTH, 1.0f - left, 1.0f);
        cPrimitive::end(screen);
    }
    // The glyphs go after the pictures, so the ink lies over them.
    if (cDemoDatabase::fontMan != nullptr)
        cDemoDatabase::fontMan->draw();
}

void cDemoCut::drawEffect()
{
    // At opacity 0 neither the rectangle nor the caption opacity is touched.
    const uint8_t opacity = balloons.fade.opacity();
    _sSceneManager* screen = _sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER);
    if (opacity != 0 && screen != nullptr && cPrimitive::pInstance != nullptr) {
        const float w = float(_sSystem::ulWindowSizeX), h = float(_sSystem::ulWindowSizeY);
        cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
        cPrimitive::setSortGroup(1);
        cPrimitive::enableAlphaBlend(true);
        cPrimitive::setColor(_sSerial::_sColor8(balloons.fade.color));
        cPrimitive::setRectangle(0.0f, 0.0f, w, h, kFADE_DEPTH);
        cPrimitive::end(screen);
    }
    // Captions give way as the fade grows: an opacity of 55 leaves them 200, and 255 hides them.
    // This applies even if the rectangle could not be drawn.
    if (opacity != 0)
        voicePlayer.captionPlayer.opacity = uint8_t(255 - opacity);
    _sSceneManager* world = _sSceneManager::get(cCameraInterface::kSCENE_MANAGER_FRAME);
    if (wet && world != nullptr) {
        for (auto& model : rainModels)
            world->addModel(model.get());
    }
}

// ---- array ----

void cDemoCutArray::create(int32_t n, cRivalScene* characterScene,
                           cDemoCharacterPreloader* preloaders, float ground)
{
    cuts.reset();
    // A negative count is treated as 0 and gives an empty array.
    count = n > 0 ? n : 0;
    cuts = std::make_unique<cDemoCut[]>(size_t(count));
    // The preloaders argument must point at two objects. Cuts 0, 2 and 4 use the first, 1, 3 and 5
    // the second, so neighbouring cuts do not share one.
    for (int32_t i = 0; i < count; ++i)
        cuts[size_t(i)].initialize(characterScene, preloaders + (i % 2), ground);
}

// Drops any cuts without a separate terminate loop, since each cut's destructor calls terminate
// itself.
void cDemoCutArray::initialize()
{
    cuts.reset();
    count = 0;
}

void cDemoCutArray::destroy()
{
    // Ends the cuts from first to last; freeing the array alone would run their destructors from
    // last to first.
    for (int32_t i = 0; i < count; ++i)
        cuts[size_t(i)].terminate();
    cuts.reset();
    count = 0;
    // No index is current once the cuts are gone.
    current = -1;
}
