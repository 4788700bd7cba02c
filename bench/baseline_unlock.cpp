/*
 * Decrypts a package file into an output file in the plainest single-threaded way, as a yardstick
 * for the viewer's unlock. Files opens both descriptors and reads the 14-byte head and the
 * metadata, which leaves the input just past them. The V2 loop opens one AES-256-GCM context per
 * framed chunk and checks each chunk's tag before using its plaintext. The V1 loop runs one
 * context over the whole body in 1 MiB steps and checks its single tag at the end. Both hash the
 * media with one SHA-256, compare it with the metadata's fingerprint and abort through die on any
 * failure.
 */
#include "baseline_unlock.h"

#include "verifier/domain/export/proof_container.h"
#include "verifier/domain/export/proof_v2_codec.h"

#include <QFile>
#include <QtEndian>

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace qvn::bench {
namespace {

constexpr qint64 step = 1048576;

[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "baseline unlock: %s\n", what);
    std::abort();
}

const unsigned char *bytesOf(const void *data) {
    return static_cast<const unsigned char *>(data);
}

void readExact(int fd, void *data, qint64 count) {
    auto *out = static_cast<char *>(data);
    while (count > 0) {
        // A short read carries on from where it stopped. End of file or an error before count
        // bytes arrive aborts, so the buffer is always filled completely.
        const ssize_t n = ::read(fd, out, size_t(count));
        if (n <= 0)
            die("short read");
        out += n;
        count -= n;
    }
}

void writeAll(int fd, const void *data, qint64 count) {
    const auto *in = static_cast<const char *>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd, in, size_t(count));
        if (n <= 0)
            die("write failed");
        in += n;
        count -= n;
    }
}

// Opens the package and the output, reads header and meta.
struct Files {
    int in = -1;
    int out = -1;
    QByteArray metaBytes;
    ProofContainerMeta meta;

    Files(const QString &packagePath, const QString &outputPath) {
        in = ::open(QFile::encodeName(packagePath).constData(), O_RDONLY | O_CLOEXEC);
        out = ::open(QFile::encodeName(outputPath).constData(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (in < 0 || out < 0)
            die("cannot open the files");
        // The metadata length is a big-endian 32-bit value at offset 10 of the 14-byte head; the
        // input is left at the first body byte.
        QByteArray head(14, Qt::Uninitialized);
        readExact(in, head.data(), 14);
        metaBytes.resize(qFromBigEndian<quint32>(head.constData() + 10));
        readExact(in, metaBytes.data(), metaBytes.size());
        // Only head and metadata are decoded. The raw metaBytes are kept because V2 binds their
        // SHA-256 into each chunk's associated data.
        meta = ProofContainer::decode(head + metaBytes).meta();
    }
    void finish(bool sync) {
        if (sync && ::fsync(out) != 0)
            die("fsync failed");
        ::close(out);
        ::close(in);
    }
};

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using DigestCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

CipherCtx gcmFor(QByteArrayView key, const void *nonce) {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), bytesOf(key.data()),
                                    bytesOf(nonce), nullptr) != 1)
        die("AES-GCM initialisation");
    return ctx;
}

void decrypt(EVP_CIPHER_CTX *ctx, const char *in, qint64 count, char *out) {
    int written = 0;
    // GCM outputs exactly as many bytes as it takes, so any other count aborts; a zero count skips
    // the call.
    if (count > 0 && (EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out), &written,
                                        bytesOf(in), int(count)) != 1 ||
                      written != count))
        die("AES-GCM decryption");
}

void verifyTag(EVP_CIPHER_CTX *ctx, const char *tag) {
    int written = 0;
    unsigned char rest[16];
    // The final call compares the tag set here with the one computed over everything fed so far,
    // so it must follow the last update. GCM writes no output there.
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<char *>(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx, rest, &written) != 1)
        die("AES-GCM tag does not verify");
}

DigestCtx sha256() {
    DigestCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        die("SHA-256 initialisation");
    return ctx;
}

QString finishHex(EVP_MD_CTX *ctx) {
    unsigned char digest[32];
    EVP_DigestFinal_ex(ctx, digest, nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 32).toHex());
}

void checkFingerprint(const QString &digest, const ProofContainerMeta &meta) {
    if (digest != meta.media.sha256.trimmed().toLower())
        die("the media does not have the recorded fingerprint");
}

} // namespace

QString baselineUnlockV2(const QString &packagePath, QByteArrayView key, const QString &outputPath,
                         bool sync) {
    Files files(packagePath, outputPath);
    const qint64 chunks = files.meta.chunking->chunks;
    const qint64 plain = files.meta.chunking->plain_chunk_bytes;
    const QByteArray metaDigest = ProofV2Codec::sha256Bytes(files.metaBytes);
    DigestCtx hash = sha256();
    QByteArray frame(32 + ProofV2Codec::maxChunkCiphertext, Qt::Uninitialized);
    QByteArray plaintext(ProofV2Codec::maxChunkCiphertext, Qt::Uninitialized);
    for (qint64 index = 0; index < chunks; ++index) {
        // Frame header: the big-endian ciphertext length in bytes 0 to 3, the 12-byte nonce from
        // byte 4 and the 16-byte tag from byte 16; the ciphertext follows.
        readExact(files.in, frame.data(), 32);
        const qint64 length = qFromBigEndian<quint32>(frame.constData());
        readExact(files.in, frame.data() + 32, length);
        // Chunk 0 holds no media and gets offset 0 and kind 0. Media chunk i starts at plain × (i
        // − 1); for example, with 1 MiB chunks, chunk 3 starts at 2 MiB.
        const qint64 offset = index == 0 ? 0 : plain * (index - 1);
        const QByteArray aad =
            ProofV2Codec::aadFor(chunks, index, index == 0 ? 0 : 1, metaDigest, length, offset);
        CipherCtx gcm = gcmFor(key, frame.constData() + 4);
        int written = 0;
        // A null output makes this update take associated data, which must come before the
        // ciphertext. Any mismatch in count, index, kind, metadata digest, length or offset fails
        // the tag check.
        EVP_DecryptUpdate(gcm.get(), nullptr, &written, bytesOf(aad.constData()), int(aad.size()));
        decrypt(gcm.get(), frame.constData() + 32, length, plaintext.data());
        // The tag is checked before hashing and writing, so only authenticated chunks reach the
        // output; chunk 0 is authenticated and then skipped.
        verifyTag(gcm.get(), frame.constData() + 16);
        if (index == 0)
            continue;
        EVP_DigestUpdate(hash.get(), plaintext.constData(), size_t(length));
        writeAll(files.out, plaintext.constData(), length);
    }
    const QString digest = finishHex(hash.get());
    checkFingerprint(digest, files.meta);
    files.finish(sync);
    return digest;
}

QString baselineUnlockV1(const QString &packagePath, QByteArrayView key, const QString &outputPath,
                         bool sync) {
    Files files(packagePath, outputPath);
    char nonceAndTag[28];
    readExact(files.in, nonceAndTag, 28);
    // The body is the rest of the file after nonce and tag. Its length comes from seeking to the
    // end and back.
    const qint64 bodyStart = ::lseek(files.in, 0, SEEK_CUR);
    qint64 left = ::lseek(files.in, 0, SEEK_END) - bodyStart;
    ::lseek(files.in, bodyStart, SEEK_SET);
    CipherCtx gcm = gcmFor(key, nonceAndTag);
    DigestCtx hash = sha256();
    QByteArray ciphertext(step, Qt::Uninitialized);
    QByteArray plaintext(step, Qt::Uninitialized);
    qint64 skip = -1; // envelope bytes before the media, known after the first step
    while (left > 0) {
        const qint64 n = std::min(step, left);
        readExact(files.in, ciphertext.data(), n);
        decrypt(gcm.get(), ciphertext.constData(), n, plaintext.data());
        left -= n;
        qint64 from = 0;
        if (skip < 0) {
            // The body opens with a big-endian 32-bit envelope length, and 4 is added for that
            // field itself. For example, 300 gives skip 304, and the first step keeps n − 304
            // bytes.
            skip = 4 + qFromBigEndian<quint32>(plaintext.constData());
            from = std::min(skip, n); // metadata longer than one step is not handled here
        }
        EVP_DigestUpdate(hash.get(), plaintext.constData() + from, size_t(n - from));
        writeAll(files.out, plaintext.constData() + from, n - from);
    }
    // One tag covers the whole body, so it is checked only after every step has been decrypted and
    // written.
    verifyTag(gcm.get(), nonceAndTag + 12);
    const QString digest = finishHex(hash.get());
    checkFingerprint(digest, files.meta);
    files.finish(sync);
    return digest;
}

} // namespace qvn::bench
