/*
 * Answers whether a profile can run, from a forced setting if there is one, otherwise from the GL
 * extension string, so a forced answer needs no GL context.
 */
#include "platform/cg/CgGL.h"

#include <GL/gl.h>

#include <cstring>

#include "platform/cg/Runtime.h"

namespace {

// Whether the extension string holds name as a whole word.
bool hasExtension(const char* extensions, const char* name)
{
    const std::size_t length = std::strlen(name);
    // A bare substring hit is not enough: the name may be the start of a longer extension's name,
    // so both neighbours must be a blank or an end of the string. p[-1] is read only when p is
    // past the start.
    for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool starts = p == extensions || p[-1] == ' ';
        const bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

} // namespace

bool cgGLIsProfileSupported(CGprofile profile)
{
    const int slot = cg::detail::profileSlot(profile);
    if (slot < 0)
        return false;
    switch (cg::detail::runtime().support[slot]) {
    case cg::test::Support::Supported:
        return true;
    case cg::test::Support::Unsupported:
        return false;
    case cg::test::Support::Ask:
        break;
    }
    // Without a current context GL answers null.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions)
        return false;
    if (profile == CG_PROFILE_ARBVP1)
        return hasExtension(extensions, "GL_ARB_vertex_program");
    if (profile == CG_PROFILE_ARBFP1)
        return hasExtension(extensions, "GL_ARB_fragment_program");
    return false;
}
