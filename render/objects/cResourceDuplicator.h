#pragma once
// Private copies for the objects that show one shared scene database: the duplicator of a model
// object makes, on first request, one deep copy of a shape header (its shapes given copies of
// their materials) or of a material, and hands the same copy out again. The cloned-material
// object shares another object's geometry and world matrices but draws its own copies of their
// headers and materials (the car's image in the back mirror, with mirrored culling).
// Main thread only.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "render/objects/cModelObject.h"

class cResourceDuplicator
{
public:
    // The renderer's spare texture, put into empty texture slots while a header copy is
    // initialised (a header with an empty slot does not initialise); null: none.
    typedef _sSerial::_sTexture* (*SpareTextureHook)();
    static inline SpareTextureHook s_pSpareTextureHook = nullptr;
    // The empty texture slots of a material that padTextureSlots filled with the spare texture.
    typedef std::vector<std::pair<_sSerial::_sState*, int32_t>> PaddedSlots;
    // Puts spare into every empty texture slot of the material and records the slot (nothing
    // without spare); clearPaddedSlots empties exactly those again, so a slot that held the
    // spare texture already (a map it also serves as) keeps it.
    static void padTextureSlots(_sSerial::_sState* material, _sSerial::_sTexture* spare,
                                PaddedSlots& padded);
    static void clearPaddedSlots(const PaddedSlots& padded);

    cResourceDuplicator() = default;
    // Frees the maps only; the owner calls destroy() first.
    ~cResourceDuplicator() = default;
    cResourceDuplicator(const cResourceDuplicator&) = delete;
    cResourceDuplicator& operator=(const cResourceDuplicator&) = delete;

    void initialize(_sSerial::_sSceneDatabase* database) { m_pSceneDatabase = database; }
    _sSerial::_sShapeHeader* getDuplicatedShapeHeader(const _sSerial::_sShapeHeader* source);
    _sSerial::_sState* getDuplicatedMaterial(const _sSerial::_sState* source);
    // The copy when one was made; never makes one.
    _sSerial::_sState* getExistingDuplicatedMaterial(const _sSerial::_sState* source) const;
    void destroy();
    void dumpDuplicatedMaterial() const;

    _sSerial::_sSceneDatabase* getSceneDatabase() const { return m_pSceneDatabase; }
    size_t getShapeHeaderCopyNumber() const { return m_headers.size(); }
    size_t getMaterialCopyNumber() const { return m_materials.size(); }

    // A deep clone of the header, its GL-side lists made with the spare texture standing in for
    // empty slots, the slots empty again afterwards; its shapes still name the source materials.
    static _sSerial::_sShapeHeader* cloneShapeHeader(const _sSerial::_sShapeHeader* source);

private:
    _sSerial::_sSceneDatabase* m_pSceneDatabase = nullptr;
    std::map<const _sSerial::_sShapeHeader*, _sSerial::_sShapeHeader*> m_headers;
    std::map<const _sSerial::_sState*, _sSerial::_sState*> m_materials;
};

class cClonedMaterialModelObject : public cModelObject
{
public:
    cClonedMaterialModelObject() = default;
    ~cClonedMaterialModelObject() override;

    using cModelObject::load;
    bool arrange(const cShaderConfig*, void*) override { return false; }
    void destroy() override;
    void setMaterial(cMaterial*) override {}
    void resetMaterial() override {}
    virtual bool load(const char*, void*) { return false; }
    // Builds the object from the models (which must outlive it); no database, no duplicator.
    virtual bool load(const std::vector<_sModel*>& sources);

    std::map<_sSerial::_sState*, _sSerial::_sState*>& getMaterialMap() { return m_materials; }
    void enumCurrentShape(std::set<_sSerial::_sShape*>& shapes) const;
    _sSerial::_sState* createClonedMaterial(const _sSerial::_sState* source) const;
    _sSerial::_sShapeHeader* createClonedShapeHeader(const _sSerial::_sShapeHeader* source) const;

private:
    std::map<_sSerial::_sShapeHeader*, _sSerial::_sShapeHeader*> m_headers;
    std::map<_sSerial::_sState*, _sSerial::_sState*> m_materials;
};
