/*
 * Turns a battle's result, a driver class and its points into the figures, dialog and texts of the
 * class screen. Nothing is kept between calls: the caller passes in the elapsed time and frame
 * count of the animations. The class figures pass through one clamp first, while the ladder limits
 * its own value. For the two challenge codes dialogFor gives only a kind, and challengeTexts
 * writes the words.
 */
#include "seq/online/DriverClassRules.h"

#include <cstdio>

#include "carmodel/spec/ShiftJisText.h"
#include "player/cDriverClass.h"
#include "ui/screens/rscDialogMessages.h"

namespace driver_class {
namespace {

int32_t bounded(int32_t driverClass)
{
    return driverClass < 0 ? 0 : driverClass > cDriverClass::kTOP_CLASS ? cDriverClass::kTOP_CLASS : driverClass;
}

} // namespace

int32_t outcome(int32_t abortReason, int32_t playerRank, bool opponentByComputer)
{
    // The loss is tested first, so losing to a computer driver still counts as a loss; only a win
    // there becomes a no contest.
    if (abortReason > 0 || playerRank != 0)
        return cDriverClass::LOST;
    return opponentByComputer ? cDriverClass::WON_NO_CONTEST : cDriverClass::WON;
}

int32_t eventEmblem(int32_t driverClass)
{
    const int32_t c = bounded(driverClass);
    return c == 0 ? 0 : c - 1;
}

// Class 0 shares class 1's patterns. The value falls by one a class, from 14 at class 1 to -1 at
// class 16, and stays two below the bottom pattern.
int32_t gaugePatternTop(int32_t driverClass)
{
    const int32_t c = bounded(driverClass);
    return c == 0 ? 14 : 15 - c;
}

int32_t gaugePatternBottom(int32_t driverClass)
{
    const int32_t c = bounded(driverClass);
    return c == 0 ? 16 : 17 - c;
}

float gaugeV(int32_t points)
{
    // The product is 64-bit so that large points cannot overflow, and the division drops the
    // fraction: 33 points give 159, 100 give 484.
    return float(int64_t(points) * 484 / 100);
}

int32_t gaugeColour(int32_t driverClass)
{
    // Groups of four classes, not the class strings' three.
    const int32_t id = (bounded(driverClass) - 1) / 4;
    return id < 0 ? 0 : id > 4 ? 4 : id;
}

// Steps light from the last index towards the first, and the marker sits on the unlit step just
// before them. For v = 5, m is 11: steps 12 to 15 light with patterns 5, 6, 6, 6, and b = 12 puts
// the marker on row 11 with pattern 5.
sLadder ladder(int32_t v)
{
    sLadder l;
    int32_t m = 16 - v;
    m = m < 0 ? 0 : m > 15 ? 15 : m;
    for (int32_t i = 0; i < sLadder::kSTEPS; ++i)
        l.step[i] = i <= m ? sLadder::kUNLIT : i == 0 ? 1 : (i - 1) / 3 + 2;
    const int32_t b = 17 - v;
    if (b <= 0) {
        l.markerRow = 0;
        l.markerPattern = 1;
    } else if (b > 16) {
        l.markerRow = 15;
        l.markerPattern = 6;
    } else {
        l.markerRow = b - 1;
        l.markerPattern = b == 1 ? 1 : (b - 2) / 3 + 2;
    }
    return l;
}

int32_t gaugePoints(int32_t oldPoints, int32_t newPoints, int32_t elapsedMs)
{
    if (elapsedMs < kGAUGE_HOLD_MS)
        return oldPoints;
    // From 40 to 90 points, 2,000 ms gives 40 + 50 x 1500 / 3000 = 65. The new points are reached
    // at 3,500 ms; the run is not clamped after that.
    return int32_t(int64_t(oldPoints) + int64_t(newPoints - oldPoints) * (elapsedMs - kGAUGE_HOLD_MS) / kGAUGE_RUN_MS);
}

int32_t blinkingPoints(int32_t newPoints, int32_t elapsedMs, int32_t drawFrames)
{
    if (newPoints != 100 || elapsedMs >= 500)
        return newPoints;
    // Bit 1 changes every two frames: two empty, then two full.
    return (drawFrames & 2) != 0 ? 100 : 0;
}

sClassDialog dialogFor(int32_t result)
{
    sClassDialog d;
    switch (result) {
    case cDriverClass::PROMOTION_BATTLE:
        d.literalKind = 4;
        d.cue = "SE:RANNYU";
        break;
    case cDriverClass::PROMOTION_FAILED: d.record = &rscDialogMessages::fail_promote(); break;
    case cDriverClass::DEMOTION_BATTLE:
        d.literalKind = 3;
        d.cue = "SE:RANNYU";
        break;
    case cDriverClass::DEMOTION_AVOIDED: d.record = &rscDialogMessages::avoid_demote(); break;
    case cDriverClass::PROMOTED:
        d.record = &rscDialogMessages::success_promote();
        d.cue = "SE:RANNYU";
        break;
    case cDriverClass::DEMOTED: d.record = &rscDialogMessages::demote(); break;
    case cDriverClass::NO_CONTEST_PROMOTION: d.record = &rscDialogMessages::adjourn_promote(); break;
    case cDriverClass::NO_CONTEST_DEMOTION: d.record = &rscDialogMessages::adjourn_demote(); break;
    default: break;
    }
    // Derived from the fields above, so a case that sets a record or a literal kind waits without
    // further code.
    d.waits = d.record != nullptr || d.literalKind != 0;
    return d;
}

bool challengeTexts(int32_t result, int32_t driverClass, bool english, char* line1, char* line2, size_t size)
{
    if (line1 == nullptr || line2 == nullptr || size == 0)
        return false;
    // Cleared before the code is tested, so a result without a challenge leaves two empty lines.
    line1[0] = line2[0] = '\0';
    const bool promotion = result == cDriverClass::PROMOTION_BATTLE;
    if (!promotion && result != cDriverClass::DEMOTION_BATTLE)
        return false;
    const char* target = cDriverClass::static_getClassLetter(driverClass + (promotion ? 1 : -1));
    // Written in UTF-8 here; the dialog's setters read Shift-JIS.
    char text[2][256];
    if (promotion) {
        std::snprintf(text[0], sizeof text[0], "%s", english ? "Target Promotion on Next Battle!" : "次回の全国対戦で走り屋クラス昇格を狙え！");
        // The format differs by language, and each must keep exactly one %s for the target class.
        std::snprintf(text[1], sizeof text[1], english ? "Win Next Online Battle and Promote to %s"
                                                       : "次回の全国対戦バトルに勝利すると %s クラスに昇格します。", target);
    } else {
        std::snprintf(text[0], sizeof text[0], "%s", english ? "Avoid Demotion on Next Battle!" : "次回の全国対戦で走り屋クラス降格を阻止しろ！");
        std::snprintf(text[1], sizeof text[1], english ? "Win Next Online Battle or Demote to Class %s."
                                                       : "次回の全国対戦バトルに敗北すると %s クラスに降格します。", target);
    }
    char* lines[2] = {line1, line2};
    for (int k = 0; k < 2; ++k)
        shiftjis::fromRecord(lines[k], int(size), text[k], int(sizeof text[k]));
    return true;
}

} // namespace driver_class
