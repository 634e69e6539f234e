/*
 * Drives two banner effects from the attract state number. The constructors only make the effects;
 * calc starts an effect once the state allows it, writes its text again on each such call, and
 * stops it when the state no longer does. The effect's registered flag keeps repeated calls from
 * starting or stopping it twice.
 */
#include "ui/screens/cVeloAdvVersion.h"

#include <cstring>

#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/screens/SjisTexts.h"

namespace {

constexpr long kBANNER_TEXT_CODE = 1;
constexpr long kBANNER_STYLE_CODE = 2;

void advStopEffect(cVeloEffect* effect)
{
    if (effect != nullptr && effect->registered)
        effect->destroy();
}

void advStartEffect(cVeloEffect* effect, long trunk)
{
    if (effect != nullptr && !effect->registered)
        effect->initialize(trunk);
}

// Takes the pointer by reference so that the owner's own member is nulled after the delete.
void advDeleteEffect(cVeloEffect*& effect)
{
    if (effect == nullptr)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}

} // namespace

bool isAdvShowingState(long state)
{
    return state > 0 && state != 14;
}

cVeloAdvVersion::cVeloAdvVersion() : effect(new cVeloEffect(VELO_GAMEPATH(kSTEM))) {}

cVeloAdvVersion::~cVeloAdvVersion()
{
    advDeleteEffect(effect);
}

void cVeloAdvVersion::calc(long state)
{
    if (!isAdvShowingState(state)) {
        advStopEffect(effect);
        return;
    }
    advStartEffect(effect, 0);
    effect->setOlfTextEx(kBANNER_TEXT_CODE, kVERSION, true);
}

cVeloAdvComment::cVeloAdvComment() : effect(new cVeloEffect(VELO_GAMEPATH(kSTEM))) {}

cVeloAdvComment::~cVeloAdvComment()
{
    advDeleteEffect(effect);
}

void cVeloAdvComment::setComment(long newStyle, const char* text)
{
    style = int32_t(newStyle);
    if (text == nullptr) {
        std::memset(comment, 0, sizeof comment);
        return;
    }
    sjisAppendCut(comment, 0, sizeof comment, text);
}

void cVeloAdvComment::calc(long state)
{
    // The first byte doubles as the "comment is set" flag, so clearing the comment stops the
    // banner at the next calc.
    if (comment[0] == '\0' || state < 6 || state > 9) {
        advStopEffect(effect);
        return;
    }
    advStartEffect(effect, 0);
    effect->setOlfTextEx(kBANNER_TEXT_CODE, comment, true);
    effect->setTransMatrixSoftCol(kBANNER_STYLE_CODE, style);
}
