#pragma once
// The layout system binding: the one object the host makes at start-up to tie the layout runtime
// to the engine. It starts the runtime's global state (heap, deferred-deletion list, module
// registry with the library's module types, the text-table library's classes and its "ztd"
// stream handler), keeps one adaptor environment per scene manager the layouts draw into, and a
// registry of the text tables the loaded data instances carry. Each frame the host brackets all
// trunk drawing with preTrunkDraw and postTrunkDraw:
//
//     NuvoVelotraSystem::initialize(1, mainScene, nullptr, 4096);
//     NuvoVelotraSystem::_pInstance->addSceneManager(hudScene, fontManager, false, 1);
//     // per frame: trunk->ServerExec(step) in the update phase, then
//     system->preTrunkDraw(); trunk->ServerDraw(); trunk->ServerPostExec(); system->postTrunkDraw();
//     // at shut-down
//     delete NuvoVelotraSystem::_pInstance; NuvoVelotraSystem::_pInstance = nullptr;
//
// Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "engine/render/gl/sSceneState.h"

class VlkDataInst;
class VlkMomServer;
class ZrHeap;
class _sFontManager;
class _sSceneManager;
namespace morvane {
class SerializeHandler;
}
namespace sarith_text_table_morvane {
class SarithTextTable;
}

class NuvoVelotraSystem
{
public:
    static constexpr uint32_t kSCENE_MANAGER_MAX = 48;
    // The object count that asks for the default deferred-deletion list length.
    static constexpr uint32_t kDEFAULT_OBJECT_COUNT_CODE = 0xFFFFFFFF;
    static constexpr uint32_t kDEFAULT_OBJECT_COUNT = 512;

    // Text-table registry key: ordered by name (byte-wise, a prefix first), then by instance.
    struct TextTableKey
    {
        std::string name;
        const VlkDataInst* inst;
        bool operator<(const TextTableKey& other) const;
    };
    using TextTableMap = std::map<TextTableKey, sarith_text_table_morvane::SarithTextTable*>;

    // The singleton, null until initialize.
    static NuvoVelotraSystem* _pInstance;

    // Constructs a system (object count 0xFFFFFFFF: 512 deletion slots) and makes it _pInstance.
    // A second call makes a second system and replaces _pInstance; the first one stays alive.
    static NuvoVelotraSystem* initialize(unsigned long heapId, _sSceneManager* defaultManager,
                                         _sFontManager* fontManager, unsigned long objectCount);

    NuvoVelotraSystem(unsigned long heapId, _sSceneManager* defaultManager,
                      unsigned long objectCount, _sFontManager* fontManager);
    // Empties the registries (their tables and databases are not destroyed), destroys every
    // adaptor environment and runtime object and shuts the runtime down.
    ~NuvoVelotraSystem();
    NuvoVelotraSystem(const NuvoVelotraSystem&) = delete;
    NuvoVelotraSystem& operator=(const NuvoVelotraSystem&) = delete;

    // ---- Scene managers ----
    // Takes the next entry and creates the manager's environment (the font manager bound to
    // it). False, with a diagnosis, for a null manager or when the 48 entries are used up.
    bool addSceneManager(_sSceneManager* manager, _sFontManager* fontManager, bool isDefault,
                         unsigned long envNumber);
    // Detaches the manager of that id from its environment, unbinds the font manager and empties
    // every entry of that manager; the entry count stays.
    void removeSceneManager(unsigned long id);
    // Begins the packet list of every enabled manager that has not begun it.
    void preTrunkDraw();
    // Draws the text of every enabled manager's font manager, then runs the deletion check.
    void postTrunkDraw();
    static void update() {}

    uint32_t getSceneManagerCount() const { return _sceneManagerCount; }
    uint8_t getDefaultSceneManagerId() const { return _defaultSceneManagerId; }
    // Entries at or beyond the table give null.
    _sSceneManager* getSceneManager(uint32_t entry) const;
    _sFontManager* getFontManager(uint32_t entry) const;

    // Enable bytes, by scene manager id (all 1 at start). A manager id outside the table has no
    // byte and always counts as enabled; writes to such ids are ignored.
    void setSceneManagerEnable(unsigned long id, bool enable);
    bool isSceneManagerEnable(unsigned long id) const;
    uint8_t* getEnableTable() { return _enable; }

    // ---- Module types ----
    // The library's module types into the registry, in table order; the number registered.
    static uint32_t initializeMomentums(VlkMomServer* server);
    uint32_t initializeMomentums();
    VlkMomServer* getMomentumServer() const { return _pMomServer; }
    ZrHeap* getHeap() const { return _pHeap; }

    // ---- Text tables ----
    // Key (the table's name, empty without one; inst). An existing key keeps its table; a null
    // table is not stored.
    void addSarithTextTable(VlkDataInst* inst, sarith_text_table_morvane::SarithTextTable* table);
    sarith_text_table_morvane::SarithTextTable* getSarithTextTable(const char* name,
                                                                   VlkDataInst* inst) const;
    void removeSarithTextTable(const char* name, VlkDataInst* inst);
    // Empties both user-data maps of every table registered for inst; the entries stay.
    void clearSarithTextTableContents(VlkDataInst* inst);
    const TextTableMap& getTextTableMap() const { return _textTables; }

    // ---- Switches of the adaptor layer ----
    // By camera index through the camera-group table; an index outside it, or one whose scene
    // manager has no environment, changes nothing and reads false.
    void setAutoPerPixel(unsigned long cameraIndex, bool on);
    bool isEnableAutoPerPixel(unsigned long cameraIndex) const;
    void attachCamera(unsigned long index);
    void setEnableAutoAttachCamera(bool on);
    bool isEnableAutoAttachCamera() const;
    void setParticleVertexBufferSize(unsigned long size);
    unsigned long getParticleVertexBufferSize() const;
    void setColorPalleteMax(unsigned char max);
    unsigned char getColorPalleteMax() const;

    // Layout blend code to the engine's equation and factors (codes 1 to 9; others write nothing).
    static void toKOBlendModeAndFactor(unsigned char code, _sSceneState::BLEND_MODE& mode,
                                       _sSceneState::BLEND_FACTOR& source,
                                       _sSceneState::BLEND_FACTOR& destination);

    // The developer performance display at a cell of the debug text grid, once a frame: bars of
    // the frame, CPU and GPU times and the primitive buffer (64-frame averages, taken anew on the
    // frames past the 64th whose count has bit 2 clear), drawn into the lowest of scene managers
    // 1 to 47 that has begun its packet list, and eight text lines. Without such a manager, or
    // with a view that cannot be undone, only the text is queued. Frame count 0 clears the
    // history.
    static void drawPerformance(unsigned long column, unsigned long row);

private:
    ZrHeap* _pHeap = nullptr;
    VlkMomServer* _pMomServer = nullptr;
    uint32_t _sceneManagerCount = 0;
    uint8_t _defaultSceneManagerId = 0;
    _sSceneManager** _ppSceneManager = nullptr; // [kSCENE_MANAGER_MAX]
    _sFontManager** _ppFontManager = nullptr;   // [kSCENE_MANAGER_MAX]
    uint8_t _enable[kSCENE_MANAGER_MAX] = {};
    TextTableMap _textTables;
    // The "ztd" handler this system registered, null when another one was already listed.
    morvane::SerializeHandler* _pHandler = nullptr;
};
