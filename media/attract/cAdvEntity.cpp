/*
 * Turns the keyword lines of an attract mix into entities, then lets them act on the players,
 * camera, music slot and task list reached through a shared context. Reading comes first:
 * setProperty stores plain values or calls the token builders, which recurse for nested actuators
 * and report how many tokens they used. Running comes later: a time node calls init and exec on
 * its children, and a child that owns actuators hands them to the camera or to a new task and
 * clears its own pointers. The static course and car pointers must be set before property lines
 * are read, because the builders copy them.
 */
#include "media/attract/cAdvEntity.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/cActionParam.h"
#include "app/cPetitTask.h"
#include "carmodel/state/cActFloatZoomCarFov.h"
#include "carmodel/state/cActVectorCar.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "media/attract/cAdvCarPlayer.h"
#include "media/attract/cAdvTask.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"
#include "race/view/cMultiViewCamera.h"

using _sSerial::_sColor8;
using _sSerial::_sVector3d;

// Borrowed pointers, not deleted here. PATH, ZOOMCAR, the car vectors and the BACKVIEW modes copy
// them while a line is read, so a later change does not reach actuators already built.
cCourse* cAdvEntity::s_pCourse = nullptr;
cCarState* cAdvEntity::s_pCarStates[cAdvMixContext::kPLAYERS] = {};
int32_t cAdvEntity::s_featuredCar = -1;

namespace {

// The car blocks and the words that name a car reach players 0, 1, 3 and 5.
constexpr int32_t kCAR_PLAYER[4] = {0, 1, 3, 5};
// Parallel to kCAR_PLAYER: the same index links word and player, so CAR4 at index 2 gives player
// 3. Change both arrays together.
constexpr const char* kCAR_WORD[4] = {"CAR1", "CAR2", "CAR4", "CAR6"};

// The player a car word names, or -1.
int32_t carPlayerOf(const char* word)
{
    for (int i = 0; i < 4; ++i)
        if (cAdvEntity::equals(word, kCAR_WORD[i]))
            return kCAR_PLAYER[i];
    return -1;
}

// A token of the line, or null past its end.
char* at(char** tokens, long count, long i)
{
    // The bounds check that lets the builders ask for tokens a short line lacks: the null passes
    // through the converters as 0 and through equals as no match.
    return i >= 0 && i < count ? tokens[i] : nullptr;
}

// Angle mode is opt-in, so rates, steps and coordinates stay as written while angles ask for the
// conversion.
float number(char** tokens, long count, long i, cAdvEntity::FLOATCONVMODE mode = cAdvEntity::FLOATCONV_PLAIN)
{
    return cAdvEntity::convertAsciiToFloat(at(tokens, count, i), mode);
}

int32_t integer(char** tokens, long count, long i)
{
    return cAdvEntity::convertAsciiToInt(at(tokens, count, i));
}

uint8_t channel(char** tokens, long count, long i)
{
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 instead of 44, and -5
    // becomes 0. A missing token gives 0.
    const int32_t v = integer(tokens, count, i);
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

template <class T>
void replace(T*& slot, T* made)
{
    // The old actuator goes first, so when a property line is repeated the last one wins without a
    // leak. A null from a failed build also replaces it and leaves the slot empty.
    delete slot;
    slot = made;
}

} // namespace

// ---- cAdvEntity ----

cAdvEntity::~cAdvEntity()
{
    // Frees the whole subtree, since each child's destructor does the same for its own children.
    // Siblings belong to the parent and are left alone.
    removeAllChildren();
}

// Refuses any keyword. Time nodes inherit this, as their time arrives through setTime and not
// through a property line.
bool cAdvEntity::setProperty(const char*, char**, long)
{
    return false;
}

void cAdvEntity::addChild(cAdvEntity* entity)
{
    if (entity == nullptr)
        return;
    // The parent owns the entity from here on. It must not already hang in another list, because
    // its sibling link is overwritten. Children added as A, B, C are later walked as C, B, A.
    entity->next = child;
    child = entity;
}

void cAdvEntity::removeAllChildren()
{
    while (child != nullptr) {
        cAdvEntity* e = child;
        // Unlink before deleting: the sibling link lives inside the entity that is about to be
        // freed.
        child = e->next;
        delete e;
    }
}

bool cAdvEntity::hasChild(ENTITYID id) const
{
    return hasChild(id, id);
}

// Looks at direct children only, with both ends included. A range relies on neighbouring ids:
// ENTITY_CAR1 to ENTITY_CAR6 covers 4 to 7, which is any car block.
bool cAdvEntity::hasChild(ENTITYID low, ENTITYID high) const
{
    for (const cAdvEntity* e = child; e != nullptr; e = e->next)
        if (e->identify() >= low && e->identify() <= high)
            return true;
    return false;
}

float cAdvEntity::convertAsciiToFloat(const char* text, FLOATCONVMODE mode)
{
    if (text == nullptr)
        return 0.0f;
    // Reading stops at the first character that does not fit, so "12abc" gives 12 and a plain word
    // gives 0. In angle mode "90" gives about 1.5708.
    const float v = std::strtof(text, nullptr);
    return mode == FLOATCONV_ANGLE ? v * kDEGREE : v;
}

int32_t cAdvEntity::convertAsciiToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    // Parsed in 64 bits and then clamped, so "3000000000" becomes 2147483647 instead of wrapping
    // to a negative number. That upper limit is also the value of kNEVER.
    const long long v = std::strtoll(text, nullptr, 10);
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

bool cAdvEntity::startsWithDigit(const char* text)
{
    // Decides between a number and a word before conversion. A sign or a leading point does not
    // count, so "-5" and ".5" are treated as words and get the caller's fallback.
    return text != nullptr && text[0] >= '0' && text[0] <= '9';
}

bool cAdvEntity::equals(const char* text, const char* word)
{
    // Only text may be null; word must be a real string.
    return text != nullptr && strcasecmp(text, word) == 0;
}

void cAdvEntity::copyName(char* buffer, const char* text)
{
    // strncpy must not be handed a null pointer, so a missing token takes this fallback.
    if (text == nullptr)
        text = "";
    // strncpy pads with zeros up to its limit, so the buffer must really hold kNAME_BYTES. It adds
    // no terminator when the text fills the limit, hence the explicit last byte.
    std::strncpy(buffer, text, kNAME_BYTES - 1);
    buffer[kNAME_BYTES - 1] = '\0';
}

// Builds by the first token and recurses for the operators that wrap others. The caller owns the
// result. The mode is passed down, so nested values are converted like the outer ones.
cActFloat* cAdvEntity::createFloatOperator(char** tokens, long count, FLOATCONVMODE mode, long* taken)
{
    long used = 0;
    cActFloat* made = nullptr;
    const char* key = at(tokens, count, 0);
    if (equals(key, "FIX")) {
        auto* p = new cActFloatFix();
        p->value = number(tokens, count, 1, mode);
        made = p;
        used = 2;
    } else if (equals(key, "LINEAR")) {
        auto* p = new cActFloatLinear();
        p->start = number(tokens, count, 1, mode);
        // The slot for STOP counts as used whatever it holds, so a LINEAR nested before another
        // actuator needs all five tokens.
        p->end = number(tokens, count, 2, mode);
        p->duration = integer(tokens, count, 3);
        p->stopAtEnd = equals(at(tokens, count, 4), "STOP");
        p->value = p->start;
        made = p;
        used = 5;
    } else if (equals(key, "RATIONAL")) {
        auto* p = new cActFloatRationalHoming();
        p->start = number(tokens, count, 1, mode);
        p->target = number(tokens, count, 2, mode);
        // The rate is read without the mode: scaling it by the degree factor would alter the
        // homing speed and not an angle.
        p->rate = number(tokens, count, 3);
        p->value = p->start;
        made = p;
        used = 4;
    } else if (equals(key, "STRIP")) {
        // The key count is outside input: never more keys than tokens are left.
        const int32_t wanted = integer(tokens, count, 1);
        // Keyword and key count take two tokens; what remains caps the number of keys. With "STRIP
        // 9 0:10 30:45", count is 4, two tokens are left, and n becomes 2.
        const long left = count - 2 > 0 ? count - 2 : 0;
        const int32_t n = wanted < 0 ? 0 : wanted > left ? int32_t(left) : wanted;
        auto* p = new cActFloatStrip();
        p->create(n);
        for (int32_t k = 0; k < n; ++k) {
            const char* key_token = tokens[2 + k];
            const char* colon = std::strchr(key_token, ':');
            if (colon == nullptr)
                continue; // frame 0, value 0
            // A key is frame:value, and the integer parse stops at the colon: "30:45" gives frame
            // 30 and 45 degrees in radians. A key that starts with the colon is placed at frame 0.
            const int32_t frame = colon == key_token ? 0 : convertAsciiToInt(key_token);
            p->setNode(k, frame, convertAsciiToFloat(colon + 1, FLOATCONV_ANGLE));
        }
        made = p;
        used = long(n) + 2;
    } else if (equals(key, "INTERPOLATEOP")) {
        long a = 0, b = 0;
        const int32_t n = integer(tokens, count, 1);
        const long rest = count > 2 ? count - 2 : 0;
        // The first operand starts after keyword and duration, the second where the first stopped.
        // For "INTERPOLATEOP 30 FIX 10 FIX 20" the first takes 2 of the 4 remaining tokens, the
        // second the last 2, and used becomes 6. On a short line the pointer stays at the end of
        // the tokens with a count of zero.
        cActFloat* from = createFloatOperator(tokens + (count > 2 ? 2 : count), rest, mode, &a);
        cActFloat* to = createFloatOperator(tokens + (count > 2 + a ? 2 + a : count), rest - a, mode, &b);
        if (from != nullptr && to != nullptr) {
            auto* p = new cActFloatInterpolate();
            p->from.reset(from);
            p->to.reset(to);
            p->duration = n;
            made = p;
        } else {
            // One operand may exist without the other, and nothing else owns it yet. Deleting the
            // null one does nothing.
            delete from;
            delete to;
        }
        used = 2 + a + b;
    } else if (equals(key, "ZOOMCAR")) {
        const int32_t car = carPlayerOf(at(tokens, count, 1));
        if (car >= 0) {
            auto* p = new cActFloatZoomCarFov();
            // The car pointer is copied now, so the car table must be filled before this line is
            // read.
            p->car = s_pCarStates[car];
            p->radius = number(tokens, count, 2);
            made = p;
            used = 3;
        }
    } else if (equals(key, "DAMPINGOP")) {
        long a = 0;
        const float rate = number(tokens, count, 1);
        cActFloat* source = createFloatOperator(tokens + (count > 2 ? 2 : count), count > 2 ? count - 2 : 0, mode, &a);
        if (source != nullptr) {
            auto* p = new cActFloatDamper();
            p->source.reset(source);
            p->factor = rate;
            made = p;
        }
        used = 2 + a;
    }
    // Capped at count, because used is the nominal length and trailing tokens may be absent. The
    // cap keeps an outer builder's remaining count from going negative. A failed build reports 0.
    if (taken != nullptr)
        *taken = made != nullptr ? (used < count ? used : count) : 0;
    return made;
}

cActVector* cAdvEntity::createVectorOperator(char** tokens, long count, long* taken)
{
    long used = 0;
    cActVector* made = nullptr;
    const char* key = at(tokens, count, 0);
    // Read before the keyword is known, which does no harm: words and missing tokens become 0, and
    // only the branches whose first three values form a vector use it.
    const _sVector3d v1{number(tokens, count, 1), number(tokens, count, 2), number(tokens, count, 3)};
    const long rest = count > 2 ? count - 2 : 0;
    // With two tokens or fewer, tail points at the end and rest is 0, so a nested build finds no
    // keyword and returns null without reading a token.
    char** tail = tokens + (count > 2 ? 2 : count);
    if (equals(key, "FIX")) {
        auto* p = new cActVectorFix();
        p->value = v1;
        made = p;
        used = 4;
    } else if (const int32_t car = carPlayerOf(key); car >= 0) {
        auto* p = new cActVectorCar();
        p->car = s_pCarStates[car];
        p->offset = v1;
        // Runs once straight away, so car and offset have to be set before it.
        p->update();
        made = p;
        used = 4;
    } else if (equals(key, "LINEAR")) {
        auto* p = new cActVectorLinear();
        p->start = v1;
        p->end = {number(tokens, count, 4), number(tokens, count, 5), number(tokens, count, 6)};
        p->duration = integer(tokens, count, 7);
        p->stopAtEnd = equals(at(tokens, count, 8), "STOP");
        p->value = p->start;
        made = p;
        used = 9;
    } else if (equals(key, "PATH")) {
        const char* which = at(tokens, count, 1);
        const cPathUtil* path = nullptr;
        // The word is checked apart from the path. CENTER or RECORD still yields an actuator when
        // no course is set, with a null path, while any other word yields none.
        const bool known = equals(which, "CENTER") || equals(which, "RECORD");
        if (s_pCourse != nullptr)
            path = equals(which, "CENTER") ? s_pCourse->getCenterPath() : s_pCourse->getRecordPath();
        if (known) {
            auto* p = new cActVectorPath();
            p->path = path;
            // Absent tokens get defaults here instead of the usual 0: "PATH CENTER" starts at 50
            // with a step of 1, and "PATH CENTER 10" starts at 10 with the same step.
            p->position = count > 2 ? number(tokens, count, 2) : 50.0f;
            p->step = count > 3 ? number(tokens, count, 3) : 1.0f;
            p->offset = {number(tokens, count, 4), number(tokens, count, 5), number(tokens, count, 6)};
            made = p;
            used = 7;
        }
    } else if (equals(key, "SHOOT")) {
        auto* p = new cActVectorShoot();
        p->initialize(v1.x, v1.y, v1.z, number(tokens, count, 4), number(tokens, count, 5),
                      number(tokens, count, 6), number(tokens, count, 7), number(tokens, count, 8));
        made = p;
        used = 9;
    } else if (equals(key, "INTERPOLATEOP") || equals(key, "BLENDOP")) {
        // Both operators share this layout: one number, then two vector actuators. The number is
        // read later, as a float factor for BLENDOP and as an integer duration for INTERPOLATEOP.
        long a = 0, b = 0;
        cActVector* first = createVectorOperator(tail, rest, &a);
        // If the first operand fails, a is 0, so this call meets the same tokens and fails as
        // well. The branch below then builds nothing.
        cActVector* second = createVectorOperator(tail + a, rest - a, &b);
        if (first != nullptr && second != nullptr) {
            if (equals(key, "BLENDOP")) {
                auto* p = new cActVectorBlend();
                p->first.reset(first);
                p->second.reset(second);
                p->factor = number(tokens, count, 1);
                made = p;
            } else {
                auto* p = new cActVectorInterpolate();
                p->from.reset(first);
                p->to.reset(second);
                p->duration = integer(tokens, count, 1);
                made = p;
            }
        } else {
            delete first;
            delete second;
        }
        used = 2 + a + b;
    } else if (equals(key, "DAMPINGOP")) {
        long a = 0;
        cActVector* source = createVectorOperator(tail, rest, &a);
        if (source != nullptr) {
            auto* p = new cActVectorDamper();
            p->source.reset(source);
            p->factor = number(tokens, count, 1);
            made = p;
        }
        used = 2 + a;
    }
    if (taken != nullptr)
        *taken = made != nullptr ? (used < count ? used : count) : 0;
    return made;
}

cActVector2d* cAdvEntity::createVector2dOperator(char** tokens, long count, long* taken)
{
    cActVector2d* made = nullptr;
    if (equals(at(tokens, count, 0), "FIX")) {
        auto* p = new cActVector2dFix();
        p->value = {number(tokens, count, 1), number(tokens, count, 2)};
        made = p;
    }
    // FIX is the one form accepted, so the length is the keyword plus two numbers, or fewer on a
    // short line.
    if (taken != nullptr)
        *taken = made != nullptr ? (count < 3 ? count : 3) : 0;
    return made;
}

cActColor8* cAdvEntity::createColorOperator(char** tokens, long count, long* taken)
{
    long used = 0;
    cActColor8* made = nullptr;
    const char* key = at(tokens, count, 0);
    // Four channels follow the keyword, each clamped to 0 to 255. Missing ones are 0, the last
    // included.
    const _sColor8 c0(channel(tokens, count, 1), channel(tokens, count, 2), channel(tokens, count, 3),
                      channel(tokens, count, 4));
    if (equals(key, "FIX")) {
        auto* p = new cActColor8Fix();
        p->value = c0;
        made = p;
        used = 5;
    } else if (equals(key, "LINEAR") || equals(key, "LINEAR2")) {
        cActColor8Linear* p = equals(key, "LINEAR") ? new cActColor8Linear() : new cActColor8Linear2();
        p->startColor = c0;
        p->endColor = _sColor8(channel(tokens, count, 5), channel(tokens, count, 6),
                               channel(tokens, count, 7), channel(tokens, count, 8));
        p->duration = integer(tokens, count, 9);
        // A duration below 1 leaves nothing to run through, so the value begins at the end colour.
        // The duration is the tenth token; a line that stops before it reads 0 and also shows the
        // end colour.
        p->value = p->duration >= 1 ? p->startColor : p->endColor;
        made = p;
        used = 10;
    }
    if (taken != nullptr)
        *taken = made != nullptr ? (used < count ? used : count) : 0;
    return made;
}

// ---- cAdvTime ----

void cAdvTime::setTime(const char* text)
{
    // Digits give zero or more, so INITIAL at -1 sorts before any written time. "1500" gives 1500,
    // while "-5" starts with a sign and becomes kNEVER.
    if (startsWithDigit(text))
        time = convertAsciiToInt(text);
    else if (equals(text, "INITIAL"))
        time = kINITIAL;
    else
        time = kNEVER;
}

// Does not pass on to the children: their init is called from exec, right before each one runs.
void cAdvTime::init() {}

void cAdvTime::term()
{
    for (cAdvEntity* e = child; e != nullptr; e = e->next)
        e->term();
}

void cAdvTime::exec()
{
    // Each child is initialised and run before the next one is touched, so a later child's init
    // sees what earlier siblings did. The walk starts with the child added last.
    for (cAdvEntity* e = child; e != nullptr; e = e->next) {
        e->init();
        e->exec();
    }
}

// ---- cAdvLoad ----

bool cAdvLoad::setProperty(const char* keyword, char** values, long count)
{
    const int32_t car = carPlayerOf(keyword);
    if (car < 0)
        return false;
    setCar(car, at(values, count, 0));
    return true;
}

// ---- cAdvSound ----

void cAdvSound::stopMusic() const
{
    // The music slot belongs to the mixer and is reached through two pointers, either of which may
    // be unset. Only the slot is written, not the entity, so the method can be const.
    if (context == nullptr || context->music == nullptr || *context->music == nullptr)
        return;
    // The slot is cleared even when there is no handle to stop, so a second call returns early.
    // The play object itself is not deleted here.
    if ((*context->music)->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>((*context->music)->handle));
    *context->music = nullptr;
}

void cAdvSound::init()
{
    stopMusic();
}

void cAdvSound::exec()
{
    // Has to precede the new cue: storing it in the slot would drop the only pointer used here to
    // stop the old one. If the cue sheet is missing, the old music still ends and nothing replaces
    // it.
    stopMusic();
    if (context == nullptr || context->music == nullptr || g_caAppAudio.adxCueSheet == nullptr)
        return;
    *context->music = g_caAppAudio.adxCueSheet->play(g_caAppAudio.musicPlayer, bgm, false);
}

bool cAdvSound::setProperty(const char* keyword, char** values, long count)
{
    if (!equals(keyword, "PLAYBGM"))
        return false;
    setBgm(at(values, count, 0));
    return true;
}

// ---- cAdvFade ----

void cAdvFade::exec()
{
    if (context == nullptr || context->tasks == nullptr)
        return;
    const _sColor8 clear(0, 0, 0, 0);
    // A new task is made on each run and handed to the task list. The entity keeps no pointer to
    // it.
    auto* task = new cAdvTaskFader();
    if (fadeOut)
        task->initialize(clear, _sColor8::black, duration);
    else
        task->initialize(_sColor8::black, clear, duration);
    context->tasks->addTail(task);
}

bool cAdvFade::setProperty(const char* keyword, char** values, long count)
{
    if (!equals(keyword, "DURATION"))
        return false;
    const char* v = at(values, count, 0);
    // A word or a missing value sets 500 again, even if an earlier line gave a number. "0" is a
    // digit and is kept as 0.
    setDuration(startsWithDigit(v) ? convertAsciiToInt(v) : kDEFAULT_DURATION);
    return true;
}

// ---- cAdvCar ----

cAdvEntity::ENTITYID cAdvCar::identify() const
{
    // The default covers player 5, and with it any value outside the four that car words can name.
    switch (player) {
    case 0: return ENTITY_CAR1;
    case 1: return ENTITY_CAR2;
    case 3: return ENTITY_CAR4;
    default: return ENTITY_CAR6;
    }
}

void cAdvCar::exec()
{
    cAdvCarPlayer* p = context != nullptr && player >= 0 && player < cAdvMixContext::kPLAYERS
        ? context->players[player] : nullptr;
    // kNEVER comes from a STARTFRAME that is missing its number or holds a word, and leaves the
    // car unstarted. Without a STARTFRAME line the frame stays 0.
    if (p == nullptr || startFrame == kNEVER)
        return;
    // The clip must be loaded before its start path point is asked for, and the path point and
    // light are in place before start.
    p->clip.initialize(resource);
    p->pathPoint = p->clip.startPathPoint();
    // The override bit is set in both cases, so a block without HEADLIGHT ON also imposes its
    // setting, with the light bit clear.
    p->headLight = cAdvCarPlayer::kLIGHT_OVERRIDE | (headLight ? cAdvCarPlayer::kLIGHT_ON : 0);
    p->start(startFrame, frameStep);
}

bool cAdvCar::setProperty(const char* keyword, char** values, long count)
{
    const char* v = at(values, count, 0);
    // Shared value rules: a step that does not begin with a digit becomes 1, so "0.5" is kept but
    // ".5" is not, and any HEADLIGHT value other than ON means off.
    if (equals(keyword, "RESOURCE"))
        copyName(resource, v);
    else if (equals(keyword, "STARTFRAME"))
        setStartFrame(startsWithDigit(v) ? convertAsciiToInt(v) : kNEVER);
    else if (equals(keyword, "FRAMESTEP"))
        setFrameStep(startsWithDigit(v) ? convertAsciiToFloat(v, FLOATCONV_PLAIN) : 1.0f);
    else if (equals(keyword, "HEADLIGHT"))
        setHeadLight(equals(v, "ON"));
    else
        return false;
    return true;
}

// ---- cAdvCamera ----

cAdvCamera::~cAdvCamera()
{
    // Frees only what was not handed over, since exec clears these pointers when it gives them to
    // the camera.
    delete position;
    delete interest;
    delete fov;
    delete roll;
}

void cAdvCamera::exec()
{
    cMultiViewCamera* camera = context != nullptr ? context->camera : nullptr;
    if (camera == nullptr)
        return;
    camera->mode = mode;
    camera->modeChanged = true;
    // Detach all four and level the roll first, so that nothing from the previous set-up lingers
    // in a mode that attaches no actuators of its own.
    camera->attachPositionOperator(nullptr, true);
    camera->attachInterestOperator(nullptr, true);
    camera->attachFovOperator(nullptr, true);
    camera->attachRollOperator(nullptr, true);
    camera->roll = 0.0f;
    if (mode == cMultiViewCamera::MODE_BACKVIEW) {
        camera->carState = backViewCar;
    } else if (mode == cMultiViewCamera::MODE_CUSTOM) {
        camera->attachPositionOperator(position, true);
        camera->attachInterestOperator(interest, true);
        camera->attachFovOperator(fov, true);
        camera->attachRollOperator(roll, true);
        // The camera has taken the actuators, so the destructor must not free them again. In the
        // other modes they stay here and die with the entity.
        position = interest = nullptr;
        fov = roll = nullptr;
    } else if (mode == cMultiViewCamera::MODE_ANIMATION) {
        camera->clip.initialize(resource);
        camera->clipFrame = float(startFrame);
        camera->clipStep = frameStep;
    }
}

bool cAdvCamera::setProperty(const char* keyword, char** values, long count)
{
    const char* v = at(values, count, 0);
    if (equals(keyword, "MODE")) {
        // The last column is an index into the car table, or -1 for modes without a car. The
        // indexes 0, 1, 3 and 5 match the players behind the car words.
        static const struct
        {
            const char* word;
            int32_t mode;
            int32_t car;
        } kMODES[] = {
            {"STILL", cMultiViewCamera::MODE_STILL, -1},
            {"XSI", cMultiViewCamera::MODE_XSI, -1},
            {"BACKVIEW_CAR1", cMultiViewCamera::MODE_BACKVIEW, 0},
            {"BACKVIEW_CAR2", cMultiViewCamera::MODE_BACKVIEW, 1},
            {"BACKVIEW_CAR4", cMultiViewCamera::MODE_BACKVIEW, 3},
            {"BACKVIEW_CAR6", cMultiViewCamera::MODE_BACKVIEW, 5},
            {"CUSTOM", cMultiViewCamera::MODE_CUSTOM, -1},
            {"ANIMATION", cMultiViewCamera::MODE_ANIMATION, -1},
        };
        // A word outside the table leaves mode and modeSet as they were, yet the line still counts
        // as known and the method returns true.
        for (const auto& m : kMODES) {
            if (!equals(v, m.word))
                continue;
            setCameraMode(m.mode);
            if (m.car >= 0)
                backViewCar = s_pCarStates[m.car];
        }
    } else if (equals(keyword, "POSITION")) {
        replace(position, createVectorOperator(values, count, nullptr));
    } else if (equals(keyword, "INTEREST")) {
        replace(interest, createVectorOperator(values, count, nullptr));
    } else if (equals(keyword, "FOV")) {
        // Written in degrees and held in radians, like ROLL below; positions and interests are not
        // converted.
        replace(fov, createFloatOperator(values, count, FLOATCONV_ANGLE, nullptr));
    } else if (equals(keyword, "ROLL")) {
        replace(roll, createFloatOperator(values, count, FLOATCONV_ANGLE, nullptr));
    } else if (equals(keyword, "RESOURCE")) {
        copyName(resource, v);
    } else if (equals(keyword, "STARTFRAME")) {
        setStartFrame(startsWithDigit(v) ? convertAsciiToInt(v) : kNEVER);
    } else if (equals(keyword, "FRAMESTEP")) {
        setFrameStep(startsWithDigit(v) ? convertAsciiToFloat(v, FLOATCONV_PLAIN) : 1.0f);
    } else {
        return false;
    }
    return true;
}

// ---- cAdvPoly2d ----

cAdvPoly2d::~cAdvPoly2d()
{
    delete color;
    delete position;
    delete width;
    delete height;
    // Corners remain here when no texture was named, because exec passes them only to a textured
    // task.
    for (cActVector2d* t : texCoord)
        delete t;
}

cActFloat* cAdvPoly2d::createSizeOperator(char** tokens, long count)
{
    if (!equals(at(tokens, count, 0), "FIX"))
        return nullptr;
    // Sizes take no other operator: a LINEAR width yields null, and replace then empties the slot.
    auto* p = new cActFloatFix();
    p->value = number(tokens, count, 1);
    return p;
}

void cAdvPoly2d::exec()
{
    if (context == nullptr || context->tasks == nullptr)
        return;
    // A texture name selects the textured task. The second pointer keeps the derived type for the
    // texture calls further down, while the common settings go through the base.
    cAdvTaskPoly2dTex* textured = texture[0] != '\0' ? new cAdvTaskPoly2dTex() : nullptr;
    cAdvTaskPoly2d* task = textured != nullptr ? textured : new cAdvTaskPoly2d();
    // Start without operators, then attach this entity's own, null where a property line was
    // absent. Ownership moves along, hence the pointers cleared right after.
    task->clearOperators();
    task->attachColorOperator(color, true);
    task->attachPositionOperator(position, true);
    task->attachWidthOperator(width, true);
    task->attachHeightOperator(height, true);
    color = nullptr;
    position = nullptr;
    width = height = nullptr;
    // Keeps the low 16 bits, so 65537 arrives as 1.
    task->sortGroup = uint16_t(sortGroup);
    task->blendMode = blendMode;
    task->origin = origin;
    task->duration = duration;
    if (textured != nullptr) {
        textured->loadTexture(texture);
        textured->attachTexCoordOperator(texCoord[0], texCoord[1], texCoord[2], texCoord[3], true);
        for (cActVector2d*& t : texCoord)
            t = nullptr;
    }
    // Added last, once the task is fully set up.
    context->tasks->addTail(task);
}

bool cAdvPoly2d::setProperty(const char* keyword, char** values, long count)
{
    // The position in the table is the stored value: column times three plus row, so CENTER_CENTER
    // is 1 * 3 + 1 = 4. Reordering the words would change the origins.
    static const char* const kORIGINS[] = {"UPPER_LEFT", "CENTER_LEFT", "LOWER_LEFT",
                                           "UPPER_CENTER", "CENTER_CENTER", "LOWER_CENTER",
                                           "UPPER_RIGHT", "CENTER_RIGHT", "LOWER_RIGHT"};
    static const char* const kTEXCOORDS[] = {"TEXCOORD_UL", "TEXCOORD_UR", "TEXCOORD_LL",
                                             "TEXCOORD_LR"};
    const char* v = at(values, count, 0);
    if (equals(keyword, "COLOR")) {
        replace(color, createColorOperator(values, count, nullptr));
    } else if (equals(keyword, "POSITION")) {
        replace(position, createVector2dOperator(values, count, nullptr));
    } else if (equals(keyword, "ORIGIN")) {
        // Reset first, so an unknown word falls back to UPPER_LEFT. ALPHABLEND differs: an unknown
        // word there keeps the earlier mode.
        setOrigin(0);
        for (int32_t i = 0; i < 9; ++i)
            if (equals(v, kORIGINS[i]))
                setOrigin(i);
    } else if (equals(keyword, "SORTGROUP")) {
        sortGroup = convertAsciiToInt(v);
    } else if (equals(keyword, "ALPHABLEND")) {
        if (equals(v, "BLEND"))
            setBlendMode(0);
        else if (equals(v, "ADD"))
            setBlendMode(1);
    } else if (equals(keyword, "WIDTH")) {
        replace(width, createSizeOperator(values, count));
    } else if (equals(keyword, "HEIGHT")) {
        replace(height, createSizeOperator(values, count));
    } else if (equals(keyword, "DURATION")) {
        setDuration(startsWithDigit(v) ? convertAsciiToInt(v) : kDEFAULT_DURATION);
    } else if (equals(keyword, "TEXEFO")) {
        setTexture(v);
    } else {
        // The table follows the order of texCoord, so one index serves the word and the slot. Only
        // a keyword that matches none of the four is reported as unknown.
        for (int i = 0; i < 4; ++i) {
            if (equals(keyword, kTEXCOORDS[i])) {
                replace(texCoord[i], createVector2dOperator(values, count, nullptr));
                return true;
            }
        }
        return false;
    }
    return true;
}
