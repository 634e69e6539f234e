#pragma once
// The character viewer: the story cast of the rival scenes against a course backdrop. Five slots
// each hold a character made from the character table; the developer turns and moves it, picks
// its hands, eyes and faces (by hand, or stepping by themselves), plays its test motion, looks
// through a free or an orbit camera that can follow it, takes a black and a white snapshot, and
// tunes the toon shader, the outline and its transparency ramp on two pages of settings. Updates
// are paced by the frame clock to at least 34 ms apart.
#include <cstdint>

#include "app/base/tSelecter.h"
#include "app/cSequence.h"
#include "engine/scene/math/sVector3d.h"

class cButtonGUI;
class cCharacterModel;
class cCheckBoxGUI;
class cCommandQueue;
class cEdgeShader;
class cGUIControl;
class cListBoxGUI;
class cOrbitCamera;
class cRadioButtonGUI;
class cRivalScene;
class cShaderParamEditor;
class cSimpleCourseViewer;
class cSliderGUI;
class cSorvelShader;
class cTabGUI;
class cViewerCamera;
struct cCourseModelSet;
namespace pelo {
class AnimDatabase;
}

class cRivalCharacterSelector : public tSelecter<const char>
{
public:
    cRivalCharacterSelector() = default;
    ~cRivalCharacterSelector() override = default;
};

class seqCharacterViewer : public cSequence
{
public:
    static constexpr uint32_t kSLOTS = 5;
    static constexpr uint32_t kFACE_STEPS = 17;
    static const uint32_t aulFowardingTable[kFACE_STEPS];
    static constexpr uint32_t kFACES_PER_ITEM = 7;
    static constexpr uint32_t kEYE_IDS = 20;
    static constexpr uint32_t kUPDATE_MS = 34;
    static constexpr uint32_t kCOMMANDS = 64;
    static constexpr int32_t kMESSAGE_FRAMES = 90;
    static constexpr uint32_t kMESSAGE_CHARS = 128;
    static constexpr uint32_t kMESSAGE_BLINK_BIT = 8;
    static constexpr float kTURN = 0.1f;
    static constexpr float kMOVE = 0.1f;
    static constexpr float kGROOT_RAISE = 0.03f;
    static constexpr float kFOCUS_RAISE = 0.2f;
    static constexpr float kFOCUS_RADIUS = 2.3f;
    static constexpr float kMIN_SIZE_GAP = 0.0001f;
    static constexpr const char* kCHARACTER_DATA = "./data/CHARACTER/CHARACTER_DATA.ini";
    static constexpr const char* kEDGE_TRANSPARENCY = "./data/CHARACTER/EdgeTransparency.dat";
    static constexpr const char* kMOTION_FILE = "./data/TEST/ZUROD_AVIZO_%s.pelo";
    static constexpr const char* kSNAPSHOT_FILE = "character_%c.dds";
    static const char* const kHAND_LABELS[9];
    static const char* const kPRONUNCIATION_LABELS[7];

    // Input: port 1 masks, and the letter keys' upper-case keysyms.
    static constexpr uint32_t kKEY_DELETE = 0x2000;
    static constexpr uint32_t kKEY_ESCAPE = 0x10;
    static constexpr uint32_t kKEY_F5 = 0x10000000;
    static constexpr uint32_t kKEY_F4 = 0x8000000;
    static constexpr uint32_t kKEY_SHIFT = 0x100;
    static constexpr uint32_t kUI_UP = 1u << 11;
    static constexpr uint32_t kUI_DOWN = 1u << 12;
    static constexpr uint32_t kUI_CREATE = (1u << 0) | (1u << 4);

    enum COMMAND : uint32_t {
        COMMAND_SET_BG_COLOR = 0,
        COMMAND_SNAPSHOT = 1,
        COMMAND_SET_CLEAR_BG = 2,
        COMMAND_SHOW_COURSE = 3,
    };

    struct sCharacterSlot
    {
        uint32_t facePeriod;
        uint32_t faceFrame;
        uint32_t previousFace;
        uint32_t currentFace;
        uint32_t faceStep;
        cCharacterModel* model;
        float rotationY;
        bool freezeFacial;
        uint32_t expression[2];
        uint32_t pronunciation[2];
        float blend;
        bool motionOn;
        bool motionAvailable;
    };
    // The setExpression arguments of one automatic face step.
    struct sFaceBlend
    {
        uint32_t to;
        uint32_t from;
        float weight;
    };
    // The edge transparency page's four sliders.
    struct sEdgeRamp
    {
        float minimum, maximum, minSize, maxSize;
    };
    struct sEdgeModifiers
    {
        float minimum, maximum, slope, offset;
    };

    // Members, as the viewer keeps them.
    long viewerCameraSlot = -1;
    long orbitCameraSlot = -1;
    cViewerCamera* viewerCamera = nullptr; // the channel's once added
    cOrbitCamera* orbitCamera = nullptr;
    cSimpleCourseViewer* courseViewer = nullptr;
    _sSerial::_sVector3d previousBase = _sSerial::_sVector3d::zero;
    cRivalScene* rivalScene = nullptr;
    sCharacterSlot slots[kSLOTS] = {};
    cRivalCharacterSelector* selector = nullptr;
    uint32_t lastUpdateTime = 0;
    bool updateDue = false;
    // Each slot's test motion database, destroyed after its character.
    pelo::AnimDatabase* motions[kSLOTS] = {};
    bool showCourse = true;
    cCommandQueue* commands = nullptr;
    char message[kMESSAGE_CHARS] = {};
    int32_t messageFrames = 0;
    cSorvelShader* toonShader = nullptr;
    cEdgeShader* edgeShader = nullptr;
    // Record names of the shader setting files the last save or load refused (tests read it).
    int32_t refusedNames = 0;

    // Controls.
    cGUIControl* root = nullptr;
    cTabGUI* tab = nullptr;
    cShaderParamEditor* editor = nullptr;
    cGUIControl* shaderPage = nullptr;
    cButtonGUI* shaderSave = nullptr;
    cButtonGUI* shaderLoad = nullptr;
    cRadioButtonGUI* editTarget = nullptr;
    cSliderGUI* ambientIntensity = nullptr;
    cSliderGUI* frontIntensity = nullptr;
    cSliderGUI* diffuseThreshold = nullptr;
    cSliderGUI* boundaryWidth = nullptr;
    cSliderGUI* fresnelColor[3] = {};
    cSliderGUI* fresnelScale = nullptr;
    cSliderGUI* fresnelBias = nullptr;
    cGUIControl* testPage = nullptr;
    cRadioButtonGUI* target = nullptr;
    cRadioButtonGUI* leftHand = nullptr;
    cRadioButtonGUI* rightHand = nullptr;
    cRadioButtonGUI* eye = nullptr;
    cRadioButtonGUI* cameraRadio = nullptr;
    cCheckBoxGUI* tracePosition = nullptr;
    cCheckBoxGUI* traceRotation = nullptr;
    cCheckBoxGUI* trimmingLine = nullptr;
    cCheckBoxGUI* mistLens = nullptr;
    cCheckBoxGUI* motion = nullptr;
    cCheckBoxGUI* freezeFacial = nullptr;
    cListBoxGUI* faceLists[4] = {}; // expression 1, pronunciation 1, expression 2, pronunciation 2
    cSliderGUI* blend = nullptr;
    cGUIControl* edgePage = nullptr;
    cSliderGUI* edgeThickness = nullptr;
    cSliderGUI* edgeThicknessScale = nullptr;
    cSliderGUI* edgeDepthBias = nullptr;
    cSliderGUI* edgeSlopeBias = nullptr;
    cCheckBoxGUI* showEdgeOnly = nullptr;
    cSliderGUI* shadowDepthBias = nullptr;
    cSliderGUI* transparencyMin = nullptr;
    cSliderGUI* transparencyMax = nullptr;
    cSliderGUI* transparencyMinSize = nullptr;
    cSliderGUI* transparencyMaxSize = nullptr;
    cButtonGUI* edgeSave = nullptr;
    cButtonGUI* edgeLoad = nullptr;
    cCheckBoxGUI* showTransparency = nullptr;

    seqCharacterViewer() = default;
    ~seqCharacterViewer() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    void initializeUI();
    void onSetBGColor(unsigned long colour);
    void onSnapShot(unsigned char letter);
    void onSetEnableClearBGColor(bool on);
    void onSetEnableShowCourse(bool on);
    void processCommand();
    void updateHandRadioButton();
    void updateEyeRadioButton();
    void updateExpressionUI();
    void updateMotionUI();
    void focusCharacter(cViewerCamera* camera, cCharacterModel* model);
    void updateUI();
    void setControlValueToApplication();
    void setApplicationValueToControl();
    void refreshBlender();
    void setCurrentToBlender();

    // The selected slot ("TARGET"), 0 when the control is missing.
    uint32_t selectedSlot() const;
    sCharacterSlot* selectedCharacterSlot();
    // Creates the selector's current character in the selected slot (the start input).
    void createCharacter();
    void releaseCharacter(uint32_t slotIndex);
    void setMessage(const char* text);

    // ---- Parts, callable alone ----
    // One automatic face step of a slot over n faces (n > 0): the step advances when the period
    // has been passed, then the blend of this update; faceFrame counts on.
    static sFaceBlend stepFace(sCharacterSlot& slot, uint32_t n);
    // The ramp kept rising (max below min swapped; sizes at least kMIN_SIZE_GAP apart) and the
    // modifiers it gives.
    static sEdgeRamp normaliseRamp(sEdgeRamp ramp);
    static sEdgeModifiers modifiersOf(const sEdgeRamp& ramp);
    static sEdgeRamp rampOf(const sEdgeModifiers& modifiers);
    // A setting file name of a course record: relative, and no ".." component.
    static bool isSafeRecordName(const char* name);
    // The four demo setting names of a model set at a point (0 begin, 1 end): toon, car fog,
    // light scattering, effect.
    static void demoSettingNames(const cCourseModelSet& set, int32_t point, const char* names[4]);

private:
    void buildShaderPage();
    void buildTestPage();
    void buildEdgePage();
    void tickCreateAndRelease();
    void updateCharacters();
    void handleShaderFiles();
    void handleTrimmingLine();
    void applyTrimming(bool on);
    void drawMessage();
    void drawReadout();
    void placeCharacter(cCharacterModel* model) const;
    void loadMotion(sCharacterSlot& slot);
    void queueSnapshots();
    void destroyAll();
};
