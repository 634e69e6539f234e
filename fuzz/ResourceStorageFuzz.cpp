// Fuzz target: any bytes as the file of a resource, loaded synchronously through a resource
// storage from a temporary folder. The first byte picks the kind: 0 a scene file, 1 a TGA image,
// 2 raw data, 3 a layout pair (the rest framed as the layout_load target frames it: a
// little-endian word with the ".vld" length, the ".vld" bytes, then the ".vlr" bytes). Scene
// files and the layout's databases are deserialised only (no GL). Each resource completes or
// fails; nothing crashes, overruns, hangs or leaks.
#include "core/morvane/System.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/FileManager.h"
#include "fuzz/FuzzSupport.h"
#include "layout/VlkDataInst.h"
#include "render/objects/cResourceStorage.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string& folder()
{
    static std::string path;
    return path;
}

bool start()
{
    static bool started = false;
    static bool ready = false;
    if (started)
        return ready;
    started = true;
    fuzzsupport::startObjectSystem();
    fuzzsupport::silenceOutput();
    char pattern[] = "/tmp/resource_storage_fuzz_XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    folder() = pattern;
    std::atexit([] {
        for (const char* name : {"/in.efo", "/in.tga", "/in.bin", "/in.vld", "/in.vlr"})
            std::remove((folder() + name).c_str());
        rmdir(folder().c_str());
    });
    if (!ostrel::FileManager::_pInstance && !ostrel::FileManager::create(nullptr, 1, nullptr))
        return false;
    cAsyncSceneDatabase::s_bDeserializeOnly = true;
    VlkDataInst::_bDeserializeOnly = true;
    ready = true;
    return true;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void loadThroughStorage(const std::string& name, cResourceList::TYPE type)
{
    cResourceList list;
    list.appendFile(name.c_str(), type);
    cResourceStorage storage;
    storage.initialize(&list);
    list.destroy();
    storage.load(true);
    storage.updateLoadingState(10);
    if (!storage.isCompletedLoad())
        __builtin_trap();
    (void)storage.getSceneDatabase(name.c_str());
    (void)storage.getTGAImage(name.c_str());
    (void)storage.getVlkDataInst(name.c_str());
    (void)storage.completeDependency();
    storage.destroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!start() || size == 0)
        return 0;
    const uint8_t* payload = data + 1;
    const size_t bytes = size - 1;
    switch (data[0] % 4) {
    case 0:
        if (writeFile(folder() + "/in.efo", payload, bytes))
            loadThroughStorage(folder() + "/in.efo", cResourceList::kTYPE_UNKNOWN);
        break;
    case 1:
        if (writeFile(folder() + "/in.tga", payload, bytes))
            loadThroughStorage(folder() + "/in.tga", cResourceList::kTYPE_UNKNOWN);
        break;
    case 2: {
        if (!writeFile(folder() + "/in.bin", payload, bytes))
            break;
        cAsyncRawData raw;
        raw.initialize((folder() + "/in.bin").c_str());
        raw.load(true);
        if (!raw.isFinished() || raw.getRawDataBytes() > bytes)
            __builtin_trap();
        raw.destroy();
        break;
    }
    default: {
        const uint32_t vld = bytes >= 4 ? nuvo::loadLE<uint32_t>(payload) : 0;
        const size_t nativeBytes = bytes >= 4 ? std::min<size_t>(vld, bytes - 4) : 0;
        const uint8_t* native = payload + (bytes >= 4 ? 4 : bytes);
        if (writeFile(folder() + "/in.vld", native, nativeBytes)
            && writeFile(folder() + "/in.vlr", native + nativeBytes,
                         bytes - (bytes >= 4 ? 4 : bytes) - nativeBytes))
            loadThroughStorage(folder() + "/in", cResourceList::kTYPE_VELOTRA);
        break;
    }
    }
    return 0;
}
