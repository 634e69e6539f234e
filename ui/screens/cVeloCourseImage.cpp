/*
 * Drives the course panel by swapping module lists on branch 0 and pushing stored indices into the
 * modules of the list that runs. Each selection step is entered through switchStep, and tick then
 * rewrites pictures, texts, arrows and portraits from course, routePattern, weatherPattern and
 * timePattern, where a negative index leaves its module alone. The arrows also write into the
 * layout's own records, reached through momSets, which initialize collects and destroy empties.
 * The boost screen works differently: startBoost fills it from a packed course code, updateBoost
 * refreshes it, and tick stays out of it.
 */
#include "ui/screens/cVeloCourseImage.h"

#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkTrunk.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cRivalDB.h"
#include "ui/layout/cVeloData.h"

namespace {

// Module codes of "TOU000_course_base_m".
constexpr long kCI_PICTURE = 1;   // pattern lists 1 to 3: picture, name, mark
constexpr long kCI_NAME = 2;
constexpr long kCI_MARK = 3;
constexpr long kCI_COURSE_TEXT = 4;  // text array: text id course + 32
constexpr long kCI_SUB_TEXT = 5;     // text array: 40, 41 for course 0, else 61 twice
constexpr long kCI_SHORT_TEXT = 6;   // text array: text id course + 8
constexpr long kCI_ROUTE = 7;        // pattern lists of the route, weather and time
constexpr long kCI_WEATHER = 8;
constexpr long kCI_TIME = 9;
constexpr long kCI_ARROW0_GOAL = 10; // translate soft
constexpr long kCI_ARROW0_TEXT = 11; // text
constexpr long kCI_ARROW0 = 12;      // layer draw
constexpr long kCI_ARROW1_GOAL = 13;
constexpr long kCI_ARROW1_TEXT = 14;
constexpr long kCI_ARROW1 = 15;
constexpr long kCI_BOOST_MARKS = 20; // layer draw: first, second, result
constexpr long kCI_BOOST_TEXTS = 21; // text array: "ON" / "OFF"
constexpr long kCI_NAMES = 22;       // text array: the two names
constexpr long kCI_PORTRAITS = 30;   // pattern list: six rival portraits

constexpr long kCOURSE_TEXT_BASE = 32;
constexpr long kSHORT_TEXT_BASE = 8;
constexpr long kLAKE_SUB_TEXT0 = 40;
constexpr long kLAKE_SUB_TEXT1 = 41;
constexpr long kOTHER_SUB_TEXT = 61;
constexpr long kBLANK_PORTRAIT = 46;
constexpr long kPORTRAITS_PER_COURSE = 8;
constexpr float kBEATEN_GREY = 0.45f;

// Words of the layer-draw and translate-soft records (see the setters of cVeloEffect).
constexpr uint32_t kLAYER_DISABLE_WORD = 0;
constexpr uint32_t kLAYER_TABLE_WORD = 12;
constexpr uint32_t kLAYER_PATTERN_WORD = 0;
constexpr uint32_t kLAYER_MOTION_WORD = 1;
constexpr uint32_t kTRANSLATE_GOAL_WORD = 3;

// Course code fields.
constexpr uint32_t kNO_COURSE_INDEX = 255;
constexpr uint32_t kNOT_CHOSEN = 15;
// A code at or above this value has all four top bits set, which means no direction was chosen;
// startBoost then leaves the route pattern alone.
constexpr uint32_t kNO_DIRECTION = 0xF0000000u;

// A null instance, a null module or a module without parameters gives an empty view, so the
// setters below need no checks of their own before asking for one.
VlkMomParamView recordView(VlkDataInst* inst, const _vldMom* mom)
{
    if (!inst || !mom || mom->paramNum == 0)
        return VlkMomParamView();
    return VlkMomParamView(inst->NativeRecord<uint32_t>(mom->param, mom->paramNum), mom->paramNum,
                           inst->nativeChunk());
}

// Word `word` of layer `layer`'s pair in a layer-draw record; null when the chain leaves the
// loaded data or the layer is past the table.
uint32_t* layerWord(const VlkMomParamView& view, long layer, uint32_t word)
{
    // The chain has three hops: word 12 leads to a count and the place of the entry table,
    // entries[layer] leads to a two-word entry, and that entry's second word leads to the pair,
    // pattern id first and motion id second. Each hop is checked before the next is read.
    const uint32_t* head = view.follow<uint32_t>(kLAYER_TABLE_WORD, 2);
    if (!head || layer < 0 || uint64_t(layer) >= head[0])
        return nullptr;
    const uint32_t* entries = view.recordAt<uint32_t>(head[1], head[0]);
    const uint32_t* entry = entries ? view.recordAt<uint32_t>(entries[layer], 2) : nullptr;
    uint32_t* pair = entry ? view.recordAt<uint32_t>(entry[1], 2) : nullptr;
    return pair ? pair + word : nullptr;
}

} // namespace

const int32_t cVeloCourseImage::CourseTypeTbl[8] = {2, 3, 2, 4, 5, 6, 1, 0};
// Caption text ids by course, even numbers for the first arrow and the following odd ones for the
// second: course 2 shows texts 20 and 21.
const int32_t cVeloCourseImage::ArrowText0[6] = {16, 18, 20, 22, 24, 26};
const int32_t cVeloCourseImage::ArrowText1[6] = {17, 19, 21, 23, 25, 27};

long cVeloCourseImage::initialize(VlkDataInst* inst, unsigned long trunk, float rate)
{
    const long result = cRawVeloEffect::initialize(inst, trunk, rate);
    if (!result)
        return result;
    // Emptied before refilling, because a second initialize would otherwise keep record pointers
    // of the earlier layout data beside the new ones. When the base initialize fails, the sets are
    // left as they were.
    for (int n = 0; n < kMOM_SETS; ++n) {
        momSets[n].clear();
        cVeloUtility::enumVldMom(inst, n, momSets[n]);
    }
    return result;
}

// Returns false when the effect cannot be set up. Otherwise it waits on list 0 of branch 1,
// inactive and invisible, until startDecidedEffect picks a result list.
bool cVeloCourseImage::initializeBoostEffect(VlkDataInst* inst, float rate)
{
    if (!boost.initialize(inst, 0, rate))
        return false;
    boost.swapMomlist(1, 0, 0, 1);
    boost.active = 0;
    boost.visible = 0;
    return true;
}

void cVeloCourseImage::switchStep(unsigned long momlist, int32_t newState, bool runTick)
{
    // The swap comes before the tick so that the tick fills the modules of the new list. Leaving
    // the course step for the route step, for example, draws the arrows once more, and the
    // following tick blanks them. Coming from STATE_BOOST the inner tick returns at once.
    swapMomlist(0, 0, momlist, 1);
    // The step's first frame is drawn with the old state still stored.
    if (runTick)
        tick(0.0f);
    state = newState;
}

void cVeloCourseImage::startTA()
{
    // The course goes back to 0 after the switch, so the tick inside it still works with the
    // previous course, or draws no course picture while that is -1.
    switchStep(0, STATE_COURSE, true);
    course = 0;
}

void cVeloCourseImage::startVIRA()
{
    // No tick runs here, so the contents for course 0 are written by the next regular tick.
    switchStep(8, STATE_COURSE, false);
    course = 0;
}

void cVeloCourseImage::startRoute() { switchStep(1, STATE_ROUTE, true); }
void cVeloCourseImage::startWeather() { switchStep(2, STATE_WEATHER, true); }
void cVeloCourseImage::startTime() { switchStep(3, STATE_TIME, true); }
void cVeloCourseImage::endTA() { switchStep(4, STATE_ENDED, true); }
void cVeloCourseImage::end() { switchStep(9, STATE_ENDED, true); }

// The word is a disable switch: 1 hides the layer draw and 0 shows it, the reverse of the flag
// passed to setLayerDrawEnable.
void cVeloCourseImage::setDrawSwitchToLayerDraw(long set, uint32_t value) const
{
    if (set < 0 || set >= kMOM_SETS)
        return;
    for (const _vldMom* mom : momSets[set])
        if (mom->typeId == kID_LAYER_DRAW)
            recordView(getDataInst(), mom).setU32(kLAYER_DISABLE_WORD, value);
}

void cVeloCourseImage::setPatternIDToLayerDraw(long set, long layer, uint32_t value) const
{
    if (set < 0 || set >= kMOM_SETS)
        return;
    for (const _vldMom* mom : momSets[set])
        if (mom->typeId == kID_LAYER_DRAW)
            if (uint32_t* w = layerWord(recordView(getDataInst(), mom), layer, kLAYER_PATTERN_WORD))
                *w = value;
}

void cVeloCourseImage::setMotionIDToLayerDraw(long set, long layer, uint32_t value) const
{
    if (set < 0 || set >= kMOM_SETS)
        return;
    for (const _vldMom* mom : momSets[set])
        if (mom->typeId == kID_LAYER_DRAW)
            if (uint32_t* w = layerWord(recordView(getDataInst(), mom), layer, kLAYER_MOTION_WORD))
                *w = value;
}

void cVeloCourseImage::setTargetToTranslateSoft(long set, int32_t value) const
{
    if (set < 0 || set >= kMOM_SETS)
        return;
    for (const _vldMom* mom : momSets[set])
        if (mom->typeId == kID_TRANSLATE_SOFT)
            recordView(getDataInst(), mom).setS32(kTRANSLATE_GOAL_WORD, value);
}

// The text module decides whether the arrow shows: if the running list has none under textCode,
// the layer is disabled in its records and nothing more is written. The caption index wraps over
// the six texts, while goal, pattern and motion take the course unwrapped. tick calls this with a
// course of 0 or more, so the remainder is never negative.
void cVeloCourseImage::drawArrow(long textCode, const int32_t* texts, long translateSet,
                                 long layerSet)
{
    setOlfText(textCode, long(texts[course % 6]), false);
    if (!getMom(textCode)) {
        setDrawSwitchToLayerDraw(layerSet, 1);
        return;
    }
    setTargetToTranslateSoft(translateSet, course);
    setDrawSwitchToLayerDraw(layerSet, 0);
    setPatternIDToLayerDraw(layerSet, 0, uint32_t(course));
    setMotionIDToLayerDraw(layerSet, 0, uint32_t(course));
    // Run after the goal, switch, pattern and motion are all in the records, so this zero step
    // sees the complete set.
    if (_pTrunk)
        _pTrunk->ServerExec(0.0f);
}

void cVeloCourseImage::drawPortraits()
{
    // operator[] adds an empty list for a course without rivals, which then shows six blank
    // portraits.
    std::vector<const cRivalData*>& rivals = rivalsByCourse[course];
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayer* player = session ? session->getPlayer() : nullptr;
    // Pattern list 30 has six elements: a longer list shows its first six.
    const long shown = long(rivals.size()) < kPORTRAITS ? long(rivals.size()) : kPORTRAITS;
    for (long j = 0; j < shown; ++j) {
        const cRivalData* rival = rivals[size_t(j)];
        // Rivals fill the elements backwards: with four rivals, rival 0 goes to element 3, rival 3
        // to element 0, and elements 4 and 5 are blanked below.
        const long element = shown - 1 - j;
        const int32_t face = rival && rival->veloIndex >= 0 && rival->veloIndex < kPORTRAITS_PER_COURSE
                                 ? rival->veloIndex
                                 : 0;
        // Each course owns eight consecutive faces, so course 2 with veloIndex 5 shows pattern 2 *
        // 8 + 5 = 21. A missing rival or an index outside 0 to 7 falls back to the course's first
        // face.
        setPatternList(kCI_PORTRAITS, element, long(course) * kPORTRAITS_PER_COURSE + face, true);
        const long result =
            player && rival ? player->data.rivalBattle.getResult(rival->sectionName) : -1;
        // Results 2 and 3 count as beaten. Without a player the result is -1 and the portrait
        // keeps full colour; the colour is written for both cases, so dimming from another course
        // does not linger.
        const bool beaten = result == 2 || result == 3;
        const float c = beaten ? kBEATEN_GREY : 1.0f;
        setPatternListColor(kCI_PORTRAITS, element, c, c, c, 1.0f);
    }
    for (long k = shown; k < kPORTRAITS; ++k)
        setPatternList(kCI_PORTRAITS, k, kBLANK_PORTRAIT, true);
}

void cVeloCourseImage::tick(float)
{
    // The boost screen is filled by startBoost and updateBoostSub; going on would overwrite it
    // with the selection's own patterns.
    if (state == STATE_BOOST)
        return;
    if (course >= 0) {
        setPatternList(kCI_PICTURE, 0, course, true);
        setPatternList(kCI_NAME, 0, course, true);
        setPatternList(kCI_MARK, 0, course, true);
    }
    if (routePattern >= 0)
        setPatternList(kCI_ROUTE, 0, routePattern, true);
    if (weatherPattern >= 0)
        setPatternList(kCI_WEATHER, 0, weatherPattern, true);
    if (timePattern >= 0)
        setPatternList(kCI_TIME, 0, timePattern, true);

    if (state != STATE_COURSE || course < 0) {
        setOlfText(kCI_ARROW0_TEXT, " ", true);
        setOlfText(kCI_ARROW1_TEXT, " ", true);
        setLayerDrawEnable(kCI_ARROW0, false);
        setLayerDrawEnable(kCI_ARROW1, false);
        return;
    }
    drawArrow(kCI_ARROW0_TEXT, ArrowText0, kCI_ARROW0_GOAL, kCI_ARROW0);
    drawArrow(kCI_ARROW1_TEXT, ArrowText1, kCI_ARROW1_GOAL, kCI_ARROW1);

    setOlfTextArray(kCI_COURSE_TEXT, 0, long(course) + kCOURSE_TEXT_BASE, true);
    const bool lake = course == 0;
    setOlfTextArray(kCI_SUB_TEXT, 0, lake ? kLAKE_SUB_TEXT0 : kOTHER_SUB_TEXT, true);
    setOlfTextArray(kCI_SUB_TEXT, 1, lake ? kLAKE_SUB_TEXT1 : kOTHER_SUB_TEXT, true);
    setOlfTextArray(kCI_SHORT_TEXT, 0, long(course) + kSHORT_TEXT_BASE, true);
    if (_pTrunk)
        _pTrunk->ServerExec(0.0f);
    drawPortraits();
}

// The code packs the course in bits 0 to 7, the type in 16 to 19, the time in 20 to 23, the
// weather in 24 to 27 and the reverse bit in 28. For 0x11010003 that is course 3, type 1 reversed,
// so CourseTypeTbl[3] gives route pattern 4, with weather pattern 8 and time pattern 9. Fields
// marked as not chosen leave their module untouched.
void cVeloCourseImage::startBoost(uint32_t code, const char* name1, const char* name2)
{
    state = STATE_BOOST;
    swapMomlist(0, 0, 5, 1);
    const uint32_t index = code & 0xFFu;
    if (index != kNO_COURSE_INDEX) {
        setPatternList(kCI_PICTURE, 0, long(index), true);
        setPatternList(kCI_NAME, 0, long(index), true);
    }
    setPatternListColor(kCI_MARK, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    setOlfTextArray(kCI_COURSE_TEXT, 0, " ", true);
    setOlfTextArray(kCI_SUB_TEXT, 0, " ", true);
    setOlfTextArray(kCI_SUB_TEXT, 1, " ", true);
    setOlfTextArray(kCI_SHORT_TEXT, 0, " ", true);
    setOlfText(kCI_ARROW0_TEXT, " ", true);
    setOlfText(kCI_ARROW1_TEXT, " ", true);
    setLayerDrawEnable(kCI_ARROW0, false);
    setLayerDrawEnable(kCI_ARROW1, false);

    const uint32_t type = (code >> 16) & 0xFu;
    const uint32_t timeOfDay = (code >> 20) & 0xFu;
    const uint32_t weather = (code >> 24) & 0xFu;
    if (code < kNO_DIRECTION && type != kNOT_CHOSEN) {
        const uint32_t reverse = (code >> 28) & 1u;
        setPatternList(kCI_ROUTE, 0, CourseTypeTbl[(type % 4) * 2 + reverse], true);
    }
    if (weather != kNOT_CHOSEN)
        setPatternList(kCI_WEATHER, 0, weather != 0 ? 8 : 7, true);
    if (timeOfDay != kNOT_CHOSEN)
        setPatternList(kCI_TIME, 0, timeOfDay != 0 ? 10 : 9, true);

    // Kept as own strings because each later updateBoost writes the names again; a null name
    // becomes empty text.
    firstName = name1 ? name1 : "";
    secondName = name2 ? name2 : "";
    updateBoostSub(true, true, false);
}

// List 6 runs while the choices are open and list 7 once decided. The names come from startBoost,
// so that has to run first.
void cVeloCourseImage::updateBoost(bool first, bool second, bool decided)
{
    swapMomlist(0, 0, decided ? 7 : 6, 1);
    updateBoostSub(first, second, decided);
}

void cVeloCourseImage::updateBoostSub(bool first, bool second, bool decided)
{
    firstBoost = first ? 1 : 0;
    secondBoost = second ? 1 : 0;
    if (!decided) {
        setLayerDraw(kCI_BOOST_MARKS, 0, 1, true);
        setLayerDraw(kCI_BOOST_MARKS, 1, 2, true);
        setLayerDraw(kCI_BOOST_MARKS, 2, 0, true);
    }
    // Colour 0 stands for on and 1 for off. The third mark is the joint result, on as soon as
    // either player boosts.
    setLayerDrawColorID(kCI_BOOST_MARKS, 0, first ? 0 : 1);
    setLayerDrawColorID(kCI_BOOST_MARKS, 1, second ? 0 : 1);
    setLayerDrawColorID(kCI_BOOST_MARKS, 2, first || second ? 0 : 1);
    if (decided) {
        // Once decided, a single text carries the joint result: first off and second on gives "ON"
        // in slot 0.
        setOlfTextArray(kCI_BOOST_TEXTS, 0, first || second ? "ON" : "OFF", true);
    } else {
        setOlfTextArray(kCI_BOOST_TEXTS, 0, first ? "ON" : "OFF", true);
        setOlfTextArray(kCI_BOOST_TEXTS, 1, second ? "ON" : "OFF", true);
    }
    setOlfTextArray(kCI_NAMES, 0, firstName.c_str(), true);
    setOlfTextArray(kCI_NAMES, 1, secondName.c_str(), true);
}

void cVeloCourseImage::startDecidedEffect(bool boostOn)
{
    boost.swapMomlist(1, 0, boostOn ? 2 : 1, 1);
    boost.active = 1;
    boost.visible = 1;
}

void cVeloCourseImage::destroy()
{
    // The sets point into the layout data, so they are emptied before the base gives up the
    // effect.
    for (std::set<_vldMom*>& set : momSets)
        set.clear();
    cRawVeloEffect::destroy();
    boost.destroy();
}
