/*
 * Loads one layout in the background, builds five hidden screens on it and forwards each
 * registration step to the screen concerned. The order is requestLoad, updateLoadResource until
 * isCompletedLoad, then createEffect; until then the forwarding calls find null pointers and do
 * nothing. The shared cursor is stored here and copied out to the avatar and home screens, both
 * when it is set and on every update. The screens stand on data owned by the storage, so destroy
 * takes them down first.
 */
#include "ui/screens/cVeloCardInput.h"

#include "player/database/DatabaseText.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/ScreenClock.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloAvatorSelect.h"
#include "ui/screens/cVeloHomeSelect.h"
#include "ui/screens/cVeloNameEntry.h"

namespace {

// A template because the screens have different types; their headers are included above so that
// delete sees complete classes.
template <class T>
void release(T*& screen)
{
    if (!screen)
        return;
    screen->destroy();
    delete screen;
    screen = nullptr;
}

} // namespace

cVeloCardInput::~cVeloCardInput()
{
    destroy();
}

long cVeloCardInput::requestLoad()
{
    // A storage that exists, loading or loaded, blocks a second request; destroy must run before
    // the layout can be requested again.
    if (storage)
        return 0;
    cResourceList list;
    list.initialize();
    list.appendFile(VELO_GAMEPATH(kSTEM), cResourceList::kTYPE_VELOTRA);
    storage = new cResourceStorage;
    storage->initialize(&list);
    storage->load(false);
    // The list is local and is given up once the load has been started from it.
    list.destroy();
    return 1;
}

bool cVeloCardInput::isCompletedLoad() const
{
    return storage && storage->isCompletedLoad();
}

void cVeloCardInput::updateLoadResource()
{
    // Each call gives the loader a 10 ms budget, so a load may take several calls and has to be
    // polled.
    if (storage && !storage->isCompletedLoad())
        storage->updateLoadingState(kLOADING_BUDGET_MS);
}

void cVeloCardInput::createEffect()
{
    // The storage completes when its file failed too: no screens on a layout that is not there.
    VlkDataInst* inst = isCompletedLoad() ? storage->getVlkDataInst(VELO_GAMEPATH(kSTEM)) : nullptr;
    // The avatar pointer stands for the whole set: once it exists, a second call makes nothing. A
    // privacy screen released earlier is therefore not made again until destroy has cleared
    // everything.
    if (!inst || avatar)
        return;
    auto start = [inst](cRawVeloEffect* e, unsigned long trunk) {
        e->initialize(inst, trunk, 1.0f);
        select_screen::hide(*e);
    };
    avatar = new cVeloAvatorSelect;
    start(avatar, kTRUNK_AVATAR);
    nameEntry = new cVeloNameEntry;
    start(nameEntry, kTRUNK_NAME);
    home = new cVeloHomeSelect;
    start(home, kTRUNK_HOME);
    homeList = new cVeloHomeMenu;
    start(homeList, kTRUNK_HOME_LIST);
    privacy = new cVeloHomeMenu;
    start(privacy, kTRUNK_PRIVACY);
}

// The privacy list is left out on purpose of its fixed cursor; it shares its class with the home
// list but must not follow the player's choice.
void cVeloCardInput::passCursor()
{
    if (avatar)
        avatar->setCursor(cursor);
    if (home)
        home->area = cursor;
    if (homeList)
        homeList->cursor = cursor;
}

void cVeloCardInput::update()
{
    passCursor();
    if (privacyDeadline == kNO_DEADLINE)
        return;
    // Past the deadline, not at it: the closing list has its full 500 ms.
    const int32_t now = screen_clock::now();
    // With an end at 1000 the deadline is 1500: the screen is still there at 1500 and is released
    // at 1501.
    if (screen_clock::reached(now, privacyDeadline) && now != privacyDeadline) {
        // Once released, the pointer is null and the start and end calls for the privacy policy do
        // nothing.
        release(privacy);
        privacyDeadline = kNO_DEADLINE;
    }
}

void cVeloCardInput::setCursor(long value)
{
    cursor = int32_t(value);
    passCursor();
}

void cVeloCardInput::destroy()
{
    // Screens go before the storage, because they were initialized on the layout instance it
    // holds.
    release(avatar);
    release(nameEntry);
    release(home);
    release(homeList);
    release(privacy);
    privacyDeadline = kNO_DEADLINE;
    if (storage) {
        storage->destroy();
        delete storage;
        storage = nullptr;
    }
}

// Privacy policy
// ------------------------------------------------------------------------------------------------

void cVeloCardInput::startPrivacyPolicy()
{
    if (privacy)
        select_screen::show(*privacy);
}

void cVeloCardInput::endPrivacyPolicy()
{
    if (!privacy)
        return;
    // Only sets the time; the release happens in update, which must keep running for the closing
    // list to play and the screen to go. A second call before then moves the deadline later.
    privacyDeadline = screen_clock::after(screen_clock::now(), kPRIVACY_CLOSE_MS);
    select_screen::listSwitch(*privacy, 0, 0, 3);
}

// Home area
// ------------------------------------------------------------------------------------------------

void cVeloCardInput::startHomeSelect()
{
    if (home)
        select_screen::show(*home);
    if (homeList)
        select_screen::show(*homeList);
}

void cVeloCardInput::endHomeSelect()
{
    if (home)
        select_screen::hide(*home);
    if (homeList)
        select_screen::hide(*homeList);
}

// Unlike the start and end calls, this one needs both home screens and does nothing when either is
// missing.
void cVeloCardInput::decideHomeSelect()
{
    if (!home || !homeList)
        return;
    select_screen::listSwitch(*home, 0, 0, 1);
    select_screen::listSwitch(*homeList, 1, 0, 1);
    home->area = cursor;
    homeList->cursor = cursor;
    // The zero step applies the new lists and the final cursor at once, without advancing time,
    // rather than on the next frame.
    home->tick(0.0f);
    homeList->tick(0.0f);
}

// Name keyboard
// ------------------------------------------------------------------------------------------------

void cVeloCardInput::startNameEntry()
{
    if (nameEntry)
        select_screen::show(*nameEntry);
}

void cVeloCardInput::endNameEntry()
{
    if (nameEntry)
        select_screen::hide(*nameEntry);
}

long cVeloCardInput::execNameEntry()
{
    // Without a keyboard the result is -1, so a caller polling this before createEffect gets a
    // value and not a crash.
    return nameEntry ? nameEntry->execNameEntry() : -1;
}

const char* cVeloCardInput::getEnteredName() const
{
    // Otherwise the pointer comes from the keyboard screen, so copy the name before destroy
    // releases that screen.
    return nameEntry ? nameEntry->getEnteredName() : "";
}

void cVeloCardInput::drawNameEntry()
{
    if (nameEntry)
        nameEntry->drawNameEntry();
}

void cVeloCardInput::setTimeup()
{
    if (nameEntry)
        nameEntry->setTimeup();
}

bool cVeloCardInput::isPauseTime() const
{
    return nameEntry && nameEntry->isPauseTime();
}

void cVeloCardInput::setName(const char* text)
{
    // Writes straight into the keyboard's buffer and cuts the text to fit it.
    if (nameEntry)
        dbtext::copyCut(nameEntry->entered, text);
}

// Avatar
// ------------------------------------------------------------------------------------------------

void cVeloCardInput::startAvator()
{
    if (avatar)
        select_screen::show(*avatar);
}

void cVeloCardInput::endAvator()
{
    if (avatar)
        select_screen::hide(*avatar);
}

void cVeloCardInput::decideAvator()
{
    if (avatar)
        avatar->decideAvator();
}

void cVeloCardInput::setMaleTexture(_sSerial::_sTexture* texture)
{
    if (avatar)
        avatar->setMaleTexture(texture);
}

void cVeloCardInput::setFemaleTexture(_sSerial::_sTexture* texture)
{
    if (avatar)
        avatar->setFemaleTexture(texture);
}
