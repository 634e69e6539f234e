/*
 * Plays the database server over TCP, either plain or behind an RSA and AES exchange. start opens
 * the port and runs serve on its own thread, which takes one connection at a time through handle.
 * handle picks the connection's script and calls handlePlain or handleEncrypted; both read one
 * request, take the reply from a file or build it, and send it through sendReply. The mutex guards
 * the scripts, expectation, folders, created records and log, which callers may touch while the
 * thread runs. The functions at the end turn command line arguments into a running server.
 */
#include "tools/netfakes/FakeDbServer.h"

#include "tools/netfakes/ServerKeyGen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace netfakes {

// Named, so that a unity batch with the other fakes keeps the helpers apart.
namespace dbserver_detail {
namespace {

// The steady clock does not jump when the wall clock is set, so deadlines built on it hold.
uint64_t steadyMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Waits while the server runs; false when the peer closed, failed, or the time ran out.
bool readExact(int fd, uint8_t* out, size_t n, uint32_t timeoutMs, const std::atomic<bool>& stop)
{
    // The deadline covers the whole read, not each chunk, so a peer that trickles bytes cannot
    // extend it. poll waits in 20 ms steps so that the stop flag is noticed quickly.
    const uint64_t end = steadyMs() + timeoutMs;
    size_t got = 0;
    while (got < n) {
        if (stop.load() || steadyMs() >= end)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t r = recv(fd, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error return, where SIGPIPE would end the process.
bool writeAll(int fd, const uint8_t* data, size_t n)
{
    size_t sent = 0;
    while (sent < n) {
        const ssize_t r = send(fd, data + sent, n - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += static_cast<size_t>(r);
    }
    return true;
}

// Writes `data` in the given piece sizes (the rest in one write), pausing between pieces; stops
// after `limit` bytes. The count written.
uint32_t writePieces(int fd, const uint8_t* data, uint32_t n, const std::vector<uint32_t>& pieces,
                     uint32_t delayMs, uint32_t limit)
{
    // With n 1440, pieces {16, 1200} and no lower limit the writes are 16, 1200 and 224 bytes;
    // with limit 100 they are 16 and 84. A piece of 0 writes nothing and moves on to the next.
    uint32_t done = 0;
    size_t piece = 0;
    while (done < n && done < limit) {
        uint32_t len = n - done;
        if (piece < pieces.size() && pieces[piece] < len)
            len = pieces[piece];
        if (limit - done < len)
            len = limit - done;
        ++piece;
        if (done > 0 && delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // A piece that fails midway is not counted, so the result may be lower than what left the
        // socket.
        if (!writeAll(fd, data + done, len))
            return done;
        done += len;
    }
    return done;
}

// AES-128 ECB without padding over whole blocks.
bool aesEcb(bool encrypt, const uint8_t key[16], const uint8_t* in, uint8_t* out, size_t n)
{
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(),
                                                                   EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0)
               != 1)
        return false;
    // Without this a decryption would hold back its last block and len would fall short of n. It
    // also means n must be a multiple of 16. Input and output may be the same buffer, which the
    // reply encryption uses.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int len = 0;
    return EVP_CipherUpdate(ctx.get(), out, &len, in, static_cast<int>(n)) == 1
           && static_cast<size_t>(len) == n;
}

// 20 becomes 32, while 32 and 0 stay as they are.
uint32_t roundUp16(uint32_t n)
{
    return (n + 15u) & ~15u;
}

void putU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getU16(const uint8_t* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8);
}
uint32_t getU32(const uint8_t* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

// The reply's own type comes first, the request's type at byte 2, then the request from its first
// byte at byte 4, and a pattern fills what remains. A type 10 reply to a 20-byte request echoes it
// in bytes 4 to 23; byte 24 is 24 * 7 + 10 * 13 + 1 = 299, stored as 43. An unknown reply type
// gets 16 bytes, so the two type fields fit.
std::vector<uint8_t> makeReplyImpl(uint32_t replyType, const std::vector<uint8_t>& request)
{
    const uint32_t size = commandSize(replyType);
    std::vector<uint8_t> reply(size == 0 ? 16 : size, 0);
    putU16(reply.data(), replyType);
    const uint32_t requestType = request.size() >= 2 ? getU16(request.data()) : 0;
    if (reply.size() >= 4)
        putU16(reply.data() + 2, requestType);
    for (size_t i = 4; i < reply.size(); ++i) {
        const size_t from = i - 4;
        reply[i] = from < request.size() ? request[from]
                                         : static_cast<uint8_t>(i * 7 + replyType * 13 + 1);
    }
    return reply;
}

// The field must equal the text padded with zeros to the width, so stray bytes after a short text
// count as a mismatch. Text beyond the width is not compared. The width may be at most 16, the
// size of the local buffer; the callers pass 12 and 8.
bool fieldEquals(const uint8_t* field, size_t width, const std::string& text)
{
    uint8_t want[16] = {};
    std::memcpy(want, text.data(), text.size() < width ? text.size() : width);
    return std::memcmp(field, want, width) == 0;
}

// The number must run to the end of the text: "12x" fails at *end and an empty text at end ==
// text. On failure out keeps its value.
bool parseNumber(const char* text, unsigned long max, unsigned long& out)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || v > max)
        return false;
    out = v;
    return true;
}

} // namespace
} // namespace dbserver_detail

std::vector<uint8_t> makeReplyBlock(uint32_t replyType, const std::vector<uint8_t>& request)
{
    return dbserver_detail::makeReplyImpl(replyType, request);
}

// Each character is mixed into a running 32-bit value, so order matters and an empty text gives 0.
// The table index is the character's low four bits: the digit '7' is 0x37 and picks t[7]. unsigned
// char keeps characters from 0x80 up from turning negative.
uint32_t keyHash(const DbKeySet& keys, const std::string& text)
{
    uint32_t h = 0;
    for (unsigned char c : text)
        h = ((h * keys.m) + (c ^ keys.k)) ^ keys.t[c & 15];
    return h;
}

// Requests and replies share this table, and the size includes the two type bytes. 0 stands for an
// unknown type; the handlers refuse such a request, while makeReplyImpl falls back to 16 bytes. A
// new command needs a row here and, if it is a request, a case in replyTypeFor.
uint32_t commandSize(uint32_t type)
{
    struct Row
    {
        uint32_t type, size;
    };
    static const Row kSizes[] = {
        {1, 32},    {2, 264},   {8, 192},   {9, 20},   {10, 1440}, {11, 944},
        {13, 16},   {14, 616},  {15, 12},   {16, 196}, {17, 1252}, {18, 196},
        {19, 1360}, {22, 2000}, {23, 8},    {24, 956}, {25, 32},   {26, 32},
        {27, 32},   {28, 2004}, {29, 576},  {30, 32},  {31, 2004}, {32, 32},
        {33, 128},  {34, 1304}, {35, 4096}, {36, 32},  {99, 56},   {100, 1780},
    };
    for (const Row& row : kSizes)
        if (row.type == type)
            return row.size;
    return 0;
}

// 0 means that the request has no answer in this protocol, and the handlers then refuse it. Type
// 9, for example, is answered with 10 when encrypted and refused when plain, unless a script names
// the reply type itself.
uint32_t replyTypeFor(uint32_t requestType, bool plain)
{
    if (plain) {
        // The shop's server: its rank check and table merge, and the ranking downloads.
        switch (requestType) {
        case 99:
            return 15;
        case 100:
            return 100;
        case 16:
            return 17;
        case 18:
            return 19;
        default:
            return 0;
        }
    }
    switch (requestType) {
    case 9:
        return 10;
    case 14:
        return 15;
    case 16:
        return 17;
    case 18:
        return 19;
    case 23:
        return 24;
    case 27:
        return 28;
    case 30:
        return 31;
    case 32:
        return 33;
    // These requests share one reply, type 1, which has 32 bytes.
    case 8:
    case 11:
    case 13:
    case 25:
    case 26:
    case 29:
    case 34:
    case 35:
    case 36:
        return 1;
    default:
        return 0;
    }
}

FakeDbServer::FakeDbServer(Protocol protocolIn, DbKeySet keysIn, DbExpectation expectationIn)
    : protocol(protocolIn), keys(std::move(keysIn)), expectation(std::move(expectationIn))
{
    // The list must hold at least one script because handle falls back to the last one; setScripts
    // keeps the same rule.
    scripts.emplace_back();
}

FakeDbServer::~FakeDbServer()
{
    stop();
}

// The address is in host order. Port 0 lets the system choose, and getsockname then reads the real
// port into boundPort. On failure the socket is closed and listenFd returns to -1, so start can be
// tried again.
bool FakeDbServer::start(uint16_t port, uint32_t address)
{
    listenFd = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd < 0)
        return false;
    const int one = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(address);
    socklen_t len = sizeof(addr);
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0
        || listen(listenFd, 8) != 0
        || getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(listenFd);
        listenFd = -1;
        return false;
    }
    boundPort = ntohs(addr.sin_port);
    // The flag is cleared before the thread starts; a value left from an earlier stop would end
    // serve at once.
    stopping = false;
    thread = std::thread([this] { serve(); });
    return true;
}

// The thread is joined before the socket is closed, because serve still polls listenFd until it
// sees the flag. Waiting reads and drains notice the flag within about 20 ms, but a pause between
// pieces runs to its end. A second call finds nothing to join or close, so the destructor may
// follow an explicit stop.
void FakeDbServer::stop()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (listenFd >= 0)
        close(listenFd);
    listenFd = -1;
}

// Connection i uses script i, and the last script repeats for later ones. handle copies its script
// at the start, so a change affects only connections handled afterwards.
void FakeDbServer::setScripts(std::vector<DbConnectionScript> scriptsIn)
{
    std::lock_guard<std::mutex> guard(lock);
    scripts = std::move(scriptsIn);
    if (scripts.empty())
        scripts.emplace_back();
}

// When off, handle empties the request and reply in the log entry once the connection is over;
// sizes sent and refusals remain.
void FakeDbServer::setKeepPayloads(bool keep)
{
    std::lock_guard<std::mutex> guard(lock);
    keepPayloads = keep;
}

// Takes effect even for a connection in progress, as long as its certification record has not
// arrived: handleEncrypted copies the expectation just before comparing.
void FakeDbServer::setExpectation(const DbExpectation& expectationIn)
{
    std::lock_guard<std::mutex> guard(lock);
    expectation = expectationIn;
}

// An empty name turns file replies off.
void FakeDbServer::setReplyFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(lock);
    replyFolder = folder;
}

// An empty name turns the saving of requests off.
void FakeDbServer::setRequestFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(lock);
    requestFolder = folder;
}

std::vector<uint8_t> FakeDbServer::defaultReply(uint32_t replyType,
                                               const std::vector<uint8_t>& request)
{
    const uint32_t requestType = request.size() >= 2 ? dbserver_detail::getU16(request.data()) : 0;
    if (requestType == kENEMY_RECORD_REQUEST && replyType == kENEMY_RECORD_REPLY) {
        // enemyRecord reads createdRecords without locking, so the lock must be held here. It must
        // not lock itself, since std::mutex cannot be taken twice by one thread.
        std::lock_guard<std::mutex> guard(lock);
        return enemyRecord(request);
    }
    std::vector<uint8_t> reply = makeReplyBlock(replyType, request);
    if (requestType != kCREATE_RECORD_REQUEST || replyType != kCREATE_RECORD_REPLY
        || reply.size() < 8)
        return reply;
    std::lock_guard<std::mutex> guard(lock);
    // The whole creation request is kept under a new id, and the id replaces the four echoed bytes
    // at 4 to 7 of the reply. A later request for that id finds the record in enemyRecord. A reply
    // taken from a file skips this method, so it registers nothing.
    createdRecords[nextUserId] = request;
    dbserver_detail::putU32(reply.data() + 4, nextUserId++);
    return reply;
}

// Fills a zeroed reply with the two types, the id asked for and, if that id was created here, its
// home area and name. The caller holds the lock. The reply type's size must reach 640, where the
// name field ends.
std::vector<uint8_t> FakeDbServer::enemyRecord(const std::vector<uint8_t>& request) const
{
    // The creation request: +2 the name (22 bytes), +24 the home area.
    constexpr size_t kCREATED_NAME = 2, kCREATED_NAME_BYTES = 22, kCREATED_HOME = 24;
    constexpr size_t kHOME = 12, kNAME = 620, kNAME_BYTES = 20;
    std::vector<uint8_t> reply(commandSize(kENEMY_RECORD_REPLY), 0);
    dbserver_detail::putU16(reply.data(), kENEMY_RECORD_REPLY);
    dbserver_detail::putU16(reply.data() + 2, kENEMY_RECORD_REQUEST);
    const uint32_t id = request.size() >= 8 ? dbserver_detail::getU32(request.data() + 4) : 0;
    dbserver_detail::putU32(reply.data() + 4, id);
    const auto created = createdRecords.find(id);
    // An unknown id gets the reply with only types and id set. The size test covers all reads
    // below, since the name lies in bytes 2 to 23 and the home area at 24.
    if (created == createdRecords.end() || created->second.size() <= kCREATED_HOME)
        return reply;
    const std::vector<uint8_t>& record = created->second;
    reply[kHOME] = record[kCREATED_HOME];
    // The name as the card wrote it, cut to the reply's field with room for its terminator.
    size_t n = 0;
    // The copy stops at a zero byte or after 19 bytes, so a name filling all 22 bytes is cut and
    // byte 20 of the field stays the zero terminator.
    while (n < kCREATED_NAME_BYTES && n + 1 < kNAME_BYTES && record[kCREATED_NAME + n] != 0)
        ++n;
    std::memcpy(reply.data() + kNAME, record.data() + kCREATED_NAME, n);
    return reply;
}

// Looks for reply-N.stall, then reply-N.bin, then type-T.bin, with N the connection's index from 0
// and T the request type. True with stall set means that no reply is to be sent; false leaves the
// reply to defaultReply. The files are looked up anew for each request, so they may change while
// the server runs.
bool FakeDbServer::scriptedReply(size_t index, uint32_t requestType, std::vector<uint8_t>& reply,
                                 bool& stall) const
{
    // The name is copied under the lock so that the slower file access happens without it.
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(lock);
        folder = replyFolder;
    }
    stall = false;
    if (folder.empty())
        return false;
    const std::string base = folder + "/reply-" + std::to_string(index);
    if (std::FILE* held = std::fopen((base + ".stall").c_str(), "rb")) {
        std::fclose(held);
        stall = true;
        return true;
    }
    std::FILE* file = std::fopen((base + ".bin").c_str(), "rb");
    if (!file)
        file = std::fopen((folder + "/type-" + std::to_string(requestType) + ".bin").c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    // The size test comes after the read, so at most 65536 bytes are kept and the rest is ignored.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() < 65536;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    if (bytes.size() < 2)
        return false;
    // The file's first two bytes give the reply's type, and the reply is cut or padded with zeros
    // to that type's size: a file of just 0A 00 becomes a 1440-byte type 10 reply. A type without
    // a size goes out at the file's length.
    const uint32_t size = commandSize(dbserver_detail::getU16(bytes.data()));
    bytes.resize(size == 0 ? bytes.size() : size, 0);
    reply = std::move(bytes);
    return true;
}

void FakeDbServer::saveRequest(size_t index, const std::vector<uint8_t>& request) const
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(lock);
        folder = requestFolder;
    }
    if (folder.empty())
        return;
    const std::string path = folder + "/request-" + std::to_string(index) + ".bin";
    // The bytes go to a temporary name first and are renamed when complete, so whoever watches the
    // folder does not see half a request under the final name.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return;
    const bool written = std::fwrite(request.data(), 1, request.size(), file) == request.size();
    // The file is closed before the rename or removal, and a failing close counts as a failed
    // write. Failures are not reported, and the connection goes on.
    if (std::fclose(file) == 0 && written)
        std::rename(temporary.c_str(), path.c_str());
    else
        std::remove(temporary.c_str());
}

// Returns a copy, so the caller may read it while the thread works. The entry of a running
// connection holds only its accept time, since handle stores the rest at the end.
std::vector<DbConnectionLog> FakeDbServer::log() const
{
    std::lock_guard<std::mutex> guard(lock);
    return entries;
}

size_t FakeDbServer::connectionCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return entries.size();
}

// n counts the connections finished since the server was made, not since this call. The count is
// tested before the deadline, so a timeout of 0 still gives a right answer, and the lock is
// released during the sleep so that serve can raise it.
bool FakeDbServer::waitConnectionsDone(size_t n, uint32_t timeoutMs) const
{
    const uint64_t end = dbserver_detail::steadyMs() + timeoutMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (doneCount >= n)
                return true;
        }
        if (dbserver_detail::steadyMs() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Connections are served strictly in turn: a client that connects during another's stall waits in
// the listen queue.
void FakeDbServer::serve()
{
    while (!stopping.load()) {
        pollfd p{listenFd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int fd = accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int one = 1;
        // Small writes leave at once, so the scripted pieces are not held back and merged by the
        // sender.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        size_t index;
        {
            // The log entry is made before handling, so its position is the connection's index and
            // connectionCount includes the running one.
            std::lock_guard<std::mutex> guard(lock);
            index = entries.size();
            entries.emplace_back();
            entries.back().acceptMs = dbserver_detail::steadyMs();
        }
        handle(fd, index);
        close(fd);
        // The count rises after the entry is stored and the socket closed, so waitConnectionsDone
        // returning true means that the log is complete for those connections.
        std::lock_guard<std::mutex> guard(lock);
        ++doneCount;
    }
}

void FakeDbServer::handle(int fd, size_t index)
{
    // Script and entry are local copies because a connection may last over a minute, and holding
    // the lock that long would block log and the setters.
    DbConnectionScript script;
    DbConnectionLog entry;
    {
        std::lock_guard<std::mutex> guard(lock);
        // With two scripts, connection 0 uses the first and connections 1, 2 and onwards the
        // second.
        script = scripts[index < scripts.size() ? index : scripts.size() - 1];
        entry = entries[index];
        // Both protocol handlers use this index to name request and reply files. One connection at
        // a time makes a single member enough.
        servingIndex = index;
    }
    if (protocol == Protocol::Plain)
        handlePlain(fd, script, entry);
    else
        handleEncrypted(fd, script, entry);
    if (printRefusals && !entry.refusal.empty()) {
        std::printf("connection %zu refused: %s\n", index, entry.refusal.c_str());
        std::fflush(stdout);
    }
    std::lock_guard<std::mutex> guard(lock);
    if (!keepPayloads) {
        entry.request = {};
        entry.reply = {};
    }
    entries[index] = entry;
}

// Reads and discards until the peer closes, the time runs out or the server stops. It is used to
// keep a connection open without answering.
void FakeDbServer::drain(int fd, uint32_t timeoutMs)
{
    const uint64_t end = dbserver_detail::steadyMs() + timeoutMs;
    uint8_t sink[512];
    while (!stopping.load() && dbserver_detail::steadyMs() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        if (recv(fd, sink, sizeof(sink), 0) <= 0)
            return;
    }
}

bool FakeDbServer::sendReply(int fd, const DbConnectionScript& script,
                             const std::vector<uint8_t>& wire, DbConnectionLog& entry)
{
    // The script's limit counts bytes on the wire, so for the encrypted protocol it counts
    // encrypted bytes. With a limit of 100 a 1440-byte reply stops after 100 and the branch below
    // holds the connection or lets it close.
    entry.replyBytesSent = dbserver_detail::writePieces(
        fd, wire.data(), static_cast<uint32_t>(wire.size()), script.replyPieces,
        script.pieceDelayMs, script.stallAfterReplyBytes);
    if (entry.replyBytesSent < wire.size()) {
        // Stalled (or the peer went away): hold the connection until the client gives up.
        if (!script.closeWhenStalled)
            drain(fd, 60000);
        return false;
    }
    // Lets the client close first, for up to 5 s. Closing with unread input could reset the
    // connection and lose reply bytes still under way.
    drain(fd, 5000);
    return true;
}

// The request has no length field: its two type bytes are read first, and commandSize tells how
// many follow. A failure before the reply leaves a reason in entry.refusal and returns, after
// which serve closes the socket.
void FakeDbServer::handlePlain(int fd, const DbConnectionScript& script, DbConnectionLog& entry)
{
    uint8_t head[2];
    if (!dbserver_detail::readExact(fd, head, 2, 10000, stopping)) {
        entry.refusal = "no request";
        return;
    }
    const uint32_t type = dbserver_detail::getU16(head);
    const uint32_t size = commandSize(type);
    // A negative script value means the usual reply type; any other value replaces it, and 0 leads
    // to a refusal.
    const uint32_t replyType =
        script.replyType >= 0 ? static_cast<uint32_t>(script.replyType) : replyTypeFor(type, true);
    // The size test also keeps size - 2 below from wrapping around for an unknown type of size 0.
    if (size < 2 || replyType == 0) {
        entry.refusal = "unknown request type " + std::to_string(type);
        return;
    }
    entry.request.assign(head, head + 2);
    entry.request.resize(size);
    if (!dbserver_detail::readExact(fd, entry.request.data() + 2, size - 2, 10000, stopping)) {
        entry.refusal = "short request";
        return;
    }
    saveRequest(servingIndex, entry.request);
    bool stall = false;
    // A reply file wins over the script's reply type, which matters only for the built reply.
    if (!scriptedReply(servingIndex, type, entry.reply, stall))
        entry.reply = defaultReply(replyType, entry.request);
    if (stall) {
        entry.reply = {};
        drain(fd, 60000);
        return;
    }
    sendReply(fd, script, entry.reply, entry);
}

// The order is fixed: a 72-byte certificate goes out, a 48-byte certification record comes in and
// is checked, then the request follows and the reply goes back, both in whole AES blocks. The
// certificate carries the AES key used for all that comes after it, and each refusal ends the
// exchange.
void FakeDbServer::handleEncrypted(int fd, const DbConnectionScript& script, DbConnectionLog& entry)
{
    if (script.keyRecord < 0 || static_cast<size_t>(script.keyRecord) >= keys.records.size()) {
        entry.refusal = "no key record " + std::to_string(script.keyRecord);
        return;
    }
    const DbKeyRecord& record = keys.records[static_cast<size_t>(script.keyRecord)];

    // The AES key travels as the low 16 bytes of m, m^e mod n the block.
    uint8_t block[64] = {};
    uint8_t key[16] = {};
    // Sends the previous connection's block and key again. Without an earlier one it falls through
    // and makes a new pair.
    if (script.reuseBlock && haveLastBlock) {
        std::memcpy(block, lastBlock, 64);
        std::memcpy(key, lastKey, 16);
    } else {
        BIGNUM* n = nullptr;
        BIGNUM* e = nullptr;
        BN_CTX* ctx = BN_CTX_new();
        BIGNUM* m = BN_new();
        BIGNUM* c = BN_new();
        // The chain stops at the first failure but frees nothing, so the calls below run on both
        // paths; BN_free and BN_CTX_free accept null. The modulus and exponent are decimal texts.
        // The last step pads the result to 64 bytes and fails if it does not fit.
        bool ok = ctx && m && c && BN_dec2bn(&n, record.modulus.c_str()) > 0
                  && BN_dec2bn(&e, record.publicExponent.c_str()) > 0 && RAND_bytes(key, 16) == 1
                  && BN_lebin2bn(key, 16, m) && BN_mod_exp(c, m, e, n, ctx) == 1
                  && BN_bn2lebinpad(c, block, 64) == 64;
        BN_free(n);
        BN_free(e);
        BN_free(m);
        BN_free(c);
        BN_CTX_free(ctx);
        if (!ok) {
            entry.refusal = "RSA block could not be made";
            return;
        }
        // Kept only after success, so reuseBlock does not pick up a half-made pair.
        std::memcpy(lastBlock, block, 64);
        std::memcpy(lastKey, key, 16);
        haveLastBlock = true;
    }

    uint8_t certificate[72];
    std::memcpy(certificate, block, 64);
    uint32_t session = static_cast<uint32_t>(script.sessionValue);
    // A negative script value asks for a random session value; any other is sent as given. The
    // client must return it at the start of its record.
    if (script.sessionValue < 0)
        RAND_bytes(reinterpret_cast<uint8_t*>(&session), 4);
    entry.sessionValue = session;
    dbserver_detail::putU32(certificate + 64, session);
    uint32_t hash = keyHash(keys, record.modulus);
    if (script.unknownHash) {
        // A hash that names no record at all.
        for (bool clash = true; clash;) {
            // Each step gives a new candidate, and the loop repeats as long as it equals the hash
            // of some record in the key set.
            hash = hash * 2654435761u + 0x9E3779B9u;
            clash = false;
            for (const DbKeyRecord& other : keys.records)
                clash = clash || keyHash(keys, other.modulus) == hash;
        }
    }
    dbserver_detail::putU32(certificate + 68, hash);
    // The script may shorten the certificate but not lengthen it. Because certBytes is also the
    // limit passed to writePieces, a smaller result there can only mean a failed write.
    const uint32_t certBytes = script.certificateBytes < 72 ? script.certificateBytes : 72;
    if (dbserver_detail::writePieces(fd, certificate, certBytes, script.certificatePieces,
                                     script.pieceDelayMs, certBytes)
        < certBytes) {
        entry.refusal = "certificate not sent";
        return;
    }
    // A deliberately short certificate leaves the client waiting: the connection is held for up to
    // 60 s or until the client closes.
    if (certBytes < 72) {
        entry.refusal = "short certificate";
        drain(fd, 60000);
        return;
    }
    if (script.closeAfterCertificate) {
        entry.refusal = "closed after the certificate";
        return;
    }

    uint8_t wire[48];
    uint8_t plain[48];
    // Decryption without padding accepts any 48 bytes, so a client using another key is not
    // noticed here but as a "session value" refusal below.
    if (!dbserver_detail::readExact(fd, wire, 48, 10000, stopping)
        || !dbserver_detail::aesEcb(false, key, wire, plain, 48)) {
        entry.refusal = "no certification record";
        return;
    }
    DbExpectation want;
    {
        std::lock_guard<std::mutex> guard(lock);
        want = expectation;
    }
    static const uint8_t kZero[14] = {};
    // The record holds the session value at 0, the serial at 4, the version at 16, the game id at
    // 24, the place id at 32 and 14 zero bytes from 34, 48 in all. Only the first mismatch is
    // named.
    if (dbserver_detail::getU32(plain) != session)
        entry.refusal = "session value";
    else if (!dbserver_detail::fieldEquals(plain + 4, 12, want.serial))
        entry.refusal = "serial";
    else if (!dbserver_detail::fieldEquals(plain + 16, 8, want.version))
        entry.refusal = "version";
    else if (!dbserver_detail::fieldEquals(plain + 24, 8, want.gameId))
        entry.refusal = "game id";
    else if (dbserver_detail::getU16(plain + 32) != want.placeId)
        entry.refusal = "place id";
    else if (std::memcmp(plain + 34, kZero, 14) != 0)
        entry.refusal = "reserved bytes";
    if (!entry.refusal.empty())
        return;
    // Set before the request is read, so the log tells a client that passed the check but sent no
    // request from one that failed it.
    entry.certified = true;

    // The size is known only once the type is readable, so the first block is read and decrypted
    // alone. ECB treats blocks independently, which lets the rest be decrypted separately.
    uint8_t first[16];
    uint8_t firstPlain[16];
    if (!dbserver_detail::readExact(fd, first, 16, 10000, stopping)
        || !dbserver_detail::aesEcb(false, key, first, firstPlain, 16)) {
        entry.refusal = "no request";
        return;
    }
    const uint32_t type = dbserver_detail::getU16(firstPlain);
    const uint32_t size = commandSize(type);
    const uint32_t replyType =
        script.replyType >= 0 ? static_cast<uint32_t>(script.replyType) : replyTypeFor(type, false);
    if (size == 0 || replyType == 0) {
        entry.refusal = "unknown request type " + std::to_string(type);
        return;
    }
    // A 20-byte request arrives as 32 bytes, so 16 more are read here; an 8-byte one fits in the
    // first block and needs no further read.
    const uint32_t rounded = dbserver_detail::roundUp16(size);
    std::vector<uint8_t> request(rounded);
    std::memcpy(request.data(), firstPlain, 16);
    if (rounded > 16) {
        std::vector<uint8_t> rest(rounded - 16);
        if (!dbserver_detail::readExact(fd, rest.data(), rest.size(), 10000, stopping)
            || !dbserver_detail::aesEcb(false, key, rest.data(), request.data() + 16,
                                        rest.size())) {
            entry.refusal = "short request";
            return;
        }
    }
    // Drops the padding, so the log, the saved file and the reply see the request at its true
    // size.
    request.resize(size);
    entry.request = request;
    saveRequest(servingIndex, entry.request);
    bool stall = false;
    if (!scriptedReply(servingIndex, type, entry.reply, stall))
        entry.reply = defaultReply(replyType, entry.request);
    if (stall) {
        entry.reply = {};
        drain(fd, 60000);
        return;
    }
    // The zeroed buffer supplies the padding: a 1252-byte reply goes out as 1264 bytes.
    // entry.reply keeps the unpadded plain text for the log.
    std::vector<uint8_t> replyWire(
        dbserver_detail::roundUp16(static_cast<uint32_t>(entry.reply.size())), 0);
    std::memcpy(replyWire.data(), entry.reply.data(), entry.reply.size());
    if (!dbserver_detail::aesEcb(true, key, replyWire.data(), replyWire.data(), replyWire.size())) {
        entry.refusal = "reply not encrypted";
        return;
    }
    sendReply(fd, script, replyWire, entry);
}

// Reads the whole file into memory and leaves the parsing, and the reason for a parse failure, to
// parseKeyFile.
bool loadKeySet(const std::string& path, DbKeySet& keys, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open";
        return false;
    }
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, n);
    std::fclose(file);
    return parseKeyFile(text, keys, error);
}

namespace dbserver_detail {

// The alive port: every datagram of exactly 32 bytes goes back to its sender; others are
// dropped. Serves until killed; a port that cannot be bound is reported.
void serveAliveProbes(uint16_t port, uint32_t address)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        std::fprintf(stderr, "netfakes: alive port %u cannot be bound\n", unsigned(port));
        return;
    }
    // Larger than a probe, so a longer datagram shows a count above 32 and is dropped; a 32-byte
    // buffer would cut it to a valid-looking probe.
    uint8_t probe[64];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t got =
            recvfrom(fd, probe, sizeof(probe), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got == 32)
            sendto(fd, probe, 32, 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

// Serves until killed; prints the port so that the starter can connect.
int runServerMode(FakeDbServer::Protocol protocol, int argc, char** argv)
{
    DbKeySet keys;
    DbExpectation expectation;
    DbConnectionScript script;
    std::string replies;
    std::string requests;
    bool alive = false;
    bool withParent = false;
    unsigned long port = 0;
    // Host order, as start and serveAliveProbes convert it themselves. Without --bind only
    // programs on this machine can connect.
    uint32_t address = INADDR_LOOPBACK;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--alive") {
            alive = true;
            continue;
        }
        if (arg == "--with-parent") {
            withParent = true;
            continue;
        }
        // The options without a value were handled above, so from here on the next argument
        // belongs to this one. A value that fails its parse matches no branch and ends as a bad
        // argument.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long number = 0;
        in_addr bound{};
        if (!value) {
            std::fprintf(stderr, "netfakes: %s needs a value\n", arg.c_str());
            return 2;
        }
        ++i;
        if (arg == "--keys") {
            std::string error;
            if (!loadKeySet(value, keys, error)) {
                std::fprintf(stderr, "netfakes: %s: %s\n", value, error.c_str());
                return 2;
            }
        } else if (arg == "--serial") {
            expectation.serial = value;
        } else if (arg == "--place" && dbserver_detail::parseNumber(value, 0xFFFF, number)) {
            expectation.placeId = static_cast<uint16_t>(number);
        } else if (arg == "--replies") {
            replies = value;
        } else if (arg == "--requests") {
            requests = value;
        } else if (arg == "--stall-after"
                   && dbserver_detail::parseNumber(value, UINT32_MAX, number)) {
            script.stallAfterReplyBytes = static_cast<uint32_t>(number);
        } else if (arg == "--port" && dbserver_detail::parseNumber(value, 0xFFFE, number)) {
            // Below 65535: the alive port is the next one.
            port = number;
        } else if (arg == "--bind" && inet_pton(AF_INET, value, &bound) == 1) {
            address = ntohl(bound.s_addr);
        } else {
            std::fprintf(stderr, "netfakes: bad argument %s %s\n", arg.c_str(), value);
            return 2;
        }
    }
    if (protocol == FakeDbServer::Protocol::Encrypted && keys.records.empty()) {
        std::fprintf(stderr, "netfakes: dbserver needs --keys\n");
        return 2;
    }
    FakeDbServer server(protocol, keys, expectation);
    // With a single script, --stall-after applies to each connection.
    server.setScripts({script});
    server.setReplyFolder(replies);
    server.setRequestFolder(requests);
    server.setPrintRefusals(true);
    if (!server.start(uint16_t(port), address)) {
        std::fprintf(stderr, "netfakes: cannot listen on the address and port asked\n");
        return 1;
    }
    // Printed once the socket listens, so a starter that reads this line can connect at once, and
    // with port 0 it learns the port chosen. The flush is needed because stdout into a pipe is
    // buffered.
    std::printf("port %u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    if (withParent) {
        // A server started beside another program in its namespace ends when that program's
        // process is gone (killed, it leaves no one to end its children).
        const pid_t parent = getppid();
        // When the parent dies the system gives this process another one, so getppid changes and
        // the thread sees it within about 100 ms. _Exit ends the process without destructors, as
        // the main thread does not return from its loop.
        std::thread([parent] {
            while (getppid() == parent)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::_Exit(0);
        }).detach();
    }
    // Returns only if the port cannot be bound; the loop below then keeps the process and its
    // database thread running.
    if (alive)
        serveAliveProbes(uint16_t(server.port() + 1), address);
    // The server lives on this stack frame, so the function must not return while connections are
    // to be served.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace dbserver_detail

// This mode refuses to start without key records, which --keys loads.
int runDbServerMode(int argc, char** argv)
{
    return dbserver_detail::runServerMode(FakeDbServer::Protocol::Encrypted, argc, argv);
}

// Takes the same options, but needs no keys because handlePlain uses none.
int runRecordServerMode(int argc, char** argv)
{
    return dbserver_detail::runServerMode(FakeDbServer::Protocol::Plain, argc, argv);
}

} // namespace netfakes
