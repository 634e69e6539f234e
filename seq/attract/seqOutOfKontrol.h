#pragma once
// A scripted attract scene on the attract mix: a course, up to six rival cars and a story
// character are loaded and the car models warmed up before the camera, then a mix file plays
// them until its music ends (exit 0). A parent signal ends it with the signal's number. The
// scene without a course (its name not in the course database, or nothing made) ends at once
// with 0. Each run plays the current entry of the scene table and moves it on. Nothing creates
// it yet: a parent would register it as a child.
#include <cstdint>

#include "app/cSequence.h"
#include "carmodel/spec/cCarSpec.h"
#include "media/attract/cAdvMixer.h"
#include "media/cutscene/cDemoCharacter.h"

class cCarModel;
class cCourse;
class cRivalScene;

class seqOutOfKontrol : public cSequence
{
public:
    enum : int32_t {
        STEP_INIT = 0,
        STEP_COURSE = 1,
        STEP_CARS = 2,
        STEP_WARM_UP = 3,
        STEP_CHARACTER = 4,
        STEP_MIXER = 5,
        STEP_RUN = 6,
    };
    static constexpr int kCARS = 6;
    static constexpr uint32_t kNO_COURSE_INDEX = 255;
    static constexpr float kWARM_UP_DISTANCE = 10.0f;
    static constexpr unsigned long kSCENE_MANAGER_WET = 6;
    static constexpr unsigned long kSCENE_MANAGER_DRY = 12;
    static constexpr uint32_t kCHARACTER_DRAW_PASS = 6;
    static constexpr const char* kCHARACTER_DATA = "./data/CHARACTER/CHARACTER_DATA.ini";
    static constexpr const char* kEDGE_TRANSPARENCY = "./data/CHARACTER/EdgeTransparency.dat";
    static constexpr const char* kEMPTY_CAR = "----";

    // One scene; an entry without a course name ends the table.
    struct sScene
    {
        const char* courseName;
        uint32_t direction; // 0 forward, 1 reverse
        uint32_t weather;   // 0 dry, 1 wet
        uint32_t time;      // 0 day, 1 night
        const char* mixFile;
        const char* cars[kCARS]; // rival section names, kEMPTY_CAR for none
        const char* featuredRival;
        const char* character; // the rival scene's key
        const char* animFile;
        const char* shapeFile;
    };
    static const sScene kSCENE_TABLE[2];
    // The table the runs play (kSCENE_TABLE; tests put their own) and its current entry.
    static const sScene* sceneTable;
    static const sScene* currentScene;
    // The engine clock the run paces itself on; null reads _sSystem::getTime.
    using EngineClock = uint32_t (*)();
    static EngineClock engineClock;

    uint32_t lastFrameTime = 0;
    int32_t currentStep = STEP_INIT;
    int32_t nextStep = STEP_INIT;
    int32_t stepCounter = 0;
    cAdvMixer mixer;
    cCourse* course = nullptr; // owned
    bool courseLoading = false;
    cRivalScene* rivalScene = nullptr; // owned
    cCarModel* cars[kCARS] = {};       // owned
    cCarSpec specs[kCARS] = {};        // the set-ups the models read for their life
    int32_t featuredSlot = -1;
    int32_t carSlot = 0; // the slot the car and warm-up steps are at
    cDemoCharacter character;
    bool specularMap = true;

    seqOutOfKontrol();
    ~seqOutOfKontrol() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

    // The entry after the current one, back to the first at the table's end.
    static void getNextCourse();
    // Course index (255 when the name is unknown), type, time, weather and direction.
    static uint32_t courseCodeOf(const sScene& scene);
    static uint32_t now();

    void startCourseLoad();
    // Polls the course creation; true when done or when nothing loads.
    bool waitCourseLoad();
    void loadCourse();
    // One slot a tick; true after slot 5.
    bool loadCar();
    void updatePredrawCar();
    void drawPredrawCar();
    void loadCharacter();
    void initMixer();
    void exec();
    void draw();
    void drawLoadingPrompt() {}

private:
    void finishStep() { nextStep = currentStep + 1; }
    void end(int32_t code);
    void release();
    bool _ended = false;
};
