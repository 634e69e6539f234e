#pragma once
// The card and coin message pool: twelve printf formats in the cabinet's two languages, and the
// release version of the delivery.
#include <cstdint>

// Text n (0-11) in the cabinet language (Japanese while cSystem's language word is 0 or there is
// no cSystem, else English); null for n outside 0-11.
const char* getTextFromPool(long n);
// The same for a given language word (0 Japanese, anything else English).
const char* getTextFromPool(long n, int32_t language);

// The release version read at start-up from the delivery version file; -1 when it could not be
// read (or before it was read).
int32_t getReleaseVersionValue();
// Reads the version file: one decimal integer 0..2147483647, blanks and line ends around it
// allowed. A missing, empty, over-long or malformed file gives -1 (one line logged). Returns the
// value now in use.
int32_t loadReleaseVersion(const char* path);
