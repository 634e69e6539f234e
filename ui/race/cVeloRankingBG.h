#pragma once
// The course picture behind the ranking board, "A100_ranking_l" trunk 1: the board's variant
// as a momlist of branch 3, leaf 0 (1 network, 2 in-shop), and the course's picture, which
// cross-fades over 24 frames from the one shown when another is wanted. Two slots hold the
// shown picture and the incoming one. The ranking sequence calls draw once a frame. Main thread
// only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

namespace _sSerial {
class _sSceneDatabase;
}

class cVeloRankingBG : public cVeloEffect
{
public:
    static constexpr int32_t kPICTURES = 6;
    static constexpr int32_t kFADE_FRAMES = 24;
    static constexpr long kSCENE_MANAGER = 4;
    static const char* const bgTexNameTbl[kPICTURES];

    int32_t shownMomlist = -1;
    int32_t wantedMomlist = 0;
    int32_t loadedPicture = -1;
    int32_t wantedPicture = 0;
    _sSerial::_sSceneDatabase* pictures[2] = {}; // owned
    int32_t currentSlot = 0;
    int32_t fade = -1; // frames left of the cross-fade, -1 none
    bool enabled = false;

    explicit cVeloRankingBG(const char* stem) : cVeloEffect(stem) {}
    ~cVeloRankingBG() override;

    // The picture of a course variant of the attract boards (0 to 23): four variants a course.
    static int32_t pictureOfCourse(int32_t course) { return (course % 24) / 4; }
    // The alpha of the outgoing picture with c frames of the fade left.
    static int32_t fadeAlpha(int32_t c);

    void tick(float step) override;
    void draw();
    void destroy() override;

private:
    void release(int32_t slot);
};
