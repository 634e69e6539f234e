// The guide path file: the block read from bytes and files (zeros first; missing, short, long
// files logged; values that are not finite read 0), the one bounded index accessor, the start
// index, the closest-point search, and the guide paths tools/coursegen writes for the generated
// courses, named by FileTableH and lying on their roads.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "car/OtherCarPath.h"
#include "core/nuvoset/ByteOrder.h"
#include "course/RoadFile.h"
#include "course/cCourseCollision.h"
#include "player/database/cCourseDB.h"
#include "tests/CorpusCheck.h"
#include "tests/core/nuvoset/Capture.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace car_path_test {

using _sSerial::_sVector3d;

// Holds the whole 30,000-point array on the heap, as at 28 bytes a point it comes to 840,000
// bytes. operator[] does no bounds check, so a test must keep its index within 0 to 29,999. Tests
// fill the block with dirty(), a decode or memset before they read from it.
struct Block
{
    std::unique_ptr<OtherCarPath[]> points{new OtherCarPath[kOTHER_CAR_PATH_POINTS]};
    OtherCarPath* get() { return points.get(); }
    OtherCarPath& operator[](long i) { return points[size_t(i)]; }
    // Something other than zeros, so that a load that forgot to clear would show.
    void dirty()
    {
        for (long i = 0; i < kOTHER_CAR_PATH_POINTS; ++i)
            points[size_t(i)] = {1, 2, 3, 4, 5, 6, 7};
    }
};

// The file's form of records.
std::string bytesOf(const std::vector<OtherCarPath>& records, size_t size = kOTHER_CAR_PATH_BYTES)
{
    // Starts as zeros, so whatever the records do not reach is already the empty tail that a whole
    // block has. With 400 records and the default size, bytes 11,200 to 839,999 stay zero.
    std::string out(size, '\0');
    for (size_t r = 0; r < records.size(); ++r) {
        // The seven fields are read as one run of floats starting at x, which holds only while
        // OtherCarPath is seven floats in file order without padding.
        const float* f = &records[r].x;
        for (size_t k = 0; k < 7; ++k) {
            const size_t at = r * kOTHER_CAR_PATH_RECORD + 4 * k;
            // A field is written whole or not at all. With size 2803, record 100 starts at 2800
            // and its x would end at 2804, so the last three bytes stay zero.
            if (at + 4 <= size)
                nuvo::storeLE<uint32_t>(&out[at], std::bit_cast<uint32_t>(f[k]));
        }
    }
    return out;
}

// A straight line along -z, a point every 0.25 m.
std::vector<OtherCarPath> straight(int count, float x0 = 10.0f)
{
    // Point i lies at z = -0.25 i, so a distance along the line turns into an index when
    // multiplied by four: z = -100 is point 400. Later tests take their expected indices from
    // this. Heading 0 is travel along -z.
    std::vector<OtherCarPath> out;
    for (int i = 0; i < count; ++i)
        out.push_back({x0, 1.0f, -0.25f * float(i), 0.0f, 0.1f, 0.0f, 0.01f});
    return out;
}

// Checks from the given point to the end of the block, not just to the end of the data. With from
// equal to 30,000 there is nothing to look at and the answer is true. A NaN compares unequal to 0
// and so counts as not zero.
bool allZero(Block& b, long from)
{
    for (long i = from; i < kOTHER_CAR_PATH_POINTS; ++i) {
        const OtherCarPath& p = b[i];
        if (p.x != 0 || p.y != 0 || p.z != 0 || p.heading != 0 || p.steer != 0 || p.extra != 0
            || p.duration != 0)
            return false;
    }
    return true;
}

// Owns a fresh folder under /tmp for one test and removes it with its contents on destruction. If
// the folder cannot be made, path() stays empty and the constructor reports nothing, so a test has
// to check for that itself.
class TempFolder
{
public:
    TempFolder()
    {
        char stem[] = "/tmp/car_path_XXXXXX";
        if (::mkdtemp(stem) != nullptr)
            _path = stem;
    }
    ~TempFolder()
    {
        // The overload with an error code is used because the other one can throw, and an
        // exception leaving a destructor ends the program.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    // Writes the bytes unchanged and returns the full path. The name may contain subfolders, but
    // these must exist already, since fopen does not create them. A failed write is reported as a
    // test failure, and the path is returned all the same.
    std::string file(const std::string& name, const std::string& bytes) const
    {
        const std::string p = _path + "/" + name;
        FILE* f = std::fopen(p.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            std::fclose(f);
        }
        return p;
    }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

TEST(CarPath, RecordIsTwentyEightBytesInFieldOrder)
{
    std::vector<OtherCarPath> one = {{1.5f, -2.0f, 3.25f, 0.5f, -0.25f, 7.0f, 0.02f}};
    const std::string bytes = bytesOf(one, 28);
    // The offsets are 4 times the field's place: x at 0, heading (fourth) at 12, duration
    // (seventh) at 24. Bit patterns are compared, so a change of byte order shows as well as a
    // change of field order.
    EXPECT_EQ(nuvo::loadLE<uint32_t>(bytes.data() + 0), std::bit_cast<uint32_t>(1.5f));
    EXPECT_EQ(nuvo::loadLE<uint32_t>(bytes.data() + 12), std::bit_cast<uint32_t>(0.5f));
    EXPECT_EQ(nuvo::loadLE<uint32_t>(bytes.data() + 24), std::bit_cast<uint32_t>(0.02f));
    Block b;
    b.dirty();
    // The result is the number of whole records read. The dirty block beforehand proves that the
    // other 29,999 points were cleared by the decoder and were not zero by luck.
    EXPECT_EQ(decodeOtherCarPath(b.get(), reinterpret_cast<const uint8_t*>(bytes.data()), 28), 1);
    EXPECT_EQ(b[0].x, 1.5f);
    EXPECT_EQ(b[0].y, -2.0f);
    EXPECT_EQ(b[0].z, 3.25f);
    EXPECT_EQ(b[0].heading, 0.5f);
    EXPECT_EQ(b[0].steer, -0.25f);
    EXPECT_EQ(b[0].extra, 7.0f);
    EXPECT_EQ(b[0].duration, 0.02f);
    EXPECT_TRUE(allZero(b, 1));
}

TEST(CarPath, DecodeClearsFirstAndTakesWholeFieldsOfAPartialRecord)
{
    struct Case
    {
        const char* name;
        size_t size;
        long records;
        long fieldsOfLast; // fields read of the record after the whole ones
    };
    // For the record and a half, 42 bytes give one whole record and 14 bytes over. These hold
    // three whole fields (12 bytes), and the two bytes left make no float, so x, y and z are read
    // and heading stays 0. The count returned leaves the partial record out.
    const Case cases[] = {
        {"nothing", 0, 0, 0},
        {"three bytes", 3, 0, 0},
        {"one field", 4, 0, 1},
        {"a record and a half", 28 + 14, 1, 3},
        {"whole block", kOTHER_CAR_PATH_BYTES, kOTHER_CAR_PATH_POINTS, 0},
        {"more than the block", kOTHER_CAR_PATH_BYTES + 100, kOTHER_CAR_PATH_POINTS, 0},
    };
    // Every field of every record non-zero.
    std::vector<OtherCarPath> line;
    // straight() will not do here, as its heading, its extra and the z of its first point are 0. A
    // zero field in the input could not be told from one that was not read, so z starts at -1 and
    // each field has a value other than 0.
    for (long i = 0; i < kOTHER_CAR_PATH_POINTS; ++i)
        line.push_back({10.0f, 1.0f, -1.0f - 0.25f * float(i), 0.5f, 0.1f, 2.0f, 0.01f});
    const std::string full = bytesOf(line, kOTHER_CAR_PATH_BYTES + 100);
    for (const Case& c : cases) {
        Block b;
        b.dirty();
        EXPECT_EQ(decodeOtherCarPath(b.get(), reinterpret_cast<const uint8_t*>(full.data()), c.size),
                  c.records)
            << c.name;
        // A full block has no record after the whole ones: b[30000] would lie one past the array.
        // The two cases that fill the block are therefore judged by the returned count alone.
        if (c.records < kOTHER_CAR_PATH_POINTS) {
            const float* last = &b[c.records].x;
            for (long k = 0; k < 7; ++k)
                EXPECT_EQ(last[k] != 0.0f, k < c.fieldsOfLast) << c.name << " field " << k;
            EXPECT_TRUE(allZero(b, c.records + 1)) << c.name;
        }
    }
    Block b;
    b.dirty();
    // A null pointer with a size of 100 must not be read, yet the block still has to be cleared
    // and the count has to be 0.
    EXPECT_EQ(decodeOtherCarPath(b.get(), nullptr, 100), 0);
    EXPECT_TRUE(allZero(b, 0)) << "no bytes: zeros";
}

TEST(CarPath, ValuesThatAreNotFiniteReadZero)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The first record has a NaN or an infinity in each field, and the second is ordinary. The
    // check on the second one's duration shows that decoding goes on past the bad values and keeps
    // its place.
    std::vector<OtherCarPath> r = {{kNaN, kInf, -kInf, kNaN, kInf, kNaN, -kInf},
                                   {1, 2, 3, 4, 5, 6, 7}};
    const std::string bytes = bytesOf(r, 56);
    Block b;
    decodeOtherCarPath(b.get(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const float* f = &b[0].x;
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(f[k], 0.0f) << "field " << k;
    EXPECT_EQ(b[1].duration, 7.0f);
    EXPECT_TRUE(isEmptyOtherCarPath(b[0])) << "a record of nothing but non-finite values is empty";
}

TEST(CarPath, FilesOfEverySizeAreReadZerosFirstAndLogged)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::vector<OtherCarPath> line = straight(400);
    struct Case
    {
        const char* name;
        std::string path;
        OtherCarPathLoad result;
        long points; // before the first empty record
        const char* log; // nullptr: nothing logged
    };
    // The files are written while this table is being built, so they all exist before the first
    // load. The short one is 28 x 100 + 3 = 2803 bytes: 100 whole records and three bytes that
    // make no field. The long one adds 1000 bytes that are not zero after a full block.
    const Case cases[] = {
        {"exact", folder.file("exact.dat", bytesOf(line)), OtherCarPathLoad::OK, 400, nullptr},
        {"short", folder.file("short.dat", bytesOf(line, 28 * 100 + 3)), OtherCarPathLoad::SHORT,
         100, "holds 2803 of 840000 bytes"},
        {"empty", folder.file("empty.dat", ""), OtherCarPathLoad::SHORT, 0, "holds 0 of"},
        {"long", folder.file("long.dat", bytesOf(line) + std::string(1000, '\x7f')),
         OtherCarPathLoad::LONG, 400, "is longer than 840000 bytes"},
        {"missing", folder.path() + "/none.dat", OtherCarPathLoad::MISSING, 0, "cannot be opened"},
        {"a folder", folder.path(), OtherCarPathLoad::MISSING, 0, "not a regular file"},
    };
    for (const Case& c : cases) {
        Block b;
        // Dirtied for each case, since a load that fails has to clear the block too: a missing
        // file or a folder must leave zeros, not the points of an earlier course.
        b.dirty();
        // The capture has to exist before the load, or the message would be printed without being
        // caught.
        nuvotest::OutputCapture log;
        EXPECT_EQ(loadOtherCarPathFile(b.get(), c.path.c_str()), c.result) << c.name;
        EXPECT_EQ(otherCarPathLength(b.get()), c.points) << c.name;
        EXPECT_TRUE(allZero(b, c.points)) << c.name << ": zeros after what the file gave";
        const std::string text = log.text();
        if (c.log)
            EXPECT_NE(text.find(c.log), std::string::npos) << c.name << ": " << text;
        else
            EXPECT_TRUE(text.empty()) << c.name << ": " << text;
        // Compares the last point the file gave, such as point 99 at z = -24.75 for the short
        // file. The condition keeps the cases without points from indexing b[-1].
        if (c.points > 0) {
            EXPECT_EQ(b[c.points - 1].z, line[size_t(c.points) - 1].z) << c.name;
        }
    }
}

TEST(CarPath, ACourseDirectionLoadsItsFileTableEntry)
{
    EXPECT_STREQ(FileTableH[0], "./data/PATH/veskalaR.dat");
    EXPECT_STREQ(FileTableH[3], "./data/PATH/tervoDOWN.dat");
    EXPECT_STREQ(FileTableH[10], "./data/PATH/karveloFUKURO.dat");
    EXPECT_STREQ(FileTableH[11], "./data/PATH/karveloOURO.dat");
    for (const char* name : FileTableH)
        EXPECT_LT(std::strlen(name), 30u);

    TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The table's names start with ./data, so loadOtherCarPath finds its file through the working
    // folder. That folder belongs to the whole process: it is put back at the end, before the
    // temporary folder is removed and for the tests that run afterwards.
    std::filesystem::current_path(folder.path());
    std::filesystem::create_directories("data/PATH");
    folder.file("data/PATH/tervoDOWN.dat", bytesOf(straight(300)));
    {
        Block b;
        b.dirty();
        EXPECT_EQ(loadOtherCarPath(b.get(), 3), OtherCarPathLoad::OK);
        EXPECT_EQ(otherCarPathLength(b.get()), 300);
        b.dirty();
        nuvotest::OutputCapture log;
        EXPECT_EQ(loadOtherCarPath(b.get(), 2), OtherCarPathLoad::MISSING) << "tervoUP is missing";
        EXPECT_NE(log.text().find("tervoUP.dat"), std::string::npos) << log.text();
        EXPECT_TRUE(allZero(b, 0));
        // Entry 11 is the last name checked above, so 12 is the first index past it. A bad index
        // has its own result, distinct from a missing file, but it clears the block just the same.
        for (int32_t cd : {-1, 12, 1 << 30}) {
            b.dirty();
            EXPECT_EQ(loadOtherCarPath(b.get(), cd), OtherCarPathLoad::BAD_INDEX) << cd;
            EXPECT_TRUE(allZero(b, 0)) << cd;
        }
    }
    std::filesystem::current_path(previous);
}

TEST(CarPath, EveryIndexIsClampedIntoTheBlock)
{
    struct Case
    {
        const char* name;
        float position;
        long index;
    };
    // Converting a float to an integer type that cannot hold it is undefined in C++, so 1e30, the
    // infinities and NaN have to be settled before any conversion. NaN goes to 0, as no comparison
    // can place it at either end.
    const Case cases[] = {
        {"zero", 0.0f, 0},
        {"fraction truncates", 12.75f, 12},
        {"last", 29999.0f, 29999},
        {"past the end", 30000.0f, 29999},
        {"far past", 1e30f, 29999},
        {"negative", -0.5f, 0},
        {"far negative", -1e30f, 0},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
        {"+inf", std::numeric_limits<float>::infinity(), 29999},
        {"-inf", -std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(otherCarPathIndex(c.position), c.index) << c.name;
    // The integer overload is checked on its own, with the neighbours of both ends and the
    // extremes of long, where any arithmetic done before the clamp could overflow.
    for (const auto& [index, want] : {std::pair<long, long>{-1, 0}, {0, 0}, {29999, 29999},
                                      {30000, 29999}, {LONG_MAX, 29999}, {LONG_MIN, 0}})
        EXPECT_EQ(otherCarPathIndex(index), want) << index;
    Block b;
    std::memset(static_cast<void*>(b.get()), 0, kOTHER_CAR_PATH_BYTES);
    b[29999].x = 5.0f;
    // Addresses are compared, not values: the accessor must return the element inside the block,
    // not a copy of it. Both the float and the integer overloads are covered.
    EXPECT_EQ(&otherCarPathAt(b.get(), 1e9f), &b[29999]);
    EXPECT_EQ(&otherCarPathAt(b.get(), 40000L), &b[29999]);
    EXPECT_EQ(&otherCarPathAt(b.get(), -3L), &b[0]);
}

TEST(CarPath, StartIndexSkipsRepeatedPointsFromFifty)
{
    struct Case
    {
        const char* name;
        int repeatFrom; // points repeat (equal x, z) from here
        int repeatTo;   // up to and including
        long want;
    };
    // The search starts at 50 and moves on while the next point has the same x and z. With repeats
    // from 0 to 60, points 50 to 60 coincide and 61 differs, so it stops at 60. With repeats from
    // 55, points 50 and 51 already differ and it stays at 50. Where no point ever differs, the
    // limit of 10,000 ends it.
    const Case cases[] = {
        {"no repeats", -1, -1, 50},
        {"repeats before 50 only", 10, 40, 50},
        {"repeats from 50 to 60", 0, 60, 60},
        {"repeats only after 50", 55, 60, 50},
        {"all zeros: stops at 10,000", 0, 29999, 10000},
    };
    for (const Case& c : cases) {
        std::vector<OtherCarPath> line = straight(20000);
        // Copying z is enough to make points coincide, since x is the same all along the line. A
        // repeatFrom of -1 fails the loop's condition at once and leaves the line as it was.
        for (int i = std::max(c.repeatFrom, 0); c.repeatFrom >= 0 && i <= c.repeatTo && i < 20000; ++i)
            line[size_t(i)].z = line[size_t(c.repeatFrom)].z;
        Block b;
        // The last case drops the line and encodes no records, which gives a block of zeros
        // throughout.
        const std::string bytes = bytesOf(c.repeatTo == 29999 ? std::vector<OtherCarPath>{} : line);
        decodeOtherCarPath(b.get(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(otherCarPathStartIndex(b.get()), c.want) << c.name;
    }
}

TEST(CarPath, ClosestPointSearch)
{
    // A straight line along -z from z = 0, 2000 points 0.25 m apart (500 m).
    Block b;
    const std::string bytes = bytesOf(straight(2000, 0.0f));
    decodeOtherCarPath(b.get(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    struct Case
    {
        const char* name;
        long count;
        _sVector3d position;
        long want;
    };
    // An answer of 50 means that the search had too few points or found nothing within 6 m. The
    // other answers follow from the spacing: z = -499 is 499 / 0.25 = 1996, and z = -0.3 is 1.2
    // steps along, which gives 1. The 5.9 m and 6 m cases fix the limit as exclusive.
    const Case cases[] = {
        {"32 points or fewer", 32, _sVector3d(0, 0, -100.0f), 50},
        {"far from the path", 2000, _sVector3d(100.0f, 0, -100.0f), 50},
        // The coarse stage stops two segments past the nearest (several lie within 6 m of a
        // dense path): the fine stage still reaches back to the nearest segment.
        {"on the path", 2000, _sVector3d(0.5f, 0, -100.0f), 400},
        {"height is ignored", 2000, _sVector3d(0.5f, 80.0f, -100.1f), 400},
        {"near the start searches from 0", 2000, _sVector3d(1.0f, 0, -0.3f), 1},
        {"near the end", 2000, _sVector3d(0.0f, 0, -499.0f), 1996},
        {"count bounded to the block", 1L << 40, _sVector3d(0.0f, 0, -250.0f), 1000},
        {"5.9 m aside is near", 2000, _sVector3d(5.9f, 0, -50.0f), 200},
        {"6 m aside is not", 2000, _sVector3d(6.0f, 0, -50.0f), 50},
    };
    for (const Case& c : cases) {
        _sVector3d p = c.position;
        EXPECT_EQ(findClosestPathPoint(b.get(), c.count, p), c.want) << c.name;
    }
}

// ---- the generated guide paths and circuit ---------------------------------------------------

// The small set's data folder, written once: records, course files and guide paths.
class GeneratedPaths : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, as writing the data set for each test would
    // repeat the same work. The tests share the folder and the model, so they must only read them:
    // a change made by one would reach the others.
    static void SetUpTestSuite()
    {
        char stem[] = "/tmp/car_guide_XXXXXX";
        ASSERT_NE(::mkdtemp(stem), nullptr);
        s_folder = stem;
        s_model = new gamedbgen::Model(gamedbgen::makeModel(gamedbgen::SetSize::Small));
        std::string error;
        ASSERT_TRUE(gamedbgen::writeDataFolder(*s_model, s_folder + "/data", &error)) << error;
        ASSERT_TRUE(coursegen::writeCourseFiles(*s_model, s_folder + "/data", &error)) << error;
    }
    static void TearDownTestSuite()
    {
        // Deleting null does nothing, so this also holds when the set-up stopped before the model
        // was made.
        delete s_model;
        s_model = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    }
    static std::string dataFile(const std::string& named) // "./data/..."
    {
        // Drops the leading "./" and puts the shared folder in front, so a table name can be
        // opened without changing the working folder: "./data/PATH/x.dat" becomes s_folder +
        // "/data/PATH/x.dat". The argument must have at least two characters, or substr throws.
        return s_folder + "/" + named.substr(2);
    }
    static std::string s_folder;
    static gamedbgen::Model* s_model;
};
std::string GeneratedPaths::s_folder;
gamedbgen::Model* GeneratedPaths::s_model = nullptr;

struct Direction
{
    const char* section;
    int courseIndex; // in the database: the record's place in the model
    bool forward;
};
const Direction kDIRECTIONS[] = {
    {"KIRIMI", 0, true}, {"KIRIMI", 0, false}, {"SORAGATA", 1, true}, {"SORAGATA", 1, false}};

TEST_F(GeneratedPaths, OnlyCoursesWithNamesAndCheckpointsGetGuidePaths)
{
    // Two table entries belong to each course, so cd < 4 covers courses 0 and 1. A file that
    // exists has the full block size, however short its path, because the rest is zeros.
    for (int cd = 0; cd < kFILE_TABLE_ENTRIES; ++cd) {
        const bool expected = cd < 4; // KIRIMI and SORAGATA; URAMICHI has no checkpoints
        EXPECT_EQ(std::filesystem::exists(dataFile(FileTableH[cd])), expected) << FileTableH[cd];
        if (expected) {
            EXPECT_EQ(std::filesystem::file_size(dataFile(FileTableH[cd])), kOTHER_CAR_PATH_BYTES);
        }
    }
    const coursegen::Course circuit = coursegen::buildCourse(s_model->courses[1]);
    // The table's names end with course 5, entries 10 and 11, so 5 is the last index that gives
    // two paths. The last check differs: index 2 has names, but its course has no checkpoints to
    // start from.
    EXPECT_TRUE(coursegen::guidePaths(circuit, 6).empty()) << "course 6 has no names";
    EXPECT_TRUE(coursegen::guidePaths(circuit, -1).empty());
    EXPECT_EQ(coursegen::guidePaths(circuit, 5).size(), 2u);
    EXPECT_TRUE(coursegen::guidePaths(coursegen::buildCourse(s_model->courses[2]), 2).empty());
}

TEST_F(GeneratedPaths, TheDatabaseIndexOfEachCourseNamesItsFiles)
{
    // The course code's index is the database's: the files must be named by it.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(s_folder);
    {
        // The database is prepared with the working folder set to the one that holds data/. The
        // inner scope ends its life before the folder is changed back.
        cCourseDB_Dynamic db;
        db.prepare();
        for (const Direction& d : kDIRECTIONS) {
            const cCourseData* record = db.find(d.section);
            ASSERT_NE(record, nullptr) << d.section;
            // Subtracting the start of the array from the found pointer gives the record's index.
            // This has a meaning only because find returns a pointer into records itself, not to a
            // copy.
            EXPECT_EQ(record - db.records.data(), d.courseIndex) << d.section;
        }
    }
    std::filesystem::current_path(previous);
}

TEST_F(GeneratedPaths, BothDirectionsRunDenselyOverTheirRoadFromTheGrid)
{
    for (const Direction& d : kDIRECTIONS) {
        // An even entry is the reverse direction and an odd one forward: KIRIMI takes 0 and 1,
        // SORAGATA 2 and 3. setRoadDirection further down counts the other way, with 0 for
        // forward.
        const int cd = d.courseIndex * 2 + (d.forward ? 1 : 0);
        SCOPED_TRACE(std::string(d.section) + (d.forward ? " forward " : " reverse ") + FileTableH[cd]);
        const gamedbgen::CourseModel& record = s_model->courses[size_t(d.courseIndex)];
        const coursegen::Course course = coursegen::buildCourse(record);
        Block b;
        b.dirty();
        ASSERT_EQ(loadOtherCarPathFile(b.get(), dataFile(FileTableH[cd]).c_str()), OtherCarPathLoad::OK);
        const long n = otherCarPathLength(b.get());
        // The rival reads 48 points past its position: the tail keeps more than that empty.
        ASSERT_GT(n, 1000);
        ASSERT_LT(n, kOTHER_CAR_PATH_POINTS - 48);
        EXPECT_TRUE(allZero(b, n)) << "an empty tail";

        // Where the course puts the grid: index 50 stands on it, and the search finds it there.
        const double gridRow = d.forward ? std::trunc(record.checkpoints.front()) - 1.0
                                         : std::trunc(record.checkpoints.back()) + 1.0;
        const PATH_POINT& grid = course.centre[size_t(gridRow)];
        // The 50 points ahead of the grid are a lead-in of 50 x 0.25 = 12.5 m. They let the fixed
        // start index of 50 land on the grid, provided that points 50 and 51 do not coincide. The
        // search may be off by 4 points, which is 1 m.
        EXPECT_EQ(otherCarPathStartIndex(b.get()), 50);
        EXPECT_LT(std::hypot(b[50].x - grid.x, b[50].z - grid.z), 1.0f);
        _sVector3d at(grid.x, grid.y, grid.z);
        EXPECT_NEAR(double(findClosestPathPoint(b.get(), n, at)), 50.0, 4.0);

        double travelled = 0.0;
        float longest = 0.0f;
        // Works on pairs of neighbours, so it stops one short of n: the step from the last point
        // into the zero tail would be a jump to the origin.
        for (long i = 0; i + 1 < n; ++i) {
            const OtherCarPath& p = b[i];
            const OtherCarPath& q = b[i + 1];
            const float step = std::hypot(q.x - p.x, q.z - p.z);
            ASSERT_NEAR(step, 0.25f, 0.01f) << "point " << i;
            travelled += step;
            // The heading of travel to the next point, in the physics yaw convention.
            ASSERT_NEAR(std::remainder(double(p.heading) - std::atan2(-(q.x - p.x), -(q.z - p.z)),
                                       2 * M_PI),
                        0.0, 1e-3)
                << "point " << i;
            ASSERT_GE(p.heading, -float(M_PI) - 1e-6f);
            ASSERT_LE(p.heading, float(M_PI) + 1e-6f);
            // The duration is the time for one 0.25 m step, so its limits are limits on speed. The
            // longest allowed, 0.25 / 5 = 0.05 s, means at least 5 m/s, and the shortest is the
            // step at top speed. The 1e-6 covers float rounding.
            ASSERT_GT(p.duration, 0.25f / coursegen::kGUIDE_TOP_SPEED - 1e-6f) << "point " << i;
            ASSERT_LE(p.duration, 0.25f / 5.0f + 1e-6f) << "point " << i;
            ASSERT_GE(p.steer, -1.0f);
            ASSERT_LE(p.steer, 1.0f);
            longest = std::max(longest, step);
        }
        // A closed course has no end to run to, so its path must repeat the lap. With 2 laps the
        // bound is (2 + 2) x 800 x 0.95 = 3040 m, about 12,160 points, which still fits in the
        // block.
        if (course.description.closed) {
            // Every lap of a race and more: the small set's circuit runs 2 laps.
            EXPECT_GT(travelled, double(record.laps + 2) * 800.0 * 0.95);
        } else {
            EXPECT_GT(travelled, 1100.0) << "to the road's end";
        }

        // On the road (the course collision with the direction set), never on a wall.
        cCourseCollision collision;
        const std::string dir = s_folder + "/data/COURSE/" + record.section + "/";
        collision.load((dir + "collision.col").c_str(), (dir + "side_l.pth").c_str(),
                       (dir + "side_r.pth").c_str());
        collision.setRoadDirection(d.forward ? 0 : 1);
        // Each seventh point, 1.75 m apart, is enough here. The probe starts 0.5 m above the
        // point, so a distance of 0.5 m down to the surface means that the point lies on the road.
        for (long i = 0; i < n; i += 7) {
            cCrsColliResult r;
            ASSERT_TRUE(collision.check(&r, {b[i].x, b[i].y + 0.5f, b[i].z})) << "point " << i;
            ASSERT_EQ(r.ulAttribute & roadfile::kATTR_WALL, 0u) << "point " << i;
            ASSERT_NEAR(r.fDistance, 0.5f, 0.05f) << "point " << i << ": the point's height is the road's";
        }
    }
}

TEST_F(GeneratedPaths, SteeringRecordingTurnsWithTheCorners)
{
    // The circuit turns left forward, right in reverse; its first corner is rows 55 to 78.
    const coursegen::Course course = coursegen::buildCourse(s_model->courses[1]);
    for (bool forward : {true, false}) {
        const std::vector<coursegen::GuidePath> paths = coursegen::guidePaths(course, 1);
        // The reverse path comes first and the forward one second, in the order of their table
        // entries 2 and 3.
        const coursegen::GuidePath& path = paths[forward ? 1 : 0];
        EXPECT_EQ(path.courseDirection, forward ? 3 : 2);
        EXPECT_EQ(path.name, FileTableH[forward ? 3 : 2]);
        const PATH_POINT& apex = course.record[66];
        long nearest = 0;
        float best = 1e30f;
        // 3000 points are 750 m, less than one lap of about 800 m, so the corner is met on its
        // first pass only. The closeness asserted afterwards proves that the point found is really
        // at the corner.
        for (long i = 0; i < 3000; ++i) {
            const float d = std::hypot(path.points[size_t(i)].x - apex.x, path.points[size_t(i)].z - apex.z);
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        ASSERT_LT(best, 0.3f);
        const OtherCarPath& p = path.points[size_t(nearest)];
        // R 30 m less the 2.5 m toward the inside: about atan(2.6 / 27.5) / (pi x 0.235).
        EXPECT_NEAR(p.steer, (forward ? 1.0f : -1.0f) * 0.128f, 0.03f) << (forward ? "forward" : "reverse");
        // Slower in the corner than at top speed on the straights.
        float fastest = 1.0f;
        // Despite its name, the value kept is the shortest duration, since less time for the same
        // step means more speed. The starting value of 1 s is far above the 0.05 s a point can
        // have.
        for (const OtherCarPath& q : path.points)
            fastest = std::min(fastest, q.duration);
        EXPECT_GE(fastest, 0.25f / coursegen::kGUIDE_TOP_SPEED - 1e-6f);
        EXPECT_GT(p.duration, fastest * 2.5f);
        // The speed that a sideways acceleration of 12 allows on a radius of 27.5 m is sqrt(12 x
        // 27.5) = 18.2 m/s, which makes a step of 0.25 / 18.2 = 0.0138 s. A fifth either way is
        // accepted.
        EXPECT_NEAR(p.duration, 0.25f / std::sqrt(12.0f * 27.5f), 0.25f / std::sqrt(12.0f * 27.5f) * 0.2f);
    }
}

// The circuit's places for the physics car: an 8 degree bank, an off-road strip before the right
// wall, a code-28 jump on a crest, codes 45 and 47.
TEST_F(GeneratedPaths, CircuitHoldsTheBankOffRoadJumpAndRoughSurfaces)
{
    namespace m = coursegen::circuit_marks;
    const coursegen::Course course = coursegen::buildCourse(s_model->courses[1]);
    cCourseCollision collision;
    const std::string dir = s_folder + "/data/COURSE/SORAGATA/";
    collision.load((dir + "collision.col").c_str(), (dir + "side_l.pth").c_str(),
                   (dir + "side_r.pth").c_str());
    collision.setRoadDirection(0);
    // A point `lateral` metres right of the centre at row `row` (+ fraction), over the road.
    auto probe = [&](double row, float lateral, cCrsColliResult* r) {
        const int i = int(row);
        const PATH_POINT& a = course.centre[size_t(i)];
        // The circuit is closed, so the row after the last is row 0.
        const PATH_POINT& b = course.centre[size_t(i + 1) % course.centre.size()];
        const float f = float(row - i);
        // Dividing by 2 makes this a unit vector, given that the rows are 2 m apart. The
        // right-hand side is then (-fz, fx): facing -z, with fx = 0 and fz = -1, a positive
        // lateral moves the point toward +x.
        const float fx = (b.x - a.x) / 2.0f, fz = (b.z - a.z) / 2.0f;
        const float x = a.x + (b.x - a.x) * f - fz * lateral;
        const float z = a.z + (b.z - a.z) * f + fx * lateral;
        // Starts 3 m above the centre line, so that the point is still over the surface where the
        // bank raises one side of the road.
        const float y = a.y + (b.y - a.y) * f + 3.0f;
        return collision.check(r, {x, y, z});
    };
    struct Case
    {
        const char* name;
        double row;
        float lateral;
        uint32_t code;
    };
    const double offRoad = (m::kOFF_ROAD.first + m::kOFF_ROAD.last) / 2 + 0.5;
    // 1.5 rows past the first is 3 m into the stretch, half way between two rows.
    const double jump = m::kJUMP_CODE.first + 1.5;
    const double rough = (m::kROUGH.first + m::kROUGH.last) / 2 + 0.5;
    const Case cases[] = {
        {"off road from +2 m", offRoad, 2.2f, m::kOFF_ROAD_CODE},
        {"off road to the wall line", offRoad, 5.3f, m::kOFF_ROAD_CODE},
        {"lanes left of it stay road", offRoad, 1.0f, 16},
        {"the jump's lanes", jump, 0.5f, m::kJUMP_SURFACE},
        {"the jump's left lane", jump, -3.0f, m::kJUMP_SURFACE},
        {"rough left", rough, -1.0f, m::kROUGH_LEFT},
        {"rough right", rough, 1.0f, m::kROUGH_RIGHT},
    };
    for (const Case& c : cases) {
        cCrsColliResult r;
        ASSERT_TRUE(probe(c.row, c.lateral, &r)) << c.name;
        EXPECT_EQ(r.ulAttribute & 0x8000u, 0u) << c.name;
        // The surface code is the low byte of the attribute, so the bits above it are masked off
        // before comparing.
        EXPECT_EQ(r.ulAttribute & 0xFFu, c.code) << c.name;
    }
    EXPECT_LT(m::kOFF_ROAD_CODE, 16) << "off the road means below 16";

    // The bank: 8 degrees across the middle of the first corner, falling to the inside (left).
    const double apex = (m::kBANK.first + m::kBANK.last) / 2 + 0.5;
    cCrsColliResult left, right, middle;
    ASSERT_TRUE(probe(apex, -3.0f, &left));
    ASSERT_TRUE(probe(apex, 3.0f, &right));
    ASSERT_TRUE(probe(apex, 0.0f, &middle));
    // The two probes are 6 m apart, so 8 degrees should lift the right one by 6 x 0.1405 = 0.84 m
    // over the left. The sign matters: a bank falling to the outside would give a negative slope.
    EXPECT_NEAR((right.vContact.y - left.vContact.y) / 6.0f, std::tan(8.0f * float(M_PI) / 180.0f), 0.004f);
    EXPECT_NEAR(middle.vNormal.y, std::cos(8.0f * float(M_PI) / 180.0f), 0.003f);
    // Outside the bank and its tapers the corner slope is the course's own few hundredths.
    cCrsColliResult l2, r2;
    ASSERT_TRUE(probe(m::kBANK.last + m::kBANK_TAPER + 4.5, -3.0f, &l2));
    ASSERT_TRUE(probe(m::kBANK.last + m::kBANK_TAPER + 4.5, 3.0f, &r2));
    EXPECT_LT(std::fabs(r2.vContact.y - l2.vContact.y) / 6.0f, 0.035f);

    // The jump: the crest stands its height over the wave, the road falls away beyond it.
    const std::vector<PATH_POINT>& c = course.centre;
    const float before = c[size_t(m::kJUMP.first)].y, crest = c[size_t(m::kJUMP.crest)].y,
                after = c[size_t(m::kJUMP.last)].y;
    // Measured from the higher of the two ends, so that a general rise of the road cannot pass for
    // a crest. A tenth of the height is allowed for the wave underneath.
    EXPECT_GT(crest - std::max(before, after), m::kJUMP.height * 0.9f);
    // Each row must be lower than the one before it: a flat or rising row beyond the crest would
    // bring the road back up under a car that is in the air.
    for (int i = m::kJUMP.crest; i < m::kJUMP.last; ++i)
        EXPECT_LT(c[size_t(i) + 1].y, c[size_t(i)].y) << "falling beyond the crest at " << i;
    EXPECT_GE(m::kJUMP_CODE.last, m::kJUMP.crest - 1) << "code 28 reaches the crest";
}

// ---- fuzz seeds ------------------------------------------------------------------------------

struct Seed
{
    std::string name;
    std::string bytes;
};

// Seeds of the fuzz target guide_path: short pieces of paths (a whole block is 840 KB), damaged
// and well-formed, and the fronts and ends of the generated ones.
std::vector<Seed> guidePathSeeds()
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Each seed is made from constants or from the generator, with nothing random, because the
    // result is compared with stored files. Changing a seed here, or the points that the generator
    // makes, means that the stored corpus has to be written again.
    std::vector<Seed> out;
    out.push_back({"gen_empty", ""});
    out.push_back({"gen_short_line", bytesOf(straight(64), 64 * 28)});
    // 89 bytes: three whole records, the x of the fourth, and one byte over that makes no field.
    out.push_back({"gen_partial_record", bytesOf(straight(4), 3 * 28 + 5)});
    // The huge values are finite and so pass the check that zeroes the others, but their squares
    // overflow a float in a distance calculation. The record of zeros in the middle puts an empty
    // point before one with data.
    std::vector<OtherCarPath> odd = {{kNaN, 0, kInf, 0, 0, 0, 0},
                                     {-kInf, kNaN, 1, kNaN, kInf, kNaN, -kInf},
                                     {1e30f, -1e30f, 1e30f, 1e30f, -1e30f, 3e38f, -3e38f},
                                     {0, 0, 0, 0, 0, 0, 0},
                                     {5, 5, 7, 7, 1, 1, 1}};
    out.push_back({"gen_non_finite_and_huge", bytesOf(odd, odd.size() * 28)});
    std::vector<OtherCarPath> repeats = straight(120);
    // Points 0 to 70 coincide, so the search for the start index has to walk from 50 to 70 before
    // the position changes.
    for (size_t i = 0; i <= 70; ++i)
        repeats[i].z = 0.0f;
    out.push_back({"gen_repeats_past_fifty", bytesOf(repeats, repeats.size() * 28)});
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    for (size_t c = 0; c < 2; ++c) {
        for (const coursegen::GuidePath& path : coursegen::guidePaths(coursegen::buildCourse(model.courses[c]), int(c))) {
            const std::string stem = "gen_cd" + std::to_string(path.courseDirection);
            // A front holds 200 points, 5600 bytes, and an end has 150 points and 50 zero records,
            // the same size. Both stay under the 8192-byte limit that the corpus test sets. The
            // path must have at least 200 points for these iterators to be valid.
            std::vector<OtherCarPath> front(path.points.begin(), path.points.begin() + 200);
            out.push_back({stem + "_front", bytesOf(front, front.size() * 28)});
            std::vector<OtherCarPath> end(path.points.end() - 150, path.points.end());
            end.resize(end.size() + 50, OtherCarPath{});
            out.push_back({stem + "_end_and_tail", bytesOf(end, end.size() * 28)});
        }
    }
    return out;
}

TEST(CarPathCorpus, SeedsAreTheCheckedInCorpus)
{
    const std::vector<Seed> seeds = guidePathSeeds();
    for (const Seed& s : seeds)
        EXPECT_LE(s.bytes.size(), 8192u) << s.name;
    corpustest::expectCorpus(corpustest::fuzzCorpus("guide_path"), seeds,
                             {.rewriteVariable = "RC_WRITE_GUIDE_PATH_CORPUS", .othersAllowed = true});
}

} // namespace car_path_test
