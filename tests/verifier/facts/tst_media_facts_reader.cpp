// The facts of verified media as qvn-media-facts reads them in its own
// process, compared with the package; and the bounds that hold whatever the
// reader does: its time, its memory, its answer's size, a crash.

#include "facts_fixture.h"
#include "support/media_fixtures.h"
#include "support/test_paths.h"
#include "verifier/domain/export/memory_file.h"
#include "verifier/facts/media_facts_reader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

using namespace qvn;
using namespace qvn::test;

Q_DECLARE_METATYPE(qvn::test::PackageSays)

namespace {

using Problem = MediaFactsResult::Problem;
using Outcome = FactComparison::Outcome;

// The real qvn-media-facts program with default limits, unless a test passes tighter ones.
MediaFactsReader builtReader(MediaFactsLimits limits = {}) {
    return MediaFactsReader(mediaFactsProgram(), limits);
}

// An executable shell script standing in for the reader.
QString script(const QTemporaryDir &dir, const QByteArray &body) {
    // The body runs under /bin/sh, so a test can make the "reader" hang, crash, exit or print
    // anything.
    const QString path = writeFile(dir, QStringLiteral("reader.sh"), "#!/bin/sh\n" + body + '\n');
    // Owner-only permissions that include execute, so the file can be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

ExifFields harbourCamera() {
    ExifFields fields;
    fields.make = QStringLiteral("Acme");
    fields.model = QStringLiteral("Harbour 7");
    // EXIF writes dates with colons. Together with the +01:00 offset, the reader must report
    // 08:08:30 +01:00, which is 07:08:30 UTC.
    fields.dateTimeOriginal = QStringLiteral("2024:03:05 08:08:30");
    fields.offsetTimeOriginal = QStringLiteral("+01:00");
    fields.latitude = 48.858370;
    fields.longitude = 2.294481;
    return fields;
}

QStringList factRows(const MediaFacts &facts) {
    QStringList out;
    for (const MediaFact &fact : facts.entries)
        out << QStringList{fact.key, fact.value, fact.source}.join(" | ");
    return out;
}

QList<Outcome> outcomes(const QList<FactComparison> &lines) {
    QList<Outcome> out;
    for (const FactComparison &line : lines)
        out << line.outcome;
    return out;
}

} // namespace

class TestMediaFactsReader : public QObject {
    Q_OBJECT

private slots:
    void factsAndComparisons_data();
    void factsAndComparisons();
    void readsFilesWithoutAName();
    void theReaderGetsTheFileOnDescriptor3Only();
    void withoutTheReader();
    void mediaThatCannotBeOpened();
    void aReaderThatHangsIsKilled();
    void aReaderThatCrashesOrRunsOutOfMemory_data();
    void aReaderThatCrashesOrRunsOutOfMemory();
    void anAnswerTooLongOrMalformed_data();
    void anAnswerTooLongOrMalformed();
    void cancelled();
};

void TestMediaFactsReader::factsAndComparisons_data() {
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<PackageSays>("package");
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<QList<Outcome>>("outcomes"); // capture time, position, media type

    PackageSays sealedHere;
    // About 3.6 m from the file's 48.858370, 2.294481, so the positions agree. The file's 07:08:30
    // UTC is also 21 s after the default record's 07:08:09Z, which agrees as well.
    sealedHere.latitude = QStringLiteral("48.858400");
    sealedHere.longitude = QStringLiteral("2.294500");
    QTest::newRow("JPEG with EXIF time, zone and GPS")
        << jpegWithExif(harbourCamera(), 64, 48) << sealedHere
        << QStringList{"mediaType | image/jpeg | file contents",
                       "cameraMake | Acme | EXIF Make",
                       "cameraModel | Harbour 7 | EXIF Model",
                       "captureTime | 2024-03-05 08:08:30 +01:00 | EXIF DateTimeOriginal and "
                       "OffsetTimeOriginal",
                       "gpsPosition | 48.858370, 2.294481 | EXIF GPSLatitude and GPSLongitude",
                       "pixelSize | 64 × 48 | image header"}
        << QList<Outcome>{Outcome::agree, Outcome::agree, Outcome::agree};

    // No EXIF at all. The default record still has a time, so capture time is packageOnly, and
    // neither side has a position.
    QTest::newRow("JPEG without EXIF")
        << pictureBytes(40, 30, "JPEG") << PackageSays()
        << QStringList{"mediaType | image/jpeg | file contents",
                       "pixelSize | 40 × 30 | image header"}
        << QList<Outcome>{Outcome::packageOnly, Outcome::neither, Outcome::agree};

    PackageSays clip;
    clip.mime = QStringLiteral("video/mp4");
    // This is 07:10:09 UTC. The file's 04:08:09 UTC is 3 h 2 min earlier, which is differ.
    clip.capturedAt = QStringLiteral("2024-03-05T10:10:09+03:00");
    QTest::newRow("MP4 with a creation time")
        << mp4WithCreationTime(QDateTime(QDate(2024, 3, 5), QTime(4, 8, 9), Qt::UTC)) << clip
        << QStringList{"mediaType | video/mp4 | file contents",
                       "software | x264 | container tag encoder",
                       "creationTime | 2024-03-05 04:08:09 +00:00 | container tag datetime",
                       "pixelSize | 64 × 48 | stream caps",
                       "duration | 2.0 s | container",
                       "frameRate | 10 frames per second | stream caps",
                       "container | Quicktime | container caps"}
        << QList<Outcome>{Outcome::differ, Outcome::neither, Outcome::agree};

    // The default PackageSays names image/jpeg while the bytes are PNG, so the media type differs.
    QTest::newRow("PNG named as a JPEG")
        << pictureBytes(8, 8, "PNG") << PackageSays()
        << QStringList{"mediaType | image/png | file contents", "pixelSize | 8 × 8 | image header"}
        << QList<Outcome>{Outcome::packageOnly, Outcome::neither, Outcome::differ};
}

void TestMediaFactsReader::factsAndComparisons() {
    QFETCH(QByteArray, media);
    QFETCH(PackageSays, package);
    QFETCH(QStringList, facts);
    QFETCH(QList<Outcome>, outcomes);
    // Guards against a fixture generator that failed and produced nothing.
    QVERIFY(!media.isEmpty());
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("verified.bin"), media);
    const MediaFactsResult result = builtReader().read(path, verifiedMediaOf(media, package));
    // "read" means the reader ran and its answer was accepted.
    QCOMPARE(result.stateName(), QStringLiteral("read"));
    QStringList rows = factRows(result.facts);
    // The codec's profile name is GStreamer's; the rest is what the file says.
    rows.removeIf([](const QString &row) { return row.startsWith("videoCodec | H.264"); });
    QCOMPARE(rows, facts);
    // The qualification selects the helper function, since the local outcomes column shadows its
    // name.
    QCOMPARE(::outcomes(result.comparisons), outcomes);
}

// The verified media may live in a file whose only name is /proc/self/fd/N.
void TestMediaFactsReader::readsFilesWithoutAName() {
    const QByteArray jpeg = jpegWithExif(harbourCamera());
    // A memory-backed file, reached through the path MemoryFile gives.
    MemoryFile memory;
    memory.write(jpeg);
    const MediaFactsResult fromMemory = builtReader().read(memory.path(), verifiedMediaOf(jpeg));
    QVERIFY(fromMemory.facts.find(u"cameraMake"));

    QTemporaryDir dir;
    // O_TMPFILE makes a file with no directory entry; it can be reached only through /proc/self/fd
    // while fd stays open.
    const int fd =
        ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, jpeg.constData(), size_t(jpeg.size())), ssize_t(jpeg.size()));
    const MediaFactsResult unnamed =
        builtReader().read(QStringLiteral("/proc/self/fd/%1").arg(fd), verifiedMediaOf(jpeg));
    ::close(fd);
    // Both nameless sources must give the same facts.
    QCOMPARE(unnamed.facts, fromMemory.facts);
}

void TestMediaFactsReader::theReaderGetsTheFileOnDescriptor3Only() {
    QTemporaryDir dir;
    // Left open without close-on-exec, as a careless library might.
    const int stray = ::open("/dev/null", O_RDONLY);
    // The stray must not be descriptor 3, or it would be confused with the media descriptor.
    QVERIFY(stray > 3);
    qputenv("QVN_TEST_STRAY_FD", QByteArray::number(stray));
    // The script reports through its mediaType field: the first 4 bytes it reads from descriptor
    // 3, and whether the stray descriptor exists in its own process.
    const QString reader = script(
        dir,
        R"sh(if [ -e /proc/self/fd/$QVN_TEST_STRAY_FD ]; then stray=leaked; else stray=closed; fi
printf '{"v":1,"mediaType":"%s %s","facts":[]}' "$(head -c 4 <&3)" "$stray")sh");
    const QString media = writeFile(dir, QStringLiteral("media"), "abcdefgh");
    const MediaFactsResult result =
        MediaFactsReader(reader).read(media, verifiedMediaOf("abcdefgh"));
    ::close(stray);
    // "abcd" shows the media arrived on descriptor 3, and "closed" shows the stray descriptor did
    // not reach the child.
    QCOMPARE(result.facts.mediaType, QStringLiteral("abcd closed"));
}

void TestMediaFactsReader::withoutTheReader() {
    QTemporaryDir dir;
    const QString media = writeFile(dir, QStringLiteral("media"), "bytes");
    // A program path that does not exist is reported as noReader, with its own note, rather than
    // as a failed read.
    const MediaFactsResult result =
        MediaFactsReader(dir.filePath(QStringLiteral("nowhere"))).read(media, verifiedMediaOf("x"));
    QCOMPARE(result.problem, Problem::noReader);
    QCOMPARE(result.note(), QStringLiteral("The file's own metadata was not read: its reader, "
                                           "qvn-media-facts, is not installed."));
}

void TestMediaFactsReader::mediaThatCannotBeOpened() {
    QTemporaryDir dir;
    const MediaFactsReader reader = builtReader();
    // A missing media file fails before any reader is started.
    QCOMPARE(reader.read(dir.filePath(QStringLiteral("gone")), verifiedMediaOf("x")).problem,
             Problem::cannotOpen);
    // Not a regular file: never read, never waited on.
    QCOMPARE(reader.read(dir.path(), verifiedMediaOf("x")).problem, Problem::cannotOpen);
}

void TestMediaFactsReader::aReaderThatHangsIsKilled() {
    QTemporaryDir dir;
    const QString media = writeFile(dir, QStringLiteral("media"), "bytes");
    MediaFactsLimits limits;
    // 300 ms keeps the test short while still leaving a real process to kill.
    limits.timeoutMilliseconds = 300;
    QElapsedTimer clock;
    clock.start();
    const MediaFactsResult result =
        MediaFactsReader(script(dir, "exec sleep 60"), limits).read(media, verifiedMediaOf("x"));
    QCOMPARE(result.problem, Problem::timedOut);
    // Far less than the 60 s sleep, so the process was killed rather than waited out.
    QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result.note(),
             QStringLiteral("The file's own metadata was not read: reading it took too long."));
}

void TestMediaFactsReader::aReaderThatCrashesOrRunsOutOfMemory_data() {
    QTest::addColumn<QByteArray>("body"); // empty: the real reader
    QTest::addColumn<qint64>("addressSpace");
    // $$ is the shell's own pid, so the script dies of SIGSEGV. A signal, a non-zero exit status
    // and an exhausted address space all count as stopped.
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << MediaFactsLimits().addressSpaceBytes;
    QTest::newRow("exit status") << QByteArray("exit 3") << MediaFactsLimits().addressSpaceBytes;
    // The real reader under a 16 MiB address-space bound, which the expected stopped result shows
    // is too small for it to finish.
    QTest::newRow("16 MiB of memory") << QByteArray() << (qint64(16) << 20);
}

void TestMediaFactsReader::aReaderThatCrashesOrRunsOutOfMemory() {
    QFETCH(QByteArray, body);
    QFETCH(qint64, addressSpace);
#ifdef __SANITIZE_ADDRESS__
    // Only the real reader's case is skipped; the script cases do not depend on the bound.
    if (body.isEmpty())
        QSKIP("the address sanitizer's reader runs without the address-space bound");
#endif
    QTemporaryDir dir;
    const QByteArray jpeg = jpegWithExif(harbourCamera());
    const QString media = writeFile(dir, QStringLiteral("media"), jpeg);
    MediaFactsLimits limits;
    limits.addressSpaceBytes = addressSpace;
    const QString program = body.isEmpty() ? mediaFactsProgram() : script(dir, body);
    const MediaFactsResult result =
        MediaFactsReader(program, limits).read(media, verifiedMediaOf(jpeg));
    QCOMPARE(result.problem, Problem::stopped);
}

void TestMediaFactsReader::anAnswerTooLongOrMalformed_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Problem>("problem");
    // `yes` writes without end, so the answer passes the 64 KiB maxAnswerBytes and is reported as
    // unreadable, not as timedOut.
    QTest::newRow("endless") << QByteArray("exec yes") << Problem::unreadable;
    QTest::newRow("not JSON") << QByteArray("echo Segmentation fault") << Problem::unreadable;
    // Closing stdout does not end the wait: the reader still waits for the process and applies the
    // timeout.
    QTest::newRow("closes its output, then hangs")
        << QByteArray("exec >&-; exec sleep 60") << Problem::timedOut;
}

void TestMediaFactsReader::anAnswerTooLongOrMalformed() {
    QFETCH(QByteArray, body);
    QFETCH(Problem, problem);
    QTemporaryDir dir;
    const QString media = writeFile(dir, QStringLiteral("media"), "bytes");
    MediaFactsLimits limits;
    // A small cap, so the endless writer reaches it quickly.
    limits.maxAnswerBytes = 64 * 1024;
    limits.timeoutMilliseconds = 1000;
    const MediaFactsResult result =
        MediaFactsReader(script(dir, body), limits).read(media, verifiedMediaOf("x"));
    QCOMPARE(result.problem, problem);
}

void TestMediaFactsReader::cancelled() {
    QTemporaryDir dir;
    const QString media = writeFile(dir, QStringLiteral("media"), "bytes");
    // Already set before read starts, so the result is cancelled, not a 60 s wait on sleep.
    const std::atomic<bool> cancel(true);
    const MediaFactsResult result =
        MediaFactsReader(script(dir, "exec sleep 60")).read(media, verifiedMediaOf("x"), &cancel);
    QCOMPARE(result.problem, Problem::cancelled);
}

// Runs under QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TestMediaFactsReader)
#include "tst_media_facts_reader.moc"
