#pragma once
// Scene manager 4, where the screen sprites go, and a primitive work buffer for a test's scope,
// headless: what a screen's draw pass queued there, read back as rectangles with their texture
// coordinates.
#include <cstring>
#include <vector>

#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"

namespace seqtest {

struct SpriteQuad
{
    float x0, y0, x1, y1; // the corners top left and bottom right, window pixels
    float u0, v0, u1, v1;
    bool operator==(const SpriteQuad&) const = default;
};

class SpriteQueue
{
public:
    SpriteQueue()
    {
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::initializeWorkBuffer(16384, 64);
        scenePacket::rewind();
        camera.fNear = 1.0f;
        camera.fFar = 100.0f;
        ok = manager.initialize(kSPRITES);
        manager.attachCamera(&camera);
        manager.beginPacketList();
    }
    ~SpriteQueue()
    {
        manager.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
    }
    SpriteQueue(const SpriteQueue&) = delete;
    SpriteQueue& operator=(const SpriteQueue&) = delete;

    // Forgets what was queued so far.
    void clear()
    {
        scenePacket::rewind();
        manager.beginPacketList();
    }
    // The four-corner strips queued since the last clear, in order.
    std::vector<SpriteQuad> quads() const
    {
        struct Vertex
        {
            float x, y, z, u, v;
        };
        std::vector<SpriteQuad> out;
        for (uint32_t i = 0; i < manager.getPacketNumber(); ++i) {
            const scenePacket* p = manager.getPacketList()[i];
            if (!p || p->ulVertexCount != 4)
                continue;
            Vertex v[4];
            std::memcpy(v, p->pVertexData, sizeof v);
            // Strip order: top left, bottom left, top right, bottom right.
            out.push_back({v[0].x, v[0].y, v[3].x, v[3].y, v[0].u, v[0].v, v[3].u, v[3].v});
        }
        return out;
    }

    static constexpr uint32_t kSPRITES = 4;
    _sCamera camera;
    _sSceneManager manager;
    bool ok = false;
};

} // namespace seqtest
