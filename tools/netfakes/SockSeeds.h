#pragma once
// Seeds of the fuzz targets http_response and watch_report: named inputs in the targets' own
// framing (http_response: body-size byte, close byte, then length-prefixed pieces; watch_report:
// length-prefixed datagrams, the first also read as a shop network).
#include <string>
#include <utility>
#include <vector>

namespace netfakes {

typedef std::vector<std::pair<std::string, std::string>> NamedSeeds; // name, bytes

NamedSeeds httpResponseSeeds();
NamedSeeds watchReportSeeds();

// Writes both sets under `folder`/http_response and `folder`/watch_report; false on a failed
// write.
bool writeSockSeeds(const std::string& folder);

// The program mode "sockseeds FOLDER" (the fuzz corpus folder).
int runSockSeedsMode(int argc, char** argv);

} // namespace netfakes
