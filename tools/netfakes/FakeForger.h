#pragma once
// A stranger on the shop network: "forger TARGET [SECONDS]" sends the cabinet at TARGET, for a
// few seconds, what only its box or its partner may send (a box alive record, a deny, a match-
// mode request, a pair search of a foreign magic), a record one byte short, and logins with
// either seat word to its match server. Prints "forged N" with the datagrams sent, then exits.
namespace netfakes {

int runForgerMode(int argc, char** argv);

} // namespace netfakes
