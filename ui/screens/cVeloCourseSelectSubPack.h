#pragma once
// The story mode's course selection, owned by the entry pack between its startCourseSelect and
// endCourseSelect: the course panel and the course menu on layouts it loads in the background,
// the menu offering the courses that have rivals, then the rival choice of the course decided,
// with the rival selector's layout and the course's rival pictures loaded for it. The story
// rival selection sequence drives it. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

class cResourceStorage;
class cRivalData;
class cVeloCourseImage;
class cVeloCourseMenu;
class cVeloEntryPack;
class cVeloRivalSelect;

class cVeloCourseSelectSubPack
{
public:
    cVeloEntryPack* owner = nullptr; // not owned
    int32_t cursor = 0;
    cVeloCourseImage* image = nullptr;
    cVeloCourseMenu* menu = nullptr;
    cResourceStorage* courseStorage = nullptr;
    cVeloRivalSelect* rivalSelect = nullptr;
    cResourceStorage* rivalSelectorStorage = nullptr;
    cResourceStorage* rivalStorage = nullptr;
    uint32_t rivalCourse = 0; // whose rivals were requested

    cVeloCourseSelectSubPack() = default;
    ~cVeloCourseSelectSubPack();
    cVeloCourseSelectSubPack(const cVeloCourseSelectSubPack&) = delete;
    cVeloCourseSelectSubPack& operator=(const cVeloCourseSelectSubPack&) = delete;

    void initialize(cVeloEntryPack* pack) { owner = pack; }
    void draw() {}
    int32_t getCursor() const { return cursor; }
    long requestLoadCourseSelector();
    long requestLoadRivalSelector();
    bool isCourseSelectorAvaiable() const;
    // Once: the rival pictures the rival choice of the course needs.
    long requestLoadRival(uint32_t course);
    bool isRivalSelectorAvaiable() const;
    bool isRivalAvaiable() const;
    void update(long step);
    void startCourseSelectVIRA(const std::map<int32_t, std::vector<const cRivalData*>>& rivalsByCourse);
    void setCourseCursor(long row);
    void setCursor(long row);
    void decideCourseVIRA();
    void endCourseSelectVIRA();
    void startRival(const std::vector<const cRivalData*>& rivals);
    void setRivalCursor(long row);
    void decideRival();
    void endRival();
    void destroy();
};
