#pragma once
// The number printed on a player's card face: the character number with its 2-bit groups
// inverted and moved by a permutation of our own, and a weighted sum of the groups on top
// (kRankingTables). The face shows "4" followed by it in 10 digits ("4%010d").

// The card number of a character number below 2^23; -1 for a negative number or one above
// 0x7FFFFF. Never negative otherwise.
int shuffle7(int number);
