#pragma once
// A stand-in for the shop's box host on the in-shop status port: answers a cabinet's box search
// with its announce, sends its own alive record to every cabinet it heard every 5 s, relays each
// pair search to the other cabinets, and answers a query (type 3, the test menu's) with its alive
// record, group a blank. Plain POSIX sockets and its own reading of the 1024-byte record, nothing
// of the cabinet's network code.
//
// "boxhost [--port N] [--bind A.B.C.D] [--serial TEXT] [--deny] [--foreign-magic] [--silent]":
// --serial names the box in its records (15 bytes at most; "BOXHOST"), --deny answers a
// search with a deny (value 6001), --foreign-magic relays pair searches with another magic,
// --silent answers nothing. Prints "boxhost ready" and each cabinet it first hears
// ("cabinet A.B.C.D seat N"), then serves until killed.
namespace netfakes {

int runBoxHostMode(int argc, char** argv);

} // namespace netfakes
