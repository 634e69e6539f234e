#pragma once
// One ready material per effect shader for immediate primitives, which have no scene database
// to name a shader through: 19 materials attached as primitive materials ("USE_FOR_PRIMITIVE"),
// so that the effect group draws them through its primitive callback. A primitive's attribute
// refers to one of them; code that needs its own textures or parameters takes a clone. Main
// thread only.
#include <cstdint>

class cShaderGroupManager;
namespace _sSerial {
class _sState;
}

class cPrimitiveShaderPreset
{
public:
    enum SHADER_ID : uint32_t {
        kADD = 0,
        kADD_OL,
        kADD_GG,
        kADD_OL_GG,
        kADD_GG_A,
        kEF,
        kEF_A,
        kEF_GG,
        kEF_GG_ADD,
        kEF_GG_BLEND,
        kNEGAPOSI_A,
        kBRILLIANCY_A,
        kSHIMMER,
        kMONOCHROME,
        kSMOKE_M,
        kSMOKE_V,
        kSCAR,
        kYUV_COMPOSER,
        kSMOKE,
        kSHADER_ID_NUMBER,
    };
    static const char* const s_aszShaderName[kSHADER_ID_NUMBER];

    cPrimitiveShaderPreset() = default;
    ~cPrimitiveShaderPreset() { destroy(); }
    cPrimitiveShaderPreset(const cPrimitiveShaderPreset&) = delete;
    cPrimitiveShaderPreset& operator=(const cPrimitiveShaderPreset&) = delete;

    void initialize(cShaderGroupManager* manager);
    // The shared preset of an id; null for an id outside the table or before initialize.
    _sSerial::_sState* getState(uint32_t id) const;
    // A deep copy attached anew; the caller owns it and gives it back through destroyClonedState.
    _sSerial::_sState* createClonedState(uint32_t id) const;
    void destroyClonedState(_sSerial::_sState* state) const;
    void destroy();
    cShaderGroupManager* getShaderGroupManager() const { return m_pManager; }

private:
    cShaderGroupManager* m_pManager = nullptr;
    _sSerial::_sState* m_apState[kSHADER_ID_NUMBER] = {};
};
