#pragma once
// Avatar portraits: 256 x 256 pictures composed from layered parts out of the avatar file of a
// body type, and the one-byte-a-dot copy the card face prints.
//
// Avatar file, little-endian: u32 canvas marker (0xFFFFFFFF 256 x 256, else 128 x 128), u32 base
// offset of the pictures, 24 unused bytes, then 32-byte directory records from offset 32 up to
// the end record (first byte 0xF0): 0xEF the default body (byte 1 sub-kind, bytes 4-7 picture
// offset), 0xE0-0xEE a part (low nibble layer kind, byte 1 sub-kind, bytes 2-3 part id, 4-7
// picture offset, 8-31 name), 0x00-0x0F a colour record (low nibble kind, byte 1 sub-kind, 6-31
// colour data), other first bytes ignored. A part's pictures, at base + offset, are a chain of
// layer pictures: a 10-byte header (0xFF in byte 0 when another follows; byte 1 the slot, 15
// meaning 1, else its low three bits; u16 x, y, w, h) and w x h pixels of RGBA words (red in the
// top byte).
//
// Every record, offset, chain and picture size is checked against the file: a file that breaks
// any of them gives no portrait (logged once per build), never a read past its end.
#include <cstdint>
#include <string>
#include <vector>

namespace _sSerial {
class _sTexture;
}

struct AVATAR_CATALOGUE
{
    static constexpr int kPARTS = 7;
    struct Entry
    {
        int32_t kind;
        int32_t subKind;
        int32_t pictureOffset; // -1 while not found
        uint8_t colour[26];
        char name[24];
    };
    int32_t ids[kPARTS];
    Entry entry[kPARTS];
};

namespace avatar {

constexpr int kSIZE = 256;
constexpr int kSLOTS = 8;
constexpr uint32_t kBACKGROUND = 0xFFFFFF00u;
// The avatar files of body types 0 and 1 (bit 0 of the type), below the avatar folder.
constexpr const char* kFILES[2] = {"man_256_fix_bis_full.avt", "wmn_256_fix_bis_full.avt"};
constexpr const char* kFOLDER = "./data/AVATAR/";
constexpr size_t kMAX_FILE = 64u << 20;

// The folder the files are read from (tests move it).
void setFolder(const char* folder);
std::string fileOf(int type);

// Positive ids ascending, zeros at the end, negative ids left unless a zero moves past them.
void sortParts(long ids[AVATAR_CATALOGUE::kPARTS]);

// The portrait of the catalogue's ids from an avatar file's bytes: canvas x canvas RGBA words
// (canvas 256 or 128), empty when the file is bad.
std::vector<uint32_t> build(const uint8_t* file, size_t size, AVATAR_CATALOGUE& catalogue,
                            uint32_t background, bool defaultBody);

// The portrait of a body type and seven ids (sorted in place): empty without a good file.
std::vector<uint32_t> buildAvatar(int type, long ids[AVATAR_CATALOGUE::kPARTS],
                                  AVATAR_CATALOGUE& catalogue);
// A bare body wearing one item.
std::vector<uint32_t> buildMannequin(int type, unsigned long id);

// The darkest channel of each pixel (256 x 256 bytes; a 128 canvas is scaled by 2).
std::vector<uint8_t> convert2bw(const std::vector<uint32_t>& portrait);
// RGBA words turned into ARGB.
uint32_t toTexel(uint32_t rgba);
// Writes a 256 x 256 portrait into the texture (ARGB); false when it cannot be locked.
bool renderAvatar(_sSerial::_sTexture* texture, const std::vector<uint32_t>& portrait);
// A new 256 x 256 texture, transparent (null without the object system).
_sSerial::_sTexture* createEmptyTexture();
// Every pixel of a 256 x 256 texture transparent.
void clearTexture(_sSerial::_sTexture* texture);
// A new 256 x 256 texture with the avatar or the mannequin (left empty when the file is bad).
_sSerial::_sTexture* createAvatar(int type, long ids[AVATAR_CATALOGUE::kPARTS]);
_sSerial::_sTexture* createMannequin(int type, long id);
void destroyTexture(_sSerial::_sTexture* texture);

} // namespace avatar
