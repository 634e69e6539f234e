/*
 * Fills the status layout from the drivers' cards and then keeps the win streak drawn. The first
 * tick only advances stage, the second runs updateContents, and later ones draw the counter while
 * winCount is positive. The characters, live and battleValue are read at that second tick, so they
 * have to be set before it.
 */
#include "ui/race/cVeloReplayStatus.h"

#include "car/cActor.h"
#include "player/cCharacter.h"
#include "player/cReplayCharacterBase.h"
#include "ui/race/HudText.h"

namespace {

// A card text as the text modules take it: escaped, a blank for none.
struct CardText
{
    explicit CardText(const char* text)
    {
        if (!text || text[0] == '\0') {
            buffer[0] = ' ';
            buffer[1] = '\0';
            return;
        }
        hud::escapeMarkup(buffer, sizeof buffer, text);
    }
    char buffer[256];
};

} // namespace

cReplayCharacterBase* cVeloReplayStatus::extractGhostCharacter(const cActor* actor)
{
    cCharacter* character = actor ? actor->character : nullptr;
    if (!character)
        return nullptr;
    if (character->kind != cCharacter::KIND_GHOST && character->kind != cCharacter::KIND_LIVE)
        return nullptr;
    // The kind check above is what makes this downcast valid; there is no run-time type check
    // behind it.
    return static_cast<cReplayCharacterBase*>(character);
}

void cVeloReplayStatus::start()
{
    visible = 1;
    active = 1;
}

void cVeloReplayStatus::tick(float)
{
    if (stage == 0) {
        stage = 1;
        return;
    }
    if (stage == 1) {
        updateContents();
        stage = 2;
        return;
    }
    if (winCount > 0)
        setCounterDraw(0, winCount);
}

void cVeloReplayStatus::updateContentsCore(cReplayCharacterBase* character, long module)
{
    if (!character)
        return;
    const CardText shop(character->getStoreName());
    const CardText driver(character->getName());
    const CardText team(character->getTeamName());
    const CardText driverClass(character->getDriverClassName());
    const CardText home(character->getPrefName());
    // The position here is the element index in the text array: 0 shop, 1 name, 2 team, 3 class, 4
    // home area.
    const CardText* const texts[] = {&shop, &driver, &team, &driverClass, &home};
    for (long element = 0; element < 5; ++element)
        setOlfTextArray(module, element, texts[element]->buffer, true);
}

void cVeloReplayStatus::updateContents()
{
    int shownDriver = 0;
    cReplayCharacterBase* const characters[2] = {character1, character2};
    for (int d = 0; d < 2; ++d) {
        cReplayCharacterBase* c = characters[d];
        if (!c)
            continue;
        // The game's own story characters carry no card to show.
        if (d == 1 && c->isTorvaneCharacter())
            continue;
        const unsigned long branch = static_cast<unsigned long>(d + 1);
        // The first driver uses branch 1 and codes from 100, the second branch 2 and codes from
        // 200, so the second one's comment goes to 202.
        const long base = (d + 1) * 100;
        swapMomlist(branch, 0, 1, 1);
        updateContentsCore(c, base);
        const char* comment = c->getBattleComment();
        if (comment && comment[0] != '\0') {
            swapMomlist(branch, 1, 1, 1);
            const CardText escaped(comment);
            setOlfText(base + 2, escaped.buffer, true);
        }
        setPrimitiveDrawTexture(base + 1, c->getAvatarTexture(), true);
        if (shownDriver == 0)
            shownDriver = d + 1;
    }
    if (!live)
        return;
    // Reset before the checks below, so that an early return leaves tick with no counter to draw.
    winCount = -1;
    // The upper half picks which streak counts: 0x00020005 gives kind 2, the online one.
    const int32_t kind = battleValue >> 16;
    if (shownDriver == 0 || (kind != 1 && kind != 2))
        return;
    cReplayCharacterBase* c = characters[shownDriver - 1];
    int32_t count = kind == 2 ? c->getNetContinuousWinningCount() : c->getVSContinuousWinningCount();
    if (count >= 100)
        count = kMAX_WINS;
    if (count > 0) {
        winCount = count;
        swapMomlist(3, 0, static_cast<unsigned long>(shownDriver), 1);
    }
}
