/*
 * Plays a cut's recorded eye, interest and field of view through the camera. Loading rewinds the
 * iterator over the member track, and update hands over to the free camera unless the load
 * succeeded and the iterator holds a record.
 */
#include "media/cutscene/cDemoCamera.h"

cDemoCamera::~cDemoCamera() = default;

bool cDemoCamera::takeTrack(bool ok)
{
    iterator.resource = &track;
    iterator.setFrame(0);
    loaded = ok;
    return ok;
}

bool cDemoCamera::loadAnimation(const char* file)
{
    return takeTrack(track.initialize(file));
}

bool cDemoCamera::loadAnimation(const uint8_t* bytes, size_t length)
{
    return takeTrack(track.initialize(bytes, length));
}

void cDemoCamera::unloadAnimation()
{
    track.terminate();
    iterator.current = nullptr;
    loaded = false;
}

void cDemoCamera::update(bool paused)
{
    if (!loaded || iterator.current == nullptr) {
        cXsiCamera::update(paused);
        return;
    }
    float record[7];
    iterator.get(record);
    position = _sSerial::_sVector3d(record[0], record[1], record[2]);
    interest = _sSerial::_sVector3d(record[3], record[4], record[5]);
    fov = record[6];
    projectionChanged = true;
    // Stepping comes after the read, so a paused camera keeps showing the same record.
    if (!paused)
        iterator.step();
    // Bypasses cXsiCamera::update, which runs only when there is no record to play.
    cCamera::update(paused);
}

cDemoRainView cDemoCamera::rainView() const
{
    cDemoRainView v{};
    for (int i = 0; i < 3; ++i) {
        v.right[i] = view.m[0][i];
        v.up[i] = view.m[1][i];
        v.back[i] = view.m[2][i];
    }
    v.position[0] = position.x;
    v.position[1] = position.y;
    v.position[2] = position.z;
    return v;
}
