#pragma once
// The layout runtime's self-contained particle engine. One system lives in one block that its
// owner allocates with TzParticleBillboardCalcSize bytes: the header, one record per particle,
// one camera-facing billboard vertex per particle. Every particle is born, lives its own
// lifetime and is born again; each orbit step recomputes every particle in closed form from the
// time since its current birth and packs one vertex per live particle at the front of the
// vertex array. The draw hands those vertices to the adaptor's particle primitive.
//
// The header points into its own block: never move or copy a block after set-up; the owner
// frees the whole block. Operations take the system first and do nothing for null unless
// noted. Random values come from the engine's Mersenne Twister, only at set-up, at a radius
// change and at each birth, in a fixed order. Main thread only.
//
// Values from layout data are bounded here: a negative particle count counts as 0, a cell table
// index above 2 as table 0, a rotation pattern index above 5 as step 0; a pattern period or a
// cell count of 0 shows cell 0; every float that becomes an integer (cycle, angles, cell,
// colour bytes) is converted with a range check (not a number gives 0, beyond the 32-bit range
// the nearest end). A draw submits at most the shared particle vertex buffer's vertices.
#include <cstddef>
#include <cstdint>

#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrVector.h"

class OvTexture;

// One texture cell: left u, top v, right u, bottom v.
struct TzParticleUV
{
    float leftU, topV, rightU, bottomV;
};
static_assert(sizeof(TzParticleUV) == 16);

// Set-up block, filled by the particle module from its parameter block.
struct TzParticleBillboardParam
{
    int32_t particleNum;
    float birthSpan;
    float endBirth; // 0 or less: born forever
    float life;
    float lifeRange;
    int32_t birthType; // 0 ring, 1 box, else a point
    float birthRadius;
    TzVector birthBox;
    uint32_t radially;
    TzVector velocity;
    TzVector velocityRange;
    float radialSpeed;
    float radialSpeedRange;
    float radialElevation;      // degrees
    float radialElevationRange; // degrees
    TzVector acceleration;
    float resistance;
    uint32_t converge;
    float spin;      // degrees per time unit
    float spinRange; // degrees per time unit
    uint32_t velocityWorld;
    uint32_t accelerationWorld;
    uint32_t patternTable; // 0 one cell, 1 sixteen, 2 thirty-two
    uint32_t patternNum;
    float patternPeriod; // negative: once over the life
    float size;
    float sizeRange;
    float scaleSpeed;
    float rotationRange; // degrees
    float rotationSpeed; // degrees per time unit
    float colorStart[4];
    float colorMiddle[4];
    float colorEnd[4];
    float fadeIn;
    float fadeOut;
};
static_assert(sizeof(TzParticleBillboardParam) == 56 * 4);

// One particle: its values for the cycle it was last set up for.
struct TzParticleBillboardSub
{
    TzVector birthPos;     // w = 1
    TzVector velocity;     // w = 1
    TzVector acceleration; // w from the header
    TzVector pivot;        // spin axis
    int32_t cycle;
    float radius;
    int32_t angle; // ring angle step, 1/65536 turn
    float birthTime;
    float life; // 0 or less: never shown
    float size;
    float rotation; // 1/65536 turn
    int32_t spin;   // 1/65536 turn per time unit
    uint32_t ready; // 0 until the first birth set-up
};
static_assert(sizeof(TzParticleBillboardSub) == 25 * 4);

struct TzParticleBillboard
{
    TzParticleBillboardSub* particles; // right after the header
    int32_t particleNum;
    OvParticleVertex* vertices; // right after the particle records
    int32_t liveNum;            // vertices written by the last orbit step
    float birthSpan;
    float endBirth;
    float life;
    float lifeRange;
    uint32_t birthEndFade;
    int32_t birthType;
    float birthRadius;
    TzVector birthBox;
    uint32_t radially;
    TzVector velocity;
    TzVector velocityRange;
    float radialSpeed;
    float radialSpeedRange;
    float radialElevation;      // 1/65536 turn, a whole number
    float radialElevationRange; // 1/65536 turn, a whole number
    TzVector acceleration;
    float accelerationPlusV0;
    float resistance;
    uint32_t converge;
    uint32_t velocityWorld;
    uint32_t accelerationWorld;
    uint32_t patternNum;
    float patternSpeed; // cells per time unit; -1 once over the life
    const TzParticleUV* patternUV;
    uint32_t patternTable;
    float colorStart[4];
    float colorMiddle[4];
    float colorMiddle2[4];
    float colorEnd[4];
    float fadeIn;
    float fadeOut;
    float scaleSpeed;
    float scaleRatioY;
    int32_t rotationPatternStep;
    float rotationPatternSpeed;
    float rotationSpeed; // 1/65536 turn per time unit
    float baseColor[4];
    uint32_t colorMiddle2On;
    OvTexture* texture; // captured by the last draw
    uint32_t blendMode; // captured by the last draw; low byte used
};

// Bytes of a system block: the header plus the records and vertices of particleNum particles
// (negative counts as 0); 0 for null.
size_t TzParticleBillboardCalcSize(const TzParticleBillboardParam* param);
// Sets a block of TzParticleBillboardCalcSize(param) bytes up; flag bit 0 spaces the first
// births evenly over the birth span.
void TzParticleBillboardInit(TzParticleBillboard* system, const TzParticleBillboardParam* param,
                             uint32_t flags);

// Orbit steps to the absolute time `time` (the clock of the particles' birth times); births
// are placed by `matrix` when not null. The wind variant shifts each particle's birth position
// by `wind` on every step within a cycle and does nothing at all for a null wind.
void TzParticleBillboardCalculateOrbit(TzParticleBillboard* system, float time,
                                       const ZrMatrix* matrix);
void TzParticleBillboardCalculateOrbit_WithWind(TzParticleBillboard* system, float time,
                                                const TzVector* wind, const ZrMatrix* matrix);
// e^x by a fifth-order series of |x| (inverted for negative x).
float TzPaticleBillboardExp(float x);
// The birth set-up of one particle for cycle `cycle`; leaves its cycle and ready words alone.
void TzPaticleBillboardSetUpSub(TzParticleBillboardSub* particle, const TzParticleBillboard* system,
                                int32_t cycle, const ZrMatrix* matrix);

// Captures the environment's texture and blend mode, then draws the live particles through the
// shared particle vertex buffer as one particle primitive.
void OvParticleBillboardDraw(TzParticleBillboard* system);
// Draws again with the captured texture and blend mode; the end-primitive result (1) after a
// draw, else 0.
int _DrawParticleNow(const TzParticleBillboard* system);

// Accessors.
void TzParticleBillboard_GetBaseColor(const TzParticleBillboard* system, float* colour);
void TzParticleBillboard_SetBaseColor(TzParticleBillboard* system, const float* colour);
float TzParticleBillboard_GetEndBirth(const TzParticleBillboard* system);
void TzParticleBillboard_ChengeEndBirth(TzParticleBillboard* system, float time);
int32_t TzParticleBillboard_GetBirthType(const TzParticleBillboard* system); // 3 for null
float TzParticleBillboard_GetBirthRadius(const TzParticleBillboard* system);
// Stores the radius and draws every particle's radius again; shows at each next birth.
void TzParticleBillboard_ChengeBirthRadius(TzParticleBillboard* system, float radius);
void TzParticleBillboard_GetBirthBox(const TzParticleBillboard* system, float* box);
void TzParticleBillboard_ChengeBirthBox(TzParticleBillboard* system, const float* box);
uint32_t TzParticleBillboard_CheckRadially(const TzParticleBillboard* system); // 0 for null
void TzParticleBillboard_GetV0_direct(const TzParticleBillboard* system, float* velocity,
                                      float* range);
void TzParticleBillboard_ChengeV0_direct(TzParticleBillboard* system, const float* velocity,
                                         const float* range);
void TzParticleBillboard_GetV0_radially(const TzParticleBillboard* system, float* speed,
                                        float* speedRange, float* elevation, float* elevationRange);
void TzParticleBillboard_ChengeV0_radially(TzParticleBillboard* system, float speed,
                                           float speedRange, float elevation, float elevationRange);
void TzParticleBillboard_GetAcceleration(const TzParticleBillboard* system, float* acceleration);
void TzParticleBillboard_ChengeAcceleration(TzParticleBillboard* system, const float* acceleration);
void TzParticleBillboard_BirthEndFadeOFF(TzParticleBillboard* system);
void TzParticleBillboard_SetAccelerationPlusV0(TzParticleBillboard* system, float factor);
// Index 0..5 of the steps 0, 45, 90, 180, 270 and 315 degrees (others give step 0); a period of
// 0 or less switches the stepped rotation off but keeps the step.
void TzParticleBillboard_SetRotationPatternAnimation(TzParticleBillboard* system, uint32_t index,
                                                     float period);
void TzParticleBillboard_SetScaleRatioY(TzParticleBillboard* system, float ratio);
void TzParticleBillboard_SetColorMiddle2(TzParticleBillboard* system, const float* colour);
