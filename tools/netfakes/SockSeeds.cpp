#include "tools/netfakes/SockSeeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/netfakes/FakeFetcher.h"

namespace netfakes {

namespace {

// Length-prefixed pieces of at most 255 bytes each.
std::string pieces(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        for (size_t at = 0; at < part.size() || (at == 0 && part.empty()); at += 255) {
            const std::string piece = part.substr(at, 255);
            out += char(piece.size());
            out += piece;
            if (part.empty())
                break;
        }
    }
    return out;
}

std::string httpSeed(unsigned char bodySizeQuarter, bool closes,
                     const std::vector<std::string>& parts)
{
    std::string out;
    out += char(bodySizeQuarter);
    out += char(closes ? 1 : 0);
    return out + pieces(parts);
}

std::string datagram(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

NamedSeeds httpResponseSeeds()
{
    const std::string ok = "HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nhello world";
    return {
        {"length_whole", httpSeed(16, false, {ok})},
        {"length_split",
         httpSeed(16, false,
                  {"HTTP/1.0 20", "0 OK\r\nContent-Le", "ngth: 11\r\n\r", "\nhel", "lo world"})},
        {"close_delimited",
         httpSeed(16, true, {"HTTP/1.0 200 OK\r\n\r\nline one\n", "line two\n"})},
        {"early_close", httpSeed(16, true, {"HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\n0123"})},
        {"not_found",
         httpSeed(16, true, {"HTTP/1.0 404 Not Found\r\nContent-Length: 2\r\n\r\nno"})},
        {"no_content", httpSeed(1, true, {"HTTP/1.0 204 No Content\r\n\r\n"})},
        {"huge_length",
         httpSeed(16, false, {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999\r\n\r\n"})},
        {"chunked",
         httpSeed(16, true, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok"})},
        {"overfull_header", httpSeed(0, true, {"HTTP/1.0 200 OK\r\nX: " + std::string(1600, 'p')})},
        {"url", httpSeed(8, false, {"http://127.0.0.1:8080/news/today.txt"})},
        {"sjis_body", httpSeed(4, true, {"HTTP/1.0 200 OK\r\n\r\n\x82\xA0\x82\xA2\x93\x8C\n"})},
    };
}

NamedSeeds watchReportSeeds()
{
    const std::string network = "192.168.10.0/24";
    return {
        {"expired",
         pieces({network, datagram(FakeFetcher::makeReport(1, 1000, 400, 1000000000u, 4))})},
        {"complete", pieces({network, datagram(FakeFetcher::makeReport(1, 1000, 1000, 1u, 5))})},
        {"future", pieces({network, datagram(FakeFetcher::makeReport(2, 9, 1, 4000000000u, 5))})},
        {"short_then_whole",
         pieces({"x", std::string(43, '\x04'), datagram(FakeFetcher::makeReport(1, 5, 1, 2u, 4))})},
        {"long_datagram", pieces({network, datagram(FakeFetcher::makeReport(1, 7, 3, 3u, 4))
                                               + std::string(200, '\xEE')})},
        {"bad_network", pieces({"10.0.0.0/16", "\x01"})},
    };
}

bool writeSockSeeds(const std::string& folder)
{
    const std::pair<const char*, NamedSeeds> sets[] = {
        {"http_response", httpResponseSeeds()},
        {"watch_report", watchReportSeeds()},
    };
    for (const auto& [target, seeds] : sets) {
        const std::string dir = folder + "/" + target;
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        for (const auto& [name, bytes] : seeds) {
            std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            if (!out)
                return false;
        }
    }
    return true;
}

int runSockSeedsMode(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sockseeds FOLDER\n");
        return 2;
    }
    return writeSockSeeds(argv[1]) ? 0 : 1;
}

} // namespace netfakes
