#pragma once
// The records a car model keeps besides its drawable objects: locator records read from the
// locator nodes of part scene files (where a part or a lamp sits and on which part it hangs) and
// functional records (lamps, plates, exhaust outlets), some of which carry a function object that
// follows the car each frame.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"

struct cCarState;

// What a lamp, a plate light or a configured effect does each frame.
class cCarPartsFuncInt
{
public:
    virtual ~cCarPartsFuncInt() {}
    virtual uint32_t getFlag() const = 0;
    virtual _sSerial::_sMatrix34* getMatrix() = 0;
    virtual void update(cCarState* state, const _sSerial::_sMatrix34& parent) = 0;
    virtual void destroy() = 0;
    virtual void draw() = 0;
    virtual void setSortGroupOffset(uint16_t offset) = 0;
};

// One locator or functional record.
struct cCarModelParts
{
    // Bits of attribute.
    static constexpr uint32_t kATTR_HAS_LOCATOR = 1u << 29; // the part's scene file has locators
    static constexpr uint32_t kATTR_DATABASE = 1u << 28;    // copied from a car database record
    static constexpr uint32_t kATTR_FUNCTIONAL = 1u << 27;  // made by the model from a locator

    // Bits of the low word of a locator record's id.
    static constexpr uint16_t kLOCATOR_BASE = 0xFD00;
    static constexpr uint16_t kWILD_TARGET = 0x80; // any part of the target's category
    static constexpr uint16_t kWILD_MOUNTED = 0x40;
    // More records would carry the index into the wildcard bits.
    static constexpr uint32_t kMAX_LOCATORS = 64;

    uint32_t id = 0; // low 16 bits the part id; a locator record holds the car id above
    uint32_t attribute = 0;
    char name[128] = {};
    uint16_t targetPartId = 0xFFFF;
    uint16_t mountedPartId = 0xFFFF;
    cCarPartsFuncInt* function = nullptr; // owned
    int32_t parameter = 0;
    _sSerial::_sMatrix34 localMatrix;

    cCarModelParts() = default;
    ~cCarModelParts() { delete function; }
    cCarModelParts(const cCarModelParts&) = delete;
    cCarModelParts& operator=(const cCarModelParts&) = delete;

    uint16_t partId() const { return uint16_t(id & 0xFFFF); }
};
