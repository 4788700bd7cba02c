// Media kept in memory only: readable through its one name, /proc/self/fd/N,
// and dropped again by a sink that is not committed.

#include "verifier/domain/export/media_sink.h"
#include "verifier/domain/export/memory_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace qvn;

namespace {

QByteArray contentOf(const MemoryFile &file) {
    QFile reader(file.path());
    // A file that cannot be opened yields a marker text, so the comparison fails by showing it
    // rather than an empty result.
    return reader.open(QIODevice::ReadOnly) ? reader.readAll() : QByteArray("<cannot open>");
}

} // namespace

class TestMemoryFile : public QObject {
    Q_OBJECT

private slots:
    void readableThroughItsDescriptorOnly() {
        MemoryFile file;
        file.write("first ");
        file.write("second");
        QCOMPARE(contentOf(file), QByteArray("first second"));
        // Two appending writes of six bytes each give 12.
        QCOMPARE(file.size(), 12);
        // In no folder: its descriptor names a file in memory.
        QVERIFY2(QFileInfo(file.path()).symLinkTarget().startsWith(QStringLiteral("/memfd:")),
                 qPrintable(QFileInfo(file.path()).symLinkTarget()));
    }

    void aSinkKeepsWhatItCommits() {
        auto file = std::make_shared<MemoryFile>();
        {
            // The sink is committed before it is destroyed, so its destruction leaves the content
            // in the shared file.
            const std::unique_ptr<MediaSink> sink = MediaSink::toMemoryFile(file);
            sink->write("verified media");
            sink->commit();
        }
        QCOMPARE(contentOf(*file), QByteArray("verified media"));
    }

    void aSinkNotCommittedLeavesNothing() {
        auto file = std::make_shared<MemoryFile>();
        file->write("from an earlier unlock");
        {
            const std::unique_ptr<MediaSink> sink = MediaSink::toMemoryFile(file);
            sink->write("media that failed its checks");
        }
        // Without commit, destroying the sink empties the shared file, including bytes written
        // before the sink existed.
        QCOMPARE(contentOf(*file), QByteArray());
        QCOMPARE(file->size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMemoryFile)
#include "tst_memory_file.moc"
