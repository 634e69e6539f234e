#pragma once
// The card unit client: posts one command at a time into the card unit mailbox
// (platform/cardunit/CardUnitMailbox.h) and waits for the daemon's reply. One object, held by
// the real card interface through _pSkesh, used by one thread at a time.
//
// Every buffer copy is bounded by the mailbox's fields; the lock never waits (a refused lock is
// a false return, which callers turn into a job result). The card-byte dump of setcardbuffer and
// the unit status line of auto_wait are written only with tracing on (setTrace): card data stays
// out of the logs.
#include <cstdint>

class zmSharedMem;

struct sKeshLib
{
    zmSharedMem* sharedMem = nullptr;
    uint8_t* mailbox = nullptr;
    uint16_t sequence = 0; // of the last posted command
    int32_t waitStep = 0;  // of auto_wait, reset to 0 right after posting

    sKeshLib() = default;
    ~sKeshLib() { close(); }
    sKeshLib(const sKeshLib&) = delete;
    sKeshLib& operator=(const sKeshLib&) = delete;

    bool open();
    void close();

    bool isunitalive() const;
    bool iscardempty() const;
    bool isinsertedcard() const;

    bool islocked() const;
    bool lock();
    bool unlock();
    bool isupdated() const;
    void update();
    bool checkfinished() const { return isupdated(); }

    bool execcmd(unsigned char code, unsigned long argument);
    // One step of the wait; -1 while waiting, else the return code.
    int auto_wait();
    void getretcode(unsigned char& code, unsigned char& sub) const;
    void getrps(unsigned char& a, unsigned char& b, unsigned char& c) const;
    bool cancel();

    bool setimagearea(int x, int y, int w, int h, bool turned);
    // Turned: 400 rows of 70 bytes (dot x in bit x mod 8 of byte x / 8) into the column-wise print
    // image. Not turned: 556 columns of 50 bytes, least significant bit first.
    bool setimagebuffer(const unsigned char* image, bool turned);
    bool getcardbuffer(unsigned char* dst, unsigned long offset, int length);
    bool setcardbuffer(const unsigned char* src, unsigned long offset, int length);

    uint32_t getuid() const;
    uint16_t getcounter(int n) const;
    uint16_t getcounter3() const { return getcounter(3); }
    uint8_t getchiprev() const;
    uint8_t getchipmemsize() const;
    uint16_t getchipcuscode() const;

    uint32_t getflag() const;
    uint32_t setflag(unsigned long value);
    uint32_t getupdatestamp() const;
    uint32_t setupdatestamp(unsigned long value);
    uint16_t getgeneration() const;
    uint16_t setgeneration(unsigned short value);
    uint16_t getprogress() const;
    void clearprogress();
    void geterrorcntr(unsigned short& a, unsigned short& b, unsigned short& c,
                      unsigned short& d);

    bool setsendbuffer(const unsigned char* src, int length);
    int getrecvbuffer(unsigned char* dst);

    // The segment key open uses (the unit's, 1330, unless a test moves it).
    static void setMailboxKey(int key);
    static int getMailboxKey();
    // The card-byte dump and the unit status line ([Device] CARD_UNIT_TRACE).
    static void setTrace(bool on);
    static bool isTrace();
};

// The one client object, owned by the real card interface (null when there is none).
extern sKeshLib* _pSkesh;
