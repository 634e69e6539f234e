// Fuzz target: TGA images from memory and from a file of the same bytes. Checked: every buffer the
// header declares is present and no larger than the input, a refused image is left empty, and
// both forms read the same.
#include "app/base/cTGAImage.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cTGAImage image;
    const bool read = image.initialize(data, size);
    const uint64_t total = uint64_t(image.getImageDataBufferBytes())
                           + uint64_t(image.getColorMapDataBufferBytes())
                           + image.getFileHeader().idLength;
    if (read) {
        check(total + cTGAImage::kHEADER_BYTES <= uint64_t(size));
        check((image.getImageDataBufferBytes() > 0) == (image.getImageDataBuffer() != nullptr));
        // Touch every byte claimed, so that the sanitizer sees any overrun.
        unsigned sum = 0;
        for (int32_t i = 0; i < image.getImageDataBufferBytes(); ++i)
            sum += image.getImageDataBuffer()[i];
        for (int32_t i = 0; i < image.getColorMapDataBufferBytes(); ++i)
            sum += image.getColorMapDataBuffer()[i];
        (void)sum;
    } else {
        check(!image.getImageDataBuffer() && !image.getColorMapDataBuffer()
              && !image.getImageIDBuffer() && image.getImageDataBufferBytes() == 0);
    }

    char path[] = "/tmp/tga_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
        const bool written = size == 0 || write(fd, data, size) == ssize_t(size);
        close(fd);
        cTGAImage fromFile;
        if (written) {
            check(fromFile.initialize(path) == read);
            check(fromFile.getImageDataBufferBytes() == image.getImageDataBufferBytes());
            check(image.getImageDataBufferBytes() == 0
                  || std::memcmp(fromFile.getImageDataBuffer(), image.getImageDataBuffer(),
                                 size_t(image.getImageDataBufferBytes()))
                         == 0);
        }
        fromFile.destroy();
        unlink(path);
    }
    image.destroy();
    return 0;
}
