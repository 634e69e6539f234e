#pragma once
// The timed 2D overlays of the attract mix, run on the mixer's petit task manager and drawn into
// the 2D screen (scene manager 4): a full-screen colour fader and a rectangle, plain or textured,
// whose colour, place, size and texture coordinates come from value actuators it owns. Each task
// lives for its duration in frame-clock milliseconds and then asks to be deleted. A task whose
// duration is 0 or less shows its end state in one draw and ends at the next update, so that a
// degenerate duration neither divides by zero nor vanishes unseen.
#include <cstdint>

#include "app/cPetitTask.h"
#include "engine/scene/math/sColor8.h"

class cActColor8;
class cActFloat;
class cActVector2d;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class cAdvTask : public cPetitTask
{
public:
    static constexpr uint32_t kSCREEN_MANAGER = 4;

    int32_t duration = 1000; // ms
    int32_t startTime = 0;   // frame clock ms at creation
    int32_t elapsed = 0;
    bool drawn = false;      // at least one draw since creation

    cAdvTask();
    // Elapsed time; ended once past the duration (degenerate: once drawn).
    void onUpdate() override;
    bool isEnded() const { return isDeleteRequested(); }
};

class cAdvTaskFader : public cAdvTask
{
public:
    static constexpr float kDEPTH = 0.9998f;
    static constexpr uint16_t kSORT_GROUP = 255;

    _sSerial::_sColor8 fromColor = _sSerial::_sColor8::black;
    _sSerial::_sColor8 toColor = _sSerial::_sColor8::black;
    float width = 640.0f, height = 480.0f;

    void initialize(const _sSerial::_sColor8& from, const _sSerial::_sColor8& to, long durationMs);
    // a + (b - a) t / duration, the quotient rounded down, within 0 to 255; b for a duration of
    // 0 or less.
    long fade(long a, long b, long t) const;
    // The colour drawn now.
    _sSerial::_sColor8 currentColor() const;
    void onUpdate() override;
    void onDraw() override;
};

class cAdvTaskPoly2d : public cAdvTask
{
public:
    static constexpr float kDEPTH = 1.0f;
    enum ORIGIN : int32_t {
        UPPER_LEFT, CENTER_LEFT, LOWER_LEFT, UPPER_CENTER, CENTER_CENTER, LOWER_CENTER,
        UPPER_RIGHT, CENTER_RIGHT, LOWER_RIGHT, kORIGINS,
    };
    // Per origin: x from pos.x + width a to pos.x + width b, y from pos.y + height c to d.
    struct OriginCoefficients
    {
        float a, b, c, d;
    };
    static const OriginCoefficients originTable[kORIGINS];

    cActColor8* color = nullptr;     // owned
    cActVector2d* position = nullptr; // owned
    cActFloat* width = nullptr;      // owned
    cActFloat* height = nullptr;     // owned
    uint16_t sortGroup = 0;
    int32_t blendMode = 0; // 0 blend, 1 add
    int32_t origin = UPPER_LEFT;

    ~cAdvTaskPoly2d() override;

    // With deleteOld the previous parameter is deleted and null returned; otherwise the previous
    // one goes back to the caller, who owns it then.
    cActColor8* attachColorOperator(cActColor8* op, bool deleteOld);
    cActVector2d* attachPositionOperator(cActVector2d* op, bool deleteOld);
    cActFloat* attachWidthOperator(cActFloat* op, bool deleteOld);
    cActFloat* attachHeightOperator(cActFloat* op, bool deleteOld);
    // The rectangle's extent by the origin table; all 0 without position, width or height.
    void calcCoordinate(float& x0, float& x1, float& y0, float& y1) const;
    void onUpdate() override;
    void onDraw() override;
    virtual void clearOperators();

protected:
    // Starts the primitive with sort group, blend and colour; false when nothing is to draw.
    bool beginPrimitive(uint32_t type) const;
};

class cAdvTaskPoly2dTex : public cAdvTaskPoly2d
{
public:
    static constexpr float kTEX_DEPTH = 0.5f;

    _sSerial::_sSceneDatabase* textureDatabase = nullptr; // owned
    _sSerial::_sTexture* texture = nullptr;                // its first texture
    cActVector2d* texCoord[4] = {};                        // owned: UL, UR, LL, LR, in texels

    ~cAdvTaskPoly2dTex() override;

    void attachTexCoordOperator(cActVector2d* ul, cActVector2d* ur, cActVector2d* ll,
                                cActVector2d* lr, bool deleteOld);
    // Destroys a held database, loads the scene file and takes its first texture; false when
    // the file does not load or holds no texture.
    bool loadTexture(const char* path);
    void onUpdate() override;
    void onDraw() override;
    void onDelete() override {}
    void clearOperators() override;
};
