// Fuzz target: race frames of the particle engine without GL. The input gives the course code,
// the generator's seed, the camera pose and, frame after frame, both cars' states (contacts,
// surfaces, gaps, slips, speeds, lamps), their collision planes and extra seeds, NaN and huge
// values included; they go through the emission rules, the kinds' stream, update and chain, the
// light trails and the tyre marks. Checked: no pool, seed list, strip or ribbon over its bounds.
#include <cstdint>
#include <cstring>
#include <vector>

#include "carmodel/state/cCarState.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "fuzz/FuzzSupport.h"
#include "ui/race/particles/cBlackMark.h"
#include "ui/race/particles/cLightParticles.h"
#include "ui/race/particles/cParticleConfig.h"
#include "ui/race/particles/cParticleExecutor.h"
#include "ui/race/particles/cParticleManager.h"
#include "ui/race/particles/cRainParticles.h"
#include "ui/race/particles/cSmokeParticles.h"
#include "ui/race/particles/cSparkParticles.h"
#include "ui/race/particles/cWaysideParticles.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using fuzzsupport::check;

// Adds vector reads to the byte reader and inherits its constructors, so the target can build it
// straight from the data pointer and size.
struct Reader : fuzzsupport::ByteReader
{
    using ByteReader::ByteReader;

    _sVector3d v3()
    {
        // The components come off the input in x, y, z order: declarators are initialised left to
        // right, and so are the elements of a braced list. Moving the three reads into ordinary
        // call arguments would lose that fixed order.
        const float x = f32(), y = f32();
        return {x, y, f32()};
    }
};

// The bounds asserted for each particle kind after a frame. Waiting seeds are held to the particle
// maximum too, and the vertices in use to the strip's own capacity.
void checkKind(const iParticles& k)
{
    check(k.getParticleNumber() <= k.getMaxParticleNumber());
    check(k.getSeedNumber() <= k.getMaxParticleNumber());
    check(k.getValidVertexNumber() <= k.getStrip().getCapacity());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Installed once, before the first input runs, so the handler is in place for every input.
    nuvo::Platform::setDiagnosisHandler(&fuzzsupport::quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    _sCamera camera;
    _sSceneManager frame;
    frame.initialize(12);
    frame.setViewport(0, 0, 640, 480);
    frame.attachCamera(&camera);

    cParticleConfig config;
    config.initialize();
    cParticleExecutor executor;
    executor.initialize(64, nullptr, 32, nullptr, 32, nullptr, 16, nullptr, 4, nullptr, 2);
    cParticleManager manager;
    manager.attach(&executor, &config, in.u32(), 2);
    manager.setRandomSeed(in.u32());
    cBlackMark marks;
    marks.initialize(nullptr);
    // Allocated once at full size and reused by each frame; buildVertices gets only the bare
    // pointer, so this size has to cover whatever it may write.
    std::vector<sPCTVertex> markVertices(cBlackMark::kVERTICES);
    cCarState now[2], prev[2];
    for (int c = 0; c < 2; ++c) {
        now[c].init();
        prev[c].init();
    }
    // Room for the most lamps a car of the input names (three).
    const _sMatrix34 lamps[3] = {_sMatrix34::unit, _sMatrix34::unit, _sMatrix34::unit};
    const int32_t colours[3] = {1, 3, 2};

    // At most eight frames. The input is tested only between frames, so a frame begun on the last
    // few bytes still makes all of its reads.
    for (int f = 0; f < 8 && in.more(); ++f) {
        camera.vEye = in.v3();
        camera.vTarget = in.v3();
        camera.vUp = {0, 1, 0};
        camera.setLookAt();
        camera.setPerspective(in.f32(), 4.0f / 3.0f, 1.0f, 1000.0f);
        camera.updateViewFrustum();
        cParticleManager::sCar cars[2];
        for (int c = 0; c < 2; ++c) {
            // Must come before the new reads, so that prev holds the last frame's state. In the
            // first frame it is the state init() left.
            prev[c] = now[c];
            cCarState& s = now[c];
            s.position = in.v3();
            s.yaw = in.f32();
            s.pitch = in.f32();
            s.roll = in.f32();
            s.speed = in.f32();
            s.brake = in.f32();
            s.flags = in.byte();
            for (int w = 0; w < 4; ++w) {
                // Wheels 0 and 1 get z 1.3 and wheels 2 and 3 get z -1.3; even wheels lie at x
                // 0.75, odd ones at -0.75. Wheel 3 is therefore at (-0.75, 0.3, -1.3).
                s.tireMountOffset[w] = {w % 2 ? -0.75f : 0.75f, 0.3f, w < 2 ? 1.3f : -1.3f};
                s.skidSmoke[w] = in.f32();
            }
            s.updateMatrix();
            for (cCrsColliResult& r : s.colliResult) {
                // Each bit picks a raw value or a tame default, so the bytes used per contact
                // vary. With b = 0x09 the contact is a hit, the attribute is one input byte with
                // 0x8000 added, the distance 0, the normal straight up and the contact point the
                // car's position. Bit 2 takes a whole word as the attribute, and bit 3 then has no
                // effect.
                const uint8_t b = in.byte();
                r.bHit = b & 1;
                r.bMarkedWall = b & 2;
                r.ulAttribute = (b & 4) ? in.u32() : uint32_t(in.byte()) | ((b & 8) ? 0x8000u : 0u);
                r.fDistance = (b & 16) ? in.f32() : 0.0f;
                r.vNormal = (b & 32) ? in.v3() : _sVector3d{0, 1, 0};
                r.vContact = (b & 64) ? in.v3() : s.position;
            }
            cars[c].id = uint32_t(c);
            cars[c].controllerKind = in.byte() & 3;
            cars[c].now = &now[c];
            cars[c].prev = &prev[c];
            cars[c].headLamps = lamps;
            cars[c].headLampColours = colours;
            cars[c].headLampCount = 2;
            cars[c].tailLamps = lamps;
            // The mask gives 0 to 3, which the three-element lamp array just covers. A wider mask
            // needs a longer array.
            cars[c].tailLampCount = in.byte() & 3;
            cPlanes planes;
            planes.initialize(6);
            for (uint32_t p = 0; p < 6; ++p)
                if (in.byte() & 1) {
                    // Two points are read into locals first because the evaluation order of call
                    // arguments is unspecified; the third is then the only read left in the call.
                    const _sVector3d a = in.v3(), b2 = in.v3();
                    planes.setPlane(p, a, b2, in.v3());
                }
            executor.setCollision(uint32_t(c), planes);
        }
        manager.emitSpark(cars[0]);
        manager.emitSpark(cars[1]);
        manager.emitCarsTouching(cars[0], cars[1]);
        manager.emitCarSmoke(cars[0]);
        manager.emitCarSmoke(cars[1]);
        manager.emitTireDust(cars[0], in.byte());
        manager.emitRain(camera);
        // One counter runs through both cars' calls, so the bound checked below is for the pair,
        // not for each car.
        uint32_t light = 0;
        manager.emitLightShafts(cars[0], camera, 480.0f, light);
        manager.emitLightShafts(cars[1], camera, 480.0f, light);
        check(light <= 10);
        // A few seeds straight from the input.
        executor.emitLightShaft(in.u32(), in.v3(), in.u32(), in.f32(), in.f32(), in.f32());
        executor.emitSpark(in.u32(), in.v3(), in.v3(), in.v3(), in.f32(), in.f32(), in.f32(), in.f32(),
                           in.f32(), in.f32(), in.u32(), in.u32());
        for (int c = 0; c < 2; ++c)
            for (uint32_t w = 0; w < 4; ++w) {
                _sVector3d point;
                float strength = 0.0f;
                manager.getTyreMark(cars[c], w, point, strength);
                // A NaN strength fails here as well, since both comparisons are false for it.
                check(strength >= 0.0f && strength <= 0.4f);
                // The mark index stays in 0 to 15: car 1, wheel 3 gives 7, and the input's bit 3
                // lifts it to 15. The bit lets a wheel switch between two marks from frame to
                // frame.
                marks.appendPoint(4 * uint32_t(c) + w + (in.byte() & 8), point, strength, &camera);
            }
        marks.update();
        check(marks.buildVertices(&camera, markVertices.data()) <= cBlackMark::kVERTICES);
        if (in.byte() & 1)
            executor.resetLocus();
        if (in.byte() & 1)
            executor.cutLightShaft(in.u32());
        executor.update();
        executor.draw(12, 12, 7, in.v3(), 10);
        // Called directly, after update and draw, so that the chain step runs within this frame
        // and the checks below see its result.
        cParticleExecutor::_onSyncChain(&executor);
        // The frame's packets back to the pool, as the engine's frame does.
        scenePacket::rewind();
        checkKind(*executor.getSparks());
        checkKind(*executor.getSmoke());
        checkKind(*executor.getWayside());
        checkKind(*executor.getRain());
        checkKind(*executor.getLights());
        for (uint32_t i = 0; i < 4; ++i)
            check(executor.getLights()->getPointNumber(i)
                  <= executor.getLights()->getMaxPointNumber(i));
        for (uint32_t i = 0; i < cBlackMark::kDYNAMIC_MARKS; ++i)
            check(marks.getDynamicMark(i).count <= cBlackMark::kDYNAMIC_POINTS);
        for (uint32_t i = 0; i < cBlackMark::kSTATIC_MARKS; ++i)
            check(marks.getStaticMark(i).count <= cBlackMark::kSTATIC_POINTS);
    }
    executor.destroy();
    frame.terminate();
    return 0;
}
