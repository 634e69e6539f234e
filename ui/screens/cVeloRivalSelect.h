#pragma once
// The story mode's rival choice of a course, on "K020_rival_menu_m": the course's rivals as
// faces, the one at the cursor with its portrait, name, car, stars and the route, weather and
// time of the race against it; and the defeat marks of every rival on
// "K020_rival_defeat_mark_m". The course selection sub-pack loads the pictures the course needs
// (enumResourceList) and drives it. Main thread only.
#include <cstdint>
#include <vector>

#include "ui/layout/cVeloEffect.h"

class cResourceList;
class cResourceStorage;
class cRivalData;

// The rival pictures of a course: a row of the rival course table.
struct sRivalCourseRow
{
    const char* course; // the course's section name in the course table
    const char* portrait;
    const char* name;
    const char* carBefore;
    const char* carAfter;
    int32_t faceOffset;
};

class cVeloRivalDefeatMark : public cVeloEffect
{
public:
    static constexpr int kMARKS = 6;

    std::vector<const cRivalData*> rivals;
    int32_t cursor = 0;

    cVeloRivalDefeatMark();
    ~cVeloRivalDefeatMark() override = default;

    void start();
    void changeCursor(long cursor);
    void end() {}
    void tick(float) override {}
};

class cVeloRivalSelect : public cRawVeloEffect
{
public:
    static constexpr const char* kRESOURCE_FOLDER = "./data/VELOTRA/Resource/K020/";
    static constexpr int kFACE_SLOTS_END = 15; // face slots 10..15
    static constexpr int kROUTE_SIZE = 32;
    // The rival at the cursor by name and team (the layout's stand-in for the name picture).
    static constexpr long kCODE_NAME = 20;
    static constexpr long kCODE_TEAM = 21;

    std::vector<const cRivalData*> rivals; // not owned
    int32_t cursor = 0;
    int32_t course = 0;
    int32_t faceOffset = 0;
    bool refresh = true;
    cVeloRivalDefeatMark* marks = nullptr; // owned

    cVeloRivalSelect();
    ~cVeloRivalSelect() override;

    // The course's portrait, name and car files (after once the designated rival is beaten) as
    // scene databases; nothing for a course without a row.
    static void enumResourceList(unsigned long course, cResourceList& list);
    void setRivals(const std::vector<const cRivalData*>& list);
    void start(unsigned long course, cResourceStorage* storage);
    void changeCursor(long cursor);
    void tick(float step) override;
    void decide();
    void end();
    long getRivalID(long rival) const;
    void setRivalStar(long stars);
    void setRivalCarType(long car);
    void destroy() override;

    // The row of a course (see the .cpp), or null.
    static const sRivalCourseRow* findRow(long course);
    // The player's result against a rival: 1 lost, 2 beaten, 3 beaten again, -1 unknown (also
    // without a current player).
    static long resultOf(const cRivalData* rival);
    // Whether the designated rival of the story (the first rival of row 3's course) is beaten.
    static bool designatedRivalBeaten();
    // The route, weather and time texts of a course code.
    static void conditionTexts(uint32_t code, char route[kROUTE_SIZE], const char** weather,
                               const char** time);
};
