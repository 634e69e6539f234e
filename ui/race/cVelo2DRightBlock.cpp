/*
 * Fills the right block of the race HUD: times and split differences in time attack, otherwise the
 * gap to the rival, names and rotating texts. The setters store values and escaped texts, and tick
 * passes them to the layout along one of two paths chosen by blockMode. updateSectionTime works
 * out the differences that tickTimeAttack shows later. initialize must come after courseCode and
 * opponentLightAtStart are set, as it reads both, and before the rival's index and face, which it
 * resets. putText and applyRamp remember their last output to avoid repeating costly writes.
 */
#include "ui/race/cVelo2DRightBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/TextHelpers.h"
#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "net/cNetStatMonitor.h"
#include "render/cRenderer.h"
#include "text/sOlfFont.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/vlmListDraw.h"
#include "ui/modules/vlmOlfDraw.h"
#include "ui/race/HudCounter.h"
#include "ui/race/HudText.h"

namespace {

enum : long {
    kFACE_LIST = 1,
    kDRIVER_AVATAR_STORY = 2,
    kRIVAL_AVATAR = 2,
    kDRIVER_AVATAR_VERSUS = 4,
    kADVANTAGE = 10,
    kRIVAL_NAME = 11,
    kDRIVER_NAME = 12,
    kRIVAL_CYCLE = 20,
    kDRIVER_CYCLE = 21,
    kRIVAL_CLASS = 30,
    kDRIVER_CLASS = 31,
    kREFERENCE_TOTAL = 201,
    kBEST_TOTAL = 202,
    kREFERENCE_SPLIT = 211,
    kBEST_SPLIT = 212,
    kREFERENCE_LAYER = 221,
    kREFERENCE_LAYER_2 = 231,
};

constexpr uint32_t kSPLIT_CELLS = 10;
constexpr const char kFULL_WIDTH_SPACE[] = "\x81\x40";
constexpr const char kFACE_FOLDER[] = "./data/VELOTRA/Resource/RAC_K_000/";

bool hasFace(int32_t mode)
{
    return mode == hud::kMODE_STORY || mode == hud::kMODE_DEVELOPER;
}

// The face files in flat rival order: course word and count per course.
struct FaceCourse
{
    const char* word;
    int count;
};
// A rival index counts through these rows in order: 0 to 2 are the first course, 3 to 6 the
// second, and 7 is "ondra" number 1. Reordering rows or changing a count shifts the faces of the
// rivals behind it.
constexpr FaceCourse kFACE_COURSES[] = {
    {"borunlake", 3}, {"tervo", 4}, {"ondra", 4}, {"borun", 6}, {"wenro", 3}, {"karvelo", 6},
};

// Long rival names that the block narrows (glyphs 14 wide on a height of 16) to fit its field.
struct NarrowRow
{
    const char* name;
    const char* display;
};
// The display strings carry markup of their own, so they must not be escaped. The name column is
// compared with the raw name, before escaping.
constexpr NarrowRow kNARROW[] = {
    {"Haruto Kirimizawa", "$X[14]$Y[16]Haruto Kirimizawa$X$Y"},
    {"Sorano Tachibanaki", "$X[14]$Y[16]Sorano Tachibanaki$X$Y"},
    {"Ishimori Kazetaka", "$X[14]$Y[16]Ishimori Kazetaka$X$Y"},
    {"Mizukoshi Renjiro", "$X[14]$Y[16]Mizukoshi Renjiro$X$Y"},
    {"Akagane Shinobuo", "$X[14]$Y[16]Akagane Shinobuo$X$Y"},
};
static_assert(sizeof kNARROW / sizeof kNARROW[0] == 5);

// A record of the layout's loaded data as a bounded view.
VlkMomParamView viewOf(VlkDataInst* inst, const _vldMom* mom)
{
    const uint32_t* words =
        mom->paramNum > 0 ? inst->NativeRecord<uint32_t>(mom->param, mom->paramNum) : nullptr;
    return VlkMomParamView(words, words ? mom->paramNum : 0, inst->nativeChunk());
}

// The last argument is returned unchecked, so it is the fallback even when it is empty.
const char* firstNonEmpty(const char* a, const char* b, const char* c)
{
    if (a && a[0] != '\0')
        return a;
    if (b && b[0] != '\0')
        return b;
    return c;
}

} // namespace

cVelo2DRightBlock::cVelo2DRightBlock(const char* stem) : cVeloEffect(stem)
{
    // Until a reference is filled in, its total and its sections read as "no time" instead of as
    // an unbeatable zero.
    for (sReference& r : references) {
        r.total = int32_t(hud::kNO_TIME);
        for (int32_t& s : r.section)
            s = int32_t(hud::kNO_TIME);
    }
}

// The face scene belongs to this block and is released here or by the next initialize; destroy
// leaves it loaded.
cVelo2DRightBlock::~cVelo2DRightBlock()
{
    if (rivalFace)
        rivalFace->destroy();
    rivalFace = nullptr;
}

// The names are built on the first call into a static table, so the returned pointers stay valid.
// An index outside the table gives null, which initRivalFace takes as "no face".
const char* cVelo2DRightBlock::rivalFaceFile(long index)
{
    static char names[kRIVALS][64];
    static bool built = false;
    if (!built) {
        int n = 0;
        for (const FaceCourse& c : kFACE_COURSES)
            for (int k = 1; k <= c.count && n < kRIVALS; ++k, ++n)
                std::snprintf(names[n], sizeof names[n], "RAC_K_000_rival_face_%s%d_m.efo", c.word,
                              k);
        built = true;
    }
    return index >= 0 && index < kRIVALS ? names[index] : nullptr;
}

const char* cVelo2DRightBlock::narrowedName(const char* text)
{
    if (!text)
        return nullptr;
    for (const NarrowRow& row : kNARROW)
        if (std::strcmp(row.name, text) == 0)
            return row.display;
    return nullptr;
}

// Converts metres to tenths, cutting towards zero: 12.34 becomes 123 and -0.05 becomes 0. NaN and
// the limits are handled before the cast, because converting a value that long cannot hold is
// undefined.
long cVelo2DRightBlock::advantageTenths(float metres)
{
    const double tenths = double(metres) * 10.0;
    if (std::isnan(tenths))
        return 0;
    if (tenths >= double(kMAX_ADVANTAGE))
        return kMAX_ADVANTAGE;
    if (tenths <= -double(kMAX_ADVANTAGE))
        return -kMAX_ADVANTAGE;
    return long(tenths);
}

void cVelo2DRightBlock::rampColour(float metres, bool dim, float& green, float& blue)
{
    // e runs from 0 at 3 metres behind to 1 at level. At -1.5 metres e is 0.5, giving green 0.75
    // and blue 0.5; at 0 metres and beyond the pair is 1.25 and 1. Further behind than 3 metres,
    // or when dimmed, it stays at 0.25 and 0.
    const float e = (metres + 3.0f) / 3.0f;
    if (dim || e < 0.0f) {
        green = 0.25f;
        blue = 0.0f;
    } else if (e + 0.25f <= 1.0f) {
        green = e + 0.25f;
        blue = e;
    } else if (e <= 1.0f) {
        green = e + 0.25f;
        blue = 1.0f;
    } else {
        green = 1.25f;
        blue = 1.0f;
    }
}

// Classes 1 to 16 use patterns 0 to 15 and higher classes share pattern 15. Zero or less, no class
// at all, uses pattern 17.
int32_t cVelo2DRightBlock::classPattern(long driverClass)
{
    if (driverClass <= 0)
        return 17;
    if (driverClass > 16)
        return 15;
    return int32_t(driverClass - 1);
}

void cVelo2DRightBlock::initialize(long mode)
{
    blockMode = int32_t(mode);
    // Story mode and the modes not named here use trunk 2.
    long trunk = 2;
    if (mode == hud::kMODE_TIME_ATTACK)
        trunk = 4;
    else if (hud::isVersus(int32_t(mode)))
        trunk = 3;
    cVeloEffect::initialize(trunk);
    // Cut texts depend on the font position in the layout, so they are worked out afresh for the
    // new one.
    shownTexts.clear();
    if (mode == hud::kMODE_TIME_ATTACK) {
        const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
        const bool authorised = monitor != nullptr && monitor->isQuarnetAuthorized();
        // Without network authorisation the reference starts at kind 2 and stays there, since
        // changeTATimeType refuses to move it.
        referenceKind = authorised ? 0 : 2;
        shownKind = referenceKind;
        // appliedKind names the layer taken as already showing. Starting with kind 2 therefore
        // makes the first tick switch the layers, while kind 0 needs no switch.
        appliedKind = 0;
    }

    advantage = 0.0f;
    rivalIndex = 0;
    rivalFacePattern = 0;
    if (rivalFace)
        rivalFace->destroy();
    rivalFace = nullptr;
    setOlfText(kRIVAL_CYCLE, kFULL_WIDTH_SPACE, true);
    setOlfText(kDRIVER_CYCLE, kFULL_WIDTH_SPACE, true);

    rampCounters.clear();
    // Forces applyRamp to write the colours once into the new layout's records, even if the colour
    // equals the last one painted.
    painted = false;
    VlkDataInst* inst = _pData ? _pData->getDataInst() : nullptr;
    if (inst) {
        cVeloUtility::enumVldMom(inst, kADVANTAGE, rampCounters);
        for (const _vldMom* mom : rampCounters) {
            const VlkMomParamView view = viewOf(inst, mom);
            // The pattern of the minus sign becomes the override pattern, which applyRamp switches
            // on to show the dash.
            view.setU32(hud::kCOUNTER_OVERRIDE_PATTERN, view.u32(hud::kCOUNTER_MINUS_PATTERN));
        }
    }

    dimmed = false;
    opponentHeadLight = opponentLightAtStart;
    // Bits 20 to 23 of the course code; tickRace compares the result with 1.
    night = int32_t((courseCode >> 20) & 0xF);
}

void cVelo2DRightBlock::destroy()
{
    // These pointers lead into the layout's data, so they are dropped before the base class takes
    // the layout down.
    rampCounters.clear();
    cVeloEffect::destroy();
}

// An index out of range is refused and the old one kept. A face that is already loaded does not
// follow a new index, because initRivalFace returns early while it holds one.
bool cVelo2DRightBlock::setRivalIndex(long index)
{
    if (index < 0 || index >= kRIVALS)
        return false;
    rivalIndex = int32_t(index);
    return true;
}

void cVelo2DRightBlock::setRivalName(const char* text)
{
    // Escaping a narrowed name would double its `$` signs and print the markup as text. Other
    // names, null included, take the escaping path, where null gives an empty name.
    if (const char* display = narrowedName(text)) {
        hud::copyWhole(rivalName, sizeof rivalName, display);
        return;
    }
    hud::escapeMarkup(rivalName, sizeof rivalName, text);
}

void cVelo2DRightBlock::setDriverName(const char* text)
{
    hud::escapeMarkup(driverName, sizeof driverName, text);
}

// Slots are numbered from 1 to 3; other numbers change nothing.
void cVelo2DRightBlock::setDriverText(long slot, const char* text)
{
    if (slot == 1)
        hud::escapeMarkup(driverText1, sizeof driverText1, text);
    else if (slot == 2)
        hud::escapeMarkup(driverText2, sizeof driverText2, text);
    else if (slot == 3)
        hud::escapeMarkup(driverText3, sizeof driverText3, text);
}

void cVelo2DRightBlock::setRivalText(long slot, const char* text)
{
    if (slot == 1)
        hud::escapeMarkup(rivalText1, sizeof rivalText1, text);
    else if (slot == 2)
        hud::escapeMarkup(rivalText2, sizeof rivalText2, text);
    else if (slot == 3)
        hud::escapeMarkup(rivalText3, sizeof rivalText3, text);
}

void cVelo2DRightBlock::setRivalAvator(_sSerial::_sTexture* texture)
{
    if (hud::isVersus(blockMode))
        setPrimitiveDrawTexture(kRIVAL_AVATAR, texture, true);
}

// Module code 2 is the driver's avatar in story mode but the rival's in the versus modes, so the
// code is chosen by blockMode and initialize must have set the mode first.
void cVelo2DRightBlock::setDriverAvator(_sSerial::_sTexture* texture)
{
    if (blockMode == hud::kMODE_STORY)
        setPrimitiveDrawTexture(kDRIVER_AVATAR_STORY, texture, true);
    else if (hud::isVersus(blockMode))
        setPrimitiveDrawTexture(kDRIVER_AVATAR_VERSUS, texture, true);
}

void cVelo2DRightBlock::initRivalFace()
{
    if (rivalFace)
        return;
    const char* file = rivalFaceFile(rivalIndex);
    if (!file)
        return;
    const std::string path = std::string(kFACE_FOLDER) + file;
    // On failure rivalFace stays null, so a later call tries the file again.
    rivalFace = cFileUtil::createSceneDatabaseFromFile(path.c_str());
    if (!rivalFace)
        return;
    for (int32_t t = 0; t < rivalFace->getTextureNumber(); ++t)
        if (rivalFace->getTexture(t) != nullptr)
            cRenderer::cacheTexture(rivalFace->getTexture(t));
}

const cVelo2DRightBlock::sReference& cVelo2DRightBlock::reference(int32_t kind) const
{
    return references[kind >= 0 && kind < kKINDS ? kind : 0];
}

// Takes the time of one section and compares the run so far with each reference. The earlier
// sections must already have been reported, as their stored times are part of the sum.
void cVelo2DRightBlock::updateSectionTime(long ms, long section)
{
    if (section < 0 || section >= kSECTIONS)
        return;
    currentSection[section] =
        int32_t(ms < INT32_MIN ? INT32_MIN : (ms > INT32_MAX ? INT32_MAX : ms));
    lastSection = int32_t(section);
    for (int k = 0; k < kKINDS; ++k) {
        // Sums over sections 0 to the current one: 30000 + 31000 against 30500 + 30000 gives +500
        // ms, behind although the first section was faster. A missing reference section adds
        // kNO_TIME, which lifts the sum out of range and marks the difference as no time. 64 bits
        // hold several such values.
        int64_t own = 0, other = 0;
        for (long s = 0; s <= section; ++s) {
            own += currentSection[s];
            other += references[k].section[s];
        }
        differences[k] = other < hud::kNO_TIME ? int32_t(own - other) : int32_t(hud::kNO_TIME);
    }
    if (differences[kOWN_BEST] < 0)
        swapMomlist(0, 0, 2, 1);
    // The own best has a display of its own, so it cannot be the selected reference; such a kind
    // falls back to 0.
    const int32_t kind = referenceKind >= 0 && referenceKind < kOWN_BEST ? referenceKind : 0;
    const bool hasTime = references[kind].section[section] != hud::kNO_TIME;
    // Beating the selected reference wins over beating the own best: applied last.
    if (hasTime && differences[kind] < 0)
        swapMomlist(0, 0, 1, 1);
}

void cVelo2DRightBlock::changeTATimeType(bool right)
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    if (monitor == nullptr || !monitor->isQuarnetAuthorized())
        return;
    // The choice wraps both ways: right from 2 gives 0, left from 0 gives 2. The layers follow at
    // the next tick, when shownKind differs from appliedKind.
    int32_t kind = referenceKind + (right ? 1 : -1);
    if (kind > 2)
        kind = 0;
    if (kind < 0)
        kind = 2;
    referenceKind = kind;
    shownKind = kind;
}

void cVelo2DRightBlock::tick(float step)
{
    if (blockMode == hud::kMODE_TIME_ATTACK) {
        tickTimeAttack(step);
        return;
    }
    if (hasFace(blockMode) || hud::isVersus(blockMode)) {
        hud::showValue(*this, kADVANTAGE, advantageTenths(advantage));
        if (hasFace(blockMode)) {
            if (auto* list = static_cast<_vlmListDraw*>(getMomOfKind(kFACE_LIST, kID_LIST_DRAW)))
                list->setSceneDatabaseTex(rivalFace);
            setPatternList(kFACE_LIST, 0, rivalFacePattern, false);
        }
        putText(kRIVAL_NAME, rivalName);
        putText(kDRIVER_NAME, driverName);
        if (blockMode == hud::kMODE_STORY || hud::isVersus(blockMode))
            setPatternList(kDRIVER_CLASS, 0, driverClassPattern, false);
        if (hud::isVersus(blockMode))
            setPatternList(kRIVAL_CLASS, 0, rivalClassPattern, false);
    }
    tickRace(step);
}

void cVelo2DRightBlock::tickRace(float step)
{
    // Queues a switch unless the same one is already waiting, so a gap that swings back and forth
    // does not pile up duplicates.
    const auto queue = [this](uint32_t momlist) {
        const sMomSwap swap{0, 0, momlist};
        for (const sMomSwap& queued : swapQueue())
            if (queued == swap)
                return;
        pushMomlistSwap(0, 0, momlist);
    };
    // Between the two thresholds ahead keeps its value, so cars running side by side do not flip
    // the display from frame to frame.
    if (advantage > kHYSTERESIS && !ahead) {
        if (loaded)
            queue(1);
        ahead = true;
    } else if (advantage < -kHYSTERESIS && ahead) {
        if (loaded)
            queue(2);
        ahead = false;
    }

    // At night an opponent without lights is not to be seen: the gap shows only as a dash.
    if (!opponentHeadLight && night == 1) {
        // The same dead band applies here: a gap inside it leaves dimmed as it was. Lights on, or
        // a course that is not at night, clears it at once.
        if (advantage > kHYSTERESIS)
            dimmed = true;
        else if (advantage < -kHYSTERESIS)
            dimmed = false;
    } else {
        dimmed = false;
    }

    cycleFrames += step;
    if (cycleFrames > kCYCLE_FRAMES) {
        cycleFrames = 0.0f;
        cycleIndex = (cycleIndex + 1) % 3;
    }
    const bool japanese = isLanguageJapanese();
    const bool shop = blockMode == 5;
    // The driver's second text needs the Japanese language setting, while the rival's is used
    // whenever it is not empty. Both fall back to the first text.
    const char* driverFirst = (japanese && driverText2[0] != '\0') ? driverText2 : driverText1;
    const char* rivalFirst = rivalText2[0] != '\0' ? rivalText2 : rivalText1;
    const char* driverText = driverText1;
    const char* rivalText = rivalText1;
    if (cycleIndex == 1) {
        driverText = driverFirst;
        rivalText = rivalFirst;
    } else if (cycleIndex == 2) {
        // The third step falls back to the second text and then the first, so a driver with just
        // text 1 shows it throughout. Mode 5 leaves the third text out.
        driverText = (!shop && japanese && driverText3[0] != '\0') ? driverText3 : driverFirst;
        rivalText = (!shop && rivalText3[0] != '\0') ? rivalText3 : rivalFirst;
    }
    putText(kDRIVER_CYCLE, driverText);
    putText(kRIVAL_CYCLE, rivalText);

    applyRamp();
}

// Shows a text cut to the room its field has. The result is kept per module code, so the costly
// line breaking is repeated only for a new text, a moved field or an empty result.
void cVelo2DRightBlock::putText(long code, const char* text)
{
    if (!text)
        return;
    auto* module = dynamic_cast<_vlmOlfDraw*>(getMom(code));
    // Without a font there is nothing to measure with, so the text goes in uncut and nothing is
    // remembered.
    if (!module || !module->font) {
        setOlfText(code, text, false);
        return;
    }
    auto known = std::find_if(shownTexts.begin(), shownTexts.end(),
                              [code](const sShownText& t) { return t.code == code; });
    if (known == shownTexts.end())
        known = shownTexts.insert(shownTexts.end(), sShownText{code, 0.0f, {}, {}});
    // The horizontal offset in the font's matrix is where the text starts; the room is what
    // remains up to kTEXT_RIGHT.
    const float x = module->font->mtxTransform.m[0][3];
    if (known->given != text || known->x != x || known->shown.empty()) {
        known->given = text;
        known->x = x;
        // The first line of the text broken at the room left: cut between characters, never
        // inside markup.
        const long room = long(kTEXT_RIGHT - x);
        known->shown = wrapOlfText(module->font, text, room);
        // With no line break find returns npos, and the minimum then keeps the whole string.
        known->shown.resize(std::min(known->shown.find('\n'), known->shown.size()));
    }
    setOlfText(code, known->shown.c_str(), false);
}

void cVelo2DRightBlock::applyRamp()
{
    VlkDataInst* inst = _pData ? _pData->getDataInst() : nullptr;
    if (!inst)
        return;
    // The gap decides the colour on each call, but the records are repainted only when green or
    // blue has changed.
    float green = 0.0f, blue = 0.0f;
    rampColour(advantage, dimmed, green, blue);
    // Only this block writes the cells' colours: the same colour is not written again every
    // frame. The dash is set every frame, after the value's write that clears it.
    const bool repaint = !painted || paintedGreen != green || paintedBlue != blue;
    painted = true;
    paintedGreen = green;
    paintedBlue = blue;
    for (const _vldMom* mom : rampCounters) {
        const VlkMomParamView view = viewOf(inst, mom);
        if (repaint)
            hud::paintCells(view, UINT32_MAX, hud::kGREEN | hud::kBLUE, 0.0f, green, blue);
        view.setU32(hud::kCOUNTER_OVERRIDE, dimmed ? 1u : 0u);
    }
}

void cVelo2DRightBlock::showDifference(long code, long ms)
{
    // Checked first, because the marker would otherwise be shown as a huge positive difference.
    if (ms == hud::kNO_TIME) {
        hud::showNoTime(*this, code);
        return;
    }
    if (ms < 0) {
        // Faster than the reference is red, equal or slower is white. All three channels are
        // written in both cases, so no colour remains from the previous sign.
        hud::paintCells(*this, code, kSPLIT_CELLS, hud::kRED | hud::kGREEN | hud::kBLUE, 1.0f, 0.0f,
                        0.0f);
        // The digits are made from the positive time and negated afterwards: -1500 ms is shown as
        // minus the digits of 1500.
        hud::showValue(*this, code, -hud::timeDigits(-ms));
        return;
    }
    hud::paintCells(*this, code, kSPLIT_CELLS, hud::kRED | hud::kGREEN | hud::kBLUE, 1.0f, 1.0f,
                    1.0f);
    hud::showValue(*this, code, hud::timeDigits(ms));
}

void cVelo2DRightBlock::tickTimeAttack(float step)
{
    // Layers are switched only when the kind has changed. A kind outside 0 to 2 is recorded as
    // applied but moves no layer.
    if (shownKind != appliedKind) {
        appliedKind = shownKind;
        if (shownKind >= 0 && shownKind <= 2) {
            setLayerDraw(kREFERENCE_LAYER, 0, shownKind, false);
            setLayerDraw(kREFERENCE_LAYER_2, 0, shownKind, false);
        }
    }
    putText(kDRIVER_NAME, driverName);

    const int32_t kind = referenceKind >= 0 && referenceKind < kOWN_BEST ? referenceKind : 0;
    shownTotal[0] = reference(kind).total;
    shownTotal[1] = reference(kOWN_BEST).total;
    hud::showTime(*this, kREFERENCE_TOTAL, shownTotal[0]);
    hud::showTime(*this, kBEST_TOTAL, shownTotal[1]);

    // As long as no valid section has been reported there is no split to compare, and both fields
    // show no time.
    if (lastSection < 0 || lastSection >= kSECTIONS) {
        shownDifference[0] = int32_t(hud::kNO_TIME);
        shownDifference[1] = int32_t(hud::kNO_TIME);
    } else {
        // The difference is the one updateSectionTime stored for the last section; changing the
        // reference kind picks another stored value without a new calculation.
        shownDifference[0] = references[kind].section[lastSection] == hud::kNO_TIME
                                 ? int32_t(hud::kNO_TIME)
                                 : differences[kind];
        shownDifference[1] = differences[kOWN_BEST];
    }
    showDifference(kREFERENCE_SPLIT, shownDifference[0]);
    showDifference(kBEST_SPLIT, shownDifference[1]);

    cycleFrames += step;
    if (cycleFrames > kCYCLE_FRAMES) {
        cycleFrames = 0.0f;
        // In other languages the index returns to 0, so the first text stays up.
        cycleIndex = isLanguageJapanese() ? (cycleIndex + 1) % 3 : 0;
    }
    const char* text = driverText1;
    if (cycleIndex == 1)
        text = firstNonEmpty(driverText2, driverText1, driverText1);
    else if (cycleIndex == 2)
        text = firstNonEmpty(driverText3, driverText2, driverText1);
    putText(kDRIVER_CYCLE, text);
}
