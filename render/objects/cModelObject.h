#pragma once
// The game's drawable scene object: one model per shape header of a scene database, all moved by
// one world matrix and queued into one scene manager. Each object draws private copies of the
// headers and materials (a resource duplicator per load), so objects over one shared database
// change materials, sort groups, culling and depth bias on their own. Material sets (cMaterial)
// are clones of every material of a database, bound to their shader groups, that an object puts
// on its shapes by material name and takes off again.
//
//     cModelObject object;
//     object.load(storage.getSceneDatabase("car.efo"), &config, nullptr);  // borrowed database
//     object.getWorldMatrix() = where;   // every model follows
//     object.draw(nullptr);              // each frame, while its scene manager collects
//     object.destroy();                  // back to unloaded; may load again
//
// In the background: loadRequest(job, path) reads the file's bytes on a job worker; once the job
// is done the owner calls completeLoadRequest(config) on the main thread, which makes the
// database, the duplicator and the models (GL work stays on the main thread).
//
// Main thread only, except the job's file read.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/math/sMatrix34.h"

namespace _sSerial {
class _sSceneDatabase;
class _sShape;
class _sShapeHeader;
class _sState;
class _sTexture;
} // namespace _sSerial

class _sModel;
class cJobDesc;
class cShaderConfig;
class cResourceDuplicator;

// A material set: owned clones of every material of one database, bound to their groups.
class cMaterial
{
public:
    cMaterial() = default;
    // Frees the array only; owners call destroy() first.
    ~cMaterial() = default;
    cMaterial(const cMaterial&) = delete;
    cMaterial& operator=(const cMaterial&) = delete;

    void load(_sSerial::_sSceneDatabase* database, const cShaderConfig* config);
    // The first clone whose name (or full name) is exactly the text; null when none.
    _sSerial::_sState* getState(const char* name) const;
    _sSerial::_sState* getStateByFullName(const char* fullName) const;
    void destroy();
    void dump() const;
    const std::vector<_sSerial::_sState*>& getStates() const { return m_states; }

private:
    std::vector<_sSerial::_sState*> m_states;
};

class cModelObject
{
public:
    // The renderer's texture pre-loader (it draws a texture once so that the driver uploads it);
    // null: textures are not pre-loaded.
    typedef void (*CacheTextureHook)(_sSerial::_sTexture* texture);
    static inline CacheTextureHook s_pCacheTextureHook = nullptr;

    cModelObject();
    virtual ~cModelObject();
    cModelObject(const cModelObject&) = delete;
    cModelObject& operator=(const cModelObject&) = delete;

    // Reads the file (an empty path reads nothing) and arranges; false when no database.
    virtual bool load(const char* path, const cShaderConfig* config, void* arg);
    // The caller keeps owning the database (not null); always true.
    virtual bool load(_sSerial::_sSceneDatabase* database, const cShaderConfig* config, void* arg);
    // Queues the file read on the application's job queue (an arranged object is destroyed
    // first); the caller keeps path alive until the job has run, and the job until the request
    // is completed or the object destroyed. False when the job is refused.
    virtual bool loadRequest(cJobDesc* job, char* path);
    virtual bool arrange(const cShaderConfig* config, void* arg);
    virtual void update(void*) {}
    virtual void draw(void*);
    virtual void destroy();
    virtual void setMaterial(cMaterial* material);
    virtual void resetMaterial();

    // Main thread, once the job of loadRequest is done: makes the database from the bytes read,
    // the duplicator and the models. False when the job read nothing usable (the object stays
    // unloaded) or the job has not finished.
    bool completeLoadRequest(const cShaderConfig* config);

    _sSerial::_sSceneDatabase* getSceneDatabase() const { return m_pSceneDatabase; }
    void setSortGroup(uint16_t group);
    void addSortGroup(int16_t delta);
    void setDepthBias(int8_t bias, float rate);
    void inverseBackFaceCulling();
    void cacheTexture();
    bool hideModelByFooter(const char* suffix, bool hide);
    static bool isBeginWith(const char* text, const char* prefix);
    static bool isTerminateWith(const char* text, const char* suffix);

    bool isLoaded() const { return m_bLoaded; }
    bool isArranged() const { return m_bArranged; }
    const char* getFileName() const { return m_pFileName; }
    std::vector<_sModel*>& getModels() { return m_models; }
    const std::vector<_sModel*>& getModels() const { return m_models; }
    _sSerial::_sMatrix34& getWorldMatrix() { return m_worldMatrix; }
    cResourceDuplicator* getResourceDuplicator() const { return m_pDuplicator; }

    // The job of loadRequest, on a worker: copies the path and reads the file's bytes.
    static int32_t loadModel(cJobDesc* job);

    bool m_bCulling = false;
    uint32_t m_ulSceneManagerID = 12;

protected:
    void setFileName(const char* name);
    void freeFileName();
    // The distinct materials of every shape of every model, in address order.
    void collectMaterials(std::vector<_sSerial::_sState*>& out) const;

    char* m_pFileName = nullptr;
    bool m_bLoaded = false;
    bool m_bArranged = false;
    std::vector<_sModel*> m_models;
    _sSerial::_sSceneDatabase* m_pSceneDatabase = nullptr;
    bool m_bBorrowed = false;
    _sSerial::_sMatrix34 m_worldMatrix;
    cResourceDuplicator* m_pDuplicator = nullptr;
    std::map<_sSerial::_sShape*, _sSerial::_sState*> m_arrangedMaterials;

private:
    // Written by the job before its last step; read on the main thread after the job is done.
    std::string m_requestBytes;
    bool m_bRequestRead = false;
    cJobDesc* m_pRequest = nullptr;
};
