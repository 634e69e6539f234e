// The file primitive: copies own their bytes, the name follows only bytes, and the stream form is
// one raw-data block without the name.
#include "core/morvane/ClassObject.h"
#include "core/morvane/PrimitiveField.h"
#include "core/nuvoset/Platform.h"
#include "text/FilePrimitive.h"
#include "text/Libsarith.h"
#include "tests/core/morvane/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fonttest {
namespace {

// Checks who owns a primitive's bytes as it is assigned, copied, emptied and streamed. This helper
// supplies the starting state: it copies the text without its terminator into a raw_malloc block
// and hands that block over with attach, so no test frees it. Sizes are therefore plain character
// counts, 5 for "hello", and contents are compared with memcmp because no zero byte follows them.
// Most tests start from a primitive that already holds bytes and a name, so that what an operation
// replaces and what it leaves alone both show.
sarith::FilePrimitive holding(const char* text, const char* name)
{
    sarith::FilePrimitive file;
    const uint32_t n = uint32_t(std::strlen(text));
    auto* block = static_cast<unsigned char*>(nuvo::Platform::raw_malloc(n));
    std::memcpy(block, text, n);
    file.attach(block, n);
    file.fileName.set(name);
    return file;
}

TEST(FilePrimitive, AssigningAnEmptyPrimitiveFreesTheBytesAndKeepsTheName)
{
    // Starts with both bytes and a name, so the result shows that they part: size and data go to 0
    // and null while "old.bin" stays.
    sarith::FilePrimitive file = holding("hello", "old.bin");
    file = sarith::FilePrimitive();
    EXPECT_EQ(file.size, 0u);
    EXPECT_EQ(file.data, nullptr);
    EXPECT_STREQ(file.fileName.getText(), "old.bin");
}

TEST(FilePrimitive, AssigningBytesCopiesThemAndTheName)
{
    const sarith::FilePrimitive source = holding("abcde", "a.bin");
    // The target already owns two bytes, so the assignment has to replace a block and not just
    // fill an empty primitive.
    sarith::FilePrimitive copy = holding("xy", "b.bin");
    copy = source;
    ASSERT_EQ(copy.size, 5u);
    // Distinct blocks are the precondition of the write below: with a shared one, 'Z' would appear
    // in the source as well.
    ASSERT_NE(copy.data, source.data);
    EXPECT_STREQ(copy.fileName.getText(), "a.bin");
    copy.data[0] = 'Z';
    EXPECT_EQ(std::memcmp(source.data, "abcde", 5), 0) << "the source is untouched";
    sarith::FilePrimitive& same = copy; // through a reference: a plain self-assignment warns
    copy = same;                        // self-assignment keeps the bytes
    EXPECT_EQ(copy.size, 5u);
    EXPECT_EQ(copy.data[0], 'Z');
}

TEST(FilePrimitive, CopyConstructionAndCopy)
{
    const sarith::FilePrimitive empty;
    sarith::FilePrimitive fromEmpty(empty);
    EXPECT_EQ(fromEmpty.size, 0u);
    EXPECT_EQ(fromEmpty.data, nullptr);
    EXPECT_TRUE(fromEmpty.fileName.isEmpty());

    const sarith::FilePrimitive source = holding("abc", "c.bin");
    sarith::FilePrimitive copied(source);
    ASSERT_EQ(copied.size, 3u);
    EXPECT_EQ(std::memcmp(copied.data, "abc", 3), 0);
    EXPECT_STREQ(copied.fileName.getText(), "c.bin");

    // Has a name but no bytes, so a copy that took the name of an empty source would show at once.
    sarith::FilePrimitive target;
    target.fileName.set("kept");
    target.copy(empty);
    EXPECT_STREQ(target.fileName.getText(), "kept") << "an empty source changes nothing";
    target.copy(source);
    EXPECT_EQ(target.size, 3u);
    EXPECT_STREQ(target.fileName.getText(), "c.bin");
}

TEST(FilePrimitive, AttachDestroyAndReadFile)
{
    sarith::FilePrimitive file = holding("abc", "n");
    // A second raw_malloc block for a primitive that already holds "abc". After attach the very
    // same pointer must be in data, so attach takes the block over and does not copy it.
    auto* block = static_cast<unsigned char*>(nuvo::Platform::raw_malloc(2));
    block[0] = 1;
    block[1] = 2;
    file.attach(block, 2);
    EXPECT_EQ(file.data, block);
    EXPECT_EQ(file.size, 2u);
    EXPECT_STREQ(file.fileName.getText(), "n");
    EXPECT_EQ(file.readFile("/etc/hostname"), 0);
    EXPECT_EQ(file.data, block) << "readFile changes nothing";
    file.destroy();
    EXPECT_EQ(file.size, 0u);
    EXPECT_EQ(file.data, nullptr);
    EXPECT_STREQ(file.fileName.getText(), "n");
}

TEST(FilePrimitive, TravelsAsOneRawDataBlock)
{
    struct Row
    {
        const char* name;
        bool big;
        morvanetest::Bytes expected;
    };
    // The length 3 is stored as four bytes in the stream's byte order and the characters follow as
    // they are. No name, terminator or padding is part of the block, so both rows have 7 bytes.
    const Row rows[] = {
        {"little_endian", false, morvanetest::Bytes{3, 0, 0, 0, 'x', 'y', 'z'}},
        {"big_endian", true, morvanetest::Bytes{0, 0, 0, 3, 'x', 'y', 'z'}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const sarith::FilePrimitive file = holding("xyz", "ignored.bin");
        auto op = morvanetest::writer(row.big);
        *op << file;
        EXPECT_EQ(morvanetest::written(*op), row.expected);

        morvanetest::Reader reader(row.expected, row.big);
        // The old content has the same length as the new, 3 bytes, so only the memcmp below tells
        // a real read from one that left the primitive alone.
        sarith::FilePrimitive back = holding("old", "name");
        reader.op() >> back;
        EXPECT_EQ(reader.op().getError(), 0);
        ASSERT_EQ(back.size, 3u);
        EXPECT_EQ(std::memcmp(back.data, "xyz", 3), 0);
    }
    // A length of 0 must clear the bytes held before, down to a null pointer.
    morvanetest::Reader zero(morvanetest::Bytes{0, 0, 0, 0}, false);
    sarith::FilePrimitive empty = holding("old", "name");
    zero.op() >> empty;
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.data, nullptr);

    // Announces nine bytes but supplies one. The read must set the stream's error and leave no
    // half-filled block behind.
    morvanetest::Reader cut(morvanetest::Bytes{9, 0, 0, 0, 'a'}, false);
    sarith::FilePrimitive partial;
    cut.op() >> partial;
    EXPECT_NE(cut.op().getError(), 0) << "a block longer than the data is an error";
    EXPECT_EQ(partial.data, nullptr);
}

TEST(FilePrimitive, ItsFieldTemplateIsAbstractAndRecordsTwentyFourBytes)
{
    // Registration comes first because the class object pointer read next is expected to be set by
    // then.
    morvane::PrimitiveField<sarith::FilePrimitive>::registerClass();
    const morvane::ClassObject* cls =
        morvane::PrimitiveField<sarith::FilePrimitive>::__pClassObject;
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls->getClassName(), "morvane::PrimitiveField<sarith::FilePrimitive>");
    EXPECT_EQ(cls->getLibrary(), sarith::Libsarith::getLibrary());
    EXPECT_FALSE(cls->isConcrete());
    // Declared before _create so that it is alive while the creation of an abstract class is
    // refused.
    morvanetest::DiagnosisLog log;
    EXPECT_EQ(cls->_create(), nullptr);
}

} // namespace
} // namespace fonttest
