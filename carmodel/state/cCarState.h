#pragma once
// The pose and status record of one car. A car controller writes it every frame; the car model,
// the cameras, the race, the recorders and the senders read it. It is a plain record copied whole
// by value (the participant keeps a ring of copies); it only derives its matrices itself.
//
// Frames: metres, Y up; a car's local frame has +Z forward and X sideways; radians. Tyre i, for
// every per-tyre array: 0 front +X, 1 front -X, 2 rear +X, 3 rear -X. Tyres 0 and 1 steer; tyres
// 0 and 2 swing about a pivot on their -X side, 1 and 3 about one on their +X side.
#include <cstdint>

#include "course/cCrsColliResult.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

// The guide-path tracking record the physics car writes and the versus sender forwards as it is.
struct cCarPathTrack
{
    float fPathPos;    // position along the guide path in path points
    float afValue[3];  // the physics car's own
    uint32_t aulWord[2];
};
static_assert(sizeof(cCarPathTrack) == 24);

struct cCarState
{
    static constexpr int kTIRES = 4;
    // colliResult: [0] the road under the body; [1..4] under tyres 0..3 (at each tireMatrix
    // translation); [5..8] the wall checks at the four body corners.
    static constexpr int kCOLLI_RESULTS = 9;
    static constexpr int kCOLLI_BODY = 0;
    static constexpr int kCOLLI_TIRE = 1;
    static constexpr int kCOLLI_CORNER = 5;

    // Bits of flags; the others are not used.
    static constexpr uint32_t kFLAG_HEADLAMP = 0x01;
    static constexpr uint32_t kFLAG_AFTERFIRE = 0x02;
    static constexpr uint32_t kFLAG_POPUP_MOVING = 0x08;
    static constexpr uint32_t kFLAG_MISFIRE_FLAME = 0x20;
    static constexpr uint32_t kFLAG_MISFIRE_SOUND = 0x40;

    // Distance from a tyre to the pivot of its swing arm, on its inner side.
    static constexpr float s_fSuspensionPitchRadius = 0.675f;

    int32_t raceTime; // ms, written by replaying controllers' base tick
    uint32_t flags;
    float speed;  // km/h
    float tacho;  // needle rpm
    int32_t gear; // the physics car writes 1 or more
    int32_t gearChange; // +1 up this frame, -1 down, else 0
    float throttle; // 0..1
    float brake;    // 0..1
    float steerAngle; // front tyres, about the car's Y
    _sSerial::_sVector3d position;
    float pitch; // about X
    float yaw;   // about Y (heading)
    float roll;  // about Z
    _sSerial::_sMatrix34 bodyMatrix;
    _sSerial::_sMatrix34 tireMatrix[kTIRES];     // with the wheel's spin
    _sSerial::_sMatrix34 tireBaseMatrix[kTIRES]; // steering and suspension only
    _sSerial::_sVector3d tireMountOffset[kTIRES]; // tyre positions in the car's frame
    _sSerial::_sVector3d tireExtraOffset[kTIRES]; // used only by updateTireMatrixSimple
    _sSerial::_sMatrix34 tireStrokeMatrix[kTIRES]; // local swing of each tyre
    float strokeAngleCoef[kTIRES][2]; // [0] for strokes <= 0, [1] for positive strokes
    float susStroke[kTIRES];  // -1..1
    float susStrokeReference; // what relative strokes are measured from
    float tireSpin[kTIRES];   // accumulated wheel angle
    float brakeHeat[kTIRES];  // brake disc glow, 0..1
    bool relativeStroke;      // strokes relative to susStrokeReference
    cCrsColliResult colliResult[kCOLLI_RESULTS];
    float skidSmoke[kTIRES]; // first tyre smoke, 0 to about 1
    float skidDust[kTIRES];  // second tyre smoke
    float tireTravel[kTIRES]; // distance rolled forward this frame
    cCarPathTrack* pathTrack; // init points it at pathTrackStore; a copy keeps its source's
    cCarPathTrack pathTrackStore;
    // The four body corners in the car's frame, front +X, front -X, rear +X, rear -X; set by the
    // participant from the car's body size.
    _sSerial::_sVector3d bodyCorner[kTIRES];

    // Every field but the collision results is undefined until init; those are prepared here.
    cCarState();
    // A copy points pathTrack at its own store when the source pointed at the source's own:
    // copies (the participant's history ring) outlive their source.
    cCarState(const cCarState& other);
    cCarState& operator=(const cCarState& other);

    // The initial values; called right after construction and again to reset a car. Leaves the
    // collision results alone.
    void init();
    // The nine collision results back to their constructed state.
    void resetColliResults();

    // bodyMatrix = T(position) Ry(yaw) Rx(pitch) Rz(roll), then updateTireMatrix.
    void updateMatrix();
    // Swing, base and spun tyre matrices of all four tyres from bodyMatrix.
    void updateTireMatrix();
    // As updateTireMatrix, but with the stored swing matrices and tireExtraOffset added.
    void updateTireMatrixSimple();
    // The swing matrix of one tyre (0..3; others are ignored) from its stroke.
    void updateTireStrokeMatrix(long tire);
    // The tyre's stroke, relative to susStrokeReference when relative and relativeStroke are
    // both set; 0 for a tyre outside 0..3.
    float getSusStrokeCoefficient(unsigned long tire, bool relative) const;

private:
    // Base and spun matrices of one tyre from its swing matrix and its local offset.
    void buildTireMatrix(int tire, const _sSerial::_sMatrix34& stroke,
                         const _sSerial::_sVector3d& offset);
};
