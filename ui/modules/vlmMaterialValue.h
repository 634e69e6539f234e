#pragma once
// The material value modules (2005 to 2012, 2014): each computes one colour a frame and folds it
// into its leaf's current colour (target 0, then the leaf applies its colour when it draws) or
// its second colour (any other target) with the module base's multiply, add or subtract.
//
//     alpha modules   2005 goal keys, 2006 random goal keys              colour (1, 1, 1, a)
//     grey modules    2007 fixed, 2008 random, 2009 sine, 2010 random     colour (v, v, v, 1)
//                     sine, 2011 goal keys, 2012 random goal keys
//     2014            a colour by the angle between the line of sight and a leaf direction
//
// The random members draw through the value-motion engine's random source (vlm::Random: table
// keys from the module's or the branch's clock plus the leaf's batch index, or the Mersenne
// Twister), the sines through its quantised swing. None is filed, none draws, and only the goal
// modules 2005 and 2011 answer control calls. Main thread only.
#include <cstdint>

#include "layout/momentum/VlmList.h"
#include "layout/momentum/VlmMotion.h"
#include "ui/modules/VlmGameMom.h"

// The frame of the nine: the module colour, its target and blend mode, the active window.
class cVlmMaterialValue : public cVlmGameMom
{
public:
    cVlmMaterialValue(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                      uint32_t targetWord, bool guardDisabled);

    void Exec(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;

    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t target() const { return s32(_targetWord); }
    int32_t blendMode() const { return s32(_targetWord + 1); }

protected:
    uint32_t u32(uint32_t w) const { return param().u32(w); }
    int32_t s32(uint32_t w) const { return param().s32(w); }
    float f32(uint32_t w) const { return param().f32(w); }
    void grey(float v)
    {
        colour[0] = colour[1] = colour[2] = v;
        colour[3] = 1.0f;
    }
    // The leaf colour the target names (null without a leaf).
    OvColorReal* targetColour() const;
    // Bit 0 of the object flag word: the first update has run (the random members).
    bool firstUpdateRan() const { return (_state & 1u) != 0; }
    void markFirstUpdate() { _state |= 1u; }

private:
    uint32_t _targetWord;
    bool _guardDisabled; // the folding also stops while the module is disabled
};

// 2007: a fixed grey level.
class _vlmMaterialValueNormal : public cVlmMaterialValue
{
public:
    static constexpr uint32_t kPARAM_WORDS = 3;
    static uint32_t GetId() { return 2007; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialValueNormal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : cVlmMaterialValue(t, b, l, 1, false)
    {}
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
};

// 2008: a grey level drawn from a range, once or (random type 3) every frame.
class _vlmMaterialValueRandomNormal : public cVlmMaterialValue
{
public:
    static constexpr uint32_t kPARAM_WORDS = 5;
    static uint32_t GetId() { return 2008; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialValueRandomNormal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : cVlmMaterialValue(t, b, l, 3, false)
    {}
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    float _GetValueRandom(float min, float max, uint32_t seed);
};

// 2009 and 2010: a grey level swinging between low and high with a clock.
class cVlmMaterialSine : public cVlmMaterialValue
{
public:
    using cVlmMaterialValue::cVlmMaterialValue;
    float rate = 0;    // degrees per time unit
    float half = 0;    // (high - low) / 2
    float low = 0;     // the random sine's drawn level
    float phase = 0;   // the random sine's drawn phase
    float period = 0;  // the random sine's drawn period
    float high = 0;    // the random sine's drawn level

protected:
    void evaluate(float t, float lowLevel, float phaseDegrees);
};

class _vlmMaterialValueSin : public cVlmMaterialSine
{
public:
    static constexpr uint32_t kPARAM_WORDS = 7;
    static uint32_t GetId() { return 2009; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialValueSin(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : cVlmMaterialSine(t, b, l, 5, false)
    {}
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
};

class _vlmMaterialValueRandomSin : public cVlmMaterialSine
{
public:
    static constexpr uint32_t kPARAM_WORDS = 12;
    static uint32_t GetId() { return 2010; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialValueRandomSin(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : cVlmMaterialSine(t, b, l, 10, false)
    {}
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void _SetValueRandomVector();
};

// 2005, 2011, 2006, 2012: a value run through a list of goal keys.
class cVlmMaterialGoal : public cVlmMaterialValue
{
public:
    // The most keys one update may walk: a huge carried time over tiny durations would
    // otherwise spin (float subtraction stops changing it); the rest carries to the next frame.
    static constexpr uint32_t kMAX_KEYS_PER_UPDATE = 4096;

    cVlmMaterialGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l, bool alpha,
                     bool random);

    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    // The control calls of 2005 and 2011 (bit 0 of value set): 0 jumps by the current key's
    // jump index, 1 to the key in value's high 16 bits.
    void control(int32_t command, int32_t value);
    // Key j becomes current from the current value; the carried time is kept.
    void goToKey(uint32_t j);

    bool hasKey = false;
    float value = 0, start = 0, goal = 1;
    uint32_t keyIndex = 0;
    float duration = 0, remaining = 0, carried = 0, exponent = 0;

protected:
    struct Key
    {
        int32_t curve;
        int32_t easeIn;
        int32_t next;
        int32_t jump;
    };
    // The key's fixed fields (zeros when it does not lie in the chunk).
    Key keyAt(uint32_t i) const;
    const uint32_t* keyWords(uint32_t i) const;
    // Makes key i current: the plain form reads its goal and duration, the random form draws
    // them (the duration only when asked).
    void _SetParam(uint32_t i, bool drawDuration);
    void output();
    float clockNow() const;

    VlmList _keys;
    bool _alpha;
    bool _random;
    uint32_t _clockWord;
};

// The plain goal runs (alpha 2005, brightness 2011): the first key at start, control calls.
class cVlmMaterialPlainGoal : public cVlmMaterialGoal
{
public:
    cVlmMaterialPlainGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l,
                          bool alpha)
        : cVlmMaterialGoal(t, b, l, alpha, false)
    {}
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ControlCallback(int32_t command, int32_t value) override;
};

// The random goal runs (alpha 2006, brightness 2012): the clock carried from the start.
class cVlmMaterialRandomGoal : public cVlmMaterialGoal
{
public:
    cVlmMaterialRandomGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l,
                           bool alpha)
        : cVlmMaterialGoal(t, b, l, alpha, true)
    {}
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
};

class _vlmMaterialAlphaGoal : public cVlmMaterialPlainGoal
{
public:
    static constexpr uint32_t kPARAM_WORDS = 4;
    static uint32_t GetId() { return 2005; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialAlphaGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : cVlmMaterialPlainGoal(t, b, l, true)
    {}
};

class _vlmMaterialValueGoal : public cVlmMaterialPlainGoal
{
public:
    static constexpr uint32_t kPARAM_WORDS = 4;
    static uint32_t GetId() { return 2011; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialValueGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : cVlmMaterialPlainGoal(t, b, l, false)
    {}
};

class _vlmMaterialAlphaRandomGoal : public cVlmMaterialRandomGoal
{
public:
    static constexpr uint32_t kPARAM_WORDS = 5;
    static uint32_t GetId() { return 2006; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialAlphaRandomGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : cVlmMaterialRandomGoal(t, b, l, true)
    {}
};

class _vlmMaterialValueRandomGoal : public cVlmMaterialRandomGoal
{
public:
    static constexpr uint32_t kPARAM_WORDS = 5;
    static uint32_t GetId() { return 2012; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialValueRandomGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : cVlmMaterialRandomGoal(t, b, l, false)
    {}
};

// 2014: a colour chosen by the viewing angle from angle keys.
class _vlmMaterialColorDir : public cVlmMaterialValue
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static uint32_t GetId() { return 2014; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    _vlmMaterialColorDir(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    // Radians between the line of sight and the leaf's direction carried by m.
    float calcRad(const _sSerial::_sMatrix34& m) const;
    // The colour at that angle (degrees from radians inside).
    void calcColor(float radians, float out[4]) const;

    float direction[3] = {0, 0, 0};
    float base[4] = {1, 1, 1, 1};

private:
    VlmList _keys;
};
