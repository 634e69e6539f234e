/*
 * Builds two fixed item catalogues on first use and runs a weighted random draw over the part of
 * one that is currently offered. set() picks the catalogue, filters it into activelist and counts
 * the offered items per rarity class. The index lookups and draws then work from that shared
 * static state, so set() has to come first. getrandomitem() tries the two rarest classes under
 * clock-dependent odds and otherwise hands over to getrandomone().
 */
#include "player/card/cAvatarItem.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "cabinet/cSystem.h"

namespace {

// The categories of each body type: per layer kind its count; a few named, the rest numbered.
struct sKindNames
{
    int kind;
    int count;
    // May be shorter than count: categories past its end get a numbered name, so the fourth male
    // face becomes "Face 4".
    std::vector<const char*> names;
};

const sKindNames kMALE[] = {
    {1, 8, {"Burly", "Round", "Slim"}}, {2, 26, {}}, {3, 5, {"Special", "Unique", "Heart-shaped", "Cool", "Normal"}},
    {4, 4, {"Unique", "Bad Mood", "Smiling", "Normal"}}, {5, 7, {}}, {6, 4, {}}, {7, 27, {}},
};
const sKindNames kFEMALE[] = {
    {1, 7, {"Round", "Slim"}}, {2, 26, {}}, {3, 5, {"Special", "Unique", "Heart-shaped", "Cool", "Normal"}},
    {4, 4, {"Unique", "Bad Mood", "Smiling", "Normal"}}, {5, 5, {}}, {6, 4, {}}, {7, 32, {}},
};
// Indexed by kind, which starts at 1, so slot 0 only keeps the numbering aligned.
const char* const kKIND_NAMES[8] = {"",      "Face",    "Clothes", "Eyes",
                                    "Mouth", "Neck",    "Glasses", "Hair"};

// One built list: its categories, items and the texts they point at.
struct BuiltList
{
    std::vector<std::string> texts;
    std::vector<sAvatarCategory> categories;
    std::vector<sAvatarItem> items;
    sAvatarItemList list;
};

// The item content is ours until the artwork exists: items go round the categories, and their
// class, level, event mask and paid flag follow fixed patterns of the index, so that every
// class, level and both event kinds occur in each list.
void build(BuiltList& out, const sKindNames* kinds, int kindCount, int itemCount)
{
    // The reserve is a correctness matter: c_str() pointers are taken while texts still grows, and
    // a reallocation would leave them dangling. The male list needs 81 category texts plus 391
    // item texts, well below the 982 reserved.
    out.texts.reserve(size_t(itemCount) * 2 + 200);
    for (int k = 0; k < kindCount; ++k)
        for (int c = 0; c < kinds[k].count; ++c) {
            std::string name = c < int(kinds[k].names.size())
                                   ? std::string(kinds[k].names[size_t(c)])
                                   : std::string(kKIND_NAMES[kinds[k].kind]) + " " + std::to_string(c + 1);
            out.texts.push_back(name);
        }
    size_t text = 0;
    for (int k = 0; k < kindCount; ++k)
        for (int c = 0; c < kinds[k].count; ++c, ++text)
            out.categories.push_back({kinds[k].kind, c, out.texts[text].c_str(), out.texts[text].c_str()});
    const size_t firstItemText = out.texts.size();
    out.texts.push_back("mannequin");
    for (int i = 1; i < itemCount; ++i)
        out.texts.push_back("No." + std::to_string(i));
    // Item addresses into categories are taken only from here on, once that vector has stopped
    // growing.
    out.items.push_back({0, &out.categories[0], 0, 0, 0, 0, out.texts[firstItemText].c_str(),
                         out.texts[firstItemText].c_str()});
    for (int i = 1; i < itemCount; ++i) {
        // The first matching divisor wins, so item 87 (3 * 29) is class 4 and not class 1.
        const int rarity = i % 29 == 0 ? 4 : i % 23 == 0 ? 3 : i % 11 == 0 ? 2 : i % 3 == 0 ? 1 : 0;
        // Multiples of 37 are event items. Item 37 gets level -1 and mask 1 << 1 = 2, so it is
        // offered only while event has that bit set.
        const int level = i % 37 == 0 ? -1 : i % 6;
        const int mask = level < 0 ? 1 << (i % 4) : 0;
        const char* name = out.texts[firstItemText + size_t(i)].c_str();
        out.items.push_back({i, &out.categories[size_t(i - 1) % out.categories.size()],
                             i % 7 == 0 ? 1 : 0, rarity, level, mask, name, name});
    }
    out.list = {itemCount, out.items.data()};
}

const BuiltList& lists(int type)
{
    // Built once, even with concurrent first callers, and unchanged afterwards, so pointers handed
    // out stay valid while the program runs.
    static BuiltList built[2];
    static std::once_flag once;
    std::call_once(once, [] {
        build(built[0], kMALE, 7, 391);
        build(built[1], kFEMALE, 7, 389);
    });
    return built[type & 1];
}

std::mutex g_randomMutex;
// Until seed() is called, each run draws the same sequence.
std::mt19937 g_random(5489u);
cAvatarItem::Clock g_clock = nullptr;

cAvatarItem::sClock localClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_wday, local.tm_hour};
}

bool english()
{
    // Without a cSystem instance the names come out in Japanese.
    cSystem* m = cSystem::_pInstance;
    return m != nullptr && m->isEnglish();
}

} // namespace

bool cAvatarItem::misc = false;
bool cAvatarItem::charged = false;
int cAvatarItem::patch = 0;
int cAvatarItem::event = 0;
const sAvatarItem* cAvatarItem::pitem = nullptr;
int cAvatarItem::numitem = 0;
// Borrowed pointers into the catalogue: the first numactive entries are set, the others are null.
const sAvatarItem* cAvatarItem::activelist[kMAX_ITEMS] = {};
int cAvatarItem::numactive = 0;
int cAvatarItem::numprob0 = 0;
int cAvatarItem::numprob1 = 0;
int cAvatarItem::numprob2 = 0;
int cAvatarItem::numrare0 = 0;
int cAvatarItem::numrare1 = 0;

const sAvatarItemList& cAvatarItem::list(int type)
{
    return lists(type).list;
}

void cAvatarItem::seed(uint32_t value)
{
    std::lock_guard<std::mutex> lock(g_randomMutex);
    g_random.seed(value);
}

void cAvatarItem::setClock(Clock clock)
{
    g_clock = clock;
}

uint32_t cAvatarItem::draw()
{
    std::lock_guard<std::mutex> lock(g_randomMutex);
    return uint32_t(g_random());
}

// Rebuilds the whole selection. An item passes if its level is at most the clamped level, or if it
// is an event item sharing a bit with events; paid-only items also need isCharged. At level 2 that
// means levels 0 to 2.
int cAvatarItem::set(int which, bool isMisc, bool isCharged, int level, int events)
{
    const sAvatarItemList& l = list(which & 1);
    misc = isMisc;
    charged = isCharged;
    patch = level < 0 ? 0 : level > 5 ? 5 : level;
    event = events;
    pitem = l.items;
    numitem = l.count;
    numactive = numprob0 = numprob1 = numprob2 = numrare0 = numrare1 = 0;
    // Starts at 1 to keep the mannequin out of the draw, which also leaves at most 390 entries for
    // the 391 slots.
    for (int i = 1; i < l.count; ++i) {
        const sAvatarItem& item = l.items[i];
        if (!charged && item.paidOnly != 0)
            continue;
        const bool byLevel = item.level >= 0 && item.level <= patch;
        const bool byEvent = item.level < 0 && (item.eventMask & event) != 0;
        if (!byLevel && !byEvent)
            continue;
        activelist[numactive++] = &item;
        switch (item.rarity) {
        case 0: ++numprob0; break;
        case 1: ++numprob1; break;
        case 2: ++numprob2; break;
        case 3: ++numrare0; break;
        case 4: ++numrare1; break;
        default: break;
        }
    }
    // Clears what a longer earlier selection left behind.
    for (int i = numactive; i < kMAX_ITEMS; ++i)
        activelist[i] = nullptr;
    return numactive;
}

int cAvatarItem::getidxname(char* buffer, int index)
{
    // index is the item's id in the chosen catalogue, not a position in activelist; before the
    // first set() pitem is null and the result is -1.
    if (buffer == nullptr || pitem == nullptr || index < 1 || index >= numitem)
        return -1;
    const sAvatarItem& item = pitem[index];
    const bool en = english();
    std::snprintf(buffer, kNAME_SIZE, "%s (%s)", en ? item.category->enName : item.category->jpName,
                  en ? item.enName : item.jpName);
    return item.category->kind;
}

int cAvatarItem::getidxpartno(int index)
{
    if (pitem == nullptr || index < 1 || index >= numitem)
        return -1;
    return pitem[index].category->kind;
}

int cAvatarItem::getidxcatno(int index)
{
    if (pitem == nullptr || index < 1 || index >= numitem)
        return -1;
    // Zero-based within the kind, so it identifies a category only together with getidxpartno().
    return pitem[index].category->index;
}

int cAvatarItem::pick(int rarity, uint32_t k)
{
    int offered = 0;
    for (int i = 0; i < numactive; ++i)
        offered += activelist[i]->rarity == rarity;
    if (offered == 0)
        return -1;
    // Brings k below the number of matches, which guarantees that the loop below ends. With three
    // matches, k = 7 becomes 1 and selects the second.
    k %= uint32_t(offered);
    for (int i = 0;; i = (i + 1) % numactive)
        if (activelist[i]->rarity == rarity && k-- == 0)
            return activelist[i]->id;
}

int cAvatarItem::getrandomone()
{
    // Both numbers are drawn before any check, so each call advances the generator by two, even
    // with nothing offered.
    const uint32_t r1 = draw() / 100, r2 = draw() / 100;
    const uint32_t m = r1 % 13;
    // Of 13 outcomes, one gives class 2, four (1 to 4) give class 1 and eight give class 0.
    const int rarity = m == 0 ? 2 : m <= 4 ? 1 : 0;
    const int count = rarity == 2 ? numprob2 : rarity == 1 ? numprob1 : numprob0;
    const uint32_t k = count > 0 ? r2 % uint32_t(count) : 0;
    if (numactive == 0)
        return 1;
    const int id = pick(rarity, k);
    if (id >= 0)
        return id;
    // No offered item of the drawn class: any offered item.
    return activelist[k % uint32_t(numactive)]->id;
}

int cAvatarItem::getrandomitem()
{
    const sClock now = g_clock != nullptr ? g_clock() : localClock();
    const bool happyHour = now.hour == 16 || now.hour == 17;
    // A class with no offered items uses up no draw, so the same seed can give different results
    // after a different set().
    if (numrare1 > 0) {
        uint32_t c = (draw() / 100) & 0x1FFF;
        // Dividing widens the winning range. Of 8192 values only 4 wins normally, 80 to 99 on
        // Tuesday or Thursday, 40 to 49 from 16:00 to 17:59, and 800 to 999 when both apply.
        if (now.weekday == 2 || now.weekday == 4)
            c /= 20;
        if ((happyHour ? c / 10 : c) == 4)
            return pick(4, draw());
    }
    if (numrare0 > 0) {
        // The same scheme over 1024 values, on Monday and Wednesday: 5 wins normally, 100 to 119
        // on those days, 50 to 59 in the two hours, and 1000 to 1023 with both, where the range
        // ends at the mask.
        uint32_t c = (draw() / 100) & 0x3FF;
        if (now.weekday == 1 || now.weekday == 3)
            c /= 20;
        if ((happyHour ? c / 10 : c) == 5)
            return pick(3, draw());
    }
    return getrandomone();
}
