#pragma once
// GL utility operations without state: ARB low-level programs and GLSL shader objects from text or
// files, GLSL program linking, and GL textures from DDS images or raw 32-bit pixels. Main thread
// only (GL context).
#include <cstddef>

namespace ko {

class glh_util
{
public:
    // Textures. The texture name and target are reported even when the image is refused (the
    // texture then has no storage); the result says whether storage was created. size is the
    // number of bytes readable at image: nothing beyond it is read.
    bool createTextureFromMem(const void* image, size_t size, int width, int height,
                              unsigned& target, unsigned& texture);
    // A file that does not begin with "DDS " holds raw pixels from byte 50.
    bool createTextureFromFile(const char* path, int width, int height, unsigned& target,
                               unsigned& texture);
    // Storage for every level a DDS header describes, without texel data; see the DDS reader for
    // the layout values reported.
    bool createEmptyTextureFromMem(const void* header, size_t size, unsigned& target,
                                   unsigned& texture, unsigned long& blockSize,
                                   unsigned long& levels, unsigned long& width,
                                   unsigned long& height, bool& compressed, unsigned& format,
                                   int& type);

    // ARB programs: target GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB; program is in-out.
    bool generateShader_LowLevel(unsigned target, int length, const char* text, unsigned* program);
    bool createVertexShader_LowLevel(int length, const char* text, unsigned* program);
    bool createPixelShader_LowLevel(int length, const char* text, unsigned* program);
    bool generateShaderFromFile_LowLevel(unsigned target, const char* path, unsigned* program);
    bool createVertexShaderFromFile_LowLevel(const char* path, unsigned* program);
    bool createPixelShaderFromFile_LowLevel(const char* path, unsigned* program);

    // GLSL objects: type GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB; object is in-out.
    bool generateShader_HighLevel(unsigned type, int length, const char* text, unsigned* object);
    bool createVertexShader_HighLevel(int length, const char* text, unsigned* object);
    bool createPixelShader_HighLevel(int length, const char* text, unsigned* object);
    bool generateShaderFromFile_HighLevel(unsigned type, const char* path, unsigned* object);
    bool createVertexShaderFromFile_HighLevel(const char* path, unsigned* object);
    bool createPixelShaderFromFile_HighLevel(const char* path, unsigned* object);
    bool linkShader_HighLevel(unsigned program);

    // Diagnostic listing of the loaders: prints nothing.
    void putConsoleSeparate(const char* text, char fill);

private:
    typedef bool (glh_util::*Generate)(unsigned kind, int length, const char* text, unsigned* out);
    // The text of the file at path handed to generate with kind and out; false when the file
    // cannot be read.
    bool generateFromFile(Generate generate, unsigned kind, const char* path, unsigned* out);
    // The whole file through _sStorage, zero-terminated in a buffer of its length + 16; null when
    // it cannot be read. The caller frees it with delete[].
    static char* readWholeFile(const char* path, size_t* length);
};

} // namespace ko

// The process-wide GL utility object.
ko::glh_util* sGetGLU();
