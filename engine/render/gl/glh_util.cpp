// Makes GL textures from DDS images or raw pixels, loads ARB assembly programs, and compiles and
// links GLSL objects, reading files through _sStorage. Texture calls first create and bind a name,
// then upload what the DDS reader describes or convert raw pixels. Shader calls funnel into one
// generator per API, and the file variants load the text first. Nothing is kept between calls
// except the GL state they change: new textures and programs stay bound. The prototypes macro has
// to precede the GL headers, because the ARB entry points are called directly by name.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/glh_util.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "core/nuvoset/Platform.h"
#include "engine/render/gl/DdsImage.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/system/sStorage.h"

namespace {

// Holds no data members, so sharing one instance between callers carries nothing from one call to
// the next.
ko::glh_util g_glu;

// A raw image file holds its pixels from this byte on.
const size_t kRawFileOffset = 50;

void reportDds(ko::dds::Result result)
{
    nuvo::Platform::printf("[ko::glh_util] err: DDS image refused: %s\n",
                           ko::dds::resultText(result));
}

// Steps 1 and 2 of every texture creation: the target, a new name bound to it, clamped edges,
// linear filters and, with texture LOD control, base level 0.
void beginTexture(const void* image, size_t size, unsigned& target, unsigned& texture)
{
    // Only a header that reads correctly and has the cube map flag selects the cube target.
    // Anything else, raw pixels included, falls back to 2D, which is the target uploadRaw writes
    // to.
    ko::dds::Header header;
    const bool cube = ko::dds::readHeader(image, size, &header) == ko::dds::RESULT_OK
                      && (header.caps2 & ko::dds::kCAPS2_CUBEMAP);
    target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // Rows are tightly packed. With GL's default alignment of 4, a 3-pixel row of 3-byte texels
    // would be read as 12 bytes instead of 9. The setting is context state and stays changed after
    // the call.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    // Handed out before any image check, so callers receive a name even when the upload later
    // fails, and they own its deletion.
    texture = name;
    glBindTexture(target, name);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Neither filter samples mipmaps, so a texture with a single level is already complete. A
    // caller wanting mipmapping sets another minifying filter afterwards.
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (ko::g_glh_helper.bTextureLod)
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
}

GLenum faceTarget(const ko::dds::Image& image, uint32_t face)
{
    // The six cube face targets are consecutive GL values in the order +X, -X, +Y, -Y, +Z, -Z, so
    // face 3 gives the negative Y target.
    return image.cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GLenum(GL_TEXTURE_2D);
}

// Uploads level 0 of the 2D texture that beginTexture has just bound. Size counts the bytes
// available from pixels on; a surplus is ignored, a shortage is refused before anything is read.
bool uploadRaw(const void* pixels, size_t size, int width, int height)
{
    // The sign test comes first because the casts to unsigned would turn a negative size into a
    // huge one. The upper bound also limits the product computed below.
    if (width <= 0 || height <= 0 || uint32_t(width) > ko::dds::kMAX_DIMENSION
        || uint32_t(height) > ko::dds::kMAX_DIMENSION) {
        nuvo::Platform::printf("[ko::glh_util] err: raw image of %d by %d refused\n", width,
                               height);
        return false;
    }
    // Four bytes per pixel: a 2 by 2 image needs 16. Widening each factor before multiplying keeps
    // the product out of int arithmetic.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (size < bytes) {
        nuvo::Platform::printf(
            "[ko::glh_util] err: raw image of %d by %d needs %zu bytes, has %zu\n", width, height,
            bytes, size);
        return false;
    }
    // The swizzle goes into a copy because the caller's pixels are const. GL has taken its own
    // copy when glTexImage2D returns, so the buffer can be freed at once.
    unsigned char* copy = new unsigned char[bytes];
    const unsigned char* src = static_cast<const unsigned char*>(pixels);
    // Bytes A, R, G, B become R, G, B, A.
    for (size_t i = 0; i < bytes; i += 4) {
        copy[i] = src[i + 1];
        copy[i + 1] = src[i + 2];
        copy[i + 2] = src[i + 3];
        copy[i + 3] = src[i];
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, copy);
    delete[] copy;
    return true;
}

} // namespace

ko::glh_util* sGetGLU()
{
    return &g_glu;
}

namespace ko {

void glh_util::putConsoleSeparate(const char*, char) {}

// Returns a buffer only after a complete read; a short read counts as failure. On failure, length
// is left untouched, so callers test the pointer first.
char* glh_util::readWholeFile(const char* path, size_t* length)
{
    _sFileInfo info;
    _sStorage::openFile(path, &info);
    if (!info.pHandle)
        return nullptr;
    const long size = _sStorage::getFileSize(&info);
    char* buffer = nullptr;
    // The 16 extra bytes are zeroed after the read, so text is terminated and even an empty file
    // gives a valid, non-null buffer.
    if (size >= 0)
        buffer = new char[size_t(size) + 16];
    const unsigned long wanted = static_cast<unsigned long>(size);
    // An empty file skips the read. For a negative size no buffer was allocated, so the test stops
    // at the null pointer and the converted value of wanted is never used.
    if (buffer && (size == 0 || _sStorage::readFile(&info, buffer, wanted) == wanted)) {
        std::memset(buffer + size, 0, 16);
        *length = size_t(size);
    } else {
        delete[] buffer;
        buffer = nullptr;
    }
    // Reached on success and failure alike once the file is open, so the handle is closed on
    // either path.
    _sStorage::closeFile(&info);
    return buffer;
}

bool glh_util::createTextureFromMem(const void* image, size_t size, int width, int height,
                                    unsigned& target, unsigned& texture)
{
    // Runs before the null check so that target and texture are set on every return path.
    beginTexture(image, size, target, texture);
    if (!image)
        return false;
    // Without the DDS magic, the memory is raw pixels from its first byte, and width and height
    // describe it. For a DDS image those two arguments are ignored. The 50-byte offset of raw
    // files is applied by createTextureFromFile, not here.
    if (!dds::hasMagic(image, size))
        return uploadRaw(image, size, width, height);

    // Tells the reader which float formats this context supports, so the verdict on an image can
    // differ between machines.
    const dds::Caps caps = {g_glh_helper.bHalfFloatPixel, g_glh_helper.bTextureFloat};
    // The description is large (one record per level of every face); it lives on the heap.
    dds::Image* description = new dds::Image;
    const dds::Result result = dds::describeImage(image, size, caps, description);
    if (result != dds::RESULT_OK) {
        reportDds(result);
        delete description;
        return false;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(image);
    // Records cover the levels of all faces in one flat list. Each carries its own face, level
    // number and offset from the start of the image, so the loop needs no running position.
    for (uint32_t i = 0; i < description->levelRecords; ++i) {
        const dds::Level& level = description->levels[i];
        if (!level.upload)
            continue;
        const GLenum levelTarget = faceTarget(*description, level.face);
        // Compressed data needs its byte size passed explicitly, while for plain texels GL derives
        // it from dimensions, format and type.
        if (description->kind == dds::KIND_COMPRESSED)
            glCompressedTexImage2DARB(levelTarget, GLint(level.level), description->internalFormat,
                                      GLsizei(level.width), GLsizei(level.height), 0,
                                      GLsizei(level.size), bytes + level.offset);
        else
            glTexImage2D(levelTarget, GLint(level.level), GLint(description->internalFormat),
                         GLsizei(level.width), GLsizei(level.height), 0, description->format,
                         description->type, bytes + level.offset);
    }
    // GL's default maximum level is 1000, so a chain that stops early would count as incomplete
    // under a mipmapping filter. This sets the end of the chain to the level the description
    // gives.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, description->maxLevel);
    // A description can be valid and still have no uploadable level; that case is reported as
    // failure, though the texture name remains.
    const bool uploaded = description->uploads > 0;
    if (!uploaded)
        nuvo::Platform::printf("[ko::glh_util] err: DDS image has no level that can be uploaded\n");
    delete description;
    return uploaded;
}

bool glh_util::createTextureFromFile(const char* path, int width, int height, unsigned& target,
                                     unsigned& texture)
{
    size_t length = 0;
    char* data = readWholeFile(path, &length);
    if (!data) {
        nuvo::Platform::printf("[ko::glh_util] err: can not read texture file [%s]\n",
                               path ? path : "");
        // The file gave no image, but the caller still gets a 2D target and a fresh name, as with
        // a refused image.
        beginTexture(nullptr, 0, target, texture);
        return false;
    }
    bool ok = false;
    // DDS files go through createTextureFromMem, which starts the texture itself. The raw branch
    // must therefore call beginTexture on its own, and calling it before this test would create a
    // second name.
    if (dds::hasMagic(data, length)) {
        ok = createTextureFromMem(data, length, width, height, target, texture);
    } else {
        beginTexture(nullptr, 0, target, texture);
        // The length test guards the subtraction, which is unsigned: 20 - 50 would wrap to a huge
        // size. A 2 by 2 raw file needs at least 50 + 16 = 66 bytes.
        ok = length >= kRawFileOffset
             && uploadRaw(data + kRawFileOffset, length - kRawFileOffset, width, height);
        if (length < kRawFileOffset)
            nuvo::Platform::printf("[ko::glh_util] err: raw texture file [%s] too short\n", path);
    }
    delete[] data;
    return ok;
}

bool glh_util::createEmptyTextureFromMem(const void* header, size_t size, unsigned& target,
                                         unsigned& texture, unsigned long& blockSize,
                                         unsigned long& levels, unsigned long& width,
                                         unsigned long& height, bool& compressed, unsigned& format,
                                         int& type)
{
    // From here the outputs are filled in stages: target and texture always, dimensions and level
    // count once the header is understood, and the layout values only for a supported format.
    beginTexture(header, size, target, texture);
    if (!dds::hasMagic(header, size))
        return false;
    dds::Image* description = new dds::Image;
    const dds::Result result = dds::describeStorage(header, size, description);
    // An unsupported format still yields its dimensions and level count, so the caller can use
    // them although the call returns false.
    if (result == dds::RESULT_OK || result == dds::RESULT_UNSUPPORTED_FORMAT) {
        width = description->header.width;
        height = description->header.height;
        levels = description->levelCount;
    }
    if (result != dds::RESULT_OK) {
        reportDds(result);
        delete description;
        return false;
    }
    compressed = description->kind == dds::KIND_COMPRESSED;
    blockSize = description->blockSize;
    // Type is not written for compressed formats, which have no component type; the caller's value
    // stays as it was.
    if (compressed) {
        format = description->internalFormat;
        // One zero-filled buffer of the largest level serves every level.
        size_t largest = 0;
        for (uint32_t i = 0; i < description->levelRecords; ++i)
            if (description->levels[i].size > largest)
                largest = description->levels[i].size;
        // The parentheses zero the array. With levels of 2048, 512 and 128 bytes, one buffer of
        // 2048 serves all three, since each upload passes its own size.
        unsigned char* zeros = largest ? new unsigned char[largest]() : nullptr;
        for (uint32_t i = 0; i < description->levelRecords; ++i) {
            const dds::Level& level = description->levels[i];
            glCompressedTexImage2DARB(faceTarget(*description, level.face), GLint(level.level),
                                      description->internalFormat, GLsizei(level.width),
                                      GLsizei(level.height), 0, GLsizei(level.size), zeros);
        }
        delete[] zeros;
    } else {
        format = description->format;
        type = int(description->type);
        for (uint32_t i = 0; i < description->levelRecords; ++i) {
            const dds::Level& level = description->levels[i];
            if (!level.upload)
                continue;
            // A null pixel pointer makes GL allocate the level with undefined contents, so texels
            // must be supplied before they are sampled.
            glTexImage2D(faceTarget(*description, level.face), GLint(level.level),
                         GLint(description->internalFormat), GLsizei(level.width),
                         GLsizei(level.height), 0, description->format, description->type, nullptr);
        }
    }
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, description->maxLevel);
    const bool made = description->uploads > 0;
    delete description;
    return made;
}

// Loads program text into the caller's program if *program names one, otherwise into a new name.
// *program is written only on success, and the program stays bound to target either way.
bool glh_util::generateShader_LowLevel(unsigned target, int length, const char* text,
                                       unsigned* program)
{
    if (!text || !program || length < 0
        || (target != GL_VERTEX_PROGRAM_ARB && target != GL_FRAGMENT_PROGRAM_ARB))
        return false;
    GLuint name = 0;
    // A nonzero value that GL does not know as a program is treated like 0: a new name is
    // generated and replaces it on success.
    const bool generated = !(*program != 0 && glIsProgramARB(*program));
    if (generated)
        glGenProgramsARB(1, &name);
    else
        name = *program;
    glBindProgramARB(target, name);
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, length, text);
    GLint errorPosition = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    // GL reports position -1 when the string loaded without error; other values are the offset of
    // the error. A zero name means none could be generated.
    if (errorPosition == -1 && name != 0) {
        *program = name;
        return true;
    }
    // A name of the caller's is never deleted.
    if (generated && name != 0)
        glDeleteProgramsARB(1, &name);
    return false;
}

bool glh_util::createVertexShader_LowLevel(int length, const char* text, unsigned* program)
{
    return generateShader_LowLevel(GL_VERTEX_PROGRAM_ARB, length, text, program);
}

bool glh_util::createPixelShader_LowLevel(int length, const char* text, unsigned* program)
{
    return generateShader_LowLevel(GL_FRAGMENT_PROGRAM_ARB, length, text, program);
}

// Shared by both shader families: the member pointer selects the generator, and kind is passed
// through as its target or type. The text buffer is released here, so generators must be finished
// with it on return.
bool glh_util::generateFromFile(Generate generate, unsigned kind, const char* path, unsigned* out)
{
    size_t length = 0;
    char* text = readWholeFile(path, &length);
    if (!text)
        return false;
    // The generators take an int length; a larger file is refused, not cut short.
    const bool ok = length <= 0x7FFFFFFF && (this->*generate)(kind, int(length), text, out);
    delete[] text;
    return ok;
}

bool glh_util::generateShaderFromFile_LowLevel(unsigned target, const char* path, unsigned* program)
{
    return generateFromFile(&glh_util::generateShader_LowLevel, target, path, program);
}

bool glh_util::createVertexShaderFromFile_LowLevel(const char* path, unsigned* program)
{
    return generateShaderFromFile_LowLevel(GL_VERTEX_PROGRAM_ARB, path, program);
}

bool glh_util::createPixelShaderFromFile_LowLevel(const char* path, unsigned* program)
{
    return generateShaderFromFile_LowLevel(GL_FRAGMENT_PROGRAM_ARB, path, program);
}

namespace {

// Fetches the log and drops it, so a compile or link failure is visible to callers only as a false
// result.
void discardInfoLog(GLhandleARB object)
{
    GLint logLength = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &logLength);
    if (logLength <= 0)
        return;
    char* log = new char[size_t(logLength)];
    glGetInfoLogARB(object, logLength, nullptr, log);
    delete[] log;
}

} // namespace

// Compiles into the caller's object when it is a shader of the requested type, otherwise into a
// new one. *object changes only on success; a replaced object is not deleted here and remains the
// caller's.
bool glh_util::generateShader_HighLevel(unsigned type, int length, const char* text,
                                        unsigned* object)
{
    if (!text || !object || length < 0
        || (type != GL_VERTEX_SHADER_ARB && type != GL_FRAGMENT_SHADER_ARB))
        return false;
    GLhandleARB handle = 0;
    if (*object != 0) {
        // Zero matches neither constant tested below, so a query that GL rejects leaves the values
        // failing the test and a new object is made.
        GLint objectType = 0;
        GLint subType = 0;
        glGetObjectParameterivARB(*object, GL_OBJECT_TYPE_ARB, &objectType);
        glGetObjectParameterivARB(*object, GL_OBJECT_SUBTYPE_ARB, &subType);
        if (objectType == GL_SHADER_OBJECT_ARB && GLenum(subType) == type)
            handle = *object;
    }
    const bool created = handle == 0;
    if (created)
        handle = glCreateShaderObjectARB(type);
    if (handle == 0)
        return false;
    const GLcharARB* source = text;
    // With an explicit length GL does not look for a terminator, so text need not end in zero.
    const GLint sourceLength = length;
    glShaderSourceARB(handle, 1, &source, &sourceLength);
    glCompileShaderARB(handle);
    GLint compiled = 0;
    glGetObjectParameterivARB(handle, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    discardInfoLog(handle);
    if (compiled) {
        *object = handle;
        return true;
    }
    // An object made here is not handed out, so it is deleted; the caller's stays.
    if (created)
        glDeleteObjectARB(handle);
    return false;
}

bool glh_util::createVertexShader_HighLevel(int length, const char* text, unsigned* object)
{
    return generateShader_HighLevel(GL_VERTEX_SHADER_ARB, length, text, object);
}

bool glh_util::createPixelShader_HighLevel(int length, const char* text, unsigned* object)
{
    return generateShader_HighLevel(GL_FRAGMENT_SHADER_ARB, length, text, object);
}

bool glh_util::generateShaderFromFile_HighLevel(unsigned type, const char* path, unsigned* object)
{
    return generateFromFile(&glh_util::generateShader_HighLevel, type, path, object);
}

bool glh_util::createVertexShaderFromFile_HighLevel(const char* path, unsigned* object)
{
    return generateShaderFromFile_HighLevel(GL_VERTEX_SHADER_ARB, path, object);
}

bool glh_util::createPixelShaderFromFile_HighLevel(const char* path, unsigned* object)
{
    return generateShaderFromFile_HighLevel(GL_FRAGMENT_SHADER_ARB, path, object);
}

// Links a program object whose shaders the caller has already attached. A handle of another kind,
// such as a shader object, is rejected before linking.
bool glh_util::linkShader_HighLevel(unsigned program)
{
    GLint objectType = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_TYPE_ARB, &objectType);
    if (objectType != GL_PROGRAM_OBJECT_ARB)
        return false;
    glLinkProgramARB(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    discardInfoLog(program);
    return linked != 0;
}

} // namespace ko
