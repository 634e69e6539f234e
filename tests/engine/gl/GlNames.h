#pragma once
// The GL buffer and texture names a scene database holds once uploaded, and how many of them GL
// still knows: the drawing tests check that a release gives every one of them back.
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"

namespace gltest {

struct GlNames
{
    std::vector<GLuint> buffers;
    std::vector<GLuint> textures;
};

inline void addNames(GlNames& names, const _sSerial::_sSceneDatabase* db)
{
    for (int i = 0; i < db->getGeometryNumber(); ++i)
        if (db->getGeometry(i)->vertexBufferObjectID)
            names.buffers.push_back(db->getGeometry(i)->vertexBufferObjectID);
    for (int i = 0; i < db->getDisplayListNumber(); ++i)
        if (db->getDisplayList(i)->indexBufferObjectID)
            names.buffers.push_back(db->getDisplayList(i)->indexBufferObjectID);
    for (int i = 0; i < db->getTextureImageNumber(); ++i)
        if (db->getTextureImage(i)->glTextureName)
            names.textures.push_back(db->getTextureImage(i)->glTextureName);
}

inline GlNames namesOf(const _sSerial::_sSceneDatabase* db)
{
    GlNames names;
    addNames(names, db);
    return names;
}

// How many of the names GL still holds as live buffers and textures.
inline int liveCount(const GlNames& names)
{
    int live = 0;
    for (GLuint name : names.buffers)
        live += glIsBuffer(name) == GL_TRUE;
    for (GLuint name : names.textures)
        live += glIsTexture(name) == GL_TRUE;
    return live;
}

} // namespace gltest
