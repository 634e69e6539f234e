// Avatar portraits from avatar files (gamedbgen's, and small ones made here), the card copy,
// and the parts lottery with a seeded generator and an injected clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/card/AvatarBuilder.h"
#include "player/card/cAvatarItem.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace avatar_test {

typedef std::vector<uint8_t> Bytes;

// Low byte first: 0x1234 goes out as 34 12. The x, y, width and height fields of a picture header
// depend on this order, and the damage test pokes single bytes of them.
void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low byte first, so the pixel 0x11223380 is stored as 80 33 22 11 and the alpha byte leads in the
// file.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A small avatar file: parts (id, kind, slot, x, y, w, h, rgba) with one layer each, a
// default body optional.
struct Part
{
    uint16_t id;
    uint8_t kind;
    uint8_t slot;
    int x, y, w, h;
    uint32_t rgba;
};
// Builds the file in three pieces: a 32-byte header, 32-byte directory records and the pictures.
// Pictures and directory grow side by side and are joined at the end, because the header's base
// depends on the final directory size.
Bytes smallFile(const std::vector<Part>& parts, const Part* defaultBody = nullptr)
{
    Bytes pictures, directory;
    auto picture = [&](const Part& p) {
        // Taken before anything is appended, so it is where this picture starts. It counts from
        // the beginning of the picture block, not of the file; the header's base supplies the
        // rest.
        const uint32_t at = uint32_t(pictures.size());
        // The leading byte says whether another layer follows; 0 ends the chain after this one.
        // With the slot byte and four 16-bit fields the picture header is 10 bytes long.
        pictures.push_back(0);
        pictures.push_back(p.slot);
        put16(pictures, uint16_t(p.x));
        put16(pictures, uint16_t(p.y));
        put16(pictures, uint16_t(p.w));
        put16(pictures, uint16_t(p.h));
        for (int i = 0; i < p.w * p.h; ++i)
            put32(pictures, p.rgba);
        return at;
    };
    // A record is 32 bytes: type in byte 0, id in bytes 2 and 3, picture offset in bytes 4 to 7,
    // zeros elsewhere. DamagedFilesGiveNoPortrait computes its positions from this layout.
    auto record = [&](uint8_t first, uint16_t id, uint32_t offset) {
        Bytes r(32, 0);
        r[0] = first;
        r[2] = uint8_t(id);
        r[3] = uint8_t(id >> 8);
        std::memcpy(&r[4], &offset, 4);
        directory.insert(directory.end(), r.begin(), r.end());
    };
    // The default body goes in first, so its record and its picture precede those of the parts.
    // DamagedFilesGiveNoPortrait counts on that when it picks the second record and the second
    // picture.
    if (defaultBody != nullptr)
        record(0xEF, 0, picture(*defaultBody));
    // The kind sits in the low bits of the type byte: kind 2 gives 0xE2.
    for (const Part& p : parts)
        record(uint8_t(0xE0 | p.kind), p.id, picture(p));
    // The end record closes the directory and counts in its size, so the base below includes it.
    record(0xF0, 0, 0);
    Bytes out;
    put32(out, 0xFFFFFFFFu);
    // The base is the file position of the picture block. With a default body and one part there
    // are three records, so it is 32 + 3 x 32 = 128.
    put32(out, uint32_t(32 + directory.size()));
    out.resize(32, 0);
    out.insert(out.end(), directory.begin(), directory.end());
    out.insert(out.end(), pictures.begin(), pictures.end());
    return out;
}

// Runs a build from bytes in memory, without a folder. Ids past the seventh are ignored and unused
// places stay 0. The result is empty when the file is refused, so check that before calling at().
std::vector<uint32_t> buildFrom(const Bytes& file, std::vector<int> ids, bool defaultBody = false)
{
    // Sorted first, as buildAvatar does.
    long sorted[7] = {0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < ids.size() && i < 7; ++i)
        sorted[i] = ids[i];
    avatar::sortParts(sorted);
    AVATAR_CATALOGUE catalogue;
    std::memset(&catalogue, 0, sizeof catalogue);
    for (size_t i = 0; i < 7; ++i)
        catalogue.ids[i] = int32_t(sorted[i]);
    return avatar::build(file.data(), file.size(), catalogue, avatar::kBACKGROUND, defaultBody);
}

// Rows are 256 pixels wide, so (2, 1) is element 258. There is no bounds check: an empty portrait
// must not get here.
uint32_t at(const std::vector<uint32_t>& p, int x, int y)
{
    return p[size_t(y) * 256 + size_t(x)];
}

// Zero means an empty place and moves behind everything else, while a negative id still sorts as a
// number: {0, -4, 2} becomes {-4, 2, 0}.
TEST(Avatar, IdsSortPositiveAscendingWithZerosLast)
{
    const struct
    {
        long in[7];
        long out[7];
    } cases[] = {
        {{0, 5, 3, 0, 9, 0, 1}, {1, 3, 5, 9, 0, 0, 0}},
        {{-4, 0, 2, 1, 0, 0, 0}, {-4, 1, 2, 0, 0, 0, 0}},
        {{0, -4, 2, 0, 0, 0, 0}, {-4, 2, 0, 0, 0, 0, 0}},
        {{7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        long ids[7];
        // sortParts works in place, so each case is copied out of the constant table first.
        std::memcpy(ids, c.in, sizeof ids);
        avatar::sortParts(ids);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(ids[i], c.out[i]) << i;
    }
}

TEST(Avatar, LayersComposeInSlotOrderWithTheLaterPartOnTop)
{
    // Slots 0, 3, 3 and 5: early and late compete for one slot, and half lies above both. Their
    // rectangles overlap only partly, so each pixel checked below tells a different outcome apart.
    const Part body{1, 1, 0, 0, 0, 4, 4, 0xFFFFFFFFu};
    const Part early{2, 2, 3, 0, 0, 2, 2, 0x11223380u};
    const Part late{9, 2, 3, 1, 1, 2, 2, 0x445566FFu};
    const Part half{5, 3, 5, 0, 0, 1, 1, 0x00000080u};
    const Bytes file = smallFile({body, early, late, half});
    // Ids out of order: sorted before the build, so 9 comes after 2.
    std::vector<uint32_t> p = buildFrom(file, {0, 1, 9, 2, 5});
    // 256 x 256 pixels, whatever area the parts cover.
    ASSERT_EQ(p.size(), 65536u);
    EXPECT_EQ(at(p, 3, 3), 0xFFFFFFFFu) << "the body alone";
    EXPECT_EQ(at(p, 2, 2), 0x445566FFu) << "the later part's picture replaced the earlier one";
    EXPECT_EQ(at(p, 1, 0), 0xFFFFFFFFu) << "the earlier picture is gone from its slot";
    // Alpha 128 black over opaque white: (255 x 127 + 0 x 128) / 255 per channel.
    const uint32_t v = (255 * 127) / 255;
    // Only half and the body reach (0, 0), since early has lost its slot. 255 x 127 / 255 is 127,
    // so the pixel is 0x7F7F7FFF.
    EXPECT_EQ(at(p, 0, 0), v << 24 | v << 16 | v << 8 | 0xFF);
    EXPECT_EQ(at(p, 100, 100), 0xFFFFFF00u) << "background with alpha 0";

    // The card copy: the darkest channel.
    const std::vector<uint8_t> bw = avatar::convert2bw(p);
    // The pixel is 0x445566FF; of 0x44, 0x55 and 0x66 the smallest is kept, and alpha takes no
    // part.
    EXPECT_EQ(bw[size_t(2) * 256 + 2], 0x44);
    EXPECT_EQ(bw[size_t(3) * 256 + 3], 255);
    // The alpha byte moves from the low end to the top, and the three colour bytes shift down by
    // one.
    EXPECT_EQ(avatar::toTexel(0x11223344u), 0x44112233u);
}

TEST(Avatar, AMannequinGetsTheDefaultBodyUnlessItIsAFaceShape)
{
    const std::string man = gamedbgen::avatarFile(0);
    const Bytes file(man.begin(), man.end());
    // Item 2 is clothes (kind 2), item 1 a face shape (kind 1).
    const std::vector<uint32_t> clothes = buildFrom(file, {2}, true);
    const std::vector<uint32_t> face = buildFrom(file, {1}, true);
    ASSERT_FALSE(clothes.empty());
    ASSERT_FALSE(face.empty());
    // (70, 140) lies on the body, beside the face and above the clothes.
    EXPECT_EQ(at(clothes, 70, 140) & 0xFF, 0xFFu) << "the default body";
    EXPECT_EQ(at(face, 70, 140) & 0xFF, 0u) << "no default body with a face shape";
    EXPECT_EQ(at(buildFrom(file, {2}, false), 70, 140) & 0xFF, 0u) << "players get none";
    // Seven parts of all kinds.
    const std::vector<uint32_t> full = buildFrom(file, {1, 2, 3, 4, 5, 6, 7});
    int opaque = 0;
    for (uint32_t px : full)
        opaque += (px & 0xFF) == 0xFF;
    // A lower bound on the fully opaque pixels out of 65536, not an exact count, so the generated
    // pictures can change a little without failing here.
    EXPECT_GT(opaque, 15000);
}

TEST(Avatar, DamagedFilesGiveNoPortrait)
{
    const Part body{0, 1, 0, 10, 10, 8, 8, 0x808080FFu};
    const Part part{3, 2, 2, 0, 0, 4, 4, 0x102030FFu};
    const Bytes good = smallFile({part}, &body);
    // The intact file has to build; otherwise the empty results below would prove nothing about
    // the damage.
    ASSERT_FALSE(buildFrom(good, {3}).empty());
    // Both picture sizes are taken off the end: 468 - 266 - 74 = 128, the start of the picture
    // block.
    const size_t pictures = good.size() - (10 + 8 * 8 * 4) - (10 + 4 * 4 * 4);
    struct Damage
    {
        const char* what;
        Bytes bytes;
    };
    std::vector<Damage> damaged;
    damaged.push_back({"short header", Bytes(good.begin(), good.begin() + 20)});
    // Header and two records remain; the end record and all pictures are cut off.
    damaged.push_back({"no end record", Bytes(good.begin(), good.begin() + 32 + 64)});
    Bytes farOffset = good;
    // Changes the part's record, the second one. Its offset 266 is stored as 0A 01 00 00 and
    // becomes FF 01 00 7F, which reads as 0x7F0001FF.
    farOffset[32 + 32 + 4] = 0xFF;
    farOffset[32 + 32 + 7] = 0x7F;
    damaged.push_back({"picture offset past the end", farOffset});
    Bytes bigBase = good;
    // Byte 7 is the top byte of the base, so 128 turns into 0xFF000080.
    bigBase[7] = 0xFF;
    damaged.push_back({"base past the end", bigBase});
    Bytes wide = good;
    // The low byte of the width goes from 4 to 255. The layer would then need 255 x 4 x 4 = 4080
    // bytes of pixels where 64 remain.
    wide[pictures + 10 + 8 * 8 * 4 + 6] = 0xFF; // the part's width
    damaged.push_back({"layer past the end", wide});
    Bytes chain = good;
    chain[pictures + 10 + 8 * 8 * 4] = 0xFF; // the part's layer says another follows
    damaged.push_back({"chain past the end", chain});
    // The part's picture is the last in the file, so its 64 bytes of pixels are five short.
    Bytes truncated(good.begin(), good.end() - 5);
    damaged.push_back({"pixels cut short", truncated});
    for (const Damage& d : damaged)
        EXPECT_TRUE(buildFrom(d.bytes, {3}, true).empty()) << d.what;
    // A part the file lacks is simply not drawn.
    EXPECT_FALSE(buildFrom(good, {4}).empty());
    AVATAR_CATALOGUE none;
    std::memset(&none, 0, sizeof none);
    EXPECT_TRUE(avatar::build(nullptr, 0, none, 0, false).empty());
}

TEST(Avatar, MissingFilesGiveNoPortrait)
{
    avatar::setFolder("/nonexistent/avatars");
    long ids[7] = {1, 0, 0, 0, 0, 0, 0};
    AVATAR_CATALOGUE catalogue;
    EXPECT_TRUE(avatar::buildAvatar(0, ids, catalogue).empty());
    EXPECT_TRUE(avatar::buildMannequin(1, 3).empty());
    // The folder is shared by all tests in the process, so the default has to be put back.
    avatar::setFolder(nullptr);
}

// Since TheListsAndTheOfferedItems checks that items[i].id is i, the lottery test can pass a drawn
// id as the index.
sAvatarItem const* itemOf(int type, int index)
{
    return &cAvatarItem::list(type).items[index];
}

TEST(AvatarItem, TheListsAndTheOfferedItems)
{
    EXPECT_EQ(cAvatarItem::list(0).count, 391);
    EXPECT_EQ(cAvatarItem::list(1).count, 389);
    EXPECT_STREQ(cAvatarItem::list(0).items[0].enName, "mannequin");
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < cAvatarItem::list(t).count; ++i)
            ASSERT_EQ(cAvatarItem::list(t).items[i].id, i);

    // Level 9 acts as 5, a negative level as 0.
    const int at5 = cAvatarItem::set(0, false, false, 5, 0);
    EXPECT_EQ(cAvatarItem::set(0, false, false, 9, 0), at5);
    EXPECT_EQ(cAvatarItem::patch, 5);
    const int at0 = cAvatarItem::set(0, false, false, 0, 0);
    EXPECT_EQ(cAvatarItem::set(2, false, false, -3, 0), at0) << "list 2 is list 0";
    EXPECT_LT(at0, at5);
    // Paid plays get the paid-only items too; events bring the event items.
    const int paid = cAvatarItem::set(0, false, true, 5, 0);
    EXPECT_GT(paid, at5);
    const int events = cAvatarItem::set(0, false, false, 5, 0xF);
    EXPECT_GT(events, at5);
    // The class counts add up, the active list is in list order and cleared behind.
    cAvatarItem::set(1, false, true, 5, 0xF);
    EXPECT_EQ(cAvatarItem::numprob0 + cAvatarItem::numprob1 + cAvatarItem::numprob2 +
                  cAvatarItem::numrare0 + cAvatarItem::numrare1,
              cAvatarItem::numactive);
    for (int i = 1; i < cAvatarItem::numactive; ++i)
        ASSERT_LT(cAvatarItem::activelist[i - 1]->id, cAvatarItem::activelist[i]->id);
    EXPECT_EQ(cAvatarItem::activelist[cAvatarItem::numactive], nullptr);
    // The getidx calls take no list number: they work on the list chosen by the last set(), here
    // list 1. That is why 389 is out of range below, although list 0 has 391 items.
    EXPECT_EQ(itemOf(1, 1)->category->kind, cAvatarItem::getidxpartno(1));

    char name[cAvatarItem::kNAME_SIZE];
    std::strcpy(name, "untouched");
    EXPECT_EQ(cAvatarItem::getidxname(name, 0), -1);
    EXPECT_EQ(cAvatarItem::getidxname(name, 389), -1);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(cAvatarItem::getidxpartno(389), -1);
    EXPECT_EQ(cAvatarItem::getidxcatno(-1), -1);
    EXPECT_EQ(cAvatarItem::getidxname(name, 1), 1);
    EXPECT_STREQ(name, "Round (No.1)");
}

TEST(AvatarItem, TheLotteryDrawsByClassAndTime)
{
    cAvatarItem::set(0, false, false, 5, 0);
    cAvatarItem::seed(12345);
    int byClass[5] = {0, 0, 0, 0, 0};
    const int draws = 13000;
    for (int i = 0; i < draws; ++i) {
        const int id = cAvatarItem::getrandomone();
        // Item 0, the mannequin, must never be drawn, so ids run from 1 to 390.
        ASSERT_GE(id, 1);
        ASSERT_LT(id, 391);
        ++byClass[itemOf(0, id)->rarity];
    }
    // Odds 8/13, 4/13, 1/13 (a seeded run: the counts are fixed, the bounds generous).
    EXPECT_NEAR(byClass[0], 8000, 400);
    EXPECT_NEAR(byClass[1], 4000, 300);
    EXPECT_NEAR(byClass[2], 1000, 150);
    // Neither paid play nor events were asked for, so classes 3 and 4 must stay out of the draw.
    EXPECT_EQ(byClass[3] + byClass[4], 0);

    // Class 4 items on a Tuesday morning come twenty times as often as on a Monday morning.
    struct Day
    {
        static cAvatarItem::sClock monday() { return {1, 10}; }
        static cAvatarItem::sClock tuesday() { return {2, 10}; }
    };
    // Seeds the generator alike for both clocks, so the difference between the two counts comes
    // from the clock alone.
    auto rare = [](cAvatarItem::Clock clock) {
        cAvatarItem::setClock(clock);
        cAvatarItem::seed(99);
        int n = 0;
        for (int i = 0; i < 100000; ++i)
            n += itemOf(0, cAvatarItem::getrandomitem())->rarity == 4;
        return n;
    };
    cAvatarItem::set(0, false, true, 5, 0xF);
    ASSERT_GT(cAvatarItem::numrare1, 0);
    const int monday = rare(&Day::monday), tuesday = rare(&Day::tuesday);
    // A factor of 8 leaves wide room below the expected twenty for the spread of the draws.
    EXPECT_GT(tuesday, monday * 8);
    EXPECT_GT(monday, 0);
    cAvatarItem::setClock(nullptr);

    // Nothing offered: item 1.
    cAvatarItem::set(0, false, false, 0, 0);
    // Emptied by hand after set(), to reach the fallback with no item on offer.
    cAvatarItem::numactive = 0;
    EXPECT_EQ(cAvatarItem::getrandomone(), 1);
}

} // namespace avatar_test
