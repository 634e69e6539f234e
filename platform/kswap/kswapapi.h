#pragma once
// The interface of the platform's optional memory-reclaim library. The game never links it: the
// arcade manager loads it at start-up, when present, and resolves the one entry point by name.
// A library that stands in for it (the test tree builds one) implements this declaration.

extern "C" {

// Asks the platform to give back up to `amount` units of memory; returns what the library
// reports (the stand-in returns `amount`).
long kswap_collect(long amount);

} // extern "C"

namespace kswap {

// The library's file name on the cabinet, and the name of its entry point.
constexpr const char* kLIBRARY_FILE = "libkswapapi.so";
constexpr const char* kCOLLECT_SYMBOL = "kswap_collect";

// The entry point's type, for the loader.
using CollectFunction = long (*)(long);

} // namespace kswap
