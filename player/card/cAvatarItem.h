#pragma once
// The avatar item catalogue and the parts lottery. Two item lists, one per body type (391 and 389
// items, item 0 a "mannequin" placeholder); each item has its category (layer kind 1-7), a
// rarity class, the content level it is offered from (or, negative, an event mask), and whether
// only paid plays are offered it. set() chooses the offered items; the draws pick among them
// with the Mersenne Twister (seeded by seed()) and the cabinet's local time (a clock hook, so
// tests choose the weekday and the hour).
#include <cstdint>

struct sAvatarCategory
{
    int32_t kind;  // 1 face shape, 2 clothes, 3 eyes, 4 mouth, 5 neck and marks, 6 glasses, 7 hair
    int32_t index; // within its kind
    const char* jpName;
    const char* enName;
};

struct sAvatarItem
{
    int32_t id; // its index in its list, the part id stored in the player record
    const sAvatarCategory* category;
    int32_t paidOnly;
    int32_t rarity; // 0 common, 1 uncommon, 2 rare, 3 and 4 with time rules
    int32_t level;  // 0-5 offered from this content level; negative: by the event mask
    int32_t eventMask;
    const char* jpName;
    const char* enName;
};

struct sAvatarItemList
{
    int32_t count;
    const sAvatarItem* items;
};

class cAvatarItem
{
public:
    static constexpr int kMAX_ITEMS = 391;

    // The local time the time rules read.
    struct sClock
    {
        int weekday; // 0 Sunday
        int hour;
    };
    using Clock = sClock (*)();

    static const sAvatarItemList& list(int type);

    static bool misc;
    static bool charged;
    static int patch;
    static int event;
    static const sAvatarItem* pitem;
    static int numitem;
    static const sAvatarItem* activelist[kMAX_ITEMS];
    static int numactive;
    static int numprob0, numprob1, numprob2, numrare0, numrare1;

    // The offered items of list (AND 1); their count.
    static int set(int list, bool misc, bool charged, int patch, int event);
    // "<category> (<item>)" in the cabinet's language, and the layer kind; -1 (nothing written)
    // outside 1 to count - 1. The buffer holds at least kNAME_SIZE bytes.
    static constexpr int kNAME_SIZE = 96;
    static int getidxname(char* buffer, int index);
    static int getidxpartno(int index);
    static int getidxcatno(int index);
    static int getrandomone();
    static int getrandomitem();

    static void seed(uint32_t value);
    // null: the machine's local time.
    static void setClock(Clock clock);

private:
    static uint32_t draw();
    // The id of offered item k (wrapping) of a class; -1 when none is offered.
    static int pick(int rarity, uint32_t k);
};
