/*
 * Generates a test movie of colour bars that slide right by shift pixels a picture, with a sine
 * tone as long as the pictures, and stores it in a data folder. barPlanes draws one picture,
 * barMovie packs them all and adds the sound, and writeAdvertise fixes size and rate and writes
 * the file.
 */
#include "tools/moviegen/MovieGen.h"

#include "core/nuvoset/HostFile.h"
#include "platform/soundkit/Formats.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace moviegen {

Ycc barColour(int bar)
{
    // Studio-range BT.601 (Y 16-235) of white, yellow, cyan, green, magenta, red, blue, black.
    static const Ycc kBARS[8] = {{235, 128, 128}, {210, 16, 146},  {170, 166, 16},
                                 {145, 54, 34},   {106, 202, 222}, {81, 90, 240},
                                 {41, 240, 110},  {16, 128, 128}};
    return kBARS[bar & 7];
}

std::string barPlanes(uint32_t width, uint32_t height, uint32_t picture, uint32_t shift)
{
    const uint32_t cw = width / 2, ch = height / 2;
    std::string planes(size_t(width) * height + 2 * size_t(cw) * ch, '\0');
    // A width that 8 does not divide can leave columns past the eighth bar, which barColour wraps
    // to white: width 20 gives bars of 2 and indices 0 to 9.
    const uint32_t barWidth = std::max(2u, width / 8);
    const uint32_t offset = (picture * shift) % width;
    // Adding width before subtracting offset keeps the unsigned value from wrapping. At width 1360
    // and offset 8, x 0 gives 1352 / 170 = 7, black, and x 8 gives bar 0, white.
    auto barAt = [&](uint32_t x) { return int(((x + width - offset) % width) / barWidth); };
    for (uint32_t x = 0; x < width; ++x) {
        const Ycc c = barColour(barAt(x));
        for (uint32_t y = 0; y < height; ++y)
            planes[size_t(y) * width + x] = char(c.y);
    }
    char* u = planes.data() + size_t(width) * height;
    char* v = u + size_t(cw) * ch;
    for (uint32_t x = 0; x < cw; ++x) {
        // Each chroma sample takes the colour at the left pixel of its pair, without averaging.
        const Ycc c = barColour(barAt(2 * x));
        for (uint32_t y = 0; y < ch; ++y) {
            u[size_t(y) * cw + x] = char(c.u);
            v[size_t(y) * cw + x] = char(c.v);
        }
    }
    return planes;
}

std::string barMovie(uint32_t width, uint32_t height, uint32_t pictures, uint32_t rateMilli,
                     uint32_t shift)
{
    std::vector<std::string> packed;
    for (uint32_t i = 0; i < pictures; ++i) {
        const std::string planes = barPlanes(width, height, i, shift);
        packed.push_back(soundkit::packPicture(reinterpret_cast<const unsigned char*>(planes.data()),
                                               planes.size()));
    }
    // The product needs 64 bits: 120 pictures at 30000 reach 5292000000 before the division, which
    // leaves 176400 samples, 4 seconds. rateMilli must not be zero.
    const uint32_t frames = uint32_t(uint64_t(pictures) * 44100u * 1000u / rateMilli);
    std::vector<int16_t> tone(frames);
    for (uint32_t i = 0; i < frames; ++i)
        tone[i] = int16_t(std::lround(6000.0 * std::sin(2.0 * M_PI * 330.0 * i / 44100.0)));
    return soundkit::writeMovie(width, height, rateMilli, packed,
                                soundkit::writeClip(1, 44100, tone));
}

bool writeAdvertise(const std::string& dataFolder, std::string* error)
{
    const std::string folder = dataFolder + "/ADVERTISE";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists sets no error, so repeated runs pass.
    if (ec) {
        *error = "cannot make " + folder;
        return false;
    }
    const std::string movie = barMovie(1360, 768, 120, 30000, 8);
    const std::string path = folder + "/movie45_j.sfd";
    if (nuvo::HostFile::replace(path.c_str(), movie.data(), movie.size(), false)
        != nuvo::HostFile::RESULT_OK) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace moviegen
