#pragma once
// The right information block of the race HUD on "RAC000_info_LR_block_m": in the story,
// developer and versus modes the names, avatars, class marks, cycling texts and the advantage
// in tenths of a metre (counter 10, every counter of code 10 also coloured by a ramp of the
// advantage); in time attack the totals of the selected reference and of the own best (201,
// 202), the split differences to them (211, 212, red while ahead) and the selected reference
// kind (layers 221, 231). Branch 0, leaf 0 switches to momlist 1 when the player leads (or
// beats the selected reference) and to momlist 2 when trailing (or beating the own best).
//
// Texts from cards, ghosts and peers go in through the setters, which escape them for the
// outline-font markup; the fields then hold text that the text modules show as it is. Main
// thread only.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ui/layout/cVeloEffect.h"

struct _vldMom;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class cVelo2DRightBlock : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "RAC000_info_LR_block_m";
    static constexpr int kSECTIONS = 4;
    static constexpr int kKINDS = 4; // 0 to 2 selectable, 3 the own best
    static constexpr int kOWN_BEST = 3;
    static constexpr int kRIVALS = 26;
    static constexpr float kHYSTERESIS = 4.2f;
    static constexpr float kCYCLE_FRAMES = 180.0f;
    static constexpr long kMAX_ADVANTAGE = 99999; // tenths of a metre, the counter's widest

    struct sReference
    {
        int32_t total;
        int32_t section[kSECTIONS];
    };

    int32_t blockMode = 2;
    float advantage = 0.0f; // metres, positive while the player leads
    int32_t rivalIndex = 0;
    int32_t rivalFacePattern = 0;
    bool ahead = false;
    _sSerial::_sSceneDatabase* rivalFace = nullptr; // owned
    char driverName[64] = {};
    char rivalName[64] = {};
    char driverText1[128] = {};
    char driverText2[128] = {};
    char driverText3[256] = {};
    char rivalText1[128] = {};
    char rivalText2[128] = {};
    char rivalText3[256] = {};
    int32_t driverClassPattern = 17;
    int32_t rivalClassPattern = 17;
    int32_t cycleIndex = 0;
    float cycleFrames = 0.0f;
    int32_t shownKind = -1;
    int32_t appliedKind = -1;
    std::set<_vldMom*> rampCounters;
    bool dimmed = false;
    // The colour the ramp counters were last painted with; painted = false repaints them.
    bool painted = false;
    float paintedGreen = 0.0f;
    float paintedBlue = 0.0f;
    bool opponentHeadLight = false;
    int32_t night = 0;
    int32_t referenceKind = 0;
    sReference references[kKINDS];
    int32_t differences[kKINDS] = {};
    int32_t currentSection[kSECTIONS] = {};
    int32_t shownDifference[2] = {};
    int32_t shownTotal[2] = {};
    int32_t lastSection = -1;
    // What the race pack tells the block before initialize: the opponent's light bit (false
    // without an opponent) and the course code.
    bool opponentLightAtStart = false;
    uint32_t courseCode = 0;
    // The names and cycling texts as last shown, by module code: each cut before the window's
    // right edge (kTEXT_RIGHT), measured once per text and place.
    struct sShownText
    {
        long code;
        float x;
        std::string given, shown;
    };
    std::vector<sShownText> shownTexts;
    static constexpr float kTEXT_RIGHT = 390.0f;
    // Kept for the race pack's setters; never shown.
    int32_t driverWord = 0;
    int32_t records[kSECTIONS] = {};
    int32_t diffRecords[kSECTIONS] = {};

    explicit cVelo2DRightBlock(const char* stem);
    ~cVelo2DRightBlock() override;

    using cVeloEffect::initialize;
    void initialize(long mode) override;
    void destroy() override;
    void tick(float step) override;

    void updateSectionTime(long ms, long section);
    void changeTATimeType(bool right);
    void initRivalFace();
    void setEnableOpponentHeadLight(bool on) { opponentHeadLight = on; }
    // A rival index outside 0 to 25 is refused (false, nothing changes).
    bool setRivalIndex(long index);

    void setRivalName(const char* name);
    void setDriverName(const char* name);
    // Texts 1 to 3 of the driver and of the rival; any other slot is ignored.
    void setDriverText(long slot, const char* text);
    void setRivalText(long slot, const char* text);
    // Driver classes 1 to 16 give class - 1, above 16 15, 0 and below 17.
    static int32_t classPattern(long driverClass);
    void setRivalAvator(_sSerial::_sTexture* texture);
    void setDriverAvator(_sSerial::_sTexture* texture);

    // The face files in flat rival order; null outside 0 to 25.
    static const char* rivalFaceFile(long index);
    // The display text of a long rival name (the narrowing markup around it), or null.
    static const char* narrowedName(const char* name);
    // The advantage as counter 10 shows it: tenths of a metre, truncated, within +-99999; 0 for
    // a value that is not a number.
    static long advantageTenths(float metres);
    // Green and blue of the ramp for an advantage.
    static void rampColour(float metres, bool dim, float& green, float& blue);

private:
    void tickTimeAttack(float step);
    void tickRace(float step);
    void showDifference(long code, long ms);
    void applyRamp();
    // A text module's text, cut where it would run past the window's right edge: names and
    // texts come from cards and peers and may be longer than the row from the module's place.
    void putText(long code, const char* text);
    const sReference& reference(int32_t kind) const;
};
