// Writes sample ".xaf" archives: the standard archive in both byte orders with its sub-volume
// files, and its malformed variants; with --corpus, small archive images as fuzz seeds.
//
//   xafgen <folder>           standard_le.xaf, standard_be.xaf (+ b, c) and malformed/*.xaf
//   xafgen --corpus <folder>  seed images for the archive fuzz target
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/xafgen/XafWriter.h"

namespace {

// Small entries keep the seeds small; the record table is the same.
constexpr uint32_t kSeedSizeDivisor = 16;

bool writeArchives(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder + "/malformed", ignored);
    for (xafgen::ByteOrder order : {xafgen::ByteOrder::Little, xafgen::ByteOrder::Big}) {
        const char* suffix = order == xafgen::ByteOrder::Big ? "be" : "le";
        xafgen::Image image;
        std::string error;
        if (!xafgen::build(xafgen::standardSpec(order), &image, &error)) {
            std::fprintf(stderr, "xafgen: %s\n", error.c_str());
            return false;
        }
        if (!xafgen::writeFiles(image, folder + "/standard_" + suffix + ".xaf"))
            return false;
        for (const xafgen::Variant& variant : xafgen::malformedVariants(order)) {
            if (!xafgen::writeFiles(variant.image,
                                    folder + "/malformed/" + variant.name + "_" + suffix + ".xaf"))
                return false;
        }
    }
    return true;
}

bool writeSeeds(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
        if (out == nullptr)
            return false;
        bool const ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return std::fclose(out) == 0 && ok;
    };
    for (xafgen::ByteOrder order : {xafgen::ByteOrder::Little, xafgen::ByteOrder::Big}) {
        const char* suffix = order == xafgen::ByteOrder::Big ? "be" : "le";
        xafgen::Image image;
        if (!xafgen::build(xafgen::standardSpec(order, kSeedSizeDivisor), &image, nullptr)
            || !write(std::string("standard_") + suffix, image.archive))
            return false;
        // The malformed variants differ from each other in one field; one byte order of them
        // is enough for seeds.
        if (order == xafgen::ByteOrder::Big)
            continue;
        for (const xafgen::Variant& variant : xafgen::malformedVariants(order, kSeedSizeDivisor)) {
            if (!write(variant.name + "_" + suffix, variant.image.archive))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--corpus") != 0)
        return writeArchives(argv[1]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--corpus") == 0)
        return writeSeeds(argv[2]) ? 0 : 1;
    std::fprintf(stderr, "usage: xafgen <folder> | xafgen --corpus <folder>\n");
    return 2;
}
