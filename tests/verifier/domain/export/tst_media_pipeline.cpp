/*
 * Exercises MediaPipeline, which takes filled buffers from a producer, hashes the pushed bytes and
 * hands them to a writer callback; finish returns the SHA-256 hex of everything pushed. The
 * producer calls acquire for a buffer, fills it and calls push with the offset and length of the
 * useful bytes. The tests cover write order, buffer reuse, writer failure and destruction while
 * writes are pending.
 */
#include "verifier/domain/export/media_pipeline.h"

#include "support/package_writer.h"

#include <QtTest>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

using namespace qvn;
using qvn::test::sha256Hex;

namespace {

// Fills the next buffer with `bytes` behind `from` bytes of padding and pushes them.
void pushBytes(MediaPipeline &pipeline, const QByteArray &bytes, qsizetype from = 0) {
    char *buffer = pipeline.acquire();
    // The padding must be skipped, because push names only the bytes after it; padding leaking
    // into the hash or the writer would break the expected comparisons.
    std::memset(buffer, 0x5a, size_t(from));
    std::memcpy(buffer + from, bytes.constData(), size_t(bytes.size()));
    pipeline.push(from, bytes.size());
}

} // namespace

class TestMediaPipeline : public QObject {
    Q_OBJECT

private slots:
    void hashesAndWritesInOrder();
    void nothingPushed();
    void buffersAreNotReusedWhileInFlight();
    void writerFailureIsRaisedAndStopsWriting();
    void destroyedWithWorkPending();
};

void TestMediaPipeline::hashesAndWritesInOrder() {
    QByteArray written;
    QByteArray expected;
    MediaPipeline pipeline([&](QByteArrayView bytes) { written.append(bytes); }, 4096);
    for (int i = 0; i < 40; ++i) {
        // Chunks run from 1 to 3000 bytes and padding from 0 to 6, so each fits the 4096-byte
        // buffer. For example, i = 31 gives 1 + 3007 % 3000 = 8 bytes of 'f' behind 3 padding
        // bytes.
        const QByteArray chunk(1 + (i * 97) % 3000, char('a' + i % 26));
        pushBytes(pipeline, chunk, i % 7);
        expected.append(chunk);
    }
    QCOMPARE(pipeline.finish(), sha256Hex(expected));
    QCOMPARE(written, expected);
}

void TestMediaPipeline::nothingPushed() {
    int calls = 0;
    MediaPipeline pipeline([&](QByteArrayView) { ++calls; }, 16);
    // An acquired but unpushed buffer adds nothing, so the digest is that of empty input and the
    // writer is never called.
    pipeline.acquire(); // filled but never pushed
    QCOMPARE(pipeline.finish(), sha256Hex(QByteArray()));
    QCOMPARE(calls, 0);
}

void TestMediaPipeline::buffersAreNotReusedWhileInFlight() {
    // A slow writer: the producer must wait for it rather than overwrite a
    // buffer that is still being written.
    QList<int> seen;
    MediaPipeline pipeline(
        [&](QByteArrayView bytes) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            // Each buffer holds one byte value, its index, so any byte differing from the first
            // shows the buffer was refilled during the 300 µs write. The throw then surfaces from
            // the pipeline as a failure.
            const int first = int(uchar(bytes.front()));
            for (const char c : bytes)
                if (int(uchar(c)) != first)
                    throw std::logic_error("a buffer changed while in flight");
            seen.append(first);
        },
        1024, 2);
    QList<int> expected;
    for (int i = 0; i < 50; ++i) {
        pushBytes(pipeline, QByteArray(1024, char(i)));
        expected.append(i);
    }
    pipeline.finish();
    QCOMPARE(seen, expected);
}

void TestMediaPipeline::writerFailureIsRaisedAndStopsWriting() {
    int calls = 0;
    MediaPipeline pipeline(
        [&](QByteArrayView) {
            if (++calls == 3)
                throw std::runtime_error("disk full");
        },
        64);
    QString raised;
    // The writer's error may surface from a later push or from drain, so both sit inside the try.
    // finish must raise it again, and calls staying at 3 shows nothing was written after the
    // failure.
    try {
        for (int i = 0; i < 20; ++i)
            pushBytes(pipeline, QByteArray(64, 'x'));
        pipeline.drain();
    } catch (const std::runtime_error &error) {
        raised = QString::fromUtf8(error.what());
    }
    QCOMPARE(raised, QStringLiteral("disk full"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, pipeline.finish());
    QCOMPARE(calls, 3);
}

void TestMediaPipeline::destroyedWithWorkPending() {
    // Atomic because the writer callback may run on another thread from this one.
    std::atomic<int> calls{0};
    {
        MediaPipeline pipeline(
            [&](QByteArrayView) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ++calls;
            },
            64);
        for (int i = 0; i < 4; ++i)
            pushBytes(pipeline, QByteArray(64, 'x'));
    }
    // Each write sleeps 200 ms, so fewer than four calls shows destruction did not wait for every
    // pushed buffer to be written.
    QVERIFY(calls.load() < 4);
}

QTEST_GUILESS_MAIN(TestMediaPipeline)
#include "tst_media_pipeline.moc"
