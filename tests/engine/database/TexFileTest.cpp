// The embedded file value type, its field classes and stream form, and the names of the scene
// resource base.

#include "core/morvane/ArrayField.h"
#include "core/morvane/ObjectSystem.h"
#include "core/nuvoset/Platform.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/sFile.h"
#include "engine/database/sResource.h"
#include "tests/engine/database/TexSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace _sSerial;
using namespace textest;

namespace {

// The length comes from strlen, so the content ends at the first zero byte and the terminator is
// not part of it. The name is set separately because reading does not name a file. EXPECT is used
// since a fatal ASSERT cannot appear in a function that returns a value.
_sFile fileWith(const char* bytes, const char* name)
{
    _sFile file;
    EXPECT_TRUE(file.readFileFromMemory(bytes, std::strlen(bytes)));
    file.setFileName(name);
    return file;
}

std::string contents(const _sFile& file)
{
    // A file without data has a null buffer, from which no std::string may be built; otherwise the
    // size is passed along, as the bytes carry no terminator.
    if (!file.getBuffer())
        return std::string();
    return std::string(static_cast<const char*>(file.getBuffer()), file.getFileSize());
}

TEST(TexFile, FieldClassesAreAbstractAndSized)
{
    // Both field classes are registered by hand before their class objects are used.
    morvane::PrimitiveField<_sFile>::registerClass();
    morvane::ArrayField<_sFile>::registerClass();
    const morvane::ClassObject* value = morvane::PrimitiveField<_sFile>::getClassObject();
    const morvane::ClassObject* array = morvane::ArrayField<_sFile>::getClassObject();
    ASSERT_NE(value, nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_STREQ(value->getClassName(), "morvane::PrimitiveField<_sSerial::_sFile>");
    EXPECT_STREQ(array->getClassName(), "morvane::ArrayField<_sSerial::_sFile>");
    for (const morvane::ClassObject* c : {value, array}) {
        // Although the templates are in the morvane namespace, these two instances belong to the
        // _sSerial library, the owner of the value type.
        EXPECT_EQ(c->getLibrary(), Lib_sSerial::getLibrary());
        EXPECT_FALSE(c->isConcrete());
        // An abstract class object has to answer a create request with null, not with a half-built
        // field.
        EXPECT_EQ(c->_create(), nullptr);
    }
    EXPECT_EQ(value->getSuperClass(), morvane::PrimitiveFieldAbstract::getClassObject());
    EXPECT_EQ(array->getSuperClass(), morvane::ArrayFieldAbstract::getClassObject());

    const morvane::PrimitiveFieldAbstract* file = valueField<_sTextureImage>("file");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getStorageSize(), 24);
    EXPECT_STREQ(file->getTypeName(), "_sFile");
}

TEST(TexFile, StreamFormIsCountThenBytesInBothByteOrders)
{
    struct Case
    {
        const char* name;
        const char* bytes;
    };
    // "FiveBytes" must become 05 00 00 00 44 44 53 20 01 in little-endian form and 00 00 00 05 44
    // 44 53 20 01 in big-endian form: the count follows the byte order, the content does not.
    // "Empty" is four zero bytes in both.
    const Case cases[] = {{"Empty", ""}, {"FiveBytes", "DDS \x01"}};
    for (const Case& c : cases) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (big ? " big" : " little"));
            _sFile source;
            if (*c.bytes)
                source = fileWith(c.bytes, "named.dds");
            auto out = makeOperator(big);
            *out << source;
            Bytes expected;
            const size_t n = std::strlen(c.bytes);
            putWord(expected, static_cast<uint32_t>(n), big);
            expected.insert(expected.end(), c.bytes, c.bytes + n);
            const Bytes bytes = written(*out);
            EXPECT_EQ(bytes, expected);

            _sFile back;
            // The target already holds data, so reading a count of 0 has to drop the old block; a
            // reader that merely did nothing would leave "old" behind.
            back.readFileFromMemory("old", 3);
            Reader in(bytes, big);
            *in.op >> back;
            EXPECT_EQ(in.op->getError(), 0);
            EXPECT_EQ(back.getFileSize(), n);
            EXPECT_EQ(contents(back), std::string(c.bytes));
            EXPECT_EQ(back.getBuffer() == nullptr, n == 0);
            EXPECT_STREQ(back.getFileName(), "") << "the name is not stored";
        }
    }
}

TEST(TexFile, FieldDumpAndRestoreThroughTheTextureImage)
{
    Owned<_sTextureImage> source;
    Owned<_sTextureImage> target;
    ASSERT_NE(source.object, nullptr);
    source->file = fileWith("abc", "x");
    // The target starts with 11 bytes and a name of its own. After restoring three bytes, a size
    // left unchanged would show as extra content, and the name must still be "kept" because the
    // stream has none.
    target->file = fileWith("longer data", "kept");
    const morvane::PrimitiveFieldAbstract* field = valueField<_sTextureImage>("file");
    ASSERT_NE(field, nullptr);
    for (bool big : {false, true}) {
        auto out = makeOperator(big);
        ASSERT_TRUE(field->dump(source.object, *out));
        const Bytes bytes = written(*out);
        // A four-byte count followed by the three bytes of "abc", 7 in total.
        EXPECT_EQ(bytes.size(), 4u + 3u);
        Reader in(bytes, big);
        ASSERT_TRUE(field->restore(target.object, *in.op));
        EXPECT_EQ(contents(target->file), "abc");
        EXPECT_STREQ(target->file.getFileName(), "kept");
    }

    // Copies assign the whole file: bytes and name, in a block of the copy's own.
    Owned<_sTextureImage> copy;
    field->deepCopy(copy.object, source.object);
    EXPECT_EQ(contents(copy->file), "abc");
    EXPECT_STREQ(copy->file.getFileName(), "x");
    EXPECT_NE(copy->file.getBuffer(), source->file.getBuffer());
}

TEST(TexFile, DamagedStreamsLeaveTheFileEmpty)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The counts are little-endian. The first asks for 16 bytes where 2 follow, the second is -1
    // when read as signed, the third is 2147483647 with one byte left, and the last stream ends
    // after two of the count's four bytes.
    const Case cases[] = {
        {"CountBeyondTheData", {0x10, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"NegativeCount", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"HugeCount", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
        {"NoCount", {0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _sFile file = fileWith("previous", "name");
        Reader in(c.bytes, false);
        *in.op >> file;
        // The failure is reported through the operator's error, not by a return value. The
        // previous content is gone by then, so a caller cannot mistake it for what was read, while
        // the name stays.
        EXPECT_NE(in.op->getError(), 0);
        EXPECT_EQ(file.getFileSize(), 0u);
        EXPECT_EQ(file.getBuffer(), nullptr);
        EXPECT_STREQ(file.getFileName(), "name");
    }
}

TEST(TexFile, AssignmentCopyAndDestroy)
{
    // Assigning an empty file drops the data and keeps the old name.
    _sFile target = fileWith("data", "old");
    target = _sFile();
    EXPECT_EQ(target.getFileSize(), 0u);
    EXPECT_EQ(target.getBuffer(), nullptr);
    EXPECT_STREQ(target.getFileName(), "old");

    // Assigning a file with data copies bytes and name into a block of its own.
    _sFile source = fileWith("12345", "src");
    target = source;
    EXPECT_EQ(contents(target), "12345");
    EXPECT_STREQ(target.getFileName(), "src");
    EXPECT_NE(target.getBuffer(), source.getBuffer());

    // A copy of an empty file is empty; a copy constructor of a full one copies.
    const _sFile empty;
    _sFile copyOfEmpty(empty);
    EXPECT_EQ(copyOfEmpty.getBuffer(), nullptr);
    _sFile copyOfFull(source);
    EXPECT_EQ(contents(copyOfFull), "12345");

    // copy from an empty file changes nothing at all.
    _sFile kept = fileWith("keep", "k");
    // The address is remembered to show that the block is not even replaced, which equal contents
    // alone would not prove.
    void* block = kept.getBuffer();
    kept.copy(empty);
    EXPECT_EQ(kept.getBuffer(), block);
    EXPECT_EQ(contents(kept), "keep");
    kept.copy(source);
    EXPECT_EQ(contents(kept), "12345");
    EXPECT_STREQ(kept.getFileName(), "src");

    // destroy keeps the name and may be repeated.
    kept.destroy();
    kept.destroy();
    EXPECT_EQ(kept.getBuffer(), nullptr);
    EXPECT_EQ(kept.getFileSize(), 0u);
    EXPECT_STREQ(kept.getFileName(), "src");

    // Self-assignment keeps the data.
    _sFile& alias = source;
    // Going through the alias avoids the compiler warning for a plain self-assignment. An
    // assignment that released its old block before copying would lose its own source here.
    source = alias;
    EXPECT_EQ(contents(source), "12345");
}

TEST(TexFile, MemoryReadAndAttach)
{
    _sFile file = fileWith("abc", "n");
    // A null source is refused even with a size of 10, and the data held before stays.
    EXPECT_FALSE(file.readFileFromMemory(nullptr, 10));
    EXPECT_EQ(contents(file), "abc");
    EXPECT_STREQ(_sFile().getFileName(), "");

    auto* block = static_cast<unsigned char*>(nuvo::Platform::raw_malloc(2));
    block[0] = 'x';
    block[1] = 'y';
    file.attach(block, 2);
    // attach adopts the given block without copying it, so the test does not free it afterwards;
    // it was allocated with the platform's raw_malloc for that reason.
    EXPECT_EQ(file.getBuffer(), block);
    EXPECT_EQ(contents(file), "xy");
    file.attach(nullptr, 7);
    EXPECT_EQ(file.getFileSize(), 0u) << "no block means size 0";
}

class TexFileOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // It has to be a writable array, since mkstemp overwrites the six X characters with the
        // name it chose.
        char pattern[] = "/tmp/texfileXXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        // Stored before the write is checked, so that TearDown still removes the file if that
        // check fails.
        path = pattern;
        ASSERT_EQ(write(fd, "0123456789", 10), 10);
        close(fd);
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
};

TEST_F(TexFileOnDisk, ReadsTheWholeFile)
{
    _sFile file;
    file.setFileName("mine");
    ASSERT_TRUE(file.readFile(path.c_str()));
    EXPECT_EQ(contents(file), "0123456789");
    EXPECT_STREQ(file.getFileName(), "mine") << "reading does not name the file";
}

TEST_F(TexFileOnDisk, FailuresLeaveTheFileUnchanged)
{
    _sFile file = fileWith("before", "b");
    EXPECT_FALSE(file.readFile((path + ".missing").c_str()));
    EXPECT_FALSE(file.readFile(nullptr));
    EXPECT_EQ(contents(file), "before");

    // A file whose reported size is more than it holds (the kernel reports a page for this one):
    // the read comes up short, which is a failure and not a file of uninitialised bytes.
    const char* shortFile = "/sys/devices/system/cpu/online";
    // This path exists only on some systems, so the test is skipped where it cannot be read. The
    // checks above have already run by then.
    if (access(shortFile, R_OK) != 0)
        GTEST_SKIP() << shortFile << " is not readable here";
    EXPECT_FALSE(file.readFile(shortFile));
    EXPECT_EQ(contents(file), "before");
}

// Files in a list: each element in the stream form; the element size the reader checks stored
// counts against is the least form (an empty file), so a list of empty files is not refused.
TEST(TexFile, ListElementsThroughTheDatabasesUserFiles)
{
    const morvane::FieldObject* object =
        _sSceneDatabase::getClassObject()->getFieldByName("userFile");
    const auto* list =
        morvane::ArrayFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(object));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getPrimitiveSize(), 24);
    EXPECT_EQ(list->getLeastStoredSize(), 4);

    Owned<_sSceneDatabase> source;
    Owned<_sSceneDatabase> target;
    ASSERT_NE(source.object, nullptr);
    // Element 0 stays empty, so the list covers the least stored form next to one with data.
    list->setArraySize(source.object, 2);
    source->userFile[1] = fileWith("xy", "second");
    for (bool big : {false, true}) {
        auto out = makeOperator(big);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(list->dumpByIndex(source.object, i, *out));
        // The elements follow each other without padding: a count of 0, then a count of 2 and
        // "xy", 10 bytes in total.
        Bytes expected;
        putWord(expected, 0, big);
        putWord(expected, 2, big);
        expected.push_back('x');
        expected.push_back('y');
        const Bytes bytes = written(*out);
        EXPECT_EQ(bytes, expected);

        list->setArraySize(target.object, 2);
        // One reader serves both elements, so element 1 begins where element 0 stopped, at byte 4;
        // consuming too much or too little for the empty file would spoil the second.
        Reader in(bytes, big);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(list->restoreByIndex(target.object, i, *in.op));
        EXPECT_EQ(target->userFile[0].getBuffer(), nullptr);
        EXPECT_EQ(contents(target->userFile[1]), "xy");
    }
}

// The names of every scene object: two strings, empty on creation, stored after the class's own
// fields and absent ones left empty.
TEST(TexResource, NamesAreTwoOptionalStrings)
{
    const morvane::ClassObject* resource = _sResource::getClassObject();
    ASSERT_NE(resource, nullptr);
    EXPECT_STREQ(resource->getClassName(), "_sSerial::_sResource");
    EXPECT_TRUE(resource->isConcrete());
    const morvane::FieldObject* first = resource->getFirstField();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getFieldName(), "name");
    ASSERT_NE(first->getNext(), nullptr);
    EXPECT_STREQ(first->getNext()->getFieldName(), "fullName");
    // The list must end after these two fields, in this order.
    EXPECT_EQ(first->getNext()->getNext(), nullptr);
    for (const morvane::FieldObject* f = first; f; f = f->getNext()) {
        EXPECT_EQ(f->getFieldRequirement(), 0);
        EXPECT_EQ(f->getStorageSize(), 0);
    }

    Owned<_sResource> plain;
    ASSERT_NE(plain.object, nullptr);
    EXPECT_STREQ(plain->name.getText(), "");
    EXPECT_STREQ(plain->fullName.getText(), "");

    Owned<_sResource> copy;
    plain->name.set("wheel");
    plain->fullName.set("car/wheel");
    // One field is copied deep and the other shallow; for strings both ways have to bring the text
    // across.
    first->deepCopy(copy.object, plain.object);
    first->getNext()->shallowCopy(copy.object, plain.object);
    EXPECT_STREQ(copy->name.getText(), "wheel");
    EXPECT_STREQ(copy->fullName.getText(), "car/wheel");
}

TEST(TexResource, AStreamWithoutNamesLeavesThemEmpty)
{
    Owned<_sTextureImage> image;
    image->name.set("shown");
    image->fullName.set("shown/full");
    image->setFileName("img.dds");

    // To get a stream without names, the two fields are taken out of the class object that the
    // whole process shares. They are registered again before the next ASSERT, so a failure cannot
    // leave them missing, and in the order name, fullName, which the test above expects.
    morvane::ClassObject* resource = _sResource::getClassObject();
    morvane::FieldObject* nameField = resource->getFieldByName("name");
    morvane::FieldObject* fullNameField = resource->getFieldByName("fullName");
    resource->unregisterField(nameField);
    resource->unregisterField(fullNameField);
    const Bytes without = writeToMemory(image.object, "names.efo");
    resource->registerField(nameField);
    resource->registerField(fullNameField);
    ASSERT_FALSE(without.empty());

    Owned<_sTextureImage> back(readFromMemory<_sTextureImage>(without));
    ASSERT_NE(back.object, nullptr);
    EXPECT_STREQ(back->name.getText(), "");
    EXPECT_STREQ(back->fullName.getText(), "");
    // The file name is not one of the two fields removed, so it must survive and shows that the
    // rest of the object was read properly.
    EXPECT_STREQ(back->getFileName(), "img.dds");

    // The same image written with the fields back in place returns both names, so their absence
    // before came from the stream and not from the reader.
    const Bytes with = writeToMemory(image.object, "names.efo");
    Owned<_sTextureImage> named(readFromMemory<_sTextureImage>(with));
    ASSERT_NE(named.object, nullptr);
    EXPECT_STREQ(named->name.getText(), "shown");
    EXPECT_STREQ(named->fullName.getText(), "shown/full");
}

} // namespace
