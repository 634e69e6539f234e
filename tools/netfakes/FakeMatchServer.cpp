/*
 * Plays the server side of an online match on one TCP listener and two UDP sockets, taking
 * cabinets through certification, pairing, decision, course and race start. start() opens the
 * sockets and launches one thread, whose poll loop hands each readable socket to its reader; TCP
 * bytes are decrypted into messages that handleMessage() answers through sendReply(). State sits
 * in two vectors that grow together, so one index names the same cabinet in both: `connections`
 * holds the transport side, `seen` what callers may copy out. The loop holds the mutex while it
 * handles events, so the helpers below it take no lock.
 */
#include "tools/netfakes/FakeMatchServer.h"

#include "tools/netfakes/ServerKeyGen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace netfakes {

namespace matchserver_detail {
namespace {

constexpr uint32_t kLOOPBACK = 0x7F000001u;

// The steady clock is used because changes to the wall clock cannot make it jump.
uint64_t steadyMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The wire is little-endian. Shifts give that order on any host: 0x1234 becomes 34 12. Bits above
// the low 16 are dropped.
void put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint32_t get16(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8);
}
uint32_t get32(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Padding is off, so `n` has to be a multiple of 16. For any other length EVP_CipherUpdate holds
// back the partial block, `len` falls short of `n` and the result is false.
bool aesEcb(bool encrypt, const uint8_t key[16], const uint8_t* in, uint8_t* out, size_t n)
{
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(),
                                                                   EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0)
               != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int len = 0;
    return EVP_CipherUpdate(ctx.get(), out, &len, in, int(n)) == 1 && size_t(len) == n;
}

// The message sizes by type, the server's own copy; 0 for none.
uint32_t messageSize(uint32_t type)
{
    static const uint16_t kSizes[25] = {8, 152, 4,  4,  4, 4,  4, 160, 10, 4,  32, 44, 36,
                                        4, 4,   4,  4,  4, 12, 12, 4, 8,   4,  4,  512};
    return type < 25 ? kSizes[type] : 0;
}

// send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error return; without it SIGPIPE would end the process.
bool writeAll(int fd, const uint8_t* data, size_t n)
{
    size_t sent = 0;
    while (sent < n) {
        const ssize_t r = send(fd, data + sent, n - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += size_t(r);
    }
    return true;
}

// Takes the address and port in host order. With port 0 the system picks one, and getsockname()
// reads the real number back into `bound`. On failure the result is -1 and no descriptor is left
// open.
int udpSocket(uint32_t address, uint16_t port, uint16_t& bound)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(address);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    bound = ntohs(addr.sin_port);
    return fd;
}

void sendTo(int fd, const uint8_t* data, size_t n, uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    sendto(fd, data, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// Fills a fixed 64-byte field, zero-padded. A text of 64 bytes or more takes the whole field and
// leaves no terminator, which is why takeText() bounds its search with strnlen().
void putText(uint8_t* field, const std::string& text)
{
    std::memset(field, 0, 64);
    std::memcpy(field, text.data(), text.size() < 64 ? text.size() : 64);
}

std::string takeText(const uint8_t* field)
{
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), 64));
}

} // namespace
} // namespace matchserver_detail

using namespace matchserver_detail;

// The transport side of one cabinet. `connections` owns these as raw pointers until stop() deletes
// them; the phantom's slot is null. A closed connection keeps its slot with fd -1, so the indexes
// of the others stay valid.
struct FakeMatchServer::Connection
{
    int fd = -1;
    size_t cabinet = 0; // index into seen
    bool certified = false;
    // Random number sent in the certificate. The cabinet has to return it at the start of its
    // 48-byte record.
    uint32_t session = 0;
    uint8_t aesKey[16] = {};
    // Bytes received but not yet consumed. TCP keeps no message boundaries, so a message may
    // arrive in pieces or together with the next one.
    std::vector<uint8_t> in;
    // Counts the replies due, withheld ones included, for the comparison with stallAfter.
    uint32_t replies = 0;
    // Cleared by offer() and set by an Offer_OK, so an answer to an earlier offer does not count
    // towards the decision.
    bool okSinceOffer = false;
    bool courseReady = false;
    bool game = false;
    uint32_t recvAddress = kLOOPBACK;
};

FakeMatchServer::FakeMatchServer(MatchFakeOptions optionsIn) : options(std::move(optionsIn)) {}

FakeMatchServer::~FakeMatchServer()
{
    stop();
}

// Milliseconds modulo 2^32, so the value wraps after about 49.7 days. A negative offset works
// through the same unsigned arithmetic: -1000 is added as 2^32 - 1000, which takes 1000 away.
uint32_t FakeMatchServer::clock() const
{
    return uint32_t(steadyMs()) + uint32_t(options.clockOffsetMs);
}

// Each line is flushed at once, since output to a pipe would otherwise sit in the buffer while a
// reader waits for the event.
void FakeMatchServer::log(const char* format, ...)
{
    if (!options.verbose)
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

// Every socket is open before the thread starts, so serve() never sees a half-built set. When a
// step fails, the descriptors opened so far stay in the members until stop() or the destructor
// closes them.
bool FakeMatchServer::start()
{
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    const int one = 1;
    // Lets a fixed port be bound again while connections of an earlier run are still in TIME_WAIT.
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(options.tcpPort);
    addr.sin_addr.s_addr = htonl(options.bindAddress);
    socklen_t len = sizeof addr;
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || listen(listenFd, 8) != 0
        || getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return false;
    tcpBound = ntohs(addr.sin_port);
    sendFd = udpSocket(options.bindAddress, options.udpSendPort, sendBound);
    recvFd = udpSocket(options.bindAddress, options.udpRecvPort, recvBound);
    if (sendFd < 0 || recvFd < 0)
        return false;
    // The phantom goes in before any cabinet can connect, so it has index 0, which readPhantom()
    // relies on. Being marked as entered, it counts in allEntered() and is found by peerOf(), so a
    // single real cabinet is enough to get an offer.
    if (options.phantom) {
        phantomFd = udpSocket(options.bindAddress, 0, phantomPort);
        if (phantomFd < 0)
            return false;
        MatchFakeCabinet phantom;
        phantom.udpId = 0x777;
        phantom.playerId = 0x0BADF00Du;
        phantom.placeId = 0x1234;
        phantom.region = 9;
        phantom.shopName = std::string(64, 'P'); // a full field, no NUL
        phantom.shopNickname = "phantom";
        phantom.entered = true;
        phantom.recvPort = phantomPort;
        seen.push_back(phantom);
        // The null slot keeps both vectors in step. The loops over `connections` test for it.
        connections.push_back(nullptr);
    }
    RAND_bytes(key, 16);
    // Has to be cleared before the thread starts, or serve() would leave its loop at once after an
    // earlier stop().
    stopping = false;
    thread = std::thread([this] { serve(); });
    return true;
}

// Joins the thread before freeing anything, because serve() uses the connections and descriptors.
// A second call finds no thread, no connections and only -1 descriptors. `seen` is kept, so
// cabinets() still reports afterwards.
void FakeMatchServer::stop()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    for (Connection* c : connections) {
        if (c != nullptr && c->fd >= 0)
            close(c->fd);
        delete c;
    }
    connections.clear();
    for (int* fd : {&listenFd, &sendFd, &recvFd, &phantomFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

std::vector<uint8_t> FakeMatchServer::lastKey() const
{
    std::lock_guard<std::mutex> guard(lock);
    return std::vector<uint8_t>(key, key + 16);
}

std::vector<MatchFakeCabinet> FakeMatchServer::cabinets() const
{
    std::lock_guard<std::mutex> guard(lock);
    return seen;
}

// Builds the poll set anew on each pass. Slots 0 to 3 are fixed and slot 4 + k belongs to
// connection owners[k]. Without a phantom, phantomFd is -1, which poll() ignores. The mutex is
// free during the wait, so other threads can copy the state then.
void FakeMatchServer::serve()
{
    while (!stopping.load()) {
        std::vector<pollfd> fds;
        fds.push_back({listenFd, POLLIN, 0});
        fds.push_back({sendFd, POLLIN, 0});
        fds.push_back({recvFd, POLLIN, 0});
        fds.push_back({phantomFd, POLLIN, 0});
        std::vector<size_t> owners;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (size_t i = 0; i < connections.size(); ++i) {
                if (connections[i] != nullptr && connections[i]->fd >= 0) {
                    fds.push_back({connections[i]->fd, POLLIN, 0});
                    owners.push_back(i);
                }
            }
        }
        // The 20 ms timeout bounds how long an idle thread takes to notice `stopping`.
        if (poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        std::lock_guard<std::mutex> guard(lock);
        // accept() may reallocate `connections`, but `owners` holds indexes, so it stays valid.
        // The new connection is polled from the next pass on.
        if (fds[0].revents & POLLIN)
            accept();
        if (fds[1].revents & POLLIN)
            readUdp(sendFd);
        if (fds[2].revents & POLLIN)
            readUdp(recvFd);
        if (fds[3].revents & POLLIN)
            readPhantom();
        for (size_t k = 0; k < owners.size(); ++k)
            if (fds[4 + k].revents & (POLLIN | POLLHUP | POLLERR))
                readTcp(owners[k]);
    }
}

void FakeMatchServer::accept()
{
    const int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd < 0)
        return;
    const int one = 1;
    // Sends small replies at once instead of letting Nagle's algorithm hold them, which also keeps
    // the two halves of a split reply apart.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto* c = new Connection;
    c->fd = fd;
    c->cabinet = seen.size();
    MatchFakeCabinet cabinet;
    // The ids follow from the index: 0x100 for the first, 0x111 for the second. With a phantom at
    // index 0 the first real cabinet gets 0x111.
    cabinet.udpId = 0x100u + uint32_t(seen.size()) * 0x11u;
    seen.push_back(cabinet);
    connections.push_back(c);
    const size_t index = connections.size() - 1;

    // The certificate: the session key as the low 16 bytes of the RSA block's plain number.
    uint8_t plain[64] = {};
    RAND_bytes(c->aesKey, 16);
    std::memcpy(plain, c->aesKey, 16);
    uint8_t certificate[72];
    if (!encryptServerBlock(options.keys, options.keyRecord, plain, certificate)) {
        log("refused: no key record %d", options.keyRecord);
        close(fd);
        c->fd = -1;
        return;
    }
    RAND_bytes(reinterpret_cast<uint8_t*>(&c->session), 4);
    // The last 8 of the 72 bytes follow the 64-byte block: the session number at 64, the hash of
    // the key's modulus at 68.
    put32(certificate + 64, c->session);
    put32(certificate + 68,
          keyHash(options.keys, options.keys.records[size_t(options.keyRecord)].modulus));
    writeAll(fd, certificate, sizeof certificate);
    log("accepted %zu", index);
}

// Pads the message with zeros to whole AES blocks, encrypts it and writes it. A 4-byte message
// goes out as 16 bytes and a 36-byte one as 48, while the size in its header stays unpadded. A
// closed or phantom slot is skipped.
void FakeMatchServer::sendReply(size_t index, std::vector<uint8_t> plain)
{
    Connection* c = connections[index];
    if (c == nullptr || c->fd < 0)
        return;
    ++c->replies;
    // With stallAfter = 3 the replies 1 and 2 go out, and the third and all later ones are dropped
    // while the connection stays open. The login result is reply 1.
    if (options.stallAfter != 0 && c->replies >= options.stallAfter)
        return;
    plain.resize((plain.size() + 15) & ~size_t(15), 0);
    std::vector<uint8_t> wire(plain.size());
    aesEcb(true, c->aesKey, plain.data(), wire.data(), wire.size());
    // Five bytes are less than one cipher block, so the receiver has nothing to decrypt until the
    // rest follows 30 ms later.
    if (options.splitReplies && wire.size() > 5) {
        writeAll(c->fd, wire.data(), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        writeAll(c->fd, wire.data() + 5, wire.size() - 5);
    } else {
        writeAll(c->fd, wire.data(), wire.size());
    }
}

namespace {
// Starts a message with its header, the type and then the whole size including these 4 bytes, and
// zeros the rest. `size` has to be at least 4; the payload begins at byte 4.
std::vector<uint8_t> message(uint32_t type, uint32_t size)
{
    std::vector<uint8_t> m(size, 0);
    put16(m.data(), type);
    put16(m.data() + 2, size);
    return m;
}
} // namespace

// Finds the first other cabinet that has entered and is still open. When there is none it returns
// `index` itself, so callers always get a valid index.
size_t FakeMatchServer::peerOf(size_t index) const
{
    for (size_t i = 0; i < seen.size(); ++i)
        if (i != index && seen[i].entered && !seen[i].closed)
            return i;
    return index;
}

// True from two entered, open cabinets on, with the phantom counted as one of them. It does not
// wait for connections that have yet to enter.
bool FakeMatchServer::allEntered() const
{
    size_t entered = 0;
    for (const MatchFakeCabinet& cabinet : seen)
        entered += cabinet.entered && !cabinet.closed ? 1 : 0;
    return entered >= 2;
}

// Describes `other` to the cabinet `to`. Address and port are those of the peer's latest
// receive-socket registration; the port is 0 while the peer has not registered one. A null slot,
// the phantom, gets no offer.
void FakeMatchServer::offer(size_t to, size_t other)
{
    Connection* c = connections[to];
    if (c == nullptr)
        return;
    const MatchFakeCabinet& them = seen[other];
    std::vector<uint8_t> m = message(7, 160);
    uint8_t* p = m.data() + 4;
    put32(p + 0, them.recvAddress);
    put16(p + 4, them.recvPort);
    put16(p + 6, them.recvPort);
    put32(p + 20, them.placeId);
    p[24] = them.region;
    for (int i = 0; i < 3; ++i)
        p[25 + i] = uint8_t(options.tuning[i]);
    putText(p + 28, them.shopName);
    putText(p + 92, them.shopNickname);
    c->okSinceOffer = false;
    ++seen[to].offersSent;
    log("offer %u peer-port %u", seen[to].udpId, unsigned(them.recvPort));
    sendReply(to, m);
}

void FakeMatchServer::decide()
{
    decided = true;
    size_t order = 0;
    for (size_t i = 0; i < connections.size(); ++i) {
        if (connections[i] == nullptr || !seen[i].entered)
            continue;
        const size_t other = peerOf(i);
        // The first cabinet served gets firstPlayerIndex and the next one that value with its
        // lowest bit flipped: 0 gives 0 and 1, 1 gives 1 and 0.
        const uint8_t own = uint8_t(order++ == 0 ? options.firstPlayerIndex
                                                 : (options.firstPlayerIndex ^ 1u));
        std::vector<uint8_t> m;
        if (options.newAddresses) {
            m = message(11, 44);
            uint8_t* p = m.data() + 4;
            // The type 11 form names the fake's own address and two UDP ports in place of the
            // peer's.
            put32(p + 0, options.bindAddress);
            put16(p + 4, recvBound);
            put16(p + 6, sendBound);
            put32(p + 8, seen[other].playerId);
            // The cabinet's id changes here, from 0x100 to 0x1100 for example. readUdp() looks
            // cabinets up by this field, so datagrams have to carry the new id from now on.
            seen[i].udpId += 0x1000u;
            put32(p + 12, seen[i].udpId);
            put32(p + 16, seen[other].udpId + (connections[other] != nullptr ? 0x1000u : 0u));
            p[20] = options.rivalByte;
            p[21] = own;
            p[22] = uint8_t(options.tuning[3]);
            std::memcpy(p + 24, key, 16);
        } else {
            m = message(12, 36);
            uint8_t* p = m.data() + 4;
            put32(p + 0, seen[other].playerId);
            put32(p + 8, seen[other].udpId);
            p[12] = options.rivalByte;
            p[13] = own;
            p[14] = uint8_t(options.tuning[3]);
            std::memcpy(p + 16, key, 16);
        }
        log("decided %u index %u", seen[i].udpId, unsigned(own));
        sendReply(i, m);
    }
}

// `m` is the decrypted message padded to whole blocks, and `size` is the table's size for its
// type, not the one in the header. The fixed offsets below stay within that size: for type 1 the
// last text field runs from 88 to 152, the full size.
void FakeMatchServer::handleMessage(size_t index, const uint8_t* m, uint32_t size)
{
    Connection* c = connections[index];
    MatchFakeCabinet& cabinet = seen[index];
    const uint32_t type = get16(m);
    // Tests only entered, open, real cabinets. The phantom's null slot is passed over, so against
    // a phantom the one cabinet's own flag decides.
    auto everyone = [&](auto test) {
        for (size_t i = 0; i < connections.size(); ++i)
            if (connections[i] != nullptr && seen[i].entered && !seen[i].closed
                && !test(*connections[i]))
                return false;
        return true;
    };
    auto toAll = [&](const std::vector<uint8_t>& reply) {
        for (size_t i = 0; i < connections.size(); ++i)
            if (connections[i] != nullptr && seen[i].entered && !seen[i].closed)
                sendReply(i, reply);
    };
    switch (type) {
    case 1: {
        // Recorded before the reply is chosen, so an entry that is then turned down still shows
        // what the cabinet sent.
        cabinet.playerId = get32(m + 8);
        cabinet.placeId = get32(m + 12);
        cabinet.region = m[20];
        cabinet.shopName = takeText(m + 24);
        cabinet.shopNickname = takeText(m + 88);
        log("entry %u player %08x", cabinet.udpId, cabinet.playerId);
        if (options.badReplyType != 0) {
            sendReply(index, message(options.badReplyType, 16));
            return;
        }
        sendReply(index, message(options.entryReply, 4));
        // Any reply type but 2 leaves `entered` false, so this cabinet is neither paired nor part
        // of the broadcasts.
        if (options.entryReply != 2)
            return;
        cabinet.entered = true;
        if (options.closeAfterEntry) {
            close(c->fd);
            c->fd = -1;
            // Marked closed so that peerOf() and allEntered() pass over it.
            cabinet.closed = true;
            return;
        }
        // Runs after each accepted entry. The second one sends an offer to both cabinets, and a
        // later one sends offers to all again.
        if (allEntered())
            for (size_t i = 0; i < connections.size(); ++i)
                if (connections[i] != nullptr && seen[i].entered)
                    offer(i, peerOf(i));
        return;
    }
    case 8: {
        if (size < 10)
            return;
        cabinet.offerOk = {uint16_t(get16(m + 4)), uint16_t(get16(m + 6)),
                           uint16_t(get16(m + 8))};
        log("offer_ok %u %u %u %u", cabinet.udpId, cabinet.offerOk[0], cabinet.offerOk[1],
            cabinet.offerOk[2]);
        // Both special cases happen once per server, for whichever cabinet answers first, and
        // return before okSinceOffer is set, so that cabinet has to answer again. With both
        // options on, its first Offer_OK brings a withdrawal and a new offer, the second another
        // offer, and only the third counts.
        if (options.withdrawOffer && !withdrawn) {
            withdrawn = true;
            sendReply(index, message(15, 4));
            offer(index, peerOf(index));
            return;
        }
        if (options.reoffer && !reoffered) {
            reoffered = true;
            offer(index, peerOf(index));
            return;
        }
        c->okSinceOffer = true;
        // `decided` keeps later Offer_OKs from causing a second decision.
        if (!decided && everyone([](const Connection& x) { return x.okSinceOffer; }))
            decide();
        return;
    }
    case 13:
        ++cabinet.matchOk;
        return;
    case 4:
        ++cabinet.leaves;
        log("leave %u", cabinet.udpId);
        return;
    case 16:
        c->courseReady = true;
        // The last cabinet to report ready triggers the broadcast. The flag is not reset, so a
        // repeated message 16 sends 17 to all again.
        if (everyone([](const Connection& x) { return x.courseReady; }))
            toAll(message(17, 4));
        return;
    case 18: {
        // The two words go back unchanged to every entered cabinet, the sender included, so all of
        // them hold the same course.
        std::vector<uint8_t> reply = message(19, 12);
        put32(reply.data() + 4, get32(m + 4));
        put32(reply.data() + 8, get32(m + 8));
        log("course %08x boost %u", get32(m + 4), get32(m + 8));
        toAll(reply);
        return;
    }
    case 20:
        c->game = true;
        if (everyone([](const Connection& x) { return x.game; })) {
            std::vector<uint8_t> reply = message(21, 8);
            // Computed once, when the last cabinet is ready, so all get the same instant: clock
            // 1000 with the default delay gives 10000.
            uint32_t start = clock() + options.startDelayMs;
            // A sum of 0, or of 0x80000000 and above, is not positive as a signed 32-bit number
            // and is sent as 1 instead.
            if (int32_t(start) <= 0)
                start = 1;
            put32(reply.data() + 4, start);
            log("start %u", start);
            toAll(reply);
        }
        return;
    default:
        return;
    }
}

// Adds what arrived to the connection's buffer, then takes out as many complete units as it holds:
// first the 48-byte record, then messages. An incomplete unit stays buffered until more data
// comes.
void FakeMatchServer::readTcp(size_t index)
{
    Connection* c = connections[index];
    uint8_t chunk[1024];
    const ssize_t got = recv(c->fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
        close(c->fd);
        c->fd = -1;
        seen[index].closed = true;
        log("closed %u", seen[index].udpId);
        return;
    }
    c->in.insert(c->in.end(), chunk, chunk + got);
    if (!c->certified) {
        if (c->in.size() < 48)
            return;
        uint8_t record[48];
        aesEcb(false, c->aesKey, c->in.data(), record, 48);
        c->in.erase(c->in.begin(), c->in.begin() + 48);
        // The record has to carry the session number from the certificate at byte 0 and the four
        // letters at byte 24. A cabinet that recovered the wrong AES key would decrypt to neither.
        if (get32(record) != c->session || std::memcmp(record + 24, "QVTR", 4) != 0) {
            log("refused certification");
            close(c->fd);
            c->fd = -1;
            seen[index].closed = true;
            return;
        }
        c->certified = true;
        seen[index].certified = true;
        // The login result tells the cabinet its UDP id, which it has to put into its
        // registrations. Bytes that came behind the record fall through to the loop below.
        std::vector<uint8_t> login = message(0, 8);
        put32(login.data() + 4, seen[index].udpId);
        sendReply(index, login);
    }
    // The descriptor is tested on each round because handleMessage() may close the connection
    // while messages are still buffered.
    while (c->fd >= 0 && c->in.size() >= 16) {
        uint8_t first[16];
        // Only the first block is decrypted here, to learn the type and from it the length. ECB
        // allows this, as each block deciphers on its own.
        aesEcb(false, c->aesKey, c->in.data(), first, 16);
        const uint32_t size = messageSize(get16(first));
        // Without a size the start of the next message cannot be found, so the connection is
        // closed.
        if (size == 0) {
            log("unknown command %u", get16(first));
            close(c->fd);
            c->fd = -1;
            seen[index].closed = true;
            return;
        }
        // Messages occupy whole blocks on the wire: type 1 with 152 bytes takes 160, type 8 with
        // 10 bytes takes 16.
        const size_t rounded = (size + 15) & ~size_t(15);
        if (c->in.size() < rounded)
            return;
        std::vector<uint8_t> plain(rounded);
        aesEcb(false, c->aesKey, c->in.data(), plain.data(), rounded);
        c->in.erase(c->in.begin(), c->in.begin() + long(rounded));
        handleMessage(index, plain.data(), size);
    }
}

// Serves both UDP sockets. The tag in the first word and the exact length tell pings from
// registrations, and anything else is dropped without an answer. The cabinet is found by the id at
// byte 8, not by the sender's address.
void FakeMatchServer::readUdp(int fd)
{
    uint8_t packet[1500];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t got =
        recvfrom(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (got < 16)
        return;
    const uint32_t tag = get16(packet);
    const uint32_t id = get32(packet + 8);
    MatchFakeCabinet* cabinet = nullptr;
    for (MatchFakeCabinet& c : seen)
        if (c.udpId == id)
            cabinet = &c;
    if (tag == 0x5047 && got == 32) {
        // A ping: back with the server's clock in the stamp, the send time as it came, to where
        // the cabinet reads (its registered receive socket; the sender otherwise).
        put32(packet + 4, clock());
        if (cabinet != nullptr && cabinet->recvPort != 0)
            sendTo(fd, packet, 32, cabinet->recvAddress, cabinet->recvPort);
        else
            sendto(fd, packet, 32, 0, reinterpret_cast<sockaddr*>(&from), len);
        if (cabinet != nullptr)
            ++cabinet->pings;
        return;
    }
    // Unlike a ping, a registration needs a known id.
    if (tag != 0x5052 || got != 24 || cabinet == nullptr)
        return;
    const uint32_t kind = get16(packet + 16);
    ++cabinet->registrations;
    // The address is taken from the datagram's source, not from its content, so it is the one the
    // fake can really reach.
    if (kind == 2) {
        cabinet->recvPort = ntohs(from.sin_port);
        cabinet->recvAddress = ntohl(from.sin_addr.s_addr);
    }
    // On the receive socket a registration is counted, and its source kept for kind 2, but it sets
    // no bit and gets no answer.
    if (fd != sendFd)
        return;
    // Bits add up over registrations: kind 1 gives 1, then kind 2 gives 3. Any other kind adds
    // nothing but is still answered with the bits so far.
    const uint32_t bit = kind == 1 ? 1u : kind == 2 ? 2u : 0u;
    cabinet->registeredBits |= bit;
    uint8_t reply[24];
    std::memcpy(reply, packet, 24);
    put32(reply + 4, clock());
    put16(reply + 18, cabinet->registeredBits);
    // The answer goes where the cabinet reads: its receive socket.
    if (cabinet->recvPort != 0)
        sendTo(sendFd, reply, 24, cabinet->recvAddress, cabinet->recvPort);
}

// Answers 48-byte trace probes in the phantom's name. A silent phantom still reads each datagram,
// which empties the socket, and then drops it.
void FakeMatchServer::readPhantom()
{
    uint8_t packet[1500];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t got =
        recvfrom(phantomFd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (got != 48 || get16(packet) != 0x5452 || options.phantomSilent)
        return;
    if (get32(packet + 20) != 0xFFFFFFFFu)
        return; // a reply to nothing the phantom asked
    // Answered as a cabinet's hole-punching watcher does, to the cabinet's receive socket.
    const uint32_t now = clock();
    put32(packet + 4, now);
    put32(packet + 20, now);
    put32(packet + 24, now);
    // The words at 8 and 12 change places, since the answer travels the opposite way to the probe.
    const uint32_t a = get32(packet + 8);
    put32(packet + 8, get32(packet + 12));
    put32(packet + 12, a);
    // Index 0 is the phantom itself, which has a receive port and would otherwise be sent its own
    // answer. Every registered cabinet gets a copy, and each copy counts as one answer.
    for (const MatchFakeCabinet& cabinet : seen)
        if (&cabinet != &seen[0] && cabinet.recvPort != 0) {
            sendTo(phantomFd, packet, 48, cabinet.recvAddress, cabinet.recvPort);
            phantomAnswered.fetch_add(1);
        }
}

// Returns 2 for bad arguments and 1 when the sockets cannot be opened. Once it is serving it does
// not return.
int runMatchServerMode(int argc, char** argv)
{
    MatchFakeOptions options;
    options.verbose = true;
    bool alive = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Takes the option's value and steps over it. It runs only after the option's name has
        // matched. Text such as "12x" and values above `max` give false, so "--tcp-port 70000"
        // falls through to the bad-argument message.
        auto number = [&](unsigned long max, unsigned long& out) {
            if (value == nullptr)
                return false;
            char* end = nullptr;
            out = std::strtoul(value, &end, 10);
            ++i;
            return end != value && *end == '\0' && out <= max;
        };
        unsigned long n = 0;
        if (arg == "--keys" && value != nullptr) {
            std::string error;
            if (!loadKeySet(value, options.keys, error)) {
                std::fprintf(stderr, "netfakes: %s: %s\n", value, error.c_str());
                return 2;
            }
            ++i;
        } else if (arg == "--alive") {
            alive = true;
        } else if (arg == "--bind" && value != nullptr) {
            in_addr bound{};
            if (inet_pton(AF_INET, value, &bound) != 1) {
                std::fprintf(stderr, "netfakes: bad address %s\n", value);
                return 2;
            }
            // The option structure keeps addresses in host order, while inet_pton() delivers
            // network order.
            options.bindAddress = ntohl(bound.s_addr);
            ++i;
        } else if (arg == "--type11") {
            options.newAddresses = true;
        } else if (arg == "--withdraw") {
            options.withdrawOffer = true;
        } else if (arg == "--reoffer") {
            options.reoffer = true;
        } else if (arg == "--split") {
            options.splitReplies = true;
        } else if (arg == "--close") {
            options.closeAfterEntry = true;
        } else if (arg == "--tcp-port" && number(0xFFFF, n)) {
            options.tcpPort = uint16_t(n);
        } else if (arg == "--udp-send-port" && number(0xFFFF, n)) {
            options.udpSendPort = uint16_t(n);
        } else if (arg == "--udp-recv-port" && number(0xFFFF, n)) {
            options.udpRecvPort = uint16_t(n);
        } else if (arg == "--clock-offset" && number(0x7FFFFFFF, n)) {
            options.clockOffsetMs = int32_t(n);
        } else if (arg == "--stall-after" && number(0xFFFF, n)) {
            options.stallAfter = uint32_t(n);
        } else if (arg == "--bad-type" && number(0xFFFF, n)) {
            options.badReplyType = uint16_t(n);
        } else if (arg == "--entry-reply" && number(0xFFFF, n)) {
            options.entryReply = uint16_t(n);
        } else if (arg == "--start-delay" && number(0x7FFFFFFF, n)) {
            options.startDelayMs = uint32_t(n);
        } else {
            std::fprintf(stderr, "netfakes: bad argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.keys.records.empty()) {
        std::fprintf(stderr, "netfakes: matchserver needs --keys\n");
        return 2;
    }
    FakeMatchServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "netfakes: cannot listen on the address\n");
        return 1;
    }
    std::printf("ports %u %u %u\n", unsigned(server.tcpPort()), unsigned(server.udpSendPort()),
                unsigned(server.udpRecvPort()));
    // A parent process reading through a pipe needs this line at once to learn the ports chosen.
    std::fflush(stdout);
    if (alive) {
        // Alive probes on the TCP port + 1: 32-byte datagrams echoed.
        uint16_t bound = 0;
        const int fd = udpSocket(options.bindAddress, uint16_t(server.tcpPort() + 1), bound);
        // Larger than a probe on purpose of the length test: a 40-byte datagram reads as 40 and is
        // ignored, where a 32-byte buffer would cut it to 32 and echo it.
        uint8_t probe[64];
        if (fd >= 0) {
            for (;;) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t got =
                    recvfrom(fd, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (got == 32)
                    sendto(fd, probe, 32, 0, reinterpret_cast<sockaddr*>(&from), len);
            }
        }
    }
    // The server runs on its own thread, and leaving this function would destroy it, so the main
    // thread just sleeps.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace netfakes
