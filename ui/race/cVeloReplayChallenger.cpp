/*
 * Builds the notice once from the driver's name in createMessage; tick then hands the finished
 * text to the layout again each time.
 */
#include "ui/race/cVeloReplayChallenger.h"

#include <string>

#include "app/TextHelpers.h"
#include "player/cReplayCharacterBase.h"
#include "ui/race/HudText.h"
#include "ui/race/cVeloReplayStatus.h"
#include "ui/screens/SjisTexts.h"

namespace {

// The texts after the driver's name.
constexpr const char* kAFTER_NAME_JAPANESE_UTF8[] = {"さんは店内対戦を受け付けています"};
constexpr const char* kAFTER_NAME_ENGLISH = " can accept In-store Battle challenges.";

} // namespace

void cVeloReplayChallenger::createMessage(const cActor* actor)
{
    // Cleared first, so that an actor without a usable name leaves no earlier driver's notice
    // behind.
    message[0] = '\0';
    cReplayCharacterBase* character = cVeloReplayStatus::extractGhostCharacter(actor);
    const char* driver = character ? character->getName() : nullptr;
    if (!driver || driver[0] == '\0')
        return;
    static const SjisTexts<1> japanese(kAFTER_NAME_JAPANESE_UTF8);
    const std::string after = isLanguageJapanese() ? japanese[0] : kAFTER_NAME_ENGLISH;
    char escaped[128];
    // Only the name goes through the escaping; the fixed text after it is appended as it stands.
    hud::escapeMarkup(escaped, sizeof escaped, driver);
    hud::copyWhole(message, sizeof message, (escaped + after).c_str());
}

void cVeloReplayChallenger::tick(float)
{
    setOlfText(2, message, true);
}
