#include "anim/CustomParameterSet.h"

#include <new>

#include "anim/AnimCurve.h"
#include "anim/CustomParameter.h"

namespace pelo {

CustomParameterSet::CustomParameterSet(CustomParameterSetProperty* property)
    : _pProperty(property), _pNameMap(new NameMap)
{
    const uint16_t count = getParameterNumber();
    for (uint16_t id = 0; id < count; ++id) {
        const CustomParameter* parameter = _pProperty->_customParameterVector[id];
        // A null entry has no name; it stays reachable by id only (and gives 0).
        if (!parameter)
            continue;
        // emplace keeps the entry already there: the lower id keeps a shared name.
        _pNameMap->emplace(parameter->_name.getText(), id);
    }
}

CustomParameterSet::~CustomParameterSet()
{
    delete _pNameMap;
    _pNameMap = nullptr;
    _pProperty = nullptr;
}

uint16_t CustomParameterSet::getParameterNumber() const
{
    if (!_pProperty)
        return 0;
    const int size = _pProperty->_customParameterVector.getSize();
    // kINVALID_ID must name no parameter, so the last reachable id is one below it.
    if (size <= 0)
        return 0;
    return size >= int(kINVALID_ID) ? uint16_t(kINVALID_ID) : uint16_t(size);
}

uint16_t CustomParameterSet::getID(const std::string& name) const
{
    if (!_pNameMap)
        return kINVALID_ID;
    const auto found = _pNameMap->find(name);
    return found == _pNameMap->end() ? kINVALID_ID : found->second;
}

float CustomParameterSet::getValue(uint16_t id, float frame) const
{
    if (id >= getParameterNumber())
        return 0.0f;
    const CustomParameter* parameter = _pProperty->_customParameterVector[id];
    if (!parameter)
        return 0.0f;
    if (parameter->_bHasAnim && parameter->_curveVector.getSize() > 0)
        if (const AnimCurve* curve = parameter->_curveVector[0])
            return curve->calcValue(frame);
    return parameter->_defaultValue;
}

void CustomParameterSet::clone(CustomParameterSet* target) const
{
    if (!target)
        return;
    CustomParameterSet* copy = new (target) CustomParameterSet;
    copy->_pProperty = _pProperty;
    copy->_frame = _frame;
    copy->_pNameMap = _pNameMap ? new NameMap(*_pNameMap) : new NameMap;
}

} // namespace pelo
