#pragma once
// One wheel's simple skid mark: a ring of 32 points, a point stored whenever the wheel has moved
// more than the square root of 7 from the last one, the oldest dropped when the ring is full.
// Runs of marking points are drawn black with their strength as alpha, into scene manager 12.
// Main thread only.
#include <cstdint>

#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "ui/race/particles/cPCTStrip.h"

namespace _sSerial {
class _sSceneDatabase;
}

class cTireMarkManager
{
public:
    static constexpr const char* kTEXTURE_FILE = "data/TEST/SoftEffect/Tx_eff_road_slipmark_m.efo";
    static constexpr uint32_t kPOINTS = 32;
    static constexpr float kHALF_WIDTH = 0.15f;
    static constexpr float kMIN_STEP_SQUARED = 7.0f;
    static constexpr float kLIFT = 0.001f;
    static constexpr uint32_t kSCENE_MANAGER = 12;
    // Every point once, and two joining vertices between runs (at most 16 runs).
    static constexpr uint32_t kVERTICES = 2 * kPOINTS + 2 * (kPOINTS / 2);

    struct sRingPoint
    {
        _sSerial::_sVector3d left{0.0f, 0.0f, 0.0f}, right{0.0f, 0.0f, 0.0f};
        float strength = 0.0f;
        bool marking = false;
    };

    cTireMarkManager() = default;
    cTireMarkManager(const cTireMarkManager&) = delete;
    cTireMarkManager& operator=(const cTireMarkManager&) = delete;
    ~cTireMarkManager() { destroy(); }

    void initialize();
    // point: x, y, z and the strength in w.
    void update(const _sSerial::_sVector4d& point, const _sSerial::_sVector3d& up);
    // The vertices of the marking runs in strip order; their count.
    uint32_t buildVertices(sPCTVertex* out) const;
    void draw();
    void destroy();

    const sRingPoint& getPoint(uint32_t i) const { return ring[i % kPOINTS]; }
    uint32_t getHead() const { return head; }
    uint32_t getWrite() const { return write; }

    bool marking = false;
    bool started = false;

private:
    _sSerial::_sSceneDatabase* scene = nullptr;
    cPCTStrip strip;
    sRingPoint ring[kPOINTS];
    uint32_t head = 0;
    _sSerial::_sVector3d last{0.0f, 0.0f, 0.0f};
    uint32_t write = 0;
};
