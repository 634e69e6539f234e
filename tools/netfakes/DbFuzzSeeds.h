#pragma once
// Seeds of the fuzz targets of the encrypted framing (net_framing) and of the database client's
// certificate and reply steps (net_db_reply): replies the fake servers give, cut the ways the
// tests cut them and some worse.
#include <cstdint>
#include <string>
#include <vector>

namespace netfakes {

struct FuzzSeed
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// [capacity selector][split count][splits, u16 LE][payload]
std::vector<FuzzSeed> framingSeeds();
// [flags][split count][splits, u16 LE][certificate length][certificate][reply]
std::vector<FuzzSeed> dbReplySeeds();

// `netfakes dbseeds DIR`: writes DIR/net_framing/ and DIR/net_db_reply/.
int runDbSeedsMode(int argc, char** argv);

} // namespace netfakes
