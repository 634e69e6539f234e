#pragma once
// A shader root of the test's own: a temporary folder with the "shader/Cg/{vs,ps,inc}" layout
// that NUVO_DIR points at while the object lives, and program texts that GL accepts and whose
// "#var " lines the constant tables read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/gl/sShaderManager.h"

namespace shaderroot {

// A vertex program: position from attribute 0, the camera-position constant as colour.
inline std::string vertexText(const std::string& name)
{
    return "!!ARBvp1.0\n"
           "# "
           + name
           + "\n"
             "#var float4 _Input.Position : $vin.POSITION : POSITION : 0 : 1\n"
             "#var float4 vCameraPosition :  : c[0] : 1 : 1\n"
             "PARAM c[1] = { program.local[0] };\n"
             "MOV result.position, vertex.attrib[0];\n"
             "MOV result.color, c[0];\n"
             "END\n";
}

inline std::string fragmentText(const std::string& name)
{
    return "!!ARBfp1.0\n"
           "# "
           + name
           + "\n"
             "MOV result.color, fragment.color;\n"
             "END\n";
}

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

class ShaderRoot
{
public:
    ShaderRoot()
    {
        char pattern[] = "/tmp/shader_root_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        path = pattern;
        for (const char* folder :
             {"/shader", "/shader/Cg", "/shader/Cg/vs", "/shader/Cg/ps", "/shader/Cg/inc"})
            mkdir((path + folder).c_str(), 0755);
        const char* nuvo = std::getenv("NUVO_DIR");
        hadNuvoDir = nuvo != nullptr;
        savedNuvoDir = nuvo ? nuvo : "";
        setenv("NUVO_DIR", path.c_str(), 1);
    }
    ~ShaderRoot()
    {
        if (hadNuvoDir)
            setenv("NUVO_DIR", savedNuvoDir.c_str(), 1);
        else
            unsetenv("NUVO_DIR");
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    ShaderRoot(const ShaderRoot&) = delete;
    ShaderRoot& operator=(const ShaderRoot&) = delete;

    bool made() const { return !path.empty(); }
    std::string vs(const std::string& file) const { return path + "/shader/Cg/vs/" + file; }
    std::string ps(const std::string& file) const { return path + "/shader/Cg/ps/" + file; }
    std::string inc(const std::string& file) const { return path + "/shader/Cg/inc/" + file; }

    // A cache file for every default program, so that a manager starts without compiling.
    void writeCachedPrograms() const
    {
        for (const char* name : _sShaderManager::aDefaultVertexShader)
            writeAll(vs(std::string(name) + ".asm_gl"), vertexText(name));
        for (const char* name : _sShaderManager::aDefaultPixelShader)
            writeAll(ps(std::string(name) + ".asm_gl"), fragmentText(name));
    }

    std::string path;

private:
    std::string savedNuvoDir;
    bool hadNuvoDir = false;
};

} // namespace shaderroot
