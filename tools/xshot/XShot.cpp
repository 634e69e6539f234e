// xshot: saves what an X server shows, as a PNG file, for runs without a screen to look at.
//
//     xshot [--name TITLE] [--wait SECONDS] [--bright LEVEL] OUT.png
//
// With --name it takes the first window whose name is TITLE (waiting up to --wait seconds, 10 by
// default, for it to be mapped), else the whole root window. It prints the image's size and how
// many pixels are not black, so a caller can tell an empty screen from a drawn one; with
// --bright, how many have a channel of LEVEL (1 to 255) or more instead, so that text tells from
// a screen whose 3D background is drawn too. Exit status 0
// when saved, 1 on a bad command line, 2 without a display or window, 3 when the file cannot be
// written.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The first window named `name` below `parent`, depth first; 0 when none.
Window findNamed(Display* display, Window parent, const char* name)
{
    char* own = nullptr;
    if (XFetchName(display, parent, &own) && own) {
        const bool match = std::strcmp(own, name) == 0;
        XFree(own);
        if (match)
            return parent;
    }
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = findNamed(display, children[i], name);
    if (children)
        XFree(children);
    return found;
}

bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

void putBig32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    putBig32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    putBig32(out, uint32_t(crc));
}

// An 8-bit RGB PNG of `rgb` (width × height × 3 bytes); empty on a compression failure.
std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        const uint8_t* row = rgb.data() + size_t(y) * width * 3;
        raw.insert(raw.end(), row, row + size_t(width) * 3);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

int usage()
{
    std::fprintf(stderr, "usage: xshot [--name TITLE] [--wait SECONDS] [--bright LEVEL] OUT.png\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* name = nullptr;
    const char* out = nullptr;
    double waitSeconds = 10.0;
    int bright = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc)
            name = argv[++i];
        else if (std::strcmp(argv[i], "--bright") == 0 && i + 1 < argc) {
            bright = std::atoi(argv[++i]);
            if (bright < 1 || bright > 255)
                return usage();
        }
        else if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            waitSeconds = std::atof(argv[++i]);
        else if (argv[i][0] != '-' && !out)
            out = argv[i];
        else
            return usage();
    }
    if (!out)
        return usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xshot: no X display\n");
        return 2;
    }
    Window window = DefaultRootWindow(display);
    if (name) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(long(waitSeconds * 1000));
        Window found = 0;
        while (!(found && isViewable(display, found))) {
            found = findNamed(display, DefaultRootWindow(display), name);
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!found || !isViewable(display, found)) {
            std::fprintf(stderr, "xshot: no window named \"%s\"\n", name);
            XCloseDisplay(display);
            return 2;
        }
        window = found;
    }

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0
        || attributes.height <= 0) {
        std::fprintf(stderr, "xshot: the window has no size\n");
        XCloseDisplay(display);
        return 2;
    }
    const uint32_t width = uint32_t(attributes.width);
    const uint32_t height = uint32_t(attributes.height);
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "xshot: the window's contents cannot be read\n");
        XCloseDisplay(display);
        return 2;
    }
    // Channels from the visual's masks: the image's byte layout is the server's.
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const unsigned long value = (pixel & mask) >> shift;
        const unsigned long top = mask >> shift;
        return uint8_t(top ? value * 255 / top : 0);
    };
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    uint64_t lit = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, int(x), int(y));
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = channel(pixel, image->red_mask);
            p[1] = channel(pixel, image->green_mask);
            p[2] = channel(pixel, image->blue_mask);
            lit += std::max({p[0], p[1], p[2]}) >= bright;
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);

    const std::vector<uint8_t> png = encodePng(rgb, width, height);
    FILE* file = png.empty() ? nullptr : std::fopen(out, "wb");
    if (!file || std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
        std::fprintf(stderr, "xshot: %s cannot be written\n", out);
        if (file)
            std::fclose(file);
        return 3;
    }
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "xshot: %s cannot be written\n", out);
        return 3;
    }
    std::printf("%s: %ux%u, %llu lit pixels\n", out, width, height,
                static_cast<unsigned long long>(lit));
    return 0;
}
