#pragma once
// The car the player is choosing on the car selection and garage screens: one car model, which
// cross-fades into another when the player moves to another car (8 frames) and is uncovered by a
// box-shaped wipe, the borer, when the player picks another colour (16 frames). It owns a
// resource cache and a model cache and switches the renderer into a configuration of its own
// while it is shown.
//
//     selector.initialize(8, 4, true, "Selector");
//     selector.setRenderingConfig();
//     each frame: selector.pumpRequest(); selector.pumpCarChanger(key, key);
//                 selector.update(placement, true); selector.draw();
//     selector.resetRenderingConfig(); selector.destroy();
//
// Scene managers: 12 the car shown, 9 a car fading out, 11 the car being wiped away (the borer
// is drawn when 11 begins its packets), 13 + specular index the car's specular camera. The lit
// stand is the course model of the stand's course record, created over the first frames by the
// selector's update and drawn with the car; without the record the car shows on the cleared
// background. The player's team sticker is none until the game session exists. Main thread only.
#include <cstdint>
#include <map>

#include "engine/scene/math/sMatrix34.h"

namespace _sSerial {
class _sSceneDatabase;
} // namespace _sSerial

class _sModel;
class cCarModel;
class cCarModelFactory;
class cCarResourceLoader;
class cCourseData;
class cCourseModel;
struct cNumberPlate;
struct cCarSpec;
struct cCarState;

class cCarSelector
{
public:
    static constexpr uint32_t kCOLOR_MODEL = 0x80000000u; // key bit of a colour-change model
    static constexpr uint32_t kSCENE_SHOWN = 12;
    static constexpr uint32_t kSCENE_BLENDED = 9;
    static constexpr uint32_t kSCENE_AFTER_BORER = 11;
    static constexpr uint32_t kSCENE_SPECULAR = 13;
    static constexpr uint8_t kFADE_STEP = 32;
    static constexpr uint8_t kWIPE_STEP = 16;
    static constexpr const char* kBORER_FILE = "./data/CAR/BoringCube.efo";
    static constexpr const char* kBORER_SHADER = "borer";

    struct Slot
    {
        uint32_t key = 0;
        uint32_t colour = 0;
        uint32_t sceneManager = 0;
        cCarModel* model = nullptr; // the pool's
        cCarState* state = nullptr; // the pool's state for that model
    };

    cCarResourceLoader* loader = nullptr;
    cCarModelFactory* pool = nullptr;
    Slot current;
    Slot outgoing;
    uint8_t fade = 0;
    uint8_t wipe = 0;
    _sSerial::_sSceneDatabase* borerDatabase = nullptr;
    _sModel* borerModel = nullptr;
    _sSerial::_sMatrix34 borerMatrix = _sSerial::_sMatrix34::unit;
    bool loaderFlag = false;
    cCourseModel* stage = nullptr;    // the lit stand; owned
    bool stageSettingsLoaded = false; // all four of its renderer settings read

    cCarSelector() = default;
    ~cCarSelector() = default;
    cCarSelector(const cCarSelector&) = delete;
    cCarSelector& operator=(const cCarSelector&) = delete;

    void initialize(unsigned long loaderSlots, unsigned long poolSlots, bool flag,
                    const char* stageName);
    bool requestLoadResource(uint16_t key, unsigned long value, const cCarSpec* spec);
    void requestCreateModel(unsigned long key, unsigned long loaderKey);
    void pumpRequest();
    void pumpCarChanger(uint16_t loaderKey, uint16_t carKey);
    void pumpColorChanger(uint16_t loaderKey, uint16_t colorKey);
    bool setColor(uint16_t carKey, unsigned long colour);
    void resetColor();
    void fadeout();
    bool setNumberPlate(const cNumberPlate* plate);
    void update(const _sSerial::_sMatrix34& placement, bool releaseOutgoing);
    void draw();
    void setRenderingConfig();
    void resetRenderingConfig();
    void onDrawWipingBorer();
    static void _onDrawWipingBorer(void* selector);
    void destroy();

    // The borer's world matrix for a placement and wipe level: T x placement x S, T moving by
    // 2.5 x (p20, -p21, -p22) of the placement's third row, S scaling x and y by 2.5 and z by
    // wipe / 255 x 5.
    static _sSerial::_sMatrix34 borerWorld(const _sSerial::_sMatrix34& placement, uint8_t wipe);
    // The stand's course code: the record's index, direction value 1, day, dry.
    static unsigned long stageCode(int32_t courseIndex);
    // The renderer's toon shader, light scattering, car fog and effect settings named by the
    // stand's record; true when all four were read (false without a renderer).
    static bool loadStageSettings(const cCourseData& record);

private:
    // Which loader entry each requested model was built from, so that an evicted model's
    // resources are released under the right key.
    std::map<uint32_t, uint32_t> modelResources;

    void releaseOutgoing();
    static void post(cCarModel* model, uint32_t command, unsigned long argument);
    static void setShadow(cCarModel* model, bool on);
    static void swap(Slot& a, Slot& b);
};
