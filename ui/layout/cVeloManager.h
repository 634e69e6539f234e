#pragma once
// The game's owner of the 2D layout system, made once at start-up (after the effect handle
// table, before the screen pack manager) and kept until shut-down. It sets up the outline-font
// manager's four slots and the bitmap font the runtime draws with, creates the layout database,
// the module instance registry and the layout system with the scene managers layouts draw into,
// registers the game's module types, and once per frame updates and draws every effect of its
// execution list in order:
//
//     cVeloEffectManager::create(); cVeloManager::initialize();
//     per frame: cVeloManager::update();                                   // update phase
//                cVeloManager::begin(); ... cVeloManager::draw(); cVeloManager::end();
//     cVeloManager::destroy(); cVeloEffectManager::destroy();
//
// The resident layouts every screen shares (base layout, fade, status icon, loading screen,
// notice, message dialog) are members; their steps inside construction, frame and tear-down come
// from their own files through ResidentSteps. Missing font or layout files leave their slots or
// layouts empty; without a timer slot the step comes from the timer pool's clock. Main thread
// only.
#include <cstdint>
#include <vector>

class _sFontDatabase;
class _sFontManager;
class _sOlfFontManager;
class cVelo2DCommunicate;
class cVeloData;
class cVeloDatabase;
class cVeloEffect;
class cVeloFade;
class cVeloMessageDialog;
class VlkMomServer;
namespace _sSerial {
class _sSceneDatabase;
}

class cVeloManager
{
public:
    // The resident layouts' parts of the manager's life; each may be null (nothing to do).
    struct ResidentSteps
    {
        void (*create)(cVeloManager& manager);                   // end of construction
        void (*release)(cVeloManager& manager);                  // start of destroy
        void (*dialogUpdate)(cVeloManager& manager, float step); // update step 2, step unclamped
        void (*fadeCount)(cVeloManager& manager, float step);    // step 5
        void (*noticeFollow)(cVeloManager& manager);             // step 7
        void (*iconRebuild)(cVeloManager& manager);              // step 9
        void (*fadeRebuild)(cVeloManager& manager);              // step 10
        void (*dialogDraw)(cVeloManager& manager);               // after the execution list
        void (*destructor)(cVeloManager& manager);               // in the destructor
    };
    // Kept as given (a static table); true for use in a static initialiser.
    static bool setResidentSteps(const ResidentSteps* steps);
    static const ResidentSteps* getResidentSteps() { return s_pResidentSteps; }

    // The outline-font slots and their files (fonts slot 0 to 3; the second file is the
    // vertical-forms font, empty for none).
    static constexpr unsigned short kFONT_SLOTS = 4;
    static constexpr unsigned long kFONT_SLOT_ITEMS = 1024;
    static const char* const kFONT_FILES[kFONT_SLOTS][2];
    static constexpr const char* kBITMAP_FONT = "./data/TEST/size22_font.sfz";
    // A step above this many frames (a stall) counts as one frame.
    static constexpr float kMAX_STEP = 15.0f;

    // Life cycle.
    static void initialize();
    static void destroy();
    static cVeloManager* get();

    // Per frame.
    static void update();
    static void draw();
    static void begin();
    static void end();

    // The step of the frame in 1/60 s frames, from the manager's timer slot (unclamped).
    float measureStep();

    // The execution list.
    void addExecHandle(long handle);
    long eraseHandle(long handle);
    const std::vector<int32_t>& getExecList() const { return execList; }

    cVeloEffect* find(const char* stem) const;
    cVeloData* getData(cVeloEffect* effect);
    void load();
    void clearFontCacheAll();
    static long convCarId(long id);

    void setRival(long group, long number);
    void incRival();
    static long getRivalID(long group, long kind);

    // Registers the game's module types with the module server; the number registered.
    long attachMomentum();
    VlkMomServer* getMomentumServer() const;

    // Resident layouts (their own files).
    void FadeIn(float frames);
    void FadeOut(float frames);
    void BlackOut();
    void FadeReset();
    // FadeIn and FadeOut: a fade of that mode (cVeloFade's) over frames.
    void startFade(float frames, int32_t mode);
    bool isFadeFinish() const;
    void startLoadingScreen(bool shopCaption);
    void stopLoadingScreen();
    bool isLoadingScreen() const;
    void createMessageDialog();
    void disposeMessageDialog();

    // Members in order.
    std::vector<int32_t> execList;
    cVeloEffect* baseLayout = nullptr;
    cVelo2DCommunicate* statusIcon = nullptr;
    cVeloDatabase* database = nullptr;
    cVeloFade* fade = nullptr;
    cVeloEffect* loadingScreen = nullptr;
    cVeloMessageDialog* messageDialog = nullptr;
    cVeloEffect* challengeNotice = nullptr;
    cVeloEffect* loadingDialog = nullptr;
    float fadeFrames = 0.0f;
    int32_t rivalIndex = 0;
    int32_t rivalNumber = 0;
    int32_t rivalGroup = 0;
    _sSerial::_sSceneDatabase* loadingPicture = nullptr;
    int32_t timerId = -1;

    // What the last update measured and used (for the tests and the developer display).
    float lastStep = 0.0f;
    float lastClampedStep = 0.0f;

private:
    cVeloManager();
    ~cVeloManager();
    cVeloManager(const cVeloManager&) = delete;
    cVeloManager& operator=(const cVeloManager&) = delete;

    // The list as a walk began with it, in a buffer kept from frame to frame: a walk takes it
    // and gives it back, so a walk started inside another makes its own.
    std::vector<int32_t> _walkBuffer;

    void construct();
    void onUpdate();
    void onDraw();
    bool dropped(const cVeloEffect* effect) const;

    static const ResidentSteps* s_pResidentSteps;
};

extern cVeloManager* g_pVeloManager;
extern _sFontManager _FontManager;
extern _sFontDatabase _FontDB;
