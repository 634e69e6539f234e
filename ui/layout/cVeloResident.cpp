/*
 * Creates, steps and releases the layouts that outlive single screens, and carries the manager's
 * fade, loading-screen and message-dialog calls. The manager reaches the steps through the table
 * from steps(), and they work on its members. A fade has two halves: the fade layout that draws
 * it, and the fadeFrames countdown that runFadeDown lowers and isFadeFinish reads. Several members
 * can be null, such as the status icon in test mode or a dialog nobody has created, so the steps
 * test them first.
 */
#include "ui/layout/cVeloResident.h"

#include <cstdio>

#include "app/TextHelpers.h"
#include "app/base/cFileUtil.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/scene/math/sRandom.h"
#include "layout/VlkTrunk.h"
#include "player/cGameSession.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloFade.h"
#include "ui/layout/cVeloManager.h"
#include "ui/race/cVelo2DCommunicate.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace velo_resident {
namespace {

// Read only in create: a change after that neither adds nor removes the status icon.
bool s_testMode = false;

const char* const kBASE_STEM = "./data/VELOTRA/INI/init_velotra_qel";
constexpr long kCODE_NOTICE_TEXT = 0;
constexpr long kCODE_PICTURE = 0;
constexpr long kCODE_SHOP_CAPTION = 20;
constexpr int32_t kSTATUS_ICON_SCENE_MANAGER = 1;
constexpr float kAUTHORED_FADE_FRAMES = 60.0f;

// Marks the effect and the data behind it alike. The data can be marked only once the effect has
// some, so create calls this after initialize.
void setResident(cVeloEffect* effect, bool on)
{
    if (!effect)
        return;
    effect->resident = on ? 1 : 0;
    if (cVeloData* data = effect->getVeloData())
        data->permanent = on ? 1 : 0;
}

// Takes the pointer by reference and nulls the manager's member, so a second release of the same
// member does nothing.
void releaseEffect(cVeloEffect*& effect)
{
    if (!effect)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}

bool trunkPlaying(const cVeloEffect* effect)
{
    const VlkTrunk* trunk = effect ? effect->getTrunk() : nullptr;
    return trunk && (trunk->_state & VlkTrunk::kTRUNK_RUNNING) != 0;
}

// Leaves fadeFrames alone; each caller zeroes it as well, otherwise isFadeFinish would go on
// waiting for a fade that is no longer drawn.
void hideFade(cVeloFade* fade)
{
    if (!fade)
        return;
    fade->mode = cVeloFade::MODE_NONE;
    fade->active = false;
    fade->visible = false;
}

// The fade layout is authored for 60 frames: a fade of n frames plays it at 60 / n. A fade under
// one frame counts as one, so that the scale stays finite.
void startFade(cVeloManager& m, float frames, int32_t mode)
{
    cVeloFade* fade = m.fade;
    if (!fade)
        return;
    // The negated comparison also catches NaN. A length of 30 gives a time scale of 2; a length of
    // 0 becomes 1 and gives 60.
    const float length = !(frames >= 1.0f) ? 1.0f : frames;
    m.fadeFrames = length;
    fade->timeScale = kAUTHORED_FADE_FRAMES / length;
    fade->frames = length;
    fade->mode = mode;
    fade->active = true;
    fade->visible = true;
    // A trunk still running from an earlier fade is restarted, so that the new fade does not carry
    // on from the middle of the old one.
    if (trunkPlaying(fade))
        fade->Restart();
    fade->tick(0.0f);
}

// Filled by position, so the order must match the members of ResidentSteps. Several steps share a
// signature, such as updateMessageDialog and runFadeDown, and swapping two of those would compile
// and run each at the other's place.
const cVeloManager::ResidentSteps kSTEPS = {
    &create,           &destroy,         &updateMessageDialog, &runFadeDown, &followChallenge,
    &rebuildStatusIcon, &rebuildFade,    &drawMessageDialog,   &release,
};

} // namespace

const cVeloManager::ResidentSteps* steps()
{
    return &kSTEPS;
}

void setTestMode(bool on)
{
    s_testMode = on;
}

void create(cVeloManager& m)
{
    m.baseLayout = new cVeloEffect(kBASE_STEM);
    m.baseLayout->initialize(0);
    setResident(m.baseLayout, true);
    m.baseLayout->visible = false;
    m.baseLayout->lifeTime = 1.0f;
    m.baseLayout->autoRelease = 1;

    m.fade = new cVeloFade;
    m.fade->initialize();
    setResident(m.fade, true);
    m.fadeFrames = 0.0f;
    hideFade(m.fade);

    if (!s_testMode) {
        m.statusIcon = new cVelo2DCommunicate;
        m.statusIcon->initialize();
        setResident(m.statusIcon, true);
        m.statusIcon->setSceneManager(kSTATUS_ICON_SCENE_MANAGER);
    }

    // Only constructed here; followChallenge loads it when the session's option first asks for it.
    m.challengeNotice = new cVeloEffect(VELO_GAMEPATH("UKE000_acceptingChallenges_l"));

    m.loadingScreen = new cVeloEffect(VELO_GAMEPATH("RAC000_loadingscreen_l"));
    // Loaded ahead and kept hidden, so startLoadingScreen only has to set the picture and switch
    // it on.
    m.loadingScreen->initialize(0);
    m.loadingScreen->active = false;
    m.loadingScreen->visible = false;
    setResident(m.loadingScreen, true);
}

void destroy(cVeloManager& m)
{
    // The flags are cleared on all four resident effects before the first is released. The
    // challenge notice is not in the list because create never marked it.
    for (cVeloEffect* effect : {m.baseLayout, static_cast<cVeloEffect*>(m.fade),
                                static_cast<cVeloEffect*>(m.statusIcon), m.loadingScreen})
        setResident(effect, false);
    releaseEffect(m.baseLayout);
    if (m.fade) {
        m.fade->destroy();
        delete m.fade;
        m.fade = nullptr;
    }
    if (m.statusIcon) {
        m.statusIcon->destroy();
        delete m.statusIcon;
        m.statusIcon = nullptr;
    }
    m.disposeMessageDialog();
    releaseEffect(m.loadingScreen);
    releaseEffect(m.challengeNotice);
}

void release(cVeloManager& m)
{
    releaseEffect(m.loadingDialog);
    // The picture is given up through its own destroy() and not deleted here, unlike the effects.
    if (m.loadingPicture) {
        m.loadingPicture->destroy();
        m.loadingPicture = nullptr;
    }
}

void updateMessageDialog(cVeloManager& m, float measuredStep)
{
    if (m.messageDialog)
        m.messageDialog->update(measuredStep);
}

void runFadeDown(cVeloManager& m, float step)
{
    // The countdown is not stopped at zero and goes on below it, which is why isFadeFinish tests
    // for zero or less. After FadeOut(30), steps of 1.0 finish it on the 30th update.
    m.fadeFrames -= step;
}

void followChallenge(cVeloManager& m)
{
    cVeloEffect* notice = m.challengeNotice;
    if (!notice)
        return;
    const cGameSession* session = cGameSession::_pInstance;
    // Without a session the option counts as 0, which takes the notice down.
    const int32_t option = session ? int32_t(session->getOption()) : 0;
    if (option == 1 || option == 2) {
        // The loaded flag makes this act on changes only: the layout is initialised once when the
        // notice is first wanted and destroyed once when it no longer is, not on each update.
        if (notice->loaded)
            return;
        notice->initialize(0);
        // Text 1 is used for option 1 in Japanese; the other cases take text 0.
        const long text = isLanguageJapanese() && option == 1 ? 1 : 0;
        notice->setOlfTextEx(kCODE_NOTICE_TEXT, text, true);
        return;
    }
    if (notice->loaded)
        notice->destroy();
}

void rebuildStatusIcon(cVeloManager& m)
{
    cVelo2DCommunicate* icon = m.statusIcon;
    // At one frame per 1/60 s the limit is reached after about 4.6 hours. A float near 1,000,000
    // moves in steps of 0.0625, still fine enough for a frame step.
    if (!icon || !(icon->frames > kICON_REBUILD_FRAMES))
        return;
    // The three lists are saved before destroy() and written back after initialize(), so the
    // rebuilt icon carries on with the same ones. The swap has to come after they are back.
    uint32_t kept[3] = {icon->momlists[0], icon->momlists[1], icon->momlists[2]};
    icon->destroy();
    icon->initialize();
    for (int i = 0; i < 3; ++i)
        icon->momlists[i] = kept[i];
    icon->swap();
    // Without this zero the next update could find the limit passed again and rebuild once more.
    icon->frames = 0.0f;
}

void rebuildFade(cVeloManager& m)
{
    cVeloFade* fade = m.fade;
    // A rebuild ends a fade in progress: the new layout starts hidden and the countdown is zero,
    // so isFadeFinish answers true.
    if (!fade || !fade->isRemake())
        return;
    fade->destroy();
    fade->initialize();
    m.fadeFrames = 0.0f;
    hideFade(fade);
}

void drawMessageDialog(cVeloManager& m)
{
    if (m.messageDialog)
        m.messageDialog->draw();
}

bool loadingPicturePath(int picture, bool japanese, char* out, unsigned long size)
{
    const int written = std::snprintf(out, size, "./data/VELOTRA/Resource/RAC000/%sloadingscreen_%d.efo",
                                      japanese ? "" : "E_", picture);
    // snprintf returns the length the whole path needs without its terminator, or a negative value
    // on failure. A result equal to size therefore means that the last character was cut off.
    return written > 0 && static_cast<unsigned long>(written) < size;
}

} // namespace velo_resident

// ---- The manager's fade control ----

void cVeloManager::FadeIn(float frames)
{
    velo_resident::startFade(*this, frames, cVeloFade::MODE_IN);
}

void cVeloManager::FadeOut(float frames)
{
    velo_resident::startFade(*this, frames, cVeloFade::MODE_OUT);
}

void cVeloManager::BlackOut()
{
    if (!fade)
        return;
    // Black-out has no length, so isFadeFinish answers true at once while the fade layout stays
    // switched on.
    fadeFrames = 0.0f;
    fade->mode = cVeloFade::MODE_BLACK_OUT;
    fade->active = true;
    fade->visible = true;
    if (velo_resident::trunkPlaying(fade))
        fade->Restart();
}

void cVeloManager::FadeReset()
{
    if (!fade)
        return;
    fadeFrames = 0.0f;
    velo_resident::hideFade(fade);
}

bool cVeloManager::isFadeFinish() const
{
    return fadeFrames <= 0.0f;
}

// ---- The loading screen ----

void cVeloManager::startLoadingScreen(bool shopCaption)
{
    // Running out does not hide a fade in runFadeDown, so one left from the previous screen is
    // switched off before the loading screen shows.
    FadeReset();
    const bool japanese = isLanguageJapanese();
    // The low 16 random bits modulo 13, plus 1, give pictures 1 to 13: 27 leaves 1 and picks
    // picture 2. The shop takes picture 0 without drawing a random number.
    const int picture =
        shopCaption ? 0
                    : int((_sRandom::getRandMT_U32() & 0xFFFFu) % velo_resident::kLOADING_PICTURES) + 1;
    if (shopCaption) {
        // A second start without a stop: the earlier caption goes first.
        if (loadingDialog) {
            loadingDialog->destroy();
            delete loadingDialog;
        }
        loadingDialog = new cVeloEffect(VELO_GAMEPATH("RAC000_loadingscreen_TUNdialog_l"));
        loadingDialog->initialize(0);
        // In Japanese the caption keeps the text its layout comes with.
        if (!japanese)
            loadingDialog->setOlfTextEx(velo_resident::kCODE_SHOP_CAPTION, "Customizing Shop", true);
    }
    // stopLoadingScreen keeps the picture, so the last one is given up here at the next start, or
    // in release at shut-down.
    if (loadingPicture) {
        loadingPicture->destroy();
        loadingPicture = nullptr;
    }
    char path[160] = {};
    if (velo_resident::loadingPicturePath(picture, japanese, path, sizeof path))
        loadingPicture = cFileUtil::createSceneDatabaseFromFile(path);
    if (loadingPicture) {
        loadingPicture->deleteTextureFile();
        if (loadingScreen)
            loadingScreen->setPrimitiveDrawTexture(velo_resident::kCODE_PICTURE,
                                                   loadingPicture->getTexture(0), true);
    } else {
        // The loading screen shows its layout alone.
        nuvo::Platform::printf("[cVeloManager] loading picture %s is missing\n", path);
    }
    if (loadingScreen) {
        loadingScreen->active = true;
        loadingScreen->visible = true;
    }
}

void cVeloManager::stopLoadingScreen()
{
    // Destroying and initialising again puts the layout back to its beginning; it stays loaded but
    // hidden, ready for the next start.
    if (loadingScreen) {
        loadingScreen->destroy();
        loadingScreen->initialize(0);
        loadingScreen->active = false;
        loadingScreen->visible = false;
    }
    if (loadingDialog) {
        loadingDialog->destroy();
        delete loadingDialog;
        loadingDialog = nullptr;
    }
}

bool cVeloManager::isLoadingScreen() const
{
    return loadingScreen && loadingScreen->active && loadingScreen->visible;
}

// ---- The message dialog ----

void cVeloManager::createMessageDialog()
{
    // The dialog is shared: a second call keeps the existing one with its state.
    if (!messageDialog)
        messageDialog = new cVeloMessageDialog;
}

void cVeloManager::disposeMessageDialog()
{
    if (!messageDialog)
        return;
    messageDialog->destroy();
    delete messageDialog;
    messageDialog = nullptr;
}
