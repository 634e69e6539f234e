#pragma once
// The car select test: the car selection preview (cCarSelector) driven as a selection screen
// drives it, without the game's screens. Three plain menus (maker, car, colour) follow the
// cabinet's up, down, accelerator and brake; the selector preloads cars by priority, changes
// cars and colours with its cross-fades, fades the car out on going back and turns the shown car
// slowly. Behind it the layout "Common_BG_m" plays through four backdrops, whose module lists
// follow the menu steps. Escape on the maker menu ends it.
#include <cstdint>
#include <string>
#include <vector>

#include "app/cSequence.h"
#include "ui/screens/cVeloBackGround.h"

class cCarSelector;
class cResourceStorage;

// A backdrop of one trunk of a loaded layout, held 927.05 units in front of its scene manager's
// camera (cRawVeloBack), whose branch 1 shows one of nine module lists.
class cVeloBack : public cRawVeloBack
{
public:
    enum MOMENTUM_LIST_ID : uint32_t {
        kMOMENTUM_LIST_DEFAULT = 0, // at start
        kMOMENTUM_LIST_MAKER = 1,   // while a maker is chosen
        kMOMENTUM_LIST_BACK = 2,    // after going back to the makers
        kMOMENTUM_LIST_COUNT = 9,
    };
    // The module index each list id shows.
    static constexpr uint32_t kMODULE_INDEX[kMOMENTUM_LIST_COUNT] = {0, 3, 4, 1, 2, 5, 6, 7, 8};
    static constexpr int32_t kBRANCH = 1;
    static constexpr uint32_t kLEAF = 1;

    cVeloBack() = default;
    ~cVeloBack() override = default;

    // Ids past the table do nothing; so does a backdrop without a trunk.
    void setCurrentMomentumList(MOMENTUM_LIST_ID id);
};

class seqCarSelectTest : public cSequence
{
public:
    enum STAGE : int32_t { STAGE_MAKER = 0, STAGE_CAR = 1, STAGE_COLOR = 2 };

    // The cabinet's trigger bits the menus read (cUi), and port 1's Return.
    static constexpr uint32_t kUI_ESCAPE = 0x8;
    static constexpr uint32_t kUI_DECIDE = 0x10;
    static constexpr uint32_t kUI_BACK = 0x20;
    static constexpr uint32_t kUI_UP = 0x800;
    static constexpr uint32_t kUI_DOWN = 0x1000;
    static constexpr uint32_t kPORT_RETURN = 0x20;

    // cCarSelector::initialize's arguments and the stand's course record.
    static constexpr unsigned long kLOADER_SLOTS = 8;
    static constexpr unsigned long kMODEL_SLOTS = 4;
    static constexpr const char* kSTAND = "Selector";
    static constexpr const char* kLAYOUT = "Common_BG_m";
    static constexpr unsigned long kLOAD_BUDGET_MS = 10;
    // The shown car turns by this many radians a frame of the engine's frame counter.
    static constexpr float kTURN_PER_FRAME = 0.02f;

    class cMenu
    {
    public:
        struct sItem
        {
            unsigned long id = 0;
            std::string text;
        };

        std::vector<sItem*> items;
        long cursor = 0;

        cMenu() = default;
        ~cMenu() { destroy(); }
        cMenu(const cMenu&) = delete;
        cMenu& operator=(const cMenu&) = delete;

        void initialize() { cursor = 0; }
        void appendItem(unsigned long id, const char* text);
        // Null when the cursor is past the end.
        const sItem* getSelectedItem() const;
        // Up and down of this frame, cyclically; both at once leave the cursor where it is.
        void update();
        bool isOnSelected() const;
        void draw(long, long) const {}
        void destroy();

        // (index + n - p + q) mod n; 0 for an empty menu.
        static long step(long index, long n, bool previous, bool next);
    };

    long cameraSlot = -1;
    cCarSelector* carSelector = nullptr;
    cResourceStorage* resourceStorage = nullptr;
    cVeloBack* backdrop1 = nullptr; // trunk 0, scene manager 12
    cVeloBack* backdrop2 = nullptr; // trunk 0, scene manager 9
    cVeloBack* backdrop3 = nullptr; // trunk 1, scene manager 12
    cVeloBack* backdrop4 = nullptr; // trunk 1, scene manager 9
    cMenu* makerMenu = nullptr;
    cMenu* carMenu = nullptr;
    cMenu* colorMenu = nullptr;
    int32_t stage = STAGE_MAKER;
    // The file VELO_GAMEPATH named for the layout, kept: its buffer is overwritten by the next call.
    std::string layoutPath;

    seqCarSelectTest() = default;
    ~seqCarSelectTest() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // Asks the selector for a car with its default parts set; a car index past the maker's cars
    // is ignored.
    void requestLoadResource(unsigned short maker, unsigned short car, unsigned long loadPriority);
    void dumpTrunkStatus() const {}
    void dumpTrunkControl() const {}

    // The preload priority of maker j of n: n / 2 - min(j, n - 1 - j) - 1, unsigned, so the
    // middle maker of an odd count wraps to 0xFFFFFFFF.
    static uint32_t preloadPriority(uint32_t makers, uint32_t maker);
    // maker x 256 + car of the two menus' cursors; false when either has no item there.
    bool selectedCar(uint16_t* carId) const;

private:
    // Backdrops 3, 4, 1 and 2, the storage, the selector, the menus: what onExit frees.
    void release();
    void tickMaker(uint32_t ui);
    void tickCar(uint32_t ui);
    void tickColor(uint32_t ui);
    void createBackdrops();
    void selectFrontList(cVeloBack::MOMENTUM_LIST_ID id);
};
