/*
 * Composes avatar portraits from the parts in an avatar file and copies them into textures. build
 * scans the directory once to fill the catalogue, reads each found part's layer chain into eight
 * shared slots, then paints the slots in order onto one canvas. buildAvatar and buildMannequin
 * load the file and choose the ids, and createAvatar and createMannequin add the texture. The
 * texture is made transparent before the build, so a failed build still returns an empty picture.
 * The only shared state is the folder, kept under a mutex.
 */
#include "player/card/AvatarBuilder.h"

#include <cstring>
#include <mutex>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"

using nuvo::loadLE;

namespace avatar {

namespace {

// Guards g_folder. fileOf returns a copy of the path, so its callers read the file without holding
// the lock.
std::mutex g_folderMutex;
std::string g_folder = kFOLDER;

constexpr uint32_t kDIRECTORY = 32;
constexpr uint32_t kRECORD = 32;
constexpr uint32_t kLAYER_HEADER = 10;
// A chain longer than this is damaged (a part has a handful of layers).
constexpr int kMAX_CHAIN = 64;

// pixels points into the file's bytes and owns nothing, so the file buffer must outlive the
// painting.
struct Layer
{
    bool used = false;
    int x = 0, y = 0, w = 0, h = 0;
    const uint8_t* pixels = nullptr;
};

// Always returns false, so a check can log and fail in one statement.
bool refuse(const char* why)
{
    nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "[avatar] file refused: %s\n", why);
    return false;
}

// Reads a part's chain into the slots; false when the chain leaves the file.
bool readChain(const uint8_t* file, size_t size, uint64_t at, Layer slots[kSLOTS])
{
    for (int n = 0; n < kMAX_CHAIN; ++n) {
        // at is 64 bits wide, so neither base plus offset nor the largest layer, 65535 x 65535 x 4
        // bytes, can wrap around and slip past the size checks.
        if (at + kLAYER_HEADER > size)
            return refuse("a layer header past the end");
        const uint8_t* header = file + at;
        // Masking alone would send 15 to slot 7. The result is 0 to 7, always a valid index into
        // the slots.
        const int slot = header[1] == 15 ? 1 : header[1] & 7;
        Layer layer;
        layer.used = true;
        layer.x = loadLE<uint16_t>(header + 2);
        layer.y = loadLE<uint16_t>(header + 4);
        layer.w = loadLE<uint16_t>(header + 6);
        layer.h = loadLE<uint16_t>(header + 8);
        const uint64_t bytes = uint64_t(layer.w) * uint64_t(layer.h) * 4;
        if (at + kLAYER_HEADER + bytes > size)
            return refuse("layer pixels past the end");
        layer.pixels = header + kLAYER_HEADER;
        // A later layer replaces an earlier one in the same slot, whether it comes from this chain
        // or from another part's.
        slots[slot] = layer;
        if (header[0] != 0xFF)
            return true;
        at += kLAYER_HEADER + bytes;
    }
    return refuse("an endless layer chain");
}

} // namespace

// Null restores the default folder. An empty string gets no slash, so the file names are then
// taken from the working folder.
void setFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_folder = folder != nullptr ? folder : kFOLDER;
    if (!g_folder.empty() && g_folder.back() != '/')
        g_folder += '/';
}

std::string fileOf(int type)
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    return g_folder + kFILES[type & 1];
}

// An exchange sort in which a zero gives way to whatever follows it: 5, 0, 3 becomes 3, 0, 5 and
// then 3, 5, 0. The order decides the picture, since build reads the chains in this order and the
// higher id wins a slot that two parts share.
void sortParts(long ids[AVATAR_CATALOGUE::kPARTS])
{
    for (int p = 0; p + 1 < AVATAR_CATALOGUE::kPARTS; ++p)
        for (int q = p + 1; q < AVATAR_CATALOGUE::kPARTS; ++q)
            if (ids[p] == 0 || (ids[p] > 0 && ids[q] > 0 && ids[q] < ids[p])) {
                const long t = ids[p];
                ids[p] = ids[q];
                ids[q] = t;
            }
}

std::vector<uint32_t> build(const uint8_t* file, size_t size, AVATAR_CATALOGUE& catalogue,
                            uint32_t background, bool defaultBody)
{
    // An offset of -1 marks an entry as free, and kind, subKind and name mean nothing until it is
    // set. The caller fills only the ids.
    for (AVATAR_CATALOGUE::Entry& e : catalogue.entry) {
        e.pictureOffset = -1;
        std::memset(e.colour, 0, sizeof e.colour);
    }
    if (file == nullptr || size < kDIRECTORY) {
        refuse("shorter than its header");
        return {};
    }
    const int canvas = loadLE<uint32_t>(file) == 0xFFFFFFFFu ? 256 : 128;
    const uint64_t base = loadLE<uint32_t>(file + 4);

    bool haveDefault = false, ended = false;
    int32_t defaultSub = 0;
    int64_t defaultOffset = -1;
    // A record cut off by the end of the file ends the loop without setting ended, so the file is
    // refused below.
    for (uint64_t at = kDIRECTORY; at + kRECORD <= size; at += kRECORD) {
        const uint8_t* r = file + at;
        const uint8_t kind = r[0];
        if (kind == 0xF0) {
            ended = true;
            break;
        }
        if (kind == 0xEF) {
            haveDefault = true;
            defaultSub = r[1];
            defaultOffset = loadLE<uint32_t>(r + 4);
        } else if (kind >= 0xE0 && kind <= 0xEE) {
            const int32_t id = loadLE<uint16_t>(r + 2);
            for (int i = 0; i < AVATAR_CATALOGUE::kPARTS; ++i) {
                AVATAR_CATALOGUE::Entry& e = catalogue.entry[i];
                // A record fills one entry at most. When an id is listed twice, the second entry
                // stays free unless another record carries the same id.
                if (catalogue.ids[i] > 0 && catalogue.ids[i] == id && e.pictureOffset < 0) {
                    e.kind = kind & 0x0F;
                    e.subKind = r[1];
                    const uint32_t offset = loadLE<uint32_t>(r + 4);
                    // The offset is stored as a signed 32-bit number in which negative means not
                    // found, so the upper half of the range has to be refused.
                    if (offset > 0x7FFFFFFFu) {
                        refuse("a picture offset out of range");
                        return {};
                    }
                    e.pictureOffset = int32_t(offset);
                    std::memcpy(e.name, r + 8, sizeof e.name);
                    e.name[sizeof e.name - 1] = '\0';
                    // A found part of kind 1 stands in for the default body, which is then not
                    // added.
                    if (e.kind == 1)
                        defaultBody = false;
                    break;
                }
            }
        } else if (kind <= 0x0F) {
            // Colours reach only parts already found, so a colour record has to come after its
            // part's record. They are handed back in the catalogue; the painting below does not
            // use them.
            for (AVATAR_CATALOGUE::Entry& e : catalogue.entry)
                if (e.pictureOffset >= 0 && e.kind == kind && e.subKind == r[1])
                    std::memcpy(e.colour, r + 6, sizeof e.colour);
        }
    }
    if (!ended) {
        refuse("no end record");
        return {};
    }
    // The default body takes the first free entry, including one whose id was not found, and is
    // left out when all seven are taken. Its chain is read after those of the entries before it,
    // so its layers win any slot they share.
    if (defaultBody && haveDefault) {
        for (AVATAR_CATALOGUE::Entry& e : catalogue.entry)
            if (e.pictureOffset < 0) {
                if (defaultOffset > 0x7FFFFFFF) {
                    refuse("a picture offset out of range");
                    return {};
                }
                e.pictureOffset = int32_t(defaultOffset);
                e.kind = 1;
                e.subKind = defaultSub;
                break;
            }
    }

    Layer slots[kSLOTS];
    for (const AVATAR_CATALOGUE::Entry& e : catalogue.entry)
        if (e.pictureOffset >= 0 && !readChain(file, size, base + uint64_t(e.pictureOffset), slots))
            return {};

    // The background's alpha is cleared to mark dots that no layer has painted yet.
    std::vector<uint32_t> portrait(size_t(canvas) * size_t(canvas), background & ~0xFFu);
    // Slot 0 is painted first and slot 7 last, on top. Layers may reach past the right and bottom
    // edges and are clipped there.
    for (const Layer& layer : slots) {
        if (!layer.used)
            continue;
        for (int r = 0; r < layer.h; ++r) {
            const int y = layer.y + r;
            if (y >= canvas)
                break;
            for (int c = 0; c < layer.w; ++c) {
                const int x = layer.x + c;
                if (x >= canvas)
                    break;
                const uint32_t src = loadLE<uint32_t>(layer.pixels + (size_t(r) * layer.w + c) * 4);
                const uint32_t a = src & 0xFF;
                if (a == 0)
                    continue;
                uint32_t& dst = portrait[size_t(y) * size_t(canvas) + size_t(x)];
                // The first visible dot is stored as it is, with its own alpha and without mixing
                // in the background.
                if ((dst & 0xFF) == 0) {
                    dst = src;
                    continue;
                }
                uint32_t out = 0xFF;
                // Blends red, green and blue by the source's alpha: 200 under 100 with alpha 51
                // gives (200 * 204 + 100 * 51) / 255 = 180. A blended dot is always opaque.
                for (int shift = 8; shift <= 24; shift += 8) {
                    const uint32_t d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
                    out |= ((d * (255 - a) + s * a) / 255) << shift;
                }
                dst = out;
            }
        }
    }
    return portrait;
}

// An empty result means that the file could not be read or was refused. Ids that are not in the
// file are skipped, so a good file with no matching part gives a plain background.
std::vector<uint32_t> buildAvatar(int type, long ids[AVATAR_CATALOGUE::kPARTS],
                                  AVATAR_CATALOGUE& catalogue)
{
    sortParts(ids);
    for (int i = 0; i < AVATAR_CATALOGUE::kPARTS; ++i)
        catalogue.ids[i] = int32_t(ids[i]);
    std::string bytes;
    if (cFileUtil::readFile(fileOf(type).c_str(), kMAX_FILE, &bytes) != cFileUtil::READ_OK)
        return {};
    return build(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), catalogue,
                 kBACKGROUND, false);
}

std::vector<uint32_t> buildMannequin(int type, unsigned long id)
{
    AVATAR_CATALOGUE catalogue;
    std::memset(&catalogue, 0, sizeof catalogue);
    // The mask keeps the id from turning negative. The other six ids stay 0, which matches no
    // record and leaves entries free for the default body.
    catalogue.ids[0] = int32_t(id & 0x7FFFFFFF);
    std::string bytes;
    if (cFileUtil::readFile(fileOf(type).c_str(), kMAX_FILE, &bytes) != cFileUtil::READ_OK)
        return {};
    return build(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), catalogue,
                 kBACKGROUND, true);
}

// Alpha is ignored, so unpainted dots of the white background come out as 255. A portrait of any
// other size, including an empty one, gives an all-white picture.
std::vector<uint8_t> convert2bw(const std::vector<uint32_t>& portrait)
{
    std::vector<uint8_t> out(size_t(kSIZE) * kSIZE, 255);
    const int canvas = portrait.size() == size_t(128) * 128 ? 128 : kSIZE;
    if (portrait.size() != size_t(canvas) * size_t(canvas))
        return out;
    const int scale = kSIZE / canvas;
    for (int y = 0; y < kSIZE; ++y)
        for (int x = 0; x < kSIZE; ++x) {
            const uint32_t p = portrait[size_t(y / scale) * size_t(canvas) + size_t(x / scale)];
            const uint32_t r = p >> 24, g = (p >> 16) & 0xFF, b = (p >> 8) & 0xFF;
            out[size_t(y) * kSIZE + size_t(x)] = uint8_t(std::min(r, std::min(g, b)));
        }
    return out;
}

// Moves alpha from the lowest byte to the highest: 0x11223344 becomes 0x44112233.
uint32_t toTexel(uint32_t rgba)
{
    return (rgba >> 8) | (rgba << 24);
}

// Takes only the 256 x 256 size. A portrait from a 128 canvas is refused and the texture keeps
// what it held.
bool renderAvatar(_sSerial::_sTexture* texture, const std::vector<uint32_t>& portrait)
{
    if (texture == nullptr || portrait.size() != size_t(kSIZE) * kSIZE)
        return false;
    void* pixels = texture->lockImage(nullptr, 0);
    if (pixels == nullptr)
        return false;
    uint32_t* out = static_cast<uint32_t*>(pixels);
    for (size_t i = 0; i < portrait.size(); ++i)
        out[i] = toTexel(portrait[i]);
    texture->unlockImage(0);
    return true;
}

_sSerial::_sTexture* createEmptyTexture()
{
    _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
    if (texture == nullptr)
        return nullptr;
    _sScene::createTexture(texture, kSIZE, kSIZE, _sScene::kTEXFORMAT_ARGB8);
    clearTexture(texture);
    return texture;
}

void clearTexture(_sSerial::_sTexture* texture)
{
    if (texture == nullptr)
        return;
    void* pixels = texture->lockImage(nullptr, 0);
    if (pixels == nullptr)
        return;
    // The lock buffer comes uninitialised: an empty avatar is transparent, not noise.
    std::memset(pixels, 0, size_t(texture->width) * texture->height * 4);
    texture->unlockImage(0);
}

// Sorts the caller's ids in place. The result of renderAvatar is not needed: it refuses a null
// texture itself, and on failure the transparent texture is returned.
_sSerial::_sTexture* createAvatar(int type, long ids[AVATAR_CATALOGUE::kPARTS])
{
    _sSerial::_sTexture* texture = createEmptyTexture();
    AVATAR_CATALOGUE catalogue;
    std::memset(&catalogue, 0, sizeof catalogue);
    const std::vector<uint32_t> portrait = buildAvatar(type, ids, catalogue);
    if (!portrait.empty())
        renderAvatar(texture, portrait);
    return texture;
}

_sSerial::_sTexture* createMannequin(int type, long id)
{
    _sSerial::_sTexture* texture = createEmptyTexture();
    const std::vector<uint32_t> portrait = buildMannequin(type, static_cast<unsigned long>(id));
    if (!portrait.empty())
        renderAvatar(texture, portrait);
    return texture;
}

// The scene call still takes the object, so unlinking it comes last.
void destroyTexture(_sSerial::_sTexture* texture)
{
    if (texture == nullptr)
        return;
    _sScene::destroyTexture(texture);
    texture->unlink();
}

} // namespace avatar
