// The seeds of the fuzz targets edge_files and character_data, made here from the formats'
// own writers. RC_WRITE_CHARACTER_SEEDS=1 writes them anew; inputs a fuzzer found may lie
// beside them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "render/characters/cEdgeDatabase.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/characters/cEdgeList.h"
#include "tests/CorpusCheck.h"
#include "tests/render/characters/CharacterTestSupport.h"

namespace {

using Seeds = std::map<std::string, std::vector<uint8_t>>;

// Both tests share this setting, so one run with the variable set renews the seeds of both
// targets.
const corpustest::Keeping kKeeping{"RC_WRITE_CHARACTER_SEEDS", nullptr, true};

// The old size is kept as an offset and data() is read after the resize, since growing may move
// the storage. The bytes are little-endian on every host.
void putWord(std::vector<uint8_t>* out, uint32_t v)
{
    const size_t at = out->size();
    out->resize(at + 4);
    nuvo::storeLE<uint32_t>(out->data() + at, v);
}

// The layout is a 16-byte header whose first word stays 0, then 36 bytes for three points of three
// floats, then four words: 68 bytes in all. The 3 in the header matches the three points.
std::vector<uint8_t> flagFile()
{
    std::vector<uint8_t> out(16, 0);
    nuvo::storeLE<uint32_t>(out.data() + 4, 3);
    nuvo::storeLE<uint32_t>(out.data() + 8, 1);
    nuvo::storeLE<uint32_t>(out.data() + 12, 1);
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        putWord(&out, b);
    }
    for (uint32_t v : {1u, 2u, 0u, 1u})
        putWord(&out, v);
    return out;
}

// Two triangles, 0 1 2 and 2 1 3, share the edge between points 1 and 2. The edge geometry has to
// exist before the edge list, and both before the vertex array. The objects are unlinked before
// serializing, so the bytes come from what db holds by then.
std::vector<uint8_t> databaseFile()
{
    _sSerial::_sGeometry* g = chartest::makeGeometry("body", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    _sSerial::_sDisplayList* list = chartest::makeList("body_dl", g, {0, 1, 2, 2, 1, 3});
    cEdgeDatabase db;
    cEdgeGeometry* e = db.createEdgeGeometry(g, nullptr);
    cEdgeList* l = db.createEdgeList("body_dl", nullptr, list, e, g);
    db.createEdgeVertexArray(e, l)->unlink();
    list->unlink();
    g->unlink();
    return db.serializeToMemory();
}

// The tag is put in front and the file's bytes follow unchanged. The seeds below use 0 for flag
// files, 1 for databases, 2 for tables, 100 for the ini text and 200 for etmf.
std::vector<uint8_t> tagged(uint8_t tag, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out{tag};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> text(uint8_t tag, const std::string& s)
{
    return tagged(tag, std::vector<uint8_t>(s.begin(), s.end()));
}

} // namespace

TEST(CharacterCorpus, EdgeFileSeeds)
{
    const std::vector<uint8_t> database = databaseFile();
    std::vector<uint8_t> shortDatabase(database.begin(), database.end() - 5);
    std::vector<uint8_t> longDatabase = database;
    // The repeated tail is taken from database, not from longDatabase: inserting a vector's own
    // range into itself is undefined, as the storage may move meanwhile.
    longDatabase.insert(longDatabase.end(), database.end() - 79, database.end());
    std::vector<uint8_t> flags = flagFile();
    std::vector<uint8_t> badFlags = flags;
    // Offset 16 + 36 = 52 is the first of the four closing words. It changes from 1 to 7, while
    // the three points allow only 0 to 2.
    nuvo::storeLE<uint32_t>(badFlags.data() + 16 + 36, 7);
    const Seeds seeds = {
        {"flags_quad", tagged(0, flags)},
        {"flags_index_beyond", tagged(0, badFlags)},
        {"database_quad", tagged(1, database)},
        {"database_short", tagged(1, shortDatabase)},
        {"database_trailing_bytes", tagged(1, longDatabase)},
    };
    corpustest::expectCorpus(corpustest::fuzzCorpus("edge_files"), seeds, kKeeping);
}

TEST(CharacterCorpus, CharacterDataSeeds)
{
    std::vector<uint8_t> table;
    for (const char* name : {"face_base0", "face_spec0", "face_base1", "face_spec1"}) {
        putWord(&table, uint32_t(std::strlen(name)));
        table.insert(table.end(), name, name + std::strlen(name));
    }
    // Eight bytes of header and four floats make 24 bytes. The 20-byte seed below therefore loses
    // exactly the last float, 0.6.
    std::vector<uint8_t> etmf = {'E', 'T', 'M', 'F', 1, 0, 0, 0};
    for (float f : {0.0f, 1.0f, 0.0f, 0.6f}) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        putWord(&etmf, b);
    }
    // CAST00 has all four keys and CAST01 only its body, so one seed covers a full section and one
    // with keys left out.
    const std::string ini = "[ SHADOW ]\nModel = ./data/CHARACTER/shadow.efo\n"
                            "[ CharacterOrder ]\nCharacter00 = CAST00\nCharacter01 = CAST01\n"
                            "[ CAST00 ]\nBodyModelData = cast00_body.efo\n"
                            "FaceModelData = cast00_face.efo\nTextureData = cast00_tex.efo\n"
                            "TextureTable = cast00_tex.tbl\n[ CAST01 ]\nBodyModelData = b.efo\n";
    const Seeds seeds = {
        {"table_two_sets", tagged(2, table)},
        {"ini_cast", text(100, ini)},
        {"etmf", tagged(200, etmf)},
        {"etmf_20_bytes", tagged(200, std::vector<uint8_t>(etmf.begin(), etmf.begin() + 20))},
    };
    corpustest::expectCorpus(corpustest::fuzzCorpus("character_data"), seeds, kKeeping);
}
