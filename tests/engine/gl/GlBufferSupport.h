#pragma once
// Buffer objects as GL itself knows them, for the tests of what an upload makes and releases.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <set>

namespace gltest {

// Every buffer name GL knows among the first few thousand: what an upload left behind.
inline std::set<GLuint> liveBuffers()
{
    std::set<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name) {
        if (glIsBufferARB(name))
            names.insert(name);
    }
    return names;
}

} // namespace gltest
