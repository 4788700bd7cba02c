/*
 * Writes large version-1 packages to disk without holding the media in memory. The media is
 * generated from a fixed 1 MiB pattern by fillGeneratedMedia, hashed once by mediaSha256, then
 * generated again for encryption. sealV1ToFile writes the header and meta, the nonce and a zeroed
 * 16-byte tag slot. Through StreamSealer it then streams the big-endian metadata length, the
 * metadata text and the media as one AES-256-GCM stream, and finally seeks back to put the tag
 * into the slot. Any failure aborts the process.
 */
#include "support/v1_package_file_sealer.h"

#include "support/package_writer.h"
#include "support/v1_package_sealer.h"

#include <QFile>
#include <QJsonDocument>
#include <QtEndian>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qvn::test {
namespace {

// 1 MiB: the size of the pattern block and of each chunk fed to the hash and to the cipher.
constexpr qint64 step = 1048576;

[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "v1 package file sealer: %s\n", what);
    std::abort();
}

// A fixed pseudo-random block (xorshift64, fixed seed), made once.
const QByteArray &patternBlock() {
    // The lambda runs once. Each xorshift64 step is stored in host byte order, and since step is a
    // multiple of 8, every byte of the block is filled.
    static const QByteArray block = [] {
        QByteArray bytes(step, Qt::Uninitialized);
        quint64 state = 0x2545F4914F6CDD1Dull;
        for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(bytes.data() + i, &state, 8);
        }
        return bytes;
    }();
    return block;
}

QString mediaSha256(qint64 mediaLength) {
    // The digest is streamed chunk by chunk, so the whole medium is never in memory.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        die("SHA-256");
    QByteArray chunk;
    // These are the same offsets and sizes that sealV1ToFile encrypts. Both sides see the same
    // bytes because the generated bytes depend only on their offset.
    for (qint64 at = 0; at < mediaLength; at += step) {
        fillGeneratedMedia(at, std::min(step, mediaLength - at), chunk);
        EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(chunk.size()));
    }
    unsigned char digest[32];
    EVP_DigestFinal_ex(ctx.get(), digest, nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 32).toHex());
}

// Streams AES-256-GCM ciphertext into a file.
class StreamSealer {
public:
    // The IV length is set to 12 before the key and nonce are passed in a second init call, so the
    // nonce must be 12 bytes.
    StreamSealer(QFile &file, const QByteArray &key, const QByteArray &nonce)
        : m_file(file), m_ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free) {
        if (!m_ctx ||
            EVP_EncryptInit_ex2(m_ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
            EVP_CIPHER_CTX_ctrl(m_ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
            EVP_EncryptInit_ex2(m_ctx.get(), nullptr, bytesOf(key), bytesOf(nonce), nullptr) != 1)
            die("AES-GCM initialisation");
    }
    void seal(QByteArrayView plaintext) {
        // An empty piece adds nothing to the stream, so it is skipped without a cipher call.
        if (plaintext.isEmpty())
            return;
        m_out.resize(plaintext.size());
        int length = 0;
        // GCM is a stream mode, so the output is exactly as long as the input; any other length
        // aborts.
        if (EVP_EncryptUpdate(m_ctx.get(), reinterpret_cast<unsigned char *>(m_out.data()), &length,
                              bytesOf(plaintext), int(plaintext.size())) != 1 ||
            length != plaintext.size())
            die("AES-GCM encryption");
        put(m_file, m_out);
    }
    QByteArray finish() {
        unsigned char rest[16];
        int length = 0;
        QByteArray tag(16, Qt::Uninitialized);
        // For GCM, Final writes no bytes, and the tag can only be read after it.
        if (EVP_EncryptFinal_ex(m_ctx.get(), rest, &length) != 1 || length != 0 ||
            EVP_CIPHER_CTX_ctrl(m_ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) != 1)
            die("AES-GCM finalisation");
        return tag;
    }
    static void put(QFile &file, QByteArrayView bytes) {
        if (file.write(bytes.data(), bytes.size()) != bytes.size())
            die("cannot write the package file");
    }

private:
    static const unsigned char *bytesOf(QByteArrayView view) {
        return reinterpret_cast<const unsigned char *>(view.data());
    }
    QFile &m_file;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> m_ctx;
    QByteArray m_out;
};

} // namespace

// Each 1 MiB block is the pattern with its first 8 bytes replaced by the block index in host
// order, so blocks differ. For offset 1048580 and size 10: inBlock is 4 and n is 10, so pattern
// bytes 4 to 13 are copied. Then stampBytes is 4, and bytes 4 to 7 of stamp 1 overwrite the first
// 4 bytes.
void fillGeneratedMedia(qint64 offset, qint64 size, QByteArray &chunk) {
    const QByteArray &block = patternBlock();
    chunk.resize(size);
    for (qint64 done = 0; done < size;) {
        const qint64 at = offset + done;
        const qint64 inBlock = at % step;
        // Each copy stops at a block boundary, so the next one starts at inBlock 0 with the next
        // block's stamp.
        const qint64 n = std::min(size - done, step - inBlock);
        std::memcpy(chunk.data() + done, block.constData() + inBlock, size_t(n));
        if (inBlock < 8) {
            const quint64 stamp = quint64(at / step);
            const qint64 stampBytes = std::min<qint64>(8 - inBlock, n);
            std::memcpy(chunk.data() + done, reinterpret_cast<const char *>(&stamp) + inBlock,
                        size_t(stampBytes));
        }
        done += n;
    }
}

// The hash comes first because the meta written before the ciphertext must carry it.
SealedV1File sealV1ToFile(const QString &path, qint64 mediaLength, const V1SealOptions &options) {
    SealedV1File result;
    result.key = v1SealKey(options);
    result.mediaSha256 = mediaSha256(mediaLength);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        die("cannot create the package file");
    StreamSealer::put(file, containerBytes(1, v1Meta(mediaLength, result.mediaSha256, options)));
    StreamSealer::put(file, options.nonce);
    // The position of the tag slot is kept so that the real tag can be written there after
    // encryption.
    const qint64 tagOffset = file.pos();
    StreamSealer::put(file, QByteArray(16, '\0'));

    StreamSealer sealer(file, result.key, options.nonce);
    const QByteArray metadata = v1MetadataText(options);
    // The length and the metadata go through the same GCM stream as the media, so the tag covers
    // them too.
    char length[4];
    qToBigEndian<quint32>(quint32(metadata.size()), length);
    sealer.seal(QByteArrayView(length, 4));
    sealer.seal(metadata);
    QByteArray chunk;
    for (qint64 at = 0; at < mediaLength; at += step) {
        fillGeneratedMedia(at, std::min(step, mediaLength - at), chunk);
        sealer.seal(chunk);
    }
    const QByteArray tag = sealer.finish();
    // The size is read at the end of the ciphertext, before the seek back moves the position.
    result.fileSize = file.pos();
    if (!file.seek(tagOffset))
        die("cannot seek in the package file");
    StreamSealer::put(file, tag);
    // Without this flush, a write error could go unseen until the file is closed.
    if (!file.flush())
        die("cannot flush the package file");
    return result;
}

} // namespace qvn::test
