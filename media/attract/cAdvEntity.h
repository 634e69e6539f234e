#pragma once
// The entities of the attract mix: one per block of the mix file, hung under time nodes, each
// started once when its node runs (a music cue, a fade, a recorded car, a camera set-up, a 2D
// polygon). Property lines give them fixed values and value actuators, built here from the
// tokens that follow a property keyword.
//
// Token counts are checked: a builder never reads past the tokens it is given, a key strip
// takes at most the tokens left, and nested builders get only what remains after their parent.
#include <cstdint>

class cActColor8;
class cActFloat;
class cActVector;
class cActVector2d;
class cAdvCarPlayer;
class cCourse;
class cMultiViewCamera;
class cPetitTaskManager;
struct caPlayADX;
struct cCarState;

// What the entities of one mix act on; the mixer fills it and outlives its entities.
struct cAdvMixContext
{
    static constexpr int kPLAYERS = 6;

    cAdvCarPlayer* players[kPLAYERS] = {};
    cMultiViewCamera* camera = nullptr;
    cPetitTaskManager* tasks = nullptr;
    caPlayADX** music = nullptr; // the mixer's music slot
};

class cAdvEntity
{
public:
    enum ENTITYID : int32_t {
        ENTITY_TIME = 0,
        ENTITY_LOAD = 1,
        ENTITY_SOUND = 2,
        ENTITY_FADE = 3,
        ENTITY_CAR1 = 4,
        ENTITY_CAR2 = 5,
        ENTITY_CAR4 = 6,
        ENTITY_CAR6 = 7,
        ENTITY_CAMERA = 8,
        ENTITY_POLY2D = 9,
        ENTITY_REGISTER_TASK = 10,
    };
    enum FLOATCONVMODE : int32_t {
        FLOATCONV_PLAIN = 0,
        FLOATCONV_ANGLE = 1,
    };
    static constexpr float kDEGREE = 0.017453292f;
    static constexpr int32_t kNAME_BYTES = 128; // file and cue names: 127 characters
    static constexpr int32_t kNEVER = INT32_MAX;

    // Set by the mixer for the entities it reads and runs.
    static cCourse* s_pCourse;
    static cCarState* s_pCarStates[cAdvMixContext::kPLAYERS];
    static int32_t s_featuredCar;

    cAdvEntity* next = nullptr;  // sibling
    cAdvEntity* child = nullptr; // first child, owned
    const cAdvMixContext* context = nullptr;

    cAdvEntity() = default;
    cAdvEntity(const cAdvEntity&) = delete;
    cAdvEntity& operator=(const cAdvEntity&) = delete;
    virtual ~cAdvEntity();

    virtual ENTITYID identify() const = 0;
    virtual void init() {}
    virtual void term() {}
    virtual void exec() {}
    // One property line: the keyword and the count tokens after it. False when the entity does
    // not know the keyword.
    virtual bool setProperty(const char* keyword, char** values, long count);

    // In front of the existing children.
    void addChild(cAdvEntity* entity);
    void removeAllChildren();
    bool hasChild(ENTITYID id) const;
    bool hasChild(ENTITYID low, ENTITYID high) const;

    // ---- Values from text ----
    // A decimal number (exponent allowed), 0 when unreadable; degrees to radians in angle mode.
    static float convertAsciiToFloat(const char* text, FLOATCONVMODE mode);
    // A decimal integer held within 32 bits, 0 when unreadable.
    static int32_t convertAsciiToInt(const char* text);
    static bool startsWithDigit(const char* text);
    // Case-blind comparison; a null text matches nothing.
    static bool equals(const char* text, const char* word);
    // Copies a name into a fixed buffer of kNAME_BYTES, cut at 127 characters.
    static void copyName(char* buffer, const char* text);

    // Builders of actuators from tokens (the first is the actuator keyword); null for a keyword
    // outside the tables. taken, when given, receives the tokens used.
    static cActFloat* createFloatOperator(char** tokens, long count, FLOATCONVMODE mode, long* taken);
    static cActVector* createVectorOperator(char** tokens, long count, long* taken);
    static cActVector2d* createVector2dOperator(char** tokens, long count, long* taken);
    static cActColor8* createColorOperator(char** tokens, long count, long* taken);
};

class cAdvTime : public cAdvEntity
{
public:
    static constexpr int32_t kINITIAL = -1;
    int32_t time = kNEVER; // ms since the mix started

    ENTITYID identify() const override { return ENTITY_TIME; }
    void init() override;
    void term() override;
    void exec() override;
    // A decimal number when it starts with a digit, "INITIAL" at once, any other word never.
    void setTime(const char* text);
};

class cAdvLoad : public cAdvEntity
{
public:
    ENTITYID identify() const override { return ENTITY_LOAD; }
    bool setProperty(const char* keyword, char** values, long count) override;
    void setCar(long, const char*) {}
};

class cAdvSound : public cAdvEntity
{
public:
    char bgm[kNAME_BYTES] = {};

    ENTITYID identify() const override { return ENTITY_SOUND; }
    void init() override;
    void exec() override;
    bool setProperty(const char* keyword, char** values, long count) override;
    void setBgm(const char* name) { copyName(bgm, name); }
    // Stops and forgets the mix's music.
    void stopMusic() const;
};

class cAdvRegisterTask : public cAdvEntity
{
public:
    ENTITYID identify() const override { return ENTITY_REGISTER_TASK; }
};

class cAdvFade : public cAdvRegisterTask
{
public:
    static constexpr int32_t kDEFAULT_DURATION = 500;
    bool fadeOut = false;
    int32_t duration = kDEFAULT_DURATION;

    explicit cAdvFade(bool out) : fadeOut(out) {}
    ENTITYID identify() const override { return ENTITY_FADE; }
    void exec() override;
    bool setProperty(const char* keyword, char** values, long count) override;
    void setDuration(long ms) { duration = int32_t(ms); }
};

class cAdvCar : public cAdvEntity
{
public:
    int32_t player = 0; // 0, 1, 3 or 5
    char resource[kNAME_BYTES] = {};
    int32_t startFrame = 0;
    float frameStep = 1.0f;
    bool headLight = false;

    explicit cAdvCar(int32_t playerIndex) : player(playerIndex) {}
    ENTITYID identify() const override;
    void exec() override;
    bool setProperty(const char* keyword, char** values, long count) override;
    void setStartFrame(long frame) { startFrame = int32_t(frame); }
    void setFrameStep(float step) { frameStep = step; }
    void setHeadLight(bool on) { headLight = on; }
};

class cAdvCamera : public cAdvEntity
{
public:
    int32_t mode = 0;
    bool modeSet = false;
    cCarState* backViewCar = nullptr;
    cActVector* position = nullptr; // owned until handed to the camera
    cActVector* interest = nullptr;
    cActFloat* fov = nullptr;
    cActFloat* roll = nullptr;
    char resource[kNAME_BYTES] = {};
    int32_t startFrame = 0;
    float frameStep = 1.0f;

    ~cAdvCamera() override;
    ENTITYID identify() const override { return ENTITY_CAMERA; }
    void exec() override;
    bool setProperty(const char* keyword, char** values, long count) override;
    void setCameraMode(long m) { mode = int32_t(m); modeSet = true; }
    void setStartFrame(long frame) { startFrame = int32_t(frame); }
    void setFrameStep(float step) { frameStep = step; }
};

class cAdvPoly2d : public cAdvRegisterTask
{
public:
    static constexpr int32_t kDEFAULT_DURATION = 500;
    cActColor8* color = nullptr; // owned until handed to the task
    cActVector2d* position = nullptr;
    cActFloat* width = nullptr;
    cActFloat* height = nullptr;
    int32_t sortGroup = 0;
    int32_t blendMode = 0;
    int32_t origin = 0;
    int32_t duration = kDEFAULT_DURATION;
    char texture[kNAME_BYTES] = {};
    cActVector2d* texCoord[4] = {}; // UL, UR, LL, LR

    ~cAdvPoly2d() override;
    ENTITYID identify() const override { return ENTITY_POLY2D; }
    void exec() override;
    bool setProperty(const char* keyword, char** values, long count) override;
    void setDuration(long ms) { duration = int32_t(ms); }
    void setBlendMode(long m) { blendMode = int32_t(m); }
    void setOrigin(long o) { origin = int32_t(o); }
    void setTexture(const char* name) { copyName(texture, name); }
    // "FIX" and a number; null otherwise.
    static cActFloat* createSizeOperator(char** tokens, long count);
};
