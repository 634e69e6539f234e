#pragma once
// Internal: the movie players the kit made, and ADXM_ExecMain's step of them.
namespace soundkit {
void pumpMovies();
} // namespace soundkit
