#pragma once
// One part of a car (body, wheels, lights, number plate, driver, combined objects) as a scene
// object: a shadowing model object whose casting shapes follow the car rule (shape name
// prefixes, then the material's shader), positioned by a locator (the parent part's world
// matrix, attached or its own, times two local matrices), with five groups of additive lamp
// materials found by name suffix whose opacity the car model sets each frame, a back-mirror copy
// with cloned, culling-mirrored materials, a sort-group offset and texture replacement for
// plates and stickers.
// Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "render/objects/cShadowingObject.h"

class cClonedMaterialModelObject;
class cPartsTexture;

class cCarObject : public cShadowingObject
{
public:
    static constexpr const char* s_szNonShadowCaster = "noshadow_";
    static constexpr const char* s_szShadowCaster = "shadow_";
    enum : uint32_t { kDYNAMIC_GROUPS = 5 };
    struct DynamicGroup
    {
        bool active = false;
        std::vector<_sSerial::_sState*> materials;
        uint8_t opacity = 0;
    };

    cCarObject();
    ~cCarObject() override;

    bool arrange(const cShaderConfig* config, void* arg) override;
    void update(void* carState) override;
    void draw(void*) override;
    void destroy() override;
    void setMaterial(cMaterial* material) override;
    void resetMaterial() override;
    bool isShadowShape(const _sSerial::_sShape* shape) const override { return _isShadowShape(shape); }
    virtual void createBackMirrorModel();
    virtual void drawBackMirrorModel(void*);

    static bool _isShadowShape(const _sSerial::_sShape* shape);
    // The dynamic group of a material (0 to 4), or -1 when it is static.
    static int32_t getDynamicGroup(const _sSerial::_sState* state);

    void updateMatrix();
    void updateMaterial();
    void entryWorldMatrix(_sSerial::_sMatrix34* m);
    _sSerial::_sMatrix34* getWorldMatrixPtr() { return m_pAttachedWorld ? m_pAttachedWorld : &m_worldMatrix; }
    bool hasBackMirrorModel() const { return m_pBackMirror != nullptr; }
    cClonedMaterialModelObject* getBackMirrorModel() const { return m_pBackMirror; }
    bool hasLocator() const { return m_bHasLocator; }
    void setLocator(cCarObject* parent, const _sSerial::_sMatrix34& locator)
    {
        m_bHasLocator = true;
        m_pLocatorParent = parent;
        m_locatorMatrix = locator;
    }
    void setLocalMatrix(const _sSerial::_sMatrix34& m) { m_localMatrix = m; }
    void setSortGroupOffset(uint16_t offset) { m_usSortGroupOffset = offset; }
    uint16_t getSortGroup() const;
    void updateAttachedMaterial(const cShaderConfig* config);
    bool hasShape(const _sSerial::_sShape* shape) const;
    void enumCurrentShape(std::set<_sSerial::_sShape*>& shapes) const;
    void enumCurrentShapeHeader(std::set<_sSerial::_sShapeHeader*>& headers) const;
    void enumCurrentMaterial(std::set<_sSerial::_sState*>& materials) const;
    void getMaterialMap(std::map<_sSerial::_sState*, _sSerial::_sState*>& map) const;
    void replaceTexture(cPartsTexture* texture);

    DynamicGroup& getDynamicGroupRef(uint32_t group) { return m_groups[group % kDYNAMIC_GROUPS]; }
    void setDynamicOpacity(uint32_t group, uint8_t opacity)
    {
        m_groups[group % kDYNAMIC_GROUPS].opacity = opacity;
    }

    bool m_bVisible = true;
    uint16_t m_usPartsID = 0xFFFF;
    uint32_t m_ulLocatorValue[2] = {0, 0};

private:
    void extractDynamicMaterials();

    _sSerial::_sMatrix34* m_pAttachedWorld = nullptr;
    bool m_bHasLocator = false;
    _sSerial::_sMatrix34 m_locatorMatrix;
    _sSerial::_sMatrix34 m_localMatrix;
    cCarObject* m_pLocatorParent = nullptr;
    cClonedMaterialModelObject* m_pBackMirror = nullptr;
    uint16_t m_usSortGroupOffset = 0;
    DynamicGroup m_groups[kDYNAMIC_GROUPS];
};
