// The card save-failure store: slot choice, renewal, listing, check-out and the bounds of every
// slot number, length and destination.
#include "cabinet/cCardBackup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace card_backup_test {

using Image = std::vector<uint8_t>;

// The byte at i is the low 8 bits of i * 7 + seed * 31 + 1, so seed 1 starts 32, 39, 46. Seeds
// that are equal modulo 256 give the same bytes, so cards a test wants to tell apart must not have
// ids 256 apart.
Image cardImage(uint32_t seed, size_t size = cCardBackup::kIMAGE_SIZE)
{
    Image image(size);
    for (size_t i = 0; i < size; ++i)
        image[i] = uint8_t(i * 7 + seed * 31 + 1);
    return image;
}

// Derives the whole record from the card id: value id + 1000, flag word id + 1, stamp id + 2,
// generation id + 3. A check-out that mixes up fields or cards then shows a wrong number. Returns
// the slot, or -1 when the store refuses.
int32_t checkIn(cCardBackup& store, uint32_t cardId, bool renewal = false)
{
    const Image image = cardImage(cardId);
    return store.checkInAsSaveFailure(cardId, cardId + 1000, renewal, cardId + 1, cardId + 2,
                                      cardId + 3, image.data(), uint32_t(image.size()));
}

TEST(CardBackupTest, SlotChoiceIsSameCardThenFirstFreeThenOldest)
{
    cCardBackup store;
    for (uint32_t card = 0; card < 10; ++card)
        ASSERT_EQ(checkIn(store, 100 + card), int32_t(card)) << "first free slot";

    // The rewrite also gives slot 4 a fresh age, so it is no longer in line to be replaced as one
    // of the oldest.
    EXPECT_EQ(checkIn(store, 104), 4) << "the slot of the same card id";
    EXPECT_EQ(checkIn(store, 200), 0) << "full: the oldest check-in (slot 0)";
    EXPECT_EQ(checkIn(store, 201), 1) << "then the next oldest";
    EXPECT_EQ(checkIn(store, 100), 2) << "card 100 was replaced; slot 2 is now the oldest";

    // Slot 3 is the oldest at this point, so landing in slot 6 shows that a free slot is looked
    // for before age counts.
    ASSERT_TRUE(store.eraseAsSaveFailure(6));
    EXPECT_EQ(checkIn(store, 300), 6) << "a freed slot comes before the oldest";
    EXPECT_EQ(checkIn(store, 301), 3) << "slot 4 was refreshed, so slot 3 is the oldest";
}

TEST(CardBackupTest, OldestSurvivesTheOrderCounterWrapping)
{
    cCardBackup store;
    sCardBackupStore image;
    store.copyStore(image);
    // Four check-ins use up the counter and the fifth gets order 0. Picking the numerically
    // smallest order would choose slot 4, so age has to be judged relative to the counter.
    image.nextOrder = 0xFFFFFFFCu;
    ASSERT_TRUE(store.loadStore(image));
    for (uint32_t card = 0; card < 10; ++card)
        ASSERT_EQ(checkIn(store, 100 + card), int32_t(card));
    // Orders 0xFFFFFFFC..0xFFFFFFFF then 0..5: slot 0 is still the oldest.
    EXPECT_EQ(checkIn(store, 500), 0);
    EXPECT_EQ(checkIn(store, 501), 1);
}

TEST(CardBackupTest, CheckOutGivesTheImageAndValuesOfThatCardOnly)
{
    cCardBackup store;
    const int32_t slot = checkIn(store, 42);
    ASSERT_EQ(slot, 0);

    uint32_t cardId = 0, value = 0, size = 0;
    ASSERT_TRUE(store.isResidentAsSaveFailure(slot, cardId, value, size));
    EXPECT_EQ(cardId, 42u);
    EXPECT_EQ(value, 1042u);
    EXPECT_EQ(size, cCardBackup::kIMAGE_SIZE);

    Image out(cCardBackup::kIMAGE_SIZE, 0);
    uint32_t flagWord = 0, stamp = 0, generation = 0;
    ASSERT_TRUE(
        store.checkOutAsSaveFailure(slot, 42, out.data(), out.size(), flagWord, stamp, generation));
    EXPECT_EQ(out, cardImage(42));
    EXPECT_EQ(flagWord, 43u);
    EXPECT_EQ(stamp, 44u);
    EXPECT_EQ(generation, 45u);

    // One patterned buffer goes through the three refusals below, so bytes copied before a refusal
    // would show in the final comparison.
    Image untouched(cCardBackup::kIMAGE_SIZE, 0xEE);
    EXPECT_FALSE(store.checkOutAsSaveFailure(slot, 41, untouched.data(), untouched.size(), flagWord,
                                             stamp, generation))
        << "another card id";
    // Only the stated size is one short; the buffer itself has full size.
    EXPECT_FALSE(store.checkOutAsSaveFailure(slot, 42, untouched.data(), untouched.size() - 1,
                                             flagWord, stamp, generation))
        << "a destination smaller than the image";
    // Comparing card ids is not enough here; whether the slot is occupied has to be tested as
    // well.
    EXPECT_FALSE(store.checkOutAsSaveFailure(slot + 1, 0, untouched.data(), untouched.size(),
                                             flagWord, stamp, generation))
        << "an empty slot, even for card id 0";
    EXPECT_EQ(untouched, Image(cCardBackup::kIMAGE_SIZE, 0xEE));
}

TEST(CardBackupTest, EveryOperationRefusesSlotsAndLengthsOutOfRange)
{
    cCardBackup store;
    const Image big = cardImage(1, cCardBackup::kIMAGE_SIZE + 1);
    EXPECT_EQ(store.checkInAsSaveFailure(1, 2, false, 0, 0, 0, big.data(), uint32_t(big.size())),
              -1);
    EXPECT_EQ(store.checkInAsSaveFailure(1, 2, false, 0, 0, 0, nullptr, 16), -1);
    sCardResidentsArray residents;
    EXPECT_EQ(store.getQueryResidentsAsSaveFailure(residents), 0) << "a refusal stored nothing";

    const Image image = cardImage(1);
    uint32_t a = 0, b = 0, c = 0;
    Image out(cCardBackup::kIMAGE_SIZE);
    // 10 is the first number past the ten slots, and 0x80000000 becomes the most negative int32_t.
    // A signed comparison with the upper bound alone would let the negative numbers index before
    // the array.
    for (const int32_t slot : {-1, 10, 1000, int32_t(0x80000000)}) {
        EXPECT_FALSE(store.eraseAsSaveFailure(slot)) << slot;
        EXPECT_FALSE(store.isResidentAsSaveFailure(slot, a, b, c)) << slot;
        EXPECT_FALSE(store.checkOutAsSaveFailure(slot, 0, out.data(), out.size(), a, b, c)) << slot;
        EXPECT_FALSE(store.changeRenewToSaveFailure(slot, 9, image.data(), 1808)) << slot;
    }

    // A short image is kept at its length and given back as such.
    const Image small = cardImage(5, 100);
    ASSERT_EQ(store.checkInAsSaveFailure(5, 6, false, 0, 0, 0, small.data(), 100), 0);
    uint32_t size = 0;
    ASSERT_TRUE(store.isResidentAsSaveFailure(0, a, b, size));
    EXPECT_EQ(size, 100u);
    // Room for the stored 100 bytes is enough; the destination need not hold kIMAGE_SIZE.
    Image exact(100);
    EXPECT_TRUE(store.checkOutAsSaveFailure(0, 5, exact.data(), exact.size(), a, b, c));
    EXPECT_EQ(exact, small);
}

TEST(CardBackupTest, RenewalMarkedSlotsTakeTheNewCard)
{
    cCardBackup store;
    ASSERT_EQ(checkIn(store, 10, true), 0);
    ASSERT_EQ(checkIn(store, 11, false), 1);

    sCardResidentsArray residents;
    ASSERT_EQ(store.getQueryResidentsAsSaveFailure(residents), 2);
    EXPECT_EQ(residents.renew[0], 1);
    EXPECT_EQ(residents.renew[1], 0);

    const Image renewed = cardImage(77);
    EXPECT_FALSE(store.changeRenewToSaveFailure(1, 77, renewed.data(), 1808)) << "not marked";
    EXPECT_FALSE(store.changeRenewToSaveFailure(2, 77, renewed.data(), 1808)) << "empty";
    EXPECT_FALSE(store.changeRenewToSaveFailure(0, 77, renewed.data(), 1809)) << "too long";
    // Success puts the new id and image into the slot and clears the mark, so the same call for
    // card 78 is refused right after.
    ASSERT_TRUE(store.changeRenewToSaveFailure(0, 77, renewed.data(), 1808));
    EXPECT_FALSE(store.changeRenewToSaveFailure(0, 78, renewed.data(), 1808))
        << "the mark is cleared";

    Image out(cCardBackup::kIMAGE_SIZE);
    uint32_t flagWord = 0, stamp = 0, generation = 0;
    // The id of the replaced card no longer opens the slot.
    EXPECT_FALSE(
        store.checkOutAsSaveFailure(0, 10, out.data(), out.size(), flagWord, stamp, generation));
    ASSERT_TRUE(
        store.checkOutAsSaveFailure(0, 77, out.data(), out.size(), flagWord, stamp, generation));
    EXPECT_EQ(out, renewed);
    // 11 is 10 + 1 from the check-in of card 10. The renewal call takes no flag word, stamp or
    // generation, so there is nothing to replace them with.
    EXPECT_EQ(flagWord, 11u) << "the card-unit values stay with the slot";
}

TEST(CardBackupTest, ResidentsListOccupiedSlotsInOrder)
{
    cCardBackup store;
    for (uint32_t card = 0; card < 6; ++card)
        checkIn(store, 50 + card, card == 4);
    store.eraseAsSaveFailure(1);
    store.eraseAsSaveFailure(3);

    sCardResidentsArray residents;
    // The array starts out as 0xFF bytes, so the zero ids expected after the fourth entry must
    // have been written by the query.
    std::memset(&residents, 0xFF, sizeof residents);
    ASSERT_EQ(store.getQueryResidentsAsSaveFailure(residents), 4);
    const uint8_t slots[] = {0, 2, 4, 5};
    // The list is packed, so entry and slot numbers part after a gap: entry 1 is slot 2, with card
    // 52 and value 1052.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(residents.slot[i], slots[i]) << i;
        EXPECT_EQ(residents.cardId[i], 50u + slots[i]) << i;
        EXPECT_EQ(residents.value[i], 1050u + slots[i]) << i;
        EXPECT_EQ(residents.renew[i], slots[i] == 4 ? 1 : 0) << i;
    }
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(residents.cardId[i], 0u) << "unused entry " << i << " is cleared";

    store.clear();
    EXPECT_EQ(store.getQueryResidentsAsSaveFailure(residents), 0);
}

TEST(CardBackupTest, LoadingAStoredImageDropsInconsistentSlots)
{
    cCardBackup source;
    checkIn(source, 1);
    checkIn(source, 2);
    checkIn(source, 3);
    sCardBackupStore image;
    source.copyStore(image);
    // Slot 1 now claims more bytes than an image can have, and slot 2 an occupancy value the
    // loader does not accept. If such a length were kept, a check-out could read past the slot.
    image.slot[1].length = 5000;
    image.slot[2].used = 7;

    cCardBackup store;
    // False reports that something was dropped, not that nothing was loaded: slot 0 stays usable.
    EXPECT_FALSE(store.loadStore(image));
    sCardResidentsArray residents;
    ASSERT_EQ(store.getQueryResidentsAsSaveFailure(residents), 1);
    EXPECT_EQ(residents.cardId[0], 1u);
    uint32_t a = 0, b = 0, size = 0;
    EXPECT_FALSE(store.isResidentAsSaveFailure(1, a, b, size));

    // The store still holds card 1 from the load before, and a refused version does not leave that
    // content in place.
    image.version = 99;
    EXPECT_FALSE(store.loadStore(image));
    EXPECT_EQ(store.getQueryResidentsAsSaveFailure(residents), 0) << "a foreign version empties";
}

TEST(CardBackupTest, CheckInsFromSeveralThreadsKeepTheStoreWhole)
{
    // Declared before the store, which is given its address, so that it is destroyed after the
    // store.
    std::mutex backupLock;
    cCardBackup store(&backupLock);
    std::vector<std::thread> workers;
    for (uint32_t t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the thread may already run;
        // store is shared by reference and outlives the threads, which are joined below. Four
        // workers with five ids each make 20 cards for ten slots, so slots keep being replaced.
        workers.emplace_back([&store, t] {
            for (uint32_t i = 0; i < 200; ++i)
                checkIn(store, t * 1000 + (i % 5));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    sCardResidentsArray residents;
    ASSERT_EQ(store.getQueryResidentsAsSaveFailure(residents), 10);
    // Which ten cards are left depends on scheduling, so each listed card is asked for by its own
    // id. Image and flag word must both match that id; interleaved writes would mix two cards.
    for (int i = 0; i < 10; ++i) {
        Image out(cCardBackup::kIMAGE_SIZE);
        uint32_t flagWord = 0, stamp = 0, generation = 0;
        ASSERT_TRUE(store.checkOutAsSaveFailure(residents.slot[i], residents.cardId[i], out.data(),
                                                out.size(), flagWord, stamp, generation));
        EXPECT_EQ(out, cardImage(residents.cardId[i])) << "slot " << int(residents.slot[i]);
        EXPECT_EQ(flagWord, residents.cardId[i] + 1);
    }
}

} // namespace card_backup_test
