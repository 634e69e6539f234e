#include "tools/cuegen/CueGen.h"

#include "car/CarSoundCues.h"
#include "car/EngineSound.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/HostFile.h"
#include "media/audio/CACueSheet.h"
#include "platform/soundkit/CueKit.h"

#include <filesystem>

namespace cuegen {

namespace {

void putLE32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A one-shot's length: about half a second.
constexpr uint32_t kONE_SHOT = 30;

bool writeFile(const std::string& path, const std::string& bytes, std::string* error)
{
    if (bytes.empty()) {
        *error = "no description made for " + path;
        return false;
    }
    if (nuvo::HostFile::replace(path.c_str(), bytes.data(), bytes.size(), false)
        != nuvo::HostFile::RESULT_OK) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

std::string sheetImage(const std::vector<uint32_t>& lengths)
{
    std::string out;
    putLE32(out, kCUE_SHEET_MAGIC);
    putLE32(out, uint32_t(lengths.size()));
    for (uint32_t l : lengths)
        putLE32(out, l);
    return out;
}

std::string describeWithImage(const std::vector<Cue>& cues, const std::string& image)
{
    CAudio::CACueSheet* sheet = CAudio::CACueSheet::_create();
    if (sheet == nullptr)
        return std::string();
    sheet->_cuesheetbin.set(image.data(), unsigned(image.size()));
    for (size_t i = 0; i < cues.size(); ++i)
        if (!cues[i].name.empty())
            sheet->addCue(cues[i].name.c_str(), uint32_t(i));
    morvane::Serializer serializer;
    morvane::MemoryStream memory;
    memory.initializeWriteBuffer(0);
    std::string out;
    if (serializer.serialize(sheet, "sheet.qko", "cue", &memory)) {
        const auto& buffer = memory.getWriteBuffer();
        if (buffer.getSize() > 0)
            out.assign(reinterpret_cast<const char*>(buffer.getPtr(0)), size_t(buffer.getSize()));
    }
    sheet->unlink();
    return out;
}

std::string describe(const std::vector<Cue>& cues)
{
    std::vector<uint32_t> lengths;
    for (const Cue& c : cues)
        lengths.push_back(c.length);
    return describeWithImage(cues, sheetImage(lengths));
}

std::vector<Cue> effectCues()
{
    std::vector<Cue> cues;
    for (const CarSoundCue& c : kCAR_SOUND_CUES)
        cues.push_back({c.name, c.loops ? 0u : kONE_SHOT});
    return cues;
}

bool writeSoundFolder(const std::string& dataFolder, std::string* error)
{
    const std::string folder = dataFolder + "/SOUND/vmr";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make " + folder;
        return false;
    }
    if (!writeFile(folder + "/se.qko", describe(effectCues()), error))
        return false;
    // Loops played by number: two for the engine and squeal sheets, one for the others.
    const std::string twoLoops = describe({{"", 0}, {"", 0}});
    const std::string oneLoop = describe({{"", 0}});
    for (int table = 0; table < EngineSound::kTABLES; ++table)
        for (int row = 0; row < EngineSound::kTABLE_ROWS; ++row) {
            const std::string name = EngineSound::sheetPath(table, row);
            // The table's names are "./data/SOUND/vmr/<file>".
            const std::string file = name.substr(name.find_last_of('/') + 1);
            if (!writeFile(folder + "/" + file, twoLoops, error))
                return false;
        }
    for (const char* file : {"squeal_dry.qko", "squeal_wet.qko"})
        if (!writeFile(folder + "/" + file, twoLoops, error))
            return false;
    for (const char* file : {"turbo.qko", "supercharger.qko", "roadnoise.qko"})
        if (!writeFile(folder + "/" + file, oneLoop, error))
            return false;
    return true;
}

} // namespace cuegen
