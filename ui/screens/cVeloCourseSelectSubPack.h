#pragma once
// The story mode's course selection, owned by the entry pack between its startCourseSelect and
// endCourseSelect: the course panel and the course menu on layouts it loads in the background,
// the menu offering the courses that have rivals, and the rival selector's layout loaded for the
// rival choice that follows. The story rival selection sequence drives it. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

class cResourceStorage;
class cRivalData;
class cVeloCourseImage;
class cVeloCourseMenu;
class cVeloEntryPack;

class cVeloCourseSelectSubPack
{
public:
    cVeloEntryPack* owner = nullptr; // not owned
    int32_t cursor = 0;
    cVeloCourseImage* image = nullptr;
    cVeloCourseMenu* menu = nullptr;
    cResourceStorage* courseStorage = nullptr;
    cResourceStorage* rivalSelectorStorage = nullptr;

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
    bool isRivalSelectorAvaiable() const;
    void update(long step);
    void startCourseSelectVIRA(const std::map<int32_t, std::vector<const cRivalData*>>& rivalsByCourse);
    void setCourseCursor(long row);
    void setCursor(long row);
    void decideCourseVIRA();
    void endCourseSelectVIRA();
    void destroy();
};
