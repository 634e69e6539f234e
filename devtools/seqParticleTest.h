#pragma once
// The particle workbench: dead leaves thrown with adjustable count, direction and spread, rain
// in front of the camera, the triangular collision planes the particles bounce on placed and
// dragged with the mouse, the particle job started, stopped and single-stepped, and the scene
// light turned with the mouse. A course loaded in the course viewer's panel is the backdrop;
// with one the tool also probes its walls around a focus point and, on M, writes the course's
// particle side paths (SidePath.h).
//
// The emitter settings and the focus index are the program's: they keep their values between
// runs. The particle job changes no plane of the tool's: it steps copies the executor takes
// while it is idle, and the tool stops it (and waits until it is idle) before it re-creates its
// plane set.
#include <cstdint>
#include <string>
#include <vector>

#include "app/cSequence.h"
#include "devtools/ParticleTestTextures.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

class _sCamera;
class _sSceneFrameBuffer;
class cCourse;
class cGUIControl;
class cParticleExecutor;
class cPlanes;
class cSimpleCourseViewer;
class cViewerLight;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class seqParticleTest : public cSequence
{
public:
    // Keyboard letters (X11 key symbols) and button-word bits of the development keyboard.
    static constexpr unsigned long kKEY_B = 0x42, kKEY_D = 0x44, kKEY_E = 0x45, kKEY_F = 0x46,
                                   kKEY_L = 0x4C, kKEY_M = 0x4D, kKEY_W = 0x57;
    static constexpr uint32_t kUP = 0x1, kDOWN = 0x2, kLEFT = 0x4, kRIGHT = 0x8, kESCAPE = 0x10,
                              kCONTROL = 0x80, kSHIFT = 0x100, kF5 = 0x10000000,
                              kLEFT_BUTTON = 0x20000000, kRIGHT_BUTTON = 0x40000000;
    static constexpr uint32_t kFRAME_MANAGER = 12;  // the main 3D frame
    static constexpr uint32_t kSCREEN_MANAGER = 4;  // the 2D screen, whose viewport the editor maps
    static constexpr uint32_t kSMOKE_MANAGER = 7;
    static constexpr uint32_t kBACKGROUND = 0xE6000000;
    static constexpr uint32_t kMAX_EMIT_NUMBER = 50;
    static constexpr float kEMIT_ANGLE_STEP = 0.05f;
    static constexpr int32_t kEMIT_RANGE_STEP = 2;
    // F emits in the first frame of a hold, then in every frame after this many.
    static constexpr uint32_t kEMIT_HOLD_FRAMES = 30;
    static constexpr int32_t kRAIN_DROPS = 32;
    // A corner is picked within this many pixels of the pointer (squared below kPICK_SQUARED).
    static constexpr float kPICK_SQUARED = 64.0f;
    static constexpr float kNEW_PLANE_AHEAD = 10.0f;
    static constexpr float kLEAF_HEIGHT = 1.5f;
    static constexpr uint32_t kPOOL_SPARKS = 65536, kPOOL_SMOKE = 1024, kPOOL_WAYSIDE = 2048,
                              kPOOL_RAIN = 120, kPOOL_LIGHTS = 0;
    static constexpr uint32_t kDRAW_TIMEOUT_MS = 10;
    static constexpr float kFOCUS_RADIUS = 10.0f;

    // One placement of combineTexture.
    struct TextureInfo
    {
        _sSerial::_sTexture* texture;
        float u0, v0, u1, v1;
        uint32_t x, y, width, height;
        bool colour;
        bool alpha;
    };

    _sSerial::_sSceneDatabase* particleScene = nullptr;
    _sSerial::_sSceneDatabase* carParticleScene = nullptr;
    cParticleExecutor* executor = nullptr;
    cPlanes* planes = nullptr;
    bool dragging = false;
    uint32_t pickedPlane = 0;
    uint32_t pickedCorner = 0; // 0 to 2 a corner, 3 the whole plane (its centroid)
    float pickedDepth = 0.0f;
    int32_t viewerCameraSlot = -1;
    bool savedClear = false;
    _sSerial::_sColor8 savedBackground{0u};
    bool savedFrameState = false; // scene manager 12 was there to save
    cViewerLight* light = nullptr;
    cSimpleCourseViewer* courseViewer = nullptr;
    cGUIControl* panel = nullptr;
    bool panelVisible = true;
    // The last failure of a file the tool writes, shown until the next.
    std::string message;

    static inline uint32_t s_ulEmitNumber = 1;
    static inline float s_fEmitAngle = 0.0f;
    static inline int32_t s_slEmitRange = 0;
    static inline bool s_fEnableKeepEmit = false;
    static inline bool s_fUpdate = true;
    static inline uint32_t s_ulEmitCounter = 0;
    static inline uint32_t s_ulSwitchSyncCounter = 0;
    static inline uint32_t s_ulSwitchUpdateCounter = 0;
    static inline int32_t s_slFocusPathIndex = 0;

    // Tests only: called by combineTexture while the composed atlas is the current render target,
    // before it is released, so that a test can read it back.
    typedef void (*AtlasHook)(const _sSceneFrameBuffer* target, uint32_t width, uint32_t height);
    static inline AtlasHook s_pAtlasHook = nullptr;

    seqParticleTest() = default;
    ~seqParticleTest() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // Writes "converted.dds" from "tireMipMap.dds"; the result also sets the message.
    ParticleTestTextures::ConvertResult convertTireMarkTexture();
    // Composes the smoke and tail-lamp atlas; false without a GL frame buffer to draw into.
    bool combineTexture() const;

    // ---- The parts of a tick, for tests ----
    void tickPlaneEditor(const _sCamera& camera, const _sViewport& viewport);
    void tickEmitterControls();
    // Counts the F hold; true in the frames that emit.
    bool takeEmitFrame();
    void emitLeaves();
    void tickJob();
    void tickRain(const _sCamera& camera);
    void drawCourseProbes(cCourse* course);
    void writeSidePaths(cCourse* course);
    // Plane n of a set of n + 1 from the camera's axes (n planes kept, in order).
    void addPlane(const _sCamera& camera);

    // The screen position and depth of a world point, as the plane editor maps them.
    static void project(const _sCamera& camera, const _sViewport& viewport,
                        const _sSerial::_sVector3d& p, float* x, float* y, float* depth);
    // The placement and spin of a leaf: translation t . Rz(d) . Rx(c).
    static _sSerial::_sMatrix34 rotationZX(float z, float x, const _sSerial::_sVector3d& t);
    static void resetSettings();

private:
    void setMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void moveViewerCamera(const _sSerial::_sVector3d& by);
    void focusViewerCamera(const _sSerial::_sVector3d& at);
};
