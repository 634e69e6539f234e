/*
 * Agrees a session key with the server and then carries the TCP traffic under it. A received
 * certificate selects an RSA record by hash, its block is decrypted into the AES key, and the
 * reply record is encrypted with that key. Sending and receiving refuse to work until the
 * session's cipher is ready. The reply and ordinary sends share sendBuffer, so the reply has to go
 * out before the next send overwrites it.
 */
#include "net/Torv_Crypt.h"

#include <cstring>

#include "cabinet/cSystem.h"
#include "net/cQuarnetWrapper.h"
#include "net/cServerKeys.h"
#include "net/cTCPSocket.h"

namespace {

// Little-endian whatever the host's byte order: bytes 78 56 34 12 read as 0x12345678.
uint32_t readU32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void writeU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Copies at most `width` characters of a text and zero-fills the field.
void putText(unsigned char* field, size_t width, const char* text)
{
    // A text that fills the field gets no terminator: 12 characters in a 12-byte field leave no
    // zero.
    std::memset(field, 0, width);
    for (size_t i = 0; text && i < width && text[i] != '\0'; ++i)
        field[i] = static_cast<unsigned char>(text[i]);
}

bool isPresent(const RSA_ALL_DATA& record)
{
    return record.pPub_Key && record.pLoc_Key;
}

} // namespace

Torv_Crypt::~Torv_Crypt()
{
    // The area may still hold the RSA block of the kept session key.
    volatile unsigned char* p = certificate;
    for (int32_t i = 0; i < kBUFFER_BYTES; ++i)
        p[i] = 0;
    std::memset(record, 0, sizeof record);
}

void Torv_Crypt::setServerKeys(const cServerKeys* keys)
{
    // The RSA engine keeps pointers to the old table's texts, so they are dropped along with the
    // selected record. Clearing certified makes the next certificate compute its key afresh.
    serverKeys = keys;
    keyIndex = -1;
    keyHash = 0;
    certified = 0;
    certifiedKeyIndex = -1;
    rsa.setPub_Key(nullptr);
    rsa.setLoc_Key(nullptr);
}

bool Torv_Crypt::hasKeys() const
{
    return serverKeys && serverKeys->isReady();
}

void Torv_Crypt::setup_RSA_Key(const RSA_ALL_DATA* table, unsigned long index)
{
    // A refused index leaves the previously selected record in place.
    if (!table || index >= unsigned(kRECORD_COUNT) || !isPresent(table[index]))
        return;
    rsa.setPub_Key(table[index].pPub_Key);
    rsa.setLoc_Key(table[index].pLoc_Key);
    keyIndex = int32_t(index);
}

uint32_t Torv_Crypt::getHash(const unsigned char* text) const
{
    if (!text || !serverKeys)
        return 0;
    return serverKeys->hashOf(text);
}

int32_t Torv_Crypt::find_RSA_PubKey(uint32_t hash, const RSA_ALL_DATA* table,
                                    unsigned long count) const
{
    if (!table)
        return -1;
    if (count > unsigned(kRECORD_COUNT))
        count = kRECORD_COUNT;
    for (unsigned long i = 0; i < count; ++i) {
        if (isPresent(table[i]) && getHash(table[i].pPub_Key) == hash)
            return int32_t(i);
    }
    return -1;
}

void Torv_Crypt::change_RSA_Key(uint32_t hash)
{
    if (!hasKeys())
        return;
    const int32_t index = find_RSA_PubKey(hash, serverKeys->rsa_all_data, kRECORD_COUNT);
    if (index < 0)
        return;
    setup_RSA_Key(serverKeys->rsa_all_data, unsigned(index));
    // Set only after a record was found, so a hash that missed is looked up again when the next
    // certificate brings it.
    keyHash = hash;
}

int32_t Torv_Crypt::receive_Certification(Torv_AES* session)
{
    // The certificate is the 64-byte RSA block, then the session value at 64 and the key hash at
    // 68.
    const unsigned char* block = certificate;
    session->sessionValue = readU32(certificate + 64);
    const uint32_t hash = readU32(certificate + 68);
    if (hash != keyHash)
        change_RSA_Key(hash);

    // The same block under the same record gives the same key: keep it. A block that equals the
    // last one under another record would not.
    if (certified && keyIndex == certifiedKeyIndex && rsa.cmpIn_Data(block) == 0
        && session->tcpCipher.keyReady)
        return 0;

    if (keyIndex < 0) {
        // Clearing the cipher also clears keyReady, so later sends and receives return -1 instead
        // of running on the old key.
        session->tcpCipher.clear();
        certified = 0;
        return -1;
    }
    rsa.setIn_Data(block);
    if (!rsa.exec()) {
        session->tcpCipher.clear();
        certified = 0;
        return -1;
    }
    rsa.putOut_Data_AES128(session->tcpCipher.cipherKey);
    // The key bytes alone change nothing: the round keys still belong to the previous key until
    // they are rebuilt here.
    session->tcpCipher.KeySetup();
    // The block and its record are remembered only after success, so a failed attempt can't be
    // taken for a kept key.
    rsa.storeIn_Data(block);
    certified = 1;
    certifiedKeyIndex = keyIndex;
    return 0;
}

int32_t Torv_Crypt::make_CertificationData(Torv_AES* session)
{
    if (!session->tcpCipher.keyReady)
        return 0;
    // Zeroing first gives every byte that no field below covers a fixed value.
    std::memset(record, 0, sizeof record);
    writeU32(record, session->sessionValue);
    const cSystem* system = cSystem::_pInstance;
    putText(record + 4, 12, system ? system->getSerialId() : "");
    putText(record + 16, 8, kCLIENT_VERSION);
    putText(record + 24, 8, kGAME_ID);
    const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    const uint32_t place = wrapper ? uint32_t(wrapper->getPlaceId()) : kOFFLINE_PLACE_ID;
    // Only the low 16 bits of the place fit, low byte first: 0x0123 is stored as 23 01.
    record[32] = static_cast<unsigned char>(place);
    record[33] = static_cast<unsigned char>(place >> 8);
    session->tcpCipher.EncryptN(record, sendBuffer, kRECORD_BYTES);
    return kRECORD_BYTES;
}

long Torv_Crypt::AES_send_TCP(cTCPSocket* socket, const unsigned char* data, long length,
                              Torv_AES* session)
{
    if (length == 0)
        return 0;
    if (!socket || !data || length < 0 || length > kMAX_SEND_BYTES || !session->tcpCipher.keyReady)
        return -1;
    // Rounds up to whole blocks: 20 bytes become 32, the last 12 of them zero. The true length is
    // not sent, so the receiver gets the padding as data.
    const long rounded = (length + 15) & ~15L;
    std::memcpy(sendBuffer, data, size_t(length));
    std::memset(sendBuffer + length, 0, size_t(rounded - length));
    session->tcpCipher.EncryptN(sendBuffer, sendBuffer, int32_t(rounded));
    const long sent = socket->send(reinterpret_cast<const char*>(sendBuffer), rounded);
    // A short send counts as failure, since the peer would be left with an incomplete message.
    return sent == rounded ? rounded : -1;
}

long Torv_Crypt::AES_recv_TCP(cTCPSocket* socket, unsigned char* out, long capacity,
                              Torv_AES* session)
{
    if (!socket || !out || !session->tcpCipher.keyReady)
        return -1;
    int32_t held = session->heldBytes;
    if (held < 0 || held > 15)
        held = session->heldBytes = 0;
    long room = capacity;
    if (room > kMAX_SEND_BYTES)
        room = kMAX_SEND_BYTES;
    // Only whole blocks are written to out, so a capacity of 100 gives room for 96 bytes and one
    // below 16 returns 0.
    room &= ~15L;
    if (room <= 0)
        return 0;
    // No more than can become blocks in `out`, plus a partial block; the rest stays queued in the
    // socket. cTCPSocket::receive reads one byte less than it is given (the terminator).
    long take = room + 15 - held;
    if (take > kBUFFER_BYTES - 1 - held)
        take = kBUFFER_BYTES - 1 - held;
    const long got =
        socket->receive(reinterpret_cast<char*>(session->receiveBuffer + held), take + 1);
    if (got == 0)
        return 0;
    if (got < 0)
        return -1;
    const long total = held + got;
    if (total < 16) {
        // Too little for one block: the bytes wait in receiveBuffer and the next call appends
        // after them.
        session->heldBytes = int32_t(total);
        return kRECV_PARTIAL;
    }
    // With 5 bytes held and 30 received, the total of 35 gives 32 bytes to decrypt and 3 to keep.
    // Blocks are independent of each other, so the cut block is all that has to be carried over.
    const long whole = total & ~15L;
    session->tcpCipher.DecryptN(session->receiveBuffer, out, int32_t(whole));
    const long rest = total - whole;
    std::memmove(session->receiveBuffer, session->receiveBuffer + whole, size_t(rest));
    session->heldBytes = int32_t(rest);
    return whole;
}

int32_t Torv_Crypt::Certification(Torv_AES*)
{
    return 0;
}
