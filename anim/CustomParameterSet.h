#pragma once
// The run-time view of one stored set of custom parameters inside a playing animation: the
// parameters by name and their values at a frame, either a given one or the set's current
// frame, which the animation writes on every update. The stored set is borrowed (the database
// owns it) and must outlive the view. Main thread only.
#include <cstdint>
#include <map>
#include <string>

namespace pelo {

class CustomParameterSetProperty;

class CustomParameterSet
{
public:
    // The id of no parameter: what a lookup of a missing name gives.
    static constexpr uint16_t kINVALID_ID = 0xFFFF;

    using NameMap = std::map<std::string, uint16_t>;

    explicit CustomParameterSet(CustomParameterSetProperty* property);
    ~CustomParameterSet();
    CustomParameterSet(const CustomParameterSet&) = delete;
    CustomParameterSet& operator=(const CustomParameterSet&) = delete;

    // The value of parameter id: its first curve at frame when it is animated, else its default.
    // An id at or above the parameter count (kINVALID_ID among them), a null parameter entry or
    // a missing set gives 0; an animated parameter without a first curve gives its default.
    float getValue(uint16_t id, float frame) const;
    float getValue(uint16_t id) const { return getValue(id, _frame); }
    float getValue(const std::string& name, float frame) const
    {
        return getValue(getID(name), frame);
    }
    float getValue(const std::string& name) const { return getValue(getID(name), _frame); }

    // The id of the first parameter of that name (exact, case included); kINVALID_ID when none.
    uint16_t getID(const std::string& name) const;
    // The number of parameters the view can reach: the stored count, capped below kINVALID_ID.
    uint16_t getParameterNumber() const;

    // Makes the set at target (storage for one set, not constructed) an equal and independent
    // copy sharing the stored set.
    void clone(CustomParameterSet* target) const;

    CustomParameterSetProperty* getProperty() const { return _pProperty; }
    const NameMap* getNameMap() const { return _pNameMap; }

    // The current frame; the owning animation writes it directly.
    float _frame = 0.0f;

private:
    CustomParameterSet() = default;

    CustomParameterSetProperty* _pProperty = nullptr;
    NameMap* _pNameMap = nullptr;
};

} // namespace pelo
