#pragma once
// Model objects that carry shadows into the renderer's shadow maps. A shadowing object builds,
// once, a shadow model over the shadow-casting shapes of its own models (sharing their display
// lists, drawn with "shadowMap" clones of their materials) and one shadow clipper per casting
// model; each frame it hands the clippers to the renderer and queues the shadow model into its
// shadow scene manager. Which shapes cast is the derived class's answer (the car object's rule).
// A shadow model object's models are shadow geometry already; it only adds clippers.
//
// The clippers and the renderer's light cameras belong to the renderer; it reaches them through
// the hook table below (null entries: no clippers are made or appended).
// Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "render/objects/cModelObject.h"

class cShadowClipper;

struct sShadowClipperHooks
{
    // A clipper boxing the header (its box, or its sphere) that follows the world matrix.
    cShadowClipper* (*create)(_sSerial::_sShapeHeader* header, _sSerial::_sMatrix34* world) = nullptr;
    // Destroys and deletes a clipper made by create.
    void (*release)(cShadowClipper* clipper) = nullptr;
    // The renderer's appendShadowClipper for shadow map 0, 1 or 2.
    bool (*append)(uint32_t shadowMap, cShadowClipper* clipper) = nullptr;
    void (*entryWorldMatrix)(cShadowClipper* clipper, _sSerial::_sMatrix34* world) = nullptr;
};

class cShadowingObject : public cModelObject
{
public:
    static inline sShadowClipperHooks s_hooks;
    // Hooks over the renderer's own clippers and light cameras (cRenderer::_pInstance at the
    // time of the call); the application installs them once the renderer exists.
    static sShadowClipperHooks rendererHooks();

    cShadowingObject() = default;
    ~cShadowingObject() override;

    void update(void*) override {}
    void draw(void*) override;
    void destroy() override;
    virtual bool isShadowShape(const _sSerial::_sShape* shape) const = 0;

    void createShadowModel(uint8_t shadowMapIndex);
    void setEnableDrawShadow(bool on) { m_bDrawShadow = on; }
    bool isEnableDrawShadow() const { return m_bDrawShadow; }
    void setEnableClipShadow(bool on) { m_bClipShadow = on; }
    bool isEnableClipShadow() const { return m_bClipShadow; }
    void setSceneManagerShadow(uint32_t id) { m_ulShadowSceneManagerID = id; }
    void setShadowMapIndex(uint8_t index) { m_ulShadowMapIndex = index; }
    uint32_t getShadowMapIndex() const { return m_ulShadowMapIndex; }
    _sModel* getShadowModel() const { return m_pShadowModel; }
    const std::vector<cShadowClipper*>& getClippers() const { return m_clippers; }
    const std::map<_sSerial::_sState*, _sSerial::_sState*>& getShadowMaterials() const
    {
        return m_shadowMaterials;
    }

protected:
    _sSerial::_sShapeHeader* m_pShadowHeader = nullptr;
    std::map<_sSerial::_sState*, _sSerial::_sState*> m_shadowMaterials;
    _sModel* m_pShadowModel = nullptr;
    bool m_bDrawShadow = true;
    bool m_bClipShadow = true;
    uint32_t m_ulShadowSceneManagerID = 16;
    std::vector<cShadowClipper*> m_clippers;
    uint32_t m_ulShadowMapIndex = 0;
};

class cShadowModelObject : public cModelObject
{
public:
    cShadowModelObject() = default;
    ~cShadowModelObject() override;

    bool arrange(const cShaderConfig* config, void* arg) override;
    void update(void*) override {}
    void draw(void*) override;
    void destroy() override;
    void entryWorldMatrix(_sSerial::_sMatrix34* m);
    void clip();
    void setShadowMapIndex(unsigned long index) { m_ulShadowMapIndex = uint32_t(index); }
    std::map<_sSerial::_sState*, _sSerial::_sState*>& getShadowMaterialMap()
    {
        return m_shadowMaterials;
    }
    const std::vector<cShadowClipper*>& getClippers() const { return m_clippers; }

private:
    std::map<_sSerial::_sState*, _sSerial::_sState*> m_shadowMaterials;
    std::vector<cShadowClipper*> m_clippers;
    uint32_t m_ulShadowMapIndex = 0;
    _sSerial::_sMatrix34* m_pAttachedWorld = nullptr;
};
