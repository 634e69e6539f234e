#pragma once
// Hooks of the network service stand-in for tests: script its statuses, make reports complete
// after N pumps or fail, make the server time fail, and look at the calls it received. Settings
// hold until changed or reset.
#include <cstdint>
#include <ctime>
#include <vector>

namespace netservice::test {

// Statuses the next pumps report, in order, before the client's own.
void pushStatus(int32_t status);
// A report is accepted (status 104) on the N-th pump after it (default 1).
void setReportPolls(int polls);
// The next `count` reports fail on their pump with status -697 and the given last error.
void injectReportErrors(int count, int32_t error);
// The server time getServerTime returns, or a failure (-1) when `fails`.
void setServerTime(const tm& time);
void failServerTime(bool fails);

struct Calls
{
    int starts = 0;
    int pumps = 0;
    int statusQueries = 0;
    int availabilityCalls = 0;
    int finishes = 0;
    int joins = 0; // threads joined by finish
    std::vector<int32_t> reportItems;
    std::vector<int32_t> reportUnits;
};
Calls calls();

// No scripted statuses, reports after 1 pump, no injected errors, the real clock as server
// time, no recorded calls. A started client is finished first.
void reset();

} // namespace netservice::test
