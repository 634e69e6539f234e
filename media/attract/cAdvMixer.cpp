#include "media/attract/cAdvMixer.h"

#include <cmath>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "app/base/cTimer.h"
#include "app/cPathUtil.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/cCourseLight.h"
#include "course/model/cCourseModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/view/cMultiViewCamera.h"
#include "render/cRenderer.h"

using _sSerial::_sVector3d;

namespace {

constexpr int32_t kRIVALS[3] = {1, 3, 5};
// Shadow maps of the cars start at this scene manager; a day course lights both fully.
constexpr uint32_t kSHADOW_MANAGER = 18;
constexpr float kSHADOW_DECAY = 0.84f;
constexpr float kSHADOW_LIGHT = 0.16f;
constexpr float kFAR_DEPTH = 100000000.0f;

cCameraChannel* currentChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras != nullptr ? cameras->getMainChannel() : nullptr;
}

struct BlockKind
{
    const char* begin;
    int32_t car; // player, or -1
};

// A new entity for a block keyword, or null when the keyword opens no block.
cAdvEntity* createEntity(const char* keyword)
{
    if (cAdvEntity::equals(keyword, "LOAD_BEGIN"))
        return new cAdvLoad();
    if (cAdvEntity::equals(keyword, "SOUND_BEGIN"))
        return new cAdvSound();
    if (cAdvEntity::equals(keyword, "FADEIN_BEGIN"))
        return new cAdvFade(false);
    if (cAdvEntity::equals(keyword, "FADEOUT_BEGIN"))
        return new cAdvFade(true);
    if (cAdvEntity::equals(keyword, "CAMERA_BEGIN"))
        return new cAdvCamera();
    if (cAdvEntity::equals(keyword, "POLY2D_BEGIN"))
        return new cAdvPoly2d();
    static const BlockKind kCARS[] = {{"CAR1_BEGIN", 0}, {"CAR2_BEGIN", 1}, {"CAR4_BEGIN", 3},
                                      {"CAR6_BEGIN", 5}};
    for (const BlockKind& k : kCARS)
        if (cAdvEntity::equals(keyword, k.begin))
            return new cAdvCar(k.car);
    return nullptr;
}

bool isBlockEnd(const char* keyword)
{
    static const char* const kENDS[] = {"LOAD_END", "SOUND_END", "FADEIN_END", "FADEOUT_END",
                                        "CAR1_END", "CAR2_END", "CAR4_END", "CAR6_END",
                                        "CAMERA_END", "POLY2D_END"};
    for (const char* e : kENDS)
        if (cAdvEntity::equals(keyword, e))
            return true;
    return false;
}

float dotOf(const _sVector3d& a, const _sVector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

// Lines from a file or from memory, each cut to kLINE_BYTES - 1 characters; the rest of a
// longer line is skipped, not read as a line of its own.
struct cAdvMixer::LineReader
{
    FILE* file = nullptr;
    const char* text = nullptr;
    bool cut = false;     // the last line was longer than the scanned part
    uint64_t bytes = 0;   // read so far
    bool ended = false;   // the end, or the byte limit, was reached

    bool next(char* line)
    {
        size_t n = 0;
        bool any = false;
        cut = false;
        for (;;) {
            int c = EOF;
            // An endless or huge source (a device, a runaway file) ends at the limit.
            if (!ended && ++bytes <= kMAX_BYTES) {
                if (file != nullptr)
                    c = std::fgetc(file);
                else
                    c = *text != '\0' ? static_cast<unsigned char>(*text++) : EOF;
            }
            if (c == EOF) {
                ended = true;
                break;
            }
            any = true;
            if (c == '\n')
                break;
            if (n < size_t(kLINE_BYTES - 1))
                line[n++] = char(c);
            else
                cut = true;
        }
        // The line end (or the file's end) is the delimiter after the last token; a cut line has
        // none, so its last, partial token does not count.
        if (!cut)
            line[n++] = '\n';
        line[n] = '\0';
        return any;
    }
};

int cAdvMixer::tokenize(char* line, char** tokens)
{
    if (char* hash = std::strchr(line, '#')) {
        hash[0] = '\n';
        hash[1] = '\0';
    }
    int count = 0;
    char* p = line;
    while (count < kMAX_TOKENS) {
        p += std::strspn(p, " \t\n");
        if (*p == '\0')
            break;
        const size_t n = std::strcspn(p, " \t\n");
        if (p[n] == '\0')
            break; // a token counts only when a delimiter follows it
        p[n] = '\0';
        tokens[count++] = p;
        p += n + 1;
    }
    return count;
}

cAdvTime* cAdvMixer::readLines(LineReader& reader, const cAdvMixContext* context)
{
    cAdvTime* first = nullptr;
    cAdvTime* last = nullptr;
    cAdvEntity* open = nullptr;
    char line[kLINE_BYTES + 1]; // the scanned characters, a line end, the terminator
    char* tokens[kMAX_TOKENS];
    for (long lines = 0; lines < kMAX_LINES && reader.next(line); ++lines) {
        const int count = tokenize(line, tokens);
        if (count == 0)
            continue;
        const char* keyword = tokens[0];
        if (cAdvEntity::equals(keyword, "TIME")) {
            auto* node = new cAdvTime();
            node->context = context;
            node->setTime(count > 1 ? tokens[1] : nullptr);
            if (last != nullptr)
                last->next = node;
            else
                first = node;
            last = node;
        } else if (cAdvEntity* made = createEntity(keyword)) {
            // A block opened inside another replaces it.
            delete open;
            open = made;
            open->context = context;
        } else if (isBlockEnd(keyword)) {
            if (open != nullptr && last != nullptr)
                last->addChild(open);
            else
                delete open; // blocks before the first time node are dropped
            open = nullptr;
        } else if (open != nullptr) {
            open->setProperty(keyword, tokens + 1, count - 1);
        }
    }
    delete open;
    if (reader.bytes > kMAX_BYTES)
        nuvo::Platform::printf("[cAdvMixer] the mix is longer than %llu bytes; the rest is not read\n",
                               static_cast<unsigned long long>(kMAX_BYTES));
    return first;
}

cAdvTime* cAdvMixer::readMix(FILE* file, const cAdvMixContext* context)
{
    if (file == nullptr)
        return nullptr;
    LineReader reader;
    reader.file = file;
    return readLines(reader, context);
}

cAdvTime* cAdvMixer::readMix(const char* text, const cAdvMixContext* context)
{
    if (text == nullptr)
        return nullptr;
    LineReader reader;
    reader.text = text;
    return readLines(reader, context);
}

void cAdvMixer::initialize(const char* mixFile, cCourse* courseIn, cCarModel** models, long,
                           long featuredCar)
{
    cCameraChannel* channel = currentChannel();
    if (channel != nullptr && cameraSlot >= 0)
        channel->remove(cameraSlot);
    else if (cameraSlot < 0)
        delete camera; // a camera no channel took is still the mixer's
    cameraSlot = -1;
    camera = new cMultiViewCamera();
    camera->mode = cMultiViewCamera::MODE_STILL;
    camera->position = {175.0f, 1135.0f, -295.0f};
    camera->interest = {175.0f, 1130.0f, -305.0f};
    camera->roll = 0.0f;
    camera->clipStep = 1.0f;
    if (channel != nullptr)
        cameraSlot = int32_t(channel->add(camera));
    if (cameraSlot >= 0) {
        channel->setCurrent(cameraSlot);
    } else {
        // No channel or no free slot: the camera is not shown but the mix still runs on it.
        if (channel != nullptr)
            nuvo::Platform::printf("[cAdvMixer] no free camera slot; the mix camera is not shown\n");
    }

    course = courseIn;
    lightVector = {0.0f, 0.0f, 1.0f};
    for (int i = 0; i < kPLAYERS; ++i)
        players[i].initialize(course, models != nullptr ? models[i] : nullptr);
    for (cAdvCarEffect& e : effects)
        e.initialize();
    startTime = -1;
    stepped = false;

    cAdvEntity::s_pCourse = course;
    for (int i = 0; i < kPLAYERS; ++i) {
        cAdvEntity::s_pCarStates[i] = &players[i].carState;
        context.players[i] = &players[i];
    }
    cAdvEntity::s_featuredCar = int32_t(featuredCar);
    context.camera = camera;
    context.tasks = &tasks;
    context.music = &music;

    deleteNodes();
    if (FILE* file = mixFile != nullptr ? cFileUtil::fopen(mixFile, "r") : nullptr) {
        firstNode = readMix(file, &context);
        std::fclose(file);
    } else {
        nuvo::Platform::printf("[cAdvMixer] \"%s\" cannot be opened; an empty mix\n",
                               mixFile != nullptr ? mixFile : "");
    }
    for (cAdvTime* n = firstNode; n != nullptr; n = static_cast<cAdvTime*>(n->next))
        n->init();
    cursor = firstNode;
    if (firstNode != nullptr && firstNode->time < 0) {
        runNode(firstNode);
        cursor = static_cast<cAdvTime*>(firstNode->next);
    }
}

void cAdvMixer::start()
{
    if (camera != nullptr)
        camera->course = course;
}

int32_t cAdvMixer::activeRival() const
{
    for (int32_t p : kRIVALS)
        if (players[p].isPlaying())
            return p;
    return -1;
}

int32_t cAdvMixer::nodeCount() const
{
    int32_t n = 0;
    for (const cAdvEntity* e = firstNode; e != nullptr; e = e->next)
        ++n;
    return n;
}

void cAdvMixer::runNode(cAdvTime* node)
{
    // Only one rival car plays at a time: a node that starts one stops the others first.
    if (node->hasChild(cAdvEntity::ENTITY_CAR2, cAdvEntity::ENTITY_CAR6))
        for (int32_t p : kRIVALS)
            players[p].playing = false;
    node->exec();
}

void cAdvMixer::tick()
{
    const int32_t now = cTimer::now();
    if (startTime < 0)
        startTime = now;
    if (cursor != nullptr && int64_t(now) - startTime >= cursor->time) {
        cAdvTime* node = cursor;
        cursor = static_cast<cAdvTime*>(node->next);
        runNode(node);
    }
    if (players[0].isPlaying()) {
        players[0].tick();
        effects[0].enabled = cAdvEntity::s_featuredCar != 0;
    }
    if (const int32_t r = activeRival(); r >= 0) {
        players[r].tick();
        effects[1].enabled = cAdvEntity::s_featuredCar != r;
    }
    tasks.update();
    tasks.tick();
    if (camera != nullptr) {
        const _sVector3d z{camera->view.m[2][0], camera->view.m[2][1], camera->view.m[2][2]};
        const _sVector3d l{-z.x, -0.2f - z.y, -z.z};
        const float length = std::sqrt(dotOf(l, l));
        if (length > 0.0f)
            lightVector = {l.x / length, l.y / length, l.z / length};
    }
}

bool cAdvMixer::tickPaced(uint32_t engineMs)
{
    // Unsigned difference: the engine clock wraps.
    if (stepped && engineMs - lastStep < kSTEP_MS)
        return false;
    stepped = true;
    lastStep = engineMs;
    tick();
    return true;
}

void cAdvMixer::update()
{
    if (players[0].isPlaying()) {
        players[0].update();
        effects[0].update(&players[0].carState);
    }
    if (const int32_t r = activeRival(); r >= 0) {
        players[r].update();
        effects[1].update(&players[r].carState);
    }
    if (course != nullptr && course->getModel() != nullptr)
        course->getModel()->update();
}

void cAdvMixer::setCourseDrawingState()
{
    if (course == nullptr)
        return;
    const bool night = ((course->getCourseCode() >> 20) & 0xF) != 0;
    if (!night) {
        for (uint32_t m = kSHADOW_MANAGER; m < kSHADOW_MANAGER + 2; ++m) {
            if (_sSceneManager* manager = _sSceneManager::get(m)) {
                _sSerial::_sColor8 c = manager->getBackgroundColor();
                c.setG(255);
                manager->setBackgroundColor(c);
            }
        }
    } else {
        if (cRenderer* renderer = cRenderer::_pInstance) {
            renderer->setLightScatteringLightVector(lightVector);
            if (course->getModel() != nullptr && course->getModel()->isEnableShaderParamBlender()) {
                course->getModel()->updateCurrentParamBlenderDirectly(1.0f);
                renderer->setScreenBrightness(255);
            }
        }
        const cCourseLight* lights = course->getLight();
        const cPathUtil* path = course->getCenterPath();
        float previous = 0.0f; // the previous playing car's new intensity, 0 to 1
        for (cAdvCarPlayer& p : players) {
            if (!p.isPlaying() || p.model == nullptr)
                continue;
            float term = kSHADOW_LIGHT * previous;
            const cCourseLight::Light* light = lights != nullptr && path != nullptr
                ? lights->getNearestLight(uint32_t(p.pathPoint), course->isCircuit(),
                                          uint32_t(path->pointCount))
                : nullptr;
            if (light != nullptr) {
                const float d = std::fabs(float(int64_t(light->ulPathPoint) - p.pathPoint));
                const float r = light->fIntensityRange;
                const float t = r > 0.0f ? kSHADOW_LIGHT * (1.0f - d / r) : 0.0f;
                term = t > 0.0f ? t : 0.0f;
            }
            _sSceneManager* manager = _sSceneManager::get(kSHADOW_MANAGER + p.model->getShadowMapIndex());
            if (manager == nullptr)
                continue;
            _sSerial::_sColor8 c = manager->getBackgroundColor();
            const float v = (c.getG() * kSHADOW_DECAY / 255.0f + term) * 255.0f;
            c.setG(uint8_t(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v));
            manager->setBackgroundColor(c);
            previous = c.getG() / 255.0f;
        }
    }
    // The car nearest along the view gets drawing priority.
    if (camera == nullptr)
        return;
    const _sVector3d look{-camera->view.m[2][0], -camera->view.m[2][1], -camera->view.m[2][2]};
    float nearest = kFAR_DEPTH;
    cAdvCarPlayer* front = nullptr;
    for (cAdvCarPlayer& p : players) {
        if (!p.isPlaying() || p.model == nullptr)
            continue;
        const _sVector3d d{p.carState.position.x - camera->position.x,
                           p.carState.position.y - camera->position.y,
                           p.carState.position.z - camera->position.z};
        const float depth = dotOf(d, look);
        if (front == nullptr ? depth <= nearest : depth < nearest) {
            nearest = depth;
            front = &p;
        }
    }
    for (cAdvCarPlayer& p : players)
        if (p.isPlaying() && p.model != nullptr)
            p.model->setDrawingPriority(&p == front ? 1 : 0);
}

void cAdvMixer::draw()
{
    if (course != nullptr && course->getModel() != nullptr)
        course->getModel()->draw();
    setCourseDrawingState();
    if (players[0].isPlaying()) {
        players[0].draw();
        effects[0].draw();
    }
    if (const int32_t r = activeRival(); r >= 0) {
        players[r].draw();
        effects[1].draw();
    }
    tasks.draw();
}

bool cAdvMixer::isEndAll()
{
    if (music == nullptr || music->handle == nullptr)
        return false;
    if (ADXT_GetStat(static_cast<AdxtHandle>(music->handle)) != ADXT_STAT_PLAYEND)
        return false;
    music = nullptr;
    return true;
}

void cAdvMixer::deleteNodes()
{
    while (firstNode != nullptr) {
        cAdvTime* n = firstNode;
        firstNode = static_cast<cAdvTime*>(n->next);
        n->term();
        delete n;
    }
    cursor = nullptr;
}

void cAdvMixer::terminate()
{
    deleteNodes();
    if (music != nullptr && music->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(music->handle));
    music = nullptr;
    cAdvEntity::s_pCourse = nullptr;
    for (cCarState*& s : cAdvEntity::s_pCarStates)
        s = nullptr;
    course = nullptr;
    for (cAdvCarPlayer& p : players)
        p.terminate();
    for (cAdvCarEffect& e : effects)
        e.terminate();
    tasks.terminate();
    if (cameraSlot >= 0) {
        if (cCameraChannel* channel = currentChannel())
            channel->remove(cameraSlot);
    } else {
        // Never handed to a channel: still ours.
        delete camera;
    }
    camera = nullptr;
    cameraSlot = -1;
    context = cAdvMixContext{};
}
