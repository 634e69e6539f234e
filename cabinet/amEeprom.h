#pragma once
// The cabinet's user EEPROM: one 100-byte record, stood in for by a file that holds it twice,
//
//     copy A: u32 CRC-32 (little endian) of the record | 100 bytes
//     copy B: the same
//
// A write builds both copies and replaces the whole file in one step (temporary file, flushed,
// renamed), so the file is always the old one or the new one; the second copy guards against a
// damaged medium. Without a file name the EEPROM is absent: nothing is registered, every read
// and write is refused, and the operator record stays unset.
#include <cstddef>
#include <cstdint>

constexpr uint32_t AM_EEPROM_RECORD_SIZE = 100;
constexpr uint32_t AM_EEPROM_COPY_SIZE = 4 + AM_EEPROM_RECORD_SIZE;
constexpr uint32_t AM_EEPROM_IMAGE_SIZE = 2 * AM_EEPROM_COPY_SIZE;

enum : int {
    AM_EEPROM_OK = 0,
    AM_EEPROM_RECOVERED = 1,    // read: one copy was bad or differed; the file is rewritten
    AM_EEPROM_ERR_NO_DATA = -1, // read: no file yet, or neither copy passes its check
    AM_EEPROM_ERR_PARAM = -2,   // a null pointer or an unusable file name
    AM_EEPROM_ERR_ABSENT = -3,  // no EEPROM: amEepromInit had no file name, or was not called
    AM_EEPROM_ERR_IO = -4,      // the host refused the write (or a test made it fail)
};

// Registers the EEPROM file. Null or "" selects the absent mode and returns
// AM_EEPROM_ERR_ABSENT; a path whose folder does not exist, or that names a folder, returns
// AM_EEPROM_ERR_PARAM and leaves the EEPROM absent. The file itself may not exist yet.
int amEepromInit(const char* path);
void amEepromExit();
bool amEepromIsPresent();

// Reads the record (AM_EEPROM_RECORD_SIZE bytes); on failure record is unchanged.
int amEepromRead(void* record);
// Writes the record. A failure leaves the file as it was and prints one line.
int amEepromWrite(const void* record);

// The parser of the file's image: true copies the first good copy out; *fromCopy tells which
// (0 A, 1 B) and *bothGood whether the two copies pass and agree. Any size but
// AM_EEPROM_IMAGE_SIZE is refused.
bool amEepromImageDecode(const void* image, size_t size, void* record, int* fromCopy,
                         bool* bothGood);
void amEepromImageEncode(const void* record, void* image);

// Test hook: the next `count` writes fail with AM_EEPROM_ERR_IO before touching the file; a
// negative count makes every write fail until the hook is set to 0.
void amEepromTestFailWrites(int count);
// Test hook: the writes asked of the EEPROM while present (failed ones included) since the
// program started, so a caller can tell that it wrote once, or not at all.
uint32_t amEepromTestWriteCount();
