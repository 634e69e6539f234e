#pragma once
// The result screen after a story race, an online battle or an in-shop versus race: the
// background in car mode on the main frame and the mode's result layout (the story and versus
// variant, or the online one with its avatar-point gauge). The setters format points as point
// strings and the advantage as "%8.1f m"; a setter of a variant that does not exist does
// nothing. The player's car turns slowly on the display course ("Selector") in front of it:
//
//     result.initialize(mode); result.initializeCar();
//     each frame: result.tickCar(); result.updateCar();
//                 if (result.isCompletedLoadingCar()) result.drawCar();
//     result.destroy();   // the race course's shader look returns
//
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "carmodel/state/cCarState.h"

class cCarModel;
class cCourseModel;
class cVeloBackGround;
class cVeloResultLayout;
class cVeloResultNET;
class cVeloResultVIRA;

class cVeloResult
{
public:
    static constexpr long kMAIN_FRAME = 12;

    cVeloBackGround* background = nullptr;
    cVeloResultVIRA* vira = nullptr;
    cVeloResultNET* net = nullptr;
    cCourseModel* displayCourse = nullptr; // owned
    cCarModel* carModel = nullptr;         // the player's, not owned
    cCarState displayCar;                  // poses the car on the display course

    static constexpr const char* kDISPLAY_COURSE = "Selector";
    // The display course's code: no path files (bits 28-31), its record index in the low byte.
    static constexpr unsigned long kNO_PATHS = 0x10000000u;
    static constexpr unsigned long kNO_COURSE = 0xFFu;
    // Car database parameters: front and rear half treads, front and rear axle distances.
    static constexpr int kFRONT_TREAD = 4, kREAR_TREAD = 5, kFRONT_AXLE = 6, kREAR_AXLE = 7;
    // Model-set fields of the display course's renderer settings.
    static constexpr int kLIGHT_SCATTERING = 14, kCAR_FOG = 15, kEFFECT_SHADER = 16,
                         kSORVEL_SHADER = 17;
    // The shadow-map passes whose clear colour the display makes opaque.
    static constexpr uint32_t kSHADOW_MAP_PASSES[2] = {18, 19};
    static constexpr uint32_t kSPECULAR_PASS = 13;

    cVeloResult();
    ~cVeloResult();
    cVeloResult(const cVeloResult&) = delete;
    cVeloResult& operator=(const cVeloResult&) = delete;

    void initialize(long mode);
    void destroy();
    void update() {}
    void end();

    void setTotalPoint(long value);
    void setWinPoint1(long value);
    void setWinPoint2(long value);
    void setAdvantageBonus(long value);
    void setBattlePoint(long value);
    void setTotalTime(const char* text);
    void setTime(long i, const char* text);
    void setAdvantage(const char* text);
    void setAdvantage(float metres);
    void setTimeMode(long value);
    void setResult(long value);
    void setNowAvatorPoint(long value);
    void setTgtAvatorPoint(long value);
    void setEnableBackGround(bool on);

    void initializeCar();
    void tickCar();
    void updateCar();
    void drawCar();
    bool isCompletedLoadingCar() const;
    void destroyCar();
    // The race course's look after the display course's: its blender at its path point, its
    // diffuse map and the car's materials (only with a car and a race).
    void restoreShaderSetting() const;

    // The code of the display course whose record is at recordIndex (kNO_COURSE: none).
    static unsigned long displayCourseCode(size_t recordIndex);

    // "%8.1f m" of metres in a buffer of size bytes (cut, always terminated).
    static void formatAdvantage(float metres, char* buffer, unsigned int size);

private:
    cVeloResultLayout* layout() const;
};
