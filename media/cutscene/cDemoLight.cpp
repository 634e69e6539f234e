/*
 * Supplies the renderer's character light vector on each update, from a loaded track or, without a
 * usable one, from the shared scene light. Loading rewinds to frame 0, and update then shows a
 * frame and steps on.
 */
#include "media/cutscene/cDemoLight.h"

#include "engine/scene/math/sVector3d.h"
#include "media/cutscene/cDemoDatabase.h"
#include "render/cRenderer.h"

bool cDemoLight::takeTrack(bool loaded)
{
    iterator.resource = &track;
    iterator.setFrame(0);
    frame = 0;
    // A track that failed its check leaves the scene light on.
    flags = loaded ? 0 : kSCENE_LIGHT;
    return loaded;
}

bool cDemoLight::loadAnimation(const char* file)
{
    return takeTrack(track.initialize(file));
}

bool cDemoLight::loadAnimation(const uint8_t* bytes, size_t length)
{
    return takeTrack(track.initialize(bytes, length));
}

int32_t cDemoLight::update(int32_t f)
{
    if ((flags & kSCENE_LIGHT) != 0 || !track.isValid()) {
        for (int i = 0; i < 3; ++i)
            vector[i] = cDemoDatabase::sceneLight[i];
    } else {
        // frame is the one a plain update shows next: anything else is a seek.
        if (f != frame) {
            frame = f;
            iterator.setFrame(f);
        }
        iterator.get(vector);
        // The result is the frame due next, not the one shown: on a 10-frame track update(3)
        // returns 4, while update(9) returns 9 and sets kENDED.
        if (frame < track.frameCount - 1) {
            ++frame;
        } else {
            frame = track.frameCount - 1;
            flags |= kENDED;
        }
        iterator.step();
    }
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setCharacterLightVector(_sSerial::_sVector3d(vector[0], vector[1], vector[2]));
    return frame;
}

void cDemoLight::unloadAnimation()
{
    if ((flags & kSCENE_LIGHT) == 0)
        track.terminate();
}
