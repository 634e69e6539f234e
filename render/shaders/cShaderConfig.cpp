/*
 * Keeps named integers in a vector of heap-allocated parameters, each owning a copy of its name.
 * Writes and reads both go through getParameter, a linear text search, so a missing key yields the
 * caller's default and a repeated key changes the value in place.
 */
#include "render/shaders/cShaderConfig.h"

#include <cstring>

void cS32Parameter::initialize(const char* name, int32_t value)
{
    destroy();
    const char* text = name ? name : "";
    const std::size_t n = std::strlen(text);
    // The extra byte holds the terminating zero: a name of 2 characters takes 3 bytes.
    m_pName = new char[n + 1];
    std::memcpy(m_pName, text, n + 1);
    m_slValue = value;
}

void cS32Parameter::destroy()
{
    delete[] m_pName;
    m_pName = nullptr;
}

void cShaderConfig::setS32(const char* key, int32_t value)
{
    if (cS32Parameter* found = getParameter(key)) {
        found->setValue(value);
        return;
    }
    auto* parameter = new cS32Parameter();
    parameter->initialize(key, value);
    m_parameters.push_back(parameter);
}

int32_t cShaderConfig::getS32(const char* key, int32_t defaultValue) const
{
    const cS32Parameter* found = getParameter(key);
    return found ? found->getValue() : defaultValue;
}

cS32Parameter* cShaderConfig::getParameter(const char* key) const
{
    if (!key)
        return nullptr;
    for (cS32Parameter* parameter : m_parameters)
        if (std::strcmp(parameter->getName(), key) == 0)
            return parameter;
    return nullptr;
}

cShaderConfig* cShaderConfig::createClone() const
{
    auto* clone = new cShaderConfig();
    for (const cS32Parameter* parameter : m_parameters)
        clone->setS32(parameter->getName(), parameter->getValue());
    return clone;
}

void cShaderConfig::destroy()
{
    // The vector holds plain pointers, so clear alone would leak the parameters.
    for (cS32Parameter* parameter : m_parameters)
        delete parameter;
    m_parameters.clear();
}
