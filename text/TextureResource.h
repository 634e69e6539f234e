#pragma once
// A texture resource of a font database: the image of a scene database whose textures are the
// font's glyph pages (a glyph's page numbers them).

#include "core/morvane/Reflection.h"
#include "text/FilePrimitive.h"

namespace sarith {

class Libsarith;

#define TextureResource_FIELDS(F) F(STRUCT, FilePrimitive, file, "FilePrimitive", 1)

class TextureResource : public morvane::Object
{
    MORVANE_CLASS(sarith, TextureResource, morvane::Object, Libsarith)
};

} // namespace sarith
