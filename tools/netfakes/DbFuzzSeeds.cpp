/*
 * Builds named byte strings and writes one file for each of them. requestOf fills a request,
 * makeReplyBlock turns it into a reply, and framing or dbReply puts the control bytes in front.
 * framingSeeds and dbReplySeeds gather the results, and runDbSeedsMode writes each set into its
 * own folder. The bytes depend on constants and loop indices alone, so a second run gives the same
 * files.
 */
#include "tools/netfakes/DbFuzzSeeds.h"

#include <sys/stat.h>

#include <cstdio>

#include "tools/netfakes/FakeDbServer.h"

namespace netfakes {

namespace dbseeds_detail {
namespace {

// The type goes in little-endian at bytes 0 and 1 and a counting pattern fills the rest: type 9
// gives 20 bytes starting 09 00 07 0A. A type without a commandSize row gives an empty vector,
// hence the size test before the head is written.
std::vector<uint8_t> requestOf(uint32_t type)
{
    std::vector<uint8_t> request(commandSize(type), 0);
    for (size_t i = 2; i < request.size(); ++i)
        request[i] = uint8_t(i * 3 + 1);
    if (request.size() >= 2) {
        request[0] = uint8_t(type);
        request[1] = uint8_t(type >> 8);
    }
    return request;
}

// The split count takes one byte and a split two, so a list may hold at most 255 entries of at
// most 65535. First byte 0 with {16, 1200} gives 00 02 10 00 B0 04.
std::vector<uint8_t> header(uint8_t first, const std::vector<uint32_t>& splits)
{
    std::vector<uint8_t> out{first, uint8_t(splits.size())};
    for (uint32_t s : splits) {
        out.push_back(uint8_t(s));
        out.push_back(uint8_t(s >> 8));
    }
    return out;
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

FuzzSeed framing(const char* name, uint8_t capacity, const std::vector<uint32_t>& splits,
                 const std::vector<uint8_t>& payload)
{
    FuzzSeed seed{name, header(capacity, splits)};
    append(seed.bytes, payload);
    return seed;
}

// The certificate length is a single byte, so at most 255 bytes fit; the longest used below has
// 200. An empty certificate still leaves its zero length byte in front of the reply.
FuzzSeed dbReply(const char* name, uint8_t flags, const std::vector<uint32_t>& splits,
                 const std::vector<uint8_t>& certificate, const std::vector<uint8_t>& reply)
{
    FuzzSeed seed{name, header(flags, splits)};
    seed.bytes.push_back(uint8_t(certificate.size()));
    append(seed.bytes, certificate);
    append(seed.bytes, reply);
    return seed;
}

// A certificate for the fuzz target's tiny record: a block below its modulus, a session value,
// any hash (the record stays the current one).
std::vector<uint8_t> certificate(size_t n)
{
    // Bytes 0 and 1 read as a little-endian number and the rest of the first 64 stay zero, which
    // keeps the block small. Bytes 64 to 71 hold 0x80 to 0x87, and from 72 on a byte is its own
    // index. Each loop is bounded by n, so 71 simply lacks the last hash byte.
    std::vector<uint8_t> out(n, 0);
    const uint8_t head[] = {0xD2, 0x04}; // 1234
    for (size_t i = 0; i < n && i < 2; ++i)
        out[i] = head[i];
    for (size_t i = 64; i < n && i < 72; ++i)
        out[i] = uint8_t(0x40 + i);
    for (size_t i = 72; i < n; ++i)
        out[i] = uint8_t(i);
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may fail to reach the disk only at this point.
    return std::fclose(file) == 0 && ok;
}

} // namespace
} // namespace dbseeds_detail


std::vector<FuzzSeed> framingSeeds()
{
    // A type 10 reply has 1440 bytes, which the splits 16, 1200 and 224 cover exactly. In
    // odd_tail_37 the splits 5 and 7 cover 12 of the 37 bytes and leave 25 over.
    const std::vector<uint8_t> record = makeReplyBlock(10, dbseeds_detail::requestOf(9));
    std::vector<uint8_t> block64(64);
    for (size_t i = 0; i < block64.size(); ++i)
        block64[i] = uint8_t(i * 11 + 3);
    return {
        dbseeds_detail::framing("whole_1440", 0xFF, {}, record),
        dbseeds_detail::framing("split_16_1200_224", 0xFF, {16, 1200, 224}, record),
        dbseeds_detail::framing("split_20_12", 0x40, {20, 12},
                std::vector<uint8_t>(block64.begin(), block64.begin() + 32)),
        dbseeds_detail::framing("bytewise_64", 0x40, std::vector<uint32_t>(64, 1), block64),
        dbseeds_detail::framing("odd_tail_37", 0x20, {5, 7},
                std::vector<uint8_t>(block64.begin(), block64.begin() + 37)),
        dbseeds_detail::framing("small_rooms", 3, {100, 3, 1}, std::vector<uint8_t>(256, 0x5A)),
        dbseeds_detail::framing("empty", 0, {}, {}),
    };
}

std::vector<FuzzSeed> dbReplySeeds()
{
    const std::vector<uint8_t> record = makeReplyBlock(10, dbseeds_detail::requestOf(9));
    const std::vector<uint8_t> ack = makeReplyBlock(1, dbseeds_detail::requestOf(9));
    const std::vector<uint8_t> tables = makeReplyBlock(100, dbseeds_detail::requestOf(100));
    const std::vector<uint8_t> rank = makeReplyBlock(15, dbseeds_detail::requestOf(99));
    // Type 12 has no commandSize row, so this block gets the fallback length of 16 bytes.
    const std::vector<uint8_t> unknown = makeReplyBlock(12, dbseeds_detail::requestOf(9));
    return {
        dbseeds_detail::dbReply("enc_reply10_whole", 0, {}, {}, record),
        dbseeds_detail::dbReply("enc_reply10_16_1200_224", 0, {16, 1200, 224}, {}, record),
        dbseeds_detail::dbReply("enc_reply10_cut_inside_blocks", 0, {3, 20, 13, 700, 5}, {}, record),
        dbseeds_detail::dbReply("enc_type1_32", 0, {}, {}, ack),
        dbseeds_detail::dbReply("enc_unknown_type", 0, {}, {}, unknown),
        dbseeds_detail::dbReply("enc_half_reply", 0, {100}, {},
                std::vector<uint8_t>(record.begin(), record.begin() + 720)),
        dbseeds_detail::dbReply("enc_certificate_then_reply", 2, {}, dbseeds_detail::certificate(72), record),
        dbseeds_detail::dbReply("enc_certificate_71", 2, {}, dbseeds_detail::certificate(71), record),
        dbseeds_detail::dbReply("enc_certificate_oversize", 2, {400}, dbseeds_detail::certificate(200), ack),
        dbseeds_detail::dbReply("plain_rank_15", 1, {}, {}, rank),
        dbseeds_detail::dbReply("plain_tables_pieces", 1, {3, 700, 1}, {}, tables),
        dbseeds_detail::dbReply("plain_short_head", 1, {1, 1, 1}, {}, std::vector<uint8_t>{100, 0, 7}),
    };
}

int runDbSeedsMode(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: netfakes dbseeds DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    const struct
    {
        const char* folder;
        std::vector<FuzzSeed> seeds;
    } sets[] = {{"net_framing", framingSeeds()}, {"net_db_reply", dbReplySeeds()}};
    for (const auto& set : sets) {
        const std::string folder = root + "/" + set.folder;
        // An existing folder makes mkdir fail without harm, so its result is not looked at; a
        // folder that could not be made shows up when writeFile fails. Parents are not created, so
        // DIR itself must exist.
        mkdir(folder.c_str(), 0755);
        for (const FuzzSeed& seed : set.seeds) {
            if (!dbseeds_detail::writeFile(folder + "/" + seed.name, seed.bytes)) {
                std::fprintf(stderr, "netfakes dbseeds: cannot write %s/%s\n", folder.c_str(),
                             seed.name.c_str());
                return 1;
            }
        }
        std::printf("wrote %zu seeds into %s\n", set.seeds.size(), folder.c_str());
    }
    return 0;
}

} // namespace netfakes
