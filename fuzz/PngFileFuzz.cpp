// Fuzz target: the screenshots' PNG reader. The input is a file. Checked: a refused file gives a
// reason; a read image has the size its header names and writes back to a file that reads the
// same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/PngFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzzsupport::check;
    PngImage image;
    std::string error;
    if (!png_file::decode(data, size, &image, &error)) {
        check(!error.empty());
        return 0;
    }
    check(image.width > 0 && image.height > 0);
    check(image.rgb.size() == size_t(image.width) * image.height * 3);
    const std::vector<uint8_t> again = png_file::encode(image.rgb.data(), image.width, image.height);
    PngImage back;
    check(png_file::decode(again.data(), again.size(), &back, &error));
    check(back.rgb == image.rgb);
    return 0;
}
