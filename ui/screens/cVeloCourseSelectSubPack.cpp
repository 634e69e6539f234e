/*
 * Keeps three background loads apart, for the course screens, the rival selector and one course's
 * rival pictures, and builds each screen on its layout when its start method is called. The
 * expected order is request, update until the matching availability check turns true, start,
 * cursor moves, decide, end. Deciding only tells the screens to finish: they and their storages
 * stay until the end methods, which destroy the screens before the storage that holds their layout
 * data.
 */
#include "ui/screens/cVeloCourseSelectSubPack.h"

#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCourseImage.h"
#include "ui/screens/cVeloCourseMenu.h"
#include "ui/screens/cVeloCourseSelectTA.h"
#include "ui/screens/cVeloRivalSelect.h"

namespace {

constexpr const char* kSP_COURSE_BASE = "TOU000_course_base_m";
constexpr const char* kSP_BOOST = "TOU050_boost_selected_m";
constexpr const char* kSP_MENU = "TOU000_menu_m";
constexpr const char* kSP_RIVAL_MENU = "K020_rival_menu_m";
constexpr unsigned long kSP_LOAD_BUDGET_MS = 10;

// A storage loading the given layouts in the background.
cResourceStorage* loadStoryLayouts(std::initializer_list<const char*> stems)
{
    cResourceList list;
    for (const char* stem : stems)
        list.appendFile(VELO_GAMEPATH(stem), cResourceList::kTYPE_VELOTRA);
    // The list is destroyed before load is called, so initialize has to take over all the storage
    // needs from it.
    cResourceStorage* storage = new cResourceStorage;
    storage->initialize(&list);
    list.destroy();
    storage->load(false);
    return storage;
}

// Takes the pointer by reference and clears it, so a second release does nothing and the request
// methods, which test for null, can start a new load.
void releaseStorage(cResourceStorage*& storage)
{
    if (!storage)
        return;
    storage->destroy();
    delete storage;
    storage = nullptr;
}

VlkDataInst* storyLayoutData(const cResourceStorage* storage, const char* stem)
{
    return storage ? storage->getVlkDataInst(VELO_GAMEPATH(stem)) : nullptr;
}

} // namespace

cVeloCourseSelectSubPack::~cVeloCourseSelectSubPack()
{
    destroy();
}

long cVeloCourseSelectSubPack::requestLoadCourseSelector()
{
    if (courseStorage)
        return 0;
    courseStorage = loadStoryLayouts({kSP_COURSE_BASE, kSP_BOOST, kSP_MENU});
    return 1;
}

long cVeloCourseSelectSubPack::requestLoadRivalSelector()
{
    if (rivalSelectorStorage)
        return 0;
    rivalSelectorStorage = loadStoryLayouts({kSP_RIVAL_MENU});
    return 1;
}

long cVeloCourseSelectSubPack::requestLoadRival(uint32_t course)
{
    // A request made while a rival storage exists is ignored, even for another course: rivalCourse
    // keeps the course whose pictures were loaded until endRival releases them.
    if (rivalStorage)
        return 0;
    rivalCourse = course;
    cResourceList list;
    cVeloRivalSelect::enumResourceList(course, list);
    rivalStorage = new cResourceStorage;
    rivalStorage->initialize(&list);
    list.destroy();
    rivalStorage->load(false);
    return 1;
}

bool cVeloCourseSelectSubPack::isRivalAvaiable() const
{
    return rivalStorage && rivalStorage->isCompletedLoad();
}

bool cVeloCourseSelectSubPack::isCourseSelectorAvaiable() const
{
    return courseStorage && courseStorage->isCompletedLoad();
}

bool cVeloCourseSelectSubPack::isRivalSelectorAvaiable() const
{
    return rivalSelectorStorage && rivalSelectorStorage->isCompletedLoad();
}

void cVeloCourseSelectSubPack::update(long)
{
    // Each unfinished storage gets its own budget, so with all three loading one call may spend 3
    // x 10 = 30.
    for (cResourceStorage* s : {courseStorage, rivalSelectorStorage, rivalStorage})
        if (s && !s->isCompletedLoad())
            s->updateLoadingState(kSP_LOAD_BUDGET_MS);
}

void cVeloCourseSelectSubPack::startCourseSelectVIRA(
    const std::map<int32_t, std::vector<const cRivalData*>>& rivalsByCourse)
{
    // Image and menu are made on the first start and reused by later ones, which only renew the
    // rivals and the menu rows.
    if (!image) {
        image = new cVeloCourseImage;
        image->initialize(storyLayoutData(courseStorage, kSP_COURSE_BASE), 0, 1.0f);
        image->initializeBoostEffect(storyLayoutData(courseStorage, kSP_BOOST), 1.0f);
    }
    image->rivalsByCourse = rivalsByCourse;
    image->startVIRA();
    if (!menu) {
        menu = new cVeloCourseMenu;
        menu->initialize(storyLayoutData(courseStorage, kSP_MENU), 0, 1.0f);
    }
    fillCourseMenu(*menu, true);
    menu->start();
    showEffect(image, true);
    showEffect(menu, true);
}

void cVeloCourseSelectSubPack::setCourseCursor(long row)
{
    cursor = int32_t(row);
    if (!menu)
        return;
    menu->setCursor(row);
    // A row outside the menu gives course -1; a row inside it gives its entry, which is also -1
    // when no course is offered there.
    if (image)
        image->setCourse(row >= 0 && row < cVeloCourseMenu::kROWS ? menu->entry[row] : -1);
}

void cVeloCourseSelectSubPack::setCursor(long row)
{
    cursor = int32_t(row);
    if (!menu)
        return;
    menu->setCursor(row);
    // Unlike setCourseCursor, this reads the cursor back from the menu, so the picture follows the
    // row the menu settled on rather than the one asked for.
    const int32_t at = menu->cursor;
    if (image)
        image->setCourse(at >= 0 && at < cVeloCourseMenu::kROWS ? menu->entry[at] : -1);
}

void cVeloCourseSelectSubPack::decideCourseVIRA()
{
    if (image)
        image->end();
    if (menu)
        menu->end();
}

void cVeloCourseSelectSubPack::endCourseSelectVIRA()
{
    destroyEffect(image);
    destroyEffect(menu);
    releaseStorage(courseStorage);
}

void cVeloCourseSelectSubPack::startRival(const std::vector<const cRivalData*>& rivals)
{
    if (!rivalSelect) {
        rivalSelect = new cVeloRivalSelect;
        rivalSelect->initialize(storyLayoutData(rivalSelectorStorage, kSP_RIVAL_MENU), 0, 1.0f);
    }
    rivalSelect->setRivals(rivals);
    rivalSelect->start(rivalCourse, rivalStorage);
}

void cVeloCourseSelectSubPack::setRivalCursor(long row)
{
    if (rivalSelect)
        rivalSelect->changeCursor(row);
}

void cVeloCourseSelectSubPack::decideRival()
{
    if (rivalSelect)
        rivalSelect->decide();
}

void cVeloCourseSelectSubPack::endRival()
{
    destroyEffect(rivalSelect);
    releaseStorage(rivalSelectorStorage);
    releaseStorage(rivalStorage);
}

void cVeloCourseSelectSubPack::destroy()
{
    // The destructor runs this again after an explicit destroy, so both end methods have to accept
    // parts that are already released.
    endRival();
    endCourseSelectVIRA();
}
