// The memory watcher: changed members and buffers reported once each with their bytes, pointer
// members watched at their full native size.
#include "app/base/cDebugMemDiff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Watched
{
    int32_t speed;
    int32_t gear;
    uint8_t* samples;
    char name[8];
};

class Recorder : public cDebugMemDiff
{
public:
    // Reports in the order they arrive, members as "name:value:old->new" and buffers as
    // "name:value@index:old->new".
    std::vector<std::string> log;

protected:
    void onMemberChanged(const void* oldBytes, const void* newBytes, unsigned int size,
                         const char* name, long value) override
    {
        int32_t before = 0;
        int32_t after = 0;
        // At most four bytes are copied, and smaller members leave the remaining bytes zero. For
        // an eight-byte member only the first four are shown, so both numbers can be equal
        // although the member changed.
        std::memcpy(&before, oldBytes, std::min(size, 4u));
        std::memcpy(&after, newBytes, std::min(size, 4u));
        log.push_back(std::string(name) + ":" + std::to_string(value) + ":" + std::to_string(before)
                      + "->" + std::to_string(after));
    }
    void onBufferChanged(unsigned int index, uint8_t oldByte, uint8_t newByte, const char* name,
                         long value) override
    {
        // std::to_string takes the bytes as integers, so they are logged as numbers and not as
        // characters.
        log.push_back(std::string(name) + ":" + std::to_string(value) + "@" + std::to_string(index)
                      + ":" + std::to_string(oldByte) + "->" + std::to_string(newByte));
    }
};

TEST(DebugMemDiff, ReportsEachChangeOnceAndTakesTheNewBytes)
{
    uint8_t samples[6] = {1, 2, 3, 4, 5, 6};
    Watched object{10, 2, samples, "car"};
    Recorder watcher;
    // The address and size given here are the bounds that later registrations are checked against,
    // so this call comes first.
    watcher.initialize(&object, sizeof(object));
    ASSERT_TRUE(watcher.registerMember(&object.speed, "speed", 7, sizeof(object.speed)));
    ASSERT_TRUE(watcher.registerMember(&object.gear, "gear", 8, sizeof(object.gear)));
    // Takes the address of the pointer member, not the buffer's own address, and the length of 6
    // counts the bytes it points to. The argument order also differs from registerMember: the size
    // comes before the name.
    ASSERT_TRUE(watcher.registerBuffer(reinterpret_cast<void**>(&object.samples), 6, "samples", 9));
    EXPECT_EQ(watcher.getBuffers()[0].member.size, sizeof(void*)) << "a pointer is 8 bytes here";

    // Nothing has changed since registration, so the first update must already find the copies
    // equal to the object.
    EXPECT_FALSE(watcher.update(&object));
    object.speed = 12;
    samples[4] = 50;
    samples[5] = 60;
    EXPECT_TRUE(watcher.update(&object));
    // Bytes 4 and 5 both changed, yet only index 4 is logged: a buffer gives one report per
    // update, for its first differing byte. Members are reported before buffers.
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"speed:7:10->12", "samples:9@4:5->50"}));
    watcher.log.clear();
    EXPECT_FALSE(watcher.update(nullptr)) << "the copies took the new bytes";
    EXPECT_EQ(*watcher.getCopiedMember(watcher.getMembers()[0]), 12);
    EXPECT_EQ(watcher.getObjectMember(&object, watcher.getMembers()[1]),
              reinterpret_cast<uint8_t*>(&object.gear));
    watcher.terminate();
    EXPECT_TRUE(watcher.getMembers().empty());
}

TEST(DebugMemDiff, PointerMemberChangeSeesItsHighBytes)
{
    uint8_t a[2] = {1, 2};
    Watched object{0, 0, a, ""};
    Recorder watcher;
    watcher.initialize(&object, sizeof(object));
    // Registered as a plain member, so the pointer's own bytes are compared and not the samples
    // behind it.
    ASSERT_TRUE(watcher.registerMember(&object.samples, "ptr", 1, sizeof(object.samples)));
    // Only the upper half of the pointer changes: a 4-byte watch would miss it.
    uintptr_t moved = reinterpret_cast<uintptr_t>(a) ^ (uintptr_t(1) << 40);
    std::memcpy(&object.samples, &moved, sizeof(moved));
    EXPECT_TRUE(watcher.update(&object));
    // Only the number of reports is checked, because the recorder logs the low four bytes, and
    // flipping bit 40 leaves those the same.
    EXPECT_EQ(watcher.log.size(), 1u);
}

TEST(DebugMemDiff, MembersOutsideTheObjectAreRefused)
{
    Watched object{};
    int32_t elsewhere = 0;
    Recorder watcher;
    watcher.initialize(&object, sizeof(object));
    EXPECT_FALSE(watcher.registerMember(&elsewhere, "x", 0, 4));
    // The name is the last member and is eight bytes long, so nine bytes would run one past the
    // object's end where no padding follows. The full eight are accepted below.
    EXPECT_FALSE(watcher.registerMember(&object.name, "name", 0, sizeof(object.name) + 1));
    EXPECT_FALSE(watcher.registerMember(nullptr, "null", 0, 1));
    EXPECT_TRUE(watcher.registerMember(&object.name, "name", 0, sizeof(object.name)));
    // The three refused calls must leave no entry behind; only the last registration counts.
    EXPECT_EQ(watcher.getMembers().size(), 1u);
}

} // namespace
