#pragma once
// Named signed 32-bit options that the caller of an attach hands to a shader group: which
// texture set a car samples, the night and rain variants of a course, use by immediate
// primitives. A short list searched in order; keys are compared as text.
#include <cstdint>
#include <vector>

class cS32Parameter
{
public:
    cS32Parameter() = default;
    ~cS32Parameter() { destroy(); }
    cS32Parameter(const cS32Parameter&) = delete;
    cS32Parameter& operator=(const cS32Parameter&) = delete;

    // Copies the name with its terminating zero (null: the empty name).
    void initialize(const char* name, int32_t value);
    void destroy();
    const char* getName() const { return m_pName ? m_pName : ""; }
    int32_t getValue() const { return m_slValue; }
    void setValue(int32_t value) { m_slValue = value; }

private:
    char* m_pName = nullptr;
    int32_t m_slValue = 0;
};

class cShaderConfig
{
public:
    cShaderConfig() = default;
    virtual ~cShaderConfig() { destroy(); }
    cShaderConfig(const cShaderConfig&) = delete;
    cShaderConfig& operator=(const cShaderConfig&) = delete;

    // Overwrites the first parameter of that name, else appends one.
    void setS32(const char* key, int32_t value);
    int32_t getS32(const char* key, int32_t defaultValue) const;
    bool isExist(const char* key) const { return getParameter(key) != nullptr; }
    cS32Parameter* getParameter(const char* key) const;
    std::size_t getParameterNumber() const { return m_parameters.size(); }

    // A new configuration with the same parameters in the same order; the caller owns it.
    cShaderConfig* createClone() const;
    void destroy();
    void dump() const {}

private:
    std::vector<cS32Parameter*> m_parameters;
};
