#include "ui/race/cVeloStart.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/base/cFileUtil.h"
#include "car/cActor.h"
#include "course/cCourse.h"
#include "engine/database/common/sSceneDatabase.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "render/cRenderer.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/vlmListDraw.h"
#include "ui/race/HudCounter.h"
#include "ui/race/HudText.h"
#include "ui/screens/SjisTexts.h"

namespace {

enum : long {
    kPOSITION = 2,
    kINTRO_RIVAL_NAME = 200,
    kSTICKER = 203,
    kPORTRAIT = 204,
};

constexpr const char kPORTRAIT_FOLDER[] = "./data/VELOTRA/Resource/RAC010/";

constexpr const char* kCOURSE_NAMES[] = {"BorunLake", "Tervo", "Ondra", "Borun", "Wenrozaka",
                                         "Karvelo"};

// Route pattern by course index modulo 6: forward, reverse.
constexpr int32_t kROUTES[6][2] = {{3, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 6}, {4, 5}};

constexpr const char* kPORTRAIT_FILES[cVeloStart::kPORTRAITS] = {
    "RAC010_rival_portrait_borun_lake_m_l.efo", "RAC010_rival_portrait_tervo_m_l.efo",
    "RAC010_rival_portrait_ondra_m_l.efo",      "RAC010_rival_portrait_borun_m_l.efo",
    "RAC010_rival_portrait_wenro_m_l.efo",      "RAC010_rival_portrait_karvelo_m_l.efo",
};

// Long rival names that the intro narrows (glyphs 40 wide on a height of 50).
struct IntroNarrowRow
{
    const char* name;
    const char* display;
};
constexpr IntroNarrowRow kINTRO_NARROW[] = {
    {"Haruto Kirimizawa", "$X[40]$Y[50]Haruto Kirimizawa$X$Y"},
    {"Sorano Tachibanaki", "$X[40]$Y[50]Sorano Tachibanaki$X$Y"},
    {"Ishimori Kazetaka", "$X[40]$Y[50]Ishimori Kazetaka$X$Y"},
    {"Mizukoshi Renjiro", "$X[40]$Y[50]Mizukoshi Renjiro$X$Y"},
    {"Akagane Shinobuo", "$X[40]$Y[50]Akagane Shinobuo$X$Y"},
};

// The four story teams, in Japanese (shown in Shift-JIS) and in English; sticker = row + 1.
constexpr const char* kTEAMS_UTF8[] = {"霧見走り屋", "空潟連合", "裏道会", "峠白狼"};
constexpr const char* kTEAMS_ENGLISH[] = {"Kirimi Runners", "Soragata Union", "Uramichi Club",
                                          "Pass White Wolves"};

const SjisTexts<4>& teamsJapanese()
{
    static const SjisTexts<4> texts(kTEAMS_UTF8);
    return texts;
}

void playCue(const char* cue)
{
    if (cRace* race = hud::currentRace())
        race_sound::playAlternating(*race, cue, race_sound::effectLevel());
}

} // namespace

cVeloStart::cVeloStart() : cVeloEffect(VELO_GAMEPATH(kSTEM)) {}

cVeloStart::~cVeloStart()
{
    if (portrait)
        portrait->destroy();
    portrait = nullptr;
}

long cVeloStart::trunkOf(long raceMode, bool worldVariant)
{
    long screen = 0;
    if (raceMode == hud::kMODE_TIME_ATTACK)
        screen = 2;
    else if (raceMode == hud::kMODE_ONLINE)
        screen = 6;
    else if (raceMode == hud::kMODE_SHOP_VERSUS)
        screen = 4;
    return worldVariant ? screen + 1 : screen;
}

int32_t cVeloStart::coursePatternOf(const char* courseName)
{
    if (!courseName)
        return 0;
    for (int32_t i = 0; i < 6; ++i)
        if (std::strcmp(kCOURSE_NAMES[i], courseName) == 0)
            return i;
    return 0;
}

int32_t cVeloStart::routePatternOf(uint32_t courseCode)
{
    const uint32_t index = (courseCode & 0xFF) % 6;
    return kROUTES[index][isReverse(courseCode) ? 1 : 0];
}

int32_t cVeloStart::timePatternOf(uint32_t courseCode, int32_t previous)
{
    const uint32_t nibble = (courseCode >> 20) & 0xF;
    return nibble == 0 ? 8 : (nibble == 1 ? 9 : previous);
}

int32_t cVeloStart::weatherPatternOf(uint32_t courseCode, int32_t previous)
{
    const uint32_t nibble = (courseCode >> 24) & 0xF;
    return nibble == 0 ? 12 : (nibble == 1 ? 13 : previous);
}

int32_t cVeloStart::stickerOf(const char* team)
{
    if (!team)
        return 0;
    for (int32_t i = 0; i < 4; ++i)
        if (std::strcmp(team, teamsJapanese()[size_t(i)]) == 0
            || std::strcmp(team, kTEAMS_ENGLISH[i]) == 0)
            return i + 1;
    return 0;
}

const char* cVeloStart::portraitFile(long index)
{
    return index >= 0 && index < kPORTRAITS ? kPORTRAIT_FILES[index] : nullptr;
}

uint32_t cVeloStart::cuesCrossed(float before, float after)
{
    uint32_t crossed = 0;
    for (float mark : kFONT_MOVE_MARKS)
        if (before < mark && after >= mark)
            crossed |= 1u;
    if (before < kFONT_MOVE2_MARK && after >= kFONT_MOVE2_MARK)
        crossed |= 2u;
    return crossed;
}

void cVeloStart::placeBetweenCars(const cRace* race, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!race)
        return;
    if (const cActor* first = race->getActor(0)) {
        out[0] = first->carState.position.x;
        out[1] = first->carState.position.y;
        out[2] = first->carState.position.z;
    }
    if (const cActor* second = race->getActor(1)) {
        out[0] = (out[0] + second->carState.position.x) * 0.5f;
        out[1] = (out[1] + second->carState.position.y) * 0.5f;
        out[2] = (out[2] + second->carState.position.z) * 0.5f;
    }
}

void cVeloStart::initialize(long raceMode, bool worldVariant)
{
    world = worldVariant;
    mode = int32_t(raceMode);
    const cRace* race = hud::currentRace();
    const cCourse* course = race ? race->getCourse() : nullptr;
    if (course) {
        const uint32_t code = uint32_t(course->getCourseCode());
        const cCourseData* data = course->getCourseData();
        coursePattern = coursePatternOf(data ? data->name : nullptr);
        routePattern = routePatternOf(code);
        timePattern = timePatternOf(code, timePattern);
        weatherPattern = weatherPatternOf(code, weatherPattern);
    }
    introFrames = 0.0f;
    cVeloEffect::initialize(trunkOf(raceMode, worldVariant));
}

void cVeloStart::tick(float step)
{
    if (world) {
        placeBetweenCars(hud::currentRace(), worldPosition);
        for (uint32_t k = 0; k < 3; ++k)
            setMomWord(kPOSITION, k, hud::floatBits(worldPosition[k]));
    } else {
        const int32_t patterns[4] = {coursePattern, routePattern, timePattern, weatherPattern};
        for (long list = 0; list < 4; ++list) {
            setPatternList(list + 1, 0, patterns[list], true);
            setPatternList(list + 5, 0, patterns[list], true);
        }
    }
    const float before = introFrames;
    introFrames += step;
    const uint32_t cues = cuesCrossed(before, introFrames);
    if (cues & 1u)
        playCue(kCUE_MOVE1);
    if (cues & 2u)
        playCue(kCUE_MOVE2);
}

void cVeloStart::setRivalName(const char* rival)
{
    for (const IntroNarrowRow& row : kINTRO_NARROW)
        if (rival && std::strcmp(row.name, rival) == 0) {
            setOlfText(kINTRO_RIVAL_NAME, row.display, true);
            return;
        }
    char escaped[64];
    hud::escapeMarkup(escaped, sizeof escaped, rival);
    setOlfText(kINTRO_RIVAL_NAME, escaped, true);
}

bool cVeloStart::setRivalAvatorVIRA(long portraitIndex, long pattern)
{
    const char* file = portraitFile(portraitIndex);
    if (!file)
        return false;
    if (!portrait) {
        const std::string path = std::string(kPORTRAIT_FOLDER) + file;
        portrait = cFileUtil::createSceneDatabaseFromFile(path.c_str());
        if (portrait)
            for (int32_t t = 0; t < portrait->getTextureNumber(); ++t)
                if (portrait->getTexture(t) != nullptr)
                    cRenderer::cacheTexture(portrait->getTexture(t));
    }
    if (auto* list = static_cast<_vlmListDraw*>(getMomOfKind(kPORTRAIT, kID_LIST_DRAW))) {
        list->setSceneDatabaseTex(portrait);
        setPatternList(kPORTRAIT, 0, pattern, true);
    }
    return true;
}

void cVeloStart::setRivalStickerVIRA(const char* team)
{
    setPatternList(kSTICKER, 0, stickerOf(team), true);
}

void cVeloStart::setWin(long slot, float value)
{
    if (slot < 0 || slot > 1)
        return;
    const float tenths = value * 10.0f;
    win[slot] = std::isfinite(tenths) && std::fabs(tenths) < 2.0e9f ? int32_t(tenths) : 0;
}
