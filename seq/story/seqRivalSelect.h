#pragma once
// The story's selection: a course (area) of the player's progress, then one of its rivals, on the
// entry pack's course-selection layouts. 20 s from the moment the course selector has loaded; the
// rival step gets at least 10 s once its layout has loaded, and a fresh 10 s when 10 s or less
// remained at the course decision. When the time runs out the item under the cursor is taken.
//
// Exit codes: the chosen rival's id, or -1 (an incoming match during a background story, or a
// rival table that offers no course, logged).
#include <cstdint>
#include <map>
#include <vector>

#include "app/base/tSelecter.h"
#include "app/cSequence.h"
#include "seq/common/GuideSprite.h"
#include "seq/common/ModeScreen.h"

class cRivalData;
class cVeloBGMSelect;
class cVeloCourseSelectSubPack;
class cVeloTimeLeft;
struct cPlayerData;

struct selCrsInfo
{
};

class RivalCourseSelecter : public tSelecter<selCrsInfo>
{
public:
    ~RivalCourseSelecter() override = default;
};

class RivalCharacterSelecter : public tSelecter<cRivalData>
{
public:
    ~RivalCharacterSelecter() override = default;
};

class seqRivalSelect : public cSequence
{
public:
    enum : int32_t {
        STATE_NONE = 0,
        STATE_WAIT_COURSE = 1,
        STATE_COURSE = 2,
        STATE_WAIT_RIVAL = 3,
        STATE_RIVAL = 4,
        STATE_FADE = 5,
        STATE_INCOMING = 6,
        STATE_END = 7,
    };
    static constexpr int32_t kSELECT_MS = 20000;
    static constexpr int32_t kRIVAL_MS = 10000;
    static constexpr int32_t kDECIDE_LOCK_MS = 1000;
    static constexpr int32_t kINCOMING_MS = 3000;
    static constexpr uint32_t kCOURSE_LAMPS = 0x83;
    static constexpr uint32_t kRIVAL_LAMPS = 0xC0C0;

    RivalCourseSelecter* courses = nullptr;
    RivalCharacterSelecter* rivalList = nullptr;
    int32_t chosenRival = -1;
    int32_t deadline = 0;
    int32_t decideLock = 0;
    seq_common::WarningRule warning;
    int32_t chosenCourse = -1;
    bool extension = false;
    cVeloTimeLeft* timeLeft = nullptr;
    cVeloBGMSelect* music = nullptr;
    // Course index to its available rivals (records of the rival database).
    std::map<int32_t, std::vector<const cRivalData*>> rivalsByCourse;
    // The course index of each course item.
    std::vector<int32_t> courseIndex;
    // The seconds the time display last showed.
    int32_t shownSeconds = 0;
    // The button guide over the choices: the template's top half for the course, the bottom
    // half for the rival.
    cGuideSprite guide;
    static constexpr int32_t kGUIDE_X = 848, kGUIDE_Y = 123, kGUIDE_W = 512, kGUIDE_H = 64;

    seqRivalSelect() = default;
    ~seqRivalSelect() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The mark of a battle result in the rival list: '_' none, 'm' lost, '/' won, 'X' won
    // again, '?' anything else.
    static char resultMark(long result);
    // Whether a rival may be offered: the special rivals only once opened.
    static bool isAvailable(const cRivalData& rival, const cPlayerData* player);

private:
    void buildCourses();
    void tickCourse();
    void tickRival();
    void tickIncoming();
    void decideCourse();
    void warn();
    bool past(int32_t t) const;
    bool anyCourseOpen() const;
    cVeloCourseSelectSubPack* subPack() const;
};
