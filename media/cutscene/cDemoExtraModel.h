#pragma once
// Loose scene objects of a cut (props, doors, debris): a scene file drawn as one standard model
// per shape header with the plain alpha-blended shaders, and, animated, moved by a node track
// (node "<name>" moves the model "<name>_Shape") with the opacity of a material track applied to
// the states named after its materials. Colours of a material track are not applied.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/cutscene/cDemoResource.h"

class _sModel;
class _sSceneManager;
namespace _sSerial {
class _sSceneDatabase;
class _sState;
} // namespace _sSerial

class cDemoExtraModel
{
public:
    _sSerial::_sSceneDatabase* database = nullptr;
    std::vector<_sModel*> models;

    cDemoExtraModel() = default;
    virtual ~cDemoExtraModel();
    cDemoExtraModel(const cDemoExtraModel&) = delete;
    cDemoExtraModel& operator=(const cDemoExtraModel&) = delete;

    // False, nothing to draw, when the file is no scene file.
    bool initialize(const char* modelFile);
    _sModel* getModel(int32_t i) const;
    int32_t getModelCount() const { return int32_t(models.size()); }
    void draw(_sSceneManager* manager) const;
    virtual void terminate();
};

class cDemoExtraModelAnimated : public cDemoExtraModel
{
public:
    static constexpr uint32_t kENDED = 0x1;

    cDemoAnimResource anim;
    cDemoAnimIterator iterator;
    std::vector<int32_t> nodeMap; // model index per animation node, -1 for none
    cDemoMaterialResource material;
    std::vector<_sSerial::_sState*> states; // per material track, null where none matched
    int32_t frame = 0;
    uint32_t flags = 0;

    ~cDemoExtraModelAnimated() override;
    // The node track is needed (false without it, or without the model); the material track
    // only when named (an empty name or null: none).
    bool initialize(const char* modelFile, const char* animFile, const char* materialFile);
    bool initialize(const char* modelFile, const uint8_t* animBytes, size_t animLength,
                    const uint8_t* materialBytes, size_t materialLength);
    // Shows frame (seeking unless it follows the previous one); the frame shown.
    int32_t update(int32_t showFrame);
    void setFrame(int32_t f);
    void resetFrame();
    void terminate() override;

private:
    bool prepare(bool modelOk, bool animOk);
    void plainUpdate();
};
