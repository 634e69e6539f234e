#pragma once
// The eight screen packs, one per pack type, made once at start-up; one of them is current.
// The sequences select, initialise and destroy the current pack and reach it through the typed
// getters, which answer null while another type is current. The sequence manager updates and
// draws the current, initialised pack every frame before the layout manager's own update and
// draw. Main thread only.
#include <cstdint>
#include <vector>

class cVeloPack;
class cVeloEntryPack;
class cVeloRivalPack;
class cVeloGamePack;

class cVeloPackManager
{
public:
    enum AP_TYPE : int32_t {
        AP_NONE = 0,
        AP_ADV = 1,
        AP_ENTRY = 2,
        AP_3 = 3,
        AP_RIVAL = 4,
        AP_GAME = 5,
        AP_SHOP = 6,
        AP_7 = 7,
        AP_TYPES = 8,
    };

    std::vector<cVeloPack*> packs; // indexed by type
    cVeloPack* current = nullptr;
    int32_t currentType = AP_NONE;
    float timeRate = 0.0f;

    // ---- The singleton ----
    static cVeloPackManager* get();
    // Makes the manager and its eight packs; a second call does nothing.
    static void initialize();
    static void destroy();
    static float getTimeRate();

    // ---- The current pack ----
    void setCurrent(AP_TYPE type);
    cVeloPack* getCurrent(AP_TYPE type) const;
    // The attract and shop packs are plain packs until their screens come.
    cVeloPack* getAdvPack() const { return getCurrent(AP_ADV); }
    cVeloEntryPack* getEntryPack() const;
    cVeloRivalPack* getRivalPack() const;
    cVeloGamePack* getGamePack() const;
    cVeloPack* getShopPack() const { return getCurrent(AP_SHOP); }
    int32_t getCurrentType() const { return currentType; }
    void destroyCurrent();
    void resetCurrent();

    // ---- Frames ----
    void update();
    void draw();

    void clear();

private:
    cVeloPackManager() = default;
    ~cVeloPackManager();
};

extern cVeloPackManager* g_pVeloPackManager;
