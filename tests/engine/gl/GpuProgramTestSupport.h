#pragma once
// Helpers of the program and constant-table drawing tests: the NV parameter entry points of the
// extension helper pointed at recording functions that forward to the ARB environment calls
// (Mesa has neither NV entry point), and register read-back.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <vector>

#include "engine/render/gl/glh_helper.h"

namespace gltest {

// One call of a recorded NV entry point.
struct ParameterCall
{
    GLenum target;
    GLuint index;
    GLsizei count;
};

inline std::vector<ParameterCall>& nvCalls()
{
    static std::vector<ParameterCall> calls;
    return calls;
}

inline std::vector<ParameterCall>& bulkCalls()
{
    static std::vector<ParameterCall> calls;
    return calls;
}

inline void forwardToEnvironment(GLenum target, GLuint index, GLsizei count, const GLfloat* data)
{
    for (GLsizei i = 0; i < count; ++i)
        glProgramEnvParameter4fvARB(target, index + GLuint(i), data + 4 * i);
}

inline void recordProgramParametersNV(GLenum target, GLuint index, GLsizei count,
                                      const GLfloat* data)
{
    nvCalls().push_back({target, index, count});
    forwardToEnvironment(target, index, count, data);
}

inline void recordProgramEnvParametersNV(GLenum target, GLuint index, GLsizei count,
                                         const GLfloat* data)
{
    bulkCalls().push_back({target, index, count});
    forwardToEnvironment(target, index, count, data);
}

// While alive, the helper reports the NV program-parameter entry point (nv) and the bulk
// environment-parameter extension (bulk), both recording, or neither of them (flag clear, entry
// null); everything is put back at the end.
class NvParameterScope
{
public:
    NvParameterScope(bool nv, bool bulk)
    {
        ko::glh_helper& helper = ko::g_glh_helper;
        savedNvFlag = helper.bNVProgramParameters;
        savedBulkFlag = helper.bNVGpuProgramParameters;
        savedBulkEntry = helper.pglProgramEnvParameters4fvNV;
        slot = findSlot();
        if (slot >= 0)
            savedNvEntry = helper.apGroupEntry[slot];
        helper.bNVProgramParameters = nv;
        if (slot >= 0)
            helper.apGroupEntry[slot] =
                nv ? reinterpret_cast<void*>(&recordProgramParametersNV) : nullptr;
        helper.bNVGpuProgramParameters = bulk;
        helper.pglProgramEnvParameters4fvNV =
            bulk ? reinterpret_cast<void*>(&recordProgramEnvParametersNV) : nullptr;
        nvCalls().clear();
        bulkCalls().clear();
    }
    ~NvParameterScope()
    {
        ko::glh_helper& helper = ko::g_glh_helper;
        helper.bNVProgramParameters = savedNvFlag;
        helper.bNVGpuProgramParameters = savedBulkFlag;
        helper.pglProgramEnvParameters4fvNV = savedBulkEntry;
        if (slot >= 0)
            helper.apGroupEntry[slot] = savedNvEntry;
    }
    NvParameterScope(const NvParameterScope&) = delete;
    NvParameterScope& operator=(const NvParameterScope&) = delete;

    // Whether the NV entry point could be pointed at the recorder.
    bool hasSlot() const { return slot >= 0; }

private:
    // The table slot the helper answers "glProgramParameters4fvNV" from, found by marking each
    // slot in turn.
    static int findSlot()
    {
        ko::glh_helper& helper = ko::g_glh_helper;
        static int marker = 0;
        for (int i = 0; i < ko::glh_helper::kGROUP_ENTRY_POINTS; ++i) {
            void* const saved = helper.apGroupEntry[i];
            helper.apGroupEntry[i] = &marker;
            const bool found = helper.getEntryPoint("glProgramParameters4fvNV") == &marker;
            helper.apGroupEntry[i] = saved;
            if (found)
                return i;
        }
        return -1;
    }

    bool savedNvFlag = false;
    bool savedBulkFlag = false;
    void* savedBulkEntry = nullptr;
    void* savedNvEntry = nullptr;
    int slot = -1;
};

using Register = std::array<float, 4>;

inline Register localRegister(GLenum target, GLuint index)
{
    Register r{};
    glGetProgramLocalParameterfvARB(target, index, r.data());
    return r;
}

inline Register envRegister(GLenum target, GLuint index)
{
    Register r{};
    glGetProgramEnvParameterfvARB(target, index, r.data());
    return r;
}

// Sets registers first .. first + count - 1 of the bound program (local) and of the target
// (environment) to a value no setter writes, so that a test sees which ones it wrote.
inline void fillRegisters(GLenum target, GLuint first, GLuint count, float value)
{
    const GLfloat fill[4] = {value, value, value, value};
    for (GLuint i = 0; i < count; ++i) {
        glProgramLocalParameter4fvARB(target, first + i, fill);
        glProgramEnvParameter4fvARB(target, first + i, fill);
    }
}

} // namespace gltest
