#pragma once
// The renderer's one registry of shader groups. Loaders hand it their materials; it finds the
// group that owns a material's shader name (groups searched in the order added, the first hit
// wins), binds that shader, gives the material a fresh cShaderState and lets the group take it
// over; detach takes the callback and the shader state off again. Owns the groups. Main thread
// only.
#include <set>
#include <vector>

class _sModel;
class _sShader;
class cShaderConfig;
class cShaderGroup;
namespace _sSerial {
class _sSceneDatabase;
class _sState;
} // namespace _sSerial

class cShaderGroupManager
{
public:
    cShaderGroupManager() = default;
    ~cShaderGroupManager() { destroy(); }
    cShaderGroupManager(const cShaderGroupManager&) = delete;
    cShaderGroupManager& operator=(const cShaderGroupManager&) = delete;

    void initialize() {}
    // Takes the group over, giving it the manager's write-colour switch.
    void addShaderGroup(cShaderGroup* group);
    cShaderGroup* getShaderGroupByName(const char* shaderName) const;
    cShaderGroup* getShaderGroup(const _sShader* shader) const;
    bool isUseForPointSprite(const char* shaderName) const;
    const std::vector<cShaderGroup*>& getShaderGroups() const { return m_groups; }

    void setEnableWriteColor(bool on);
    bool isEnableWriteColor() const { return m_bWriteColor; }

    void attachShaderGroup(_sSerial::_sState* state, const cShaderConfig* config);
    void attachShaderGroup(_sSerial::_sSceneDatabase* database, const cShaderConfig* config);
    void attachShaderGroup(std::vector<_sModel*>& models, const cShaderConfig* config);
    void detachShaderGroup(_sSerial::_sState* state);
    void detachShaderGroup(_sSerial::_sSceneDatabase* database);
    void detachShaderGroup(std::vector<_sModel*>& models);
    static void enumState(const std::vector<_sModel*>& models,
                          std::set<_sSerial::_sState*>& states);

    // Destroys and deletes every group.
    void destroy();

private:
    std::vector<cShaderGroup*> m_groups;
    bool m_bWriteColor = true;
};
