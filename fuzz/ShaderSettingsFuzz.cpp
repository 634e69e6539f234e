// Fuzz target: bytes as the settings file of each shader group that has one (car "CFSF", course
// "LSSF", effect "ESSF", toon "SSSF") and as the course blend file ("CBSF"). A refused file
// leaves the group's values as they were; an accepted one leaves values that write and read back
// to the same file. No GL.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/base/cFileUtil.h"
#include "fuzz/FuzzSupport.h"
#include "render/cShaderParamBlender.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cSorvelShader.h"

namespace {

using fuzzsupport::check;

std::string folder()
{
    static const std::string path = [] {
        const std::string made = fuzzsupport::scratchFolder("shader_settings_fuzz");
        return made.empty() ? std::string("/tmp") : made;
    }();
    return path;
}

std::string saved(cShaderGroup& group, const std::string& path)
{
    std::string bytes;
    check(group.saveShaderSetting(path.c_str()));
    check(cFileUtil::readFile(path.c_str(), 4096, &bytes) == cFileUtil::READ_OK);
    return bytes;
}

void run(cShaderGroup& group, const std::string& input)
{
    const std::string before = saved(group, folder() + "/before");
    const bool loaded = group.loadShaderSetting(input.c_str());
    const std::string after = saved(group, folder() + "/after");
    if (!loaded) {
        check(after == before);
        return;
    }
    // What the group now holds survives its own file.
    check(group.loadShaderSetting((folder() + "/after").c_str()));
    check(saved(group, folder() + "/again") == after);
}

// A blend file: read points survive a write and a read; a refused one leaves points 0 and 0.
void runBlend(const std::string& input)
{
    cShaderParamBlender blender;
    blender.setBeginPathPoint(5);
    const bool read = blender.deserialize(input.c_str());
    if (!read) {
        check(blender.getBeginPathPoint() == 0 && blender.getEndPathPoint() == 0);
        return;
    }
    const std::string copy = folder() + "/blend";
    check(blender.serialize(copy.c_str()));
    cShaderParamBlender again;
    check(again.deserialize(copy.c_str()));
    check(again.getBeginPathPoint() == blender.getBeginPathPoint());
    check(again.getEndPathPoint() == blender.getEndPathPoint());
    check(again.isEnableLoopBlend() == blender.isEnableLoopBlend());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = folder() + "/input";
    FILE* file = std::fopen(input.c_str(), "wb");
    if (!file)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    cCarShader car;
    cCourseShader course;
    cEffectShader effect;
    cSorvelShader toon;
    for (cShaderGroup* group : {static_cast<cShaderGroup*>(&car), static_cast<cShaderGroup*>(&course),
                                static_cast<cShaderGroup*>(&effect), static_cast<cShaderGroup*>(&toon)})
        run(*group, input);
    runBlend(input);
    cEffectShader::setShadowColor({0.0f, 0.0f, 0.0f});
    return 0;
}
