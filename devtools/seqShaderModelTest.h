#pragma once
// The shader model test: the default test course of the course viewer with three cars at its
// base under a free viewer camera, and probe objects for the car and course shaders (a shimmer
// sphere, a plain sphere, a CSG borer sphere, two gallery cubes and a saturation object drawn in
// screen space). F5 shows the shader parameter editor, whose tab holds the course viewer's
// panel, a "TEST" page and a "SATURATION" page; F1 to F4 run the car resource reports, which load
// every car of the car database and print what is wrong with its files.
#include <cstdint>

#include "app/cSequence.h"
#include "carmodel/state/cCarState.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"

class cButtonGUI;
class cCarModel;
class cCheckBoxGUI;
class cGUIControl;
class cModelObject;
class cRadioButtonGUI;
class cResourceList;
class cResourceStorage;
class cShaderParamEditor;
class cSimpleCharacter;
class cSimpleCourseViewer;
class cSliderGUI;
class cViewerCamera;
class _sCamera;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class seqShaderModelTest : public cSequence
{
public:
    // Port 1 bits.
    static constexpr uint32_t kKEY_ESCAPE = 0x10;
    static constexpr uint32_t kKEY_F1 = 0x1000000, kKEY_F2 = 0x2000000, kKEY_F3 = 0x4000000,
                              kKEY_F4 = 0x8000000, kKEY_F5 = 0x10000000;
    static constexpr uint32_t kUI_MANAGER = 4;
    static constexpr uint32_t kPARTS_MANAGER = 10;
    static constexpr float kFOCUS_RADIUS = 3.5f;
    // The course viewer's condition folders, "<time>_<weather>" below this; the save writes
    // the car fog and light scattering settings there, which the viewer reads back.
    static constexpr const char* kSETTING_FOLDER = "./data/TEST/VIEWER/COURSE/";
    static constexpr const char* kCAR_SETTING = "default.cfs";
    static constexpr const char* kCOURSE_SETTING = "default.lss";

    // A probe: its scene database (the tool's) and the model object drawn over it.
    struct sProbe
    {
        _sSerial::_sSceneDatabase* database = nullptr;
        cModelObject* object = nullptr;
    };

    int32_t timer = -1;
    int32_t timerWord = 0;
    cSimpleCharacter* character = nullptr;
    cCarState carState1;
    cCarModel* carModels[3] = {};
    cShaderParamEditor* editor = nullptr;
    // SATURATION page.
    cSliderGUI* materialColor[4] = {};
    cSliderGUI* chromeBlendFactor = nullptr;
    cButtonGUI* saveShaderSetting = nullptr;
    cCheckBoxGUI* showSaturationObject = nullptr;
    // TEST page.
    cCheckBoxGUI* showMakerSign = nullptr;
    cCheckBoxGUI* showGallery = nullptr;
    cCheckBoxGUI* enableShimmer = nullptr;
    cCheckBoxGUI* enablePartsWindow = nullptr;
    cRadioButtonGUI* target = nullptr;
    cSliderGUI* blendFrameRatio = nullptr;
    cSimpleCourseViewer* courseViewer = nullptr;
    _sSerial::_sMatrix44 savedProjection = _sSerial::_sMatrix44::unit;
    int32_t savedOrtho = 0;
    _sCamera* partsWindowCamera = nullptr;
    _sCamera* savedPartsWindowCamera = nullptr;
    long viewerCameraSlot = -1;
    cViewerCamera* viewerCamera = nullptr;
    sProbe shimmerSphere;
    sProbe saturationObject;
    _sSerial::_sTexture* saturationTexture = nullptr;
    sProbe monoSphere;
    sProbe borerSphere;
    cCarState carState2;
    sProbe galleryCube;
    cCarState carState3;
    sProbe galleryCube2;
    // What the tool switches on the renderer, given back on exit.
    struct sRendererSwitches
    {
        bool specular[2] = {};
        bool projectionLight[2] = {};
        bool gamma = false, backMirror = false, navimap = false, blendFrame = false,
             partsWindow = false, csg = false;
        uint8_t blendFrameRatio = 255;
        _sViewport partsViewport{};
        _sViewport stretchViewport{};
    } savedSwitches;

    seqShaderModelTest();
    ~seqShaderModelTest() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;

    void initializeUI(cSimpleCourseViewer* viewer);
    void updateUI();
    void onChangeCourseState(bool refreshCars, bool replace);
    void createSaturationObject();
    void updateSaturationObject();
    void drawSaturationObject();
    void destroySaturationObject();
    void focusCar(cCarState* car, cViewerCamera* camera);
    static void putMatrix(unsigned long x, unsigned long y, const _sSerial::_sMatrix44& m);
    static void putMatrix(unsigned long x, unsigned long y, const _sSerial::_sMatrix34& m);
    // Saves the car group's setting, then, only when that worked, the course group's, into the
    // folder of the viewer's condition; false when either failed.
    bool saveShaderSettings();
    // The condition folder, "./data/TEST/VIEWER/COURSE/<time>_<weather>/".
    static const char* settingFolder(int32_t time, int32_t weather);

    // The car resource reports, through the renderer's debug output.
    void initializeResourceList(cResourceList* list, unsigned short carId, bool colors) const;
    void dumpWrongStates();
    void dumpUnableToCompeleteSDB();
    void dumpWrongVertexDesc();
    // The images of textures named after their files: a line for each, per car.
    void dumpWrongTextureName();
    // The material check: every material of the first storage drawn by the "carError" group
    // whose pixel shader samples a map none of its textures provides; with a second storage,
    // the scene files there holding a material of the same name.
    static void dumpWrongCarResourceStates(cResourceStorage* storage, cResourceStorage* others);
    // The saturation object's effect colour of the four sliders (each 0 to 1).
    static uint32_t effectColor(float r, float g, float b, float a);

private:
    bool loadProbe(sProbe& probe, const char* path);
    void releaseProbe(sProbe& probe);
    void placeProbes();
    void drawProbes();
};
