#pragma once
// One owner's private copies of the materials, shape headers and skeletons of a shared scene
// database, and which of those materials have a shader group of the renderer attached. The
// database stays shared and is not owned; the clones live until the pointer dies. Shapes of a
// cloned header are ordered by draw group (opaque, punch-through, transparent), the display lists
// stay shared. Main thread only.
#include <map>
#include <set>
#include <string>
#include <vector>

class cShaderConfig;
namespace _sSerial {
class _sSceneDatabase;
class _sShapeHeader;
class _sSkeleton;
class _sState;
} // namespace _sSerial

class cSceneDatabasePtr
{
public:
    // A map from a source object of the database to the owner's clone; releases every clone in
    // key order when it dies, leaving the sources alone.
    template <class T>
    class Clones
    {
    public:
        Clones() = default;
        virtual ~Clones();
        Clones(const Clones&) = delete;
        Clones& operator=(const Clones&) = delete;

        T* find(const T* source) const
        {
            const auto found = map.find(source);
            return found == map.end() ? nullptr : found->second;
        }

        std::map<const T*, T*> map;
    };

    cSceneDatabasePtr() = default;
    // Detaches every attached material, clears the excluded names, then releases the skeleton,
    // shape-header and material clones in that order.
    virtual ~cSceneDatabasePtr();
    cSceneDatabasePtr(const cSceneDatabasePtr&) = delete;
    cSceneDatabasePtr& operator=(const cSceneDatabasePtr&) = delete;

    // Clones what is not cloned yet; the skeleton clones are appended to aCloneSkeleton on every
    // call. A null database changes nothing.
    void createClones(_sSerial::_sSceneDatabase* database);
    // Collects the database's materials whose shader name is not excluded and that have no
    // shader yet, then attaches them: a material whose shader name names no group takes the
    // fallback name and the user parameter "nuvoSA_air" (0, 0, 0, 0) first. Always true.
    bool setShader(_sSerial::_sSceneDatabase* database, const cShaderConfig* config,
                   const char* fallback);
    bool setShader(const cShaderConfig* config, const char* fallback);
    // Detaches everything and attaches again with the stored configuration and "bg".
    bool resetShader();
    bool clearShader();
    // Detaches and drops the attached materials whose name begins with prefix.
    void detachShader(const std::string& prefix);

    _sSerial::_sSceneDatabase* pDatabase = nullptr;
    std::vector<_sSerial::_sSkeleton*> aCloneSkeleton;
    std::vector<_sSerial::_sState*> aShadedState;
    Clones<_sSerial::_sState> clonesState;
    Clones<_sSerial::_sShapeHeader> clonesShapeHeader;
    Clones<_sSerial::_sSkeleton> clonesSkeleton;
    std::set<std::string> setNoShader;
    const cShaderConfig* pShaderConfig = nullptr;

private:
    void detachAll();
};
