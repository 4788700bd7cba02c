// Which of several files handed over at once is opened: the first taken for a
// package by its extension or its header; nothing else is read or blocks.
#include "support/package_writer.h"
#include "support/v1_package_sealer.h"
#include "verifier/session/package_choice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qvn;
using namespace qvn::test;

// Each case hands PackageChoice::among paths in one temporary folder and expects the first that
// counts as a package to be chosen and every other path left out in its given order.
class TestPackageChoice : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Fixtures: text beginning with the magic's first letters, seven bytes of the magic, an empty
    // file, a sealed package without extension, the magic alone, a folder and a FIFO.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeFile(m_dir, QStringLiteral("notes.txt"), "QVN notes");
        writeFile(m_dir, QStringLiteral("short"), "QVNPROO");
        writeFile(m_dir, QStringLiteral("empty"), QByteArray());
        writeFile(m_dir, QStringLiteral("bare"), sealV1("media", V1SealOptions()).bytes);
        writeFile(m_dir, QStringLiteral("magic-only.bin"), "QVNPROOF");
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.d")));
        // mkfifo returns 0 on success; opening this pipe to read with no writer would block, which
        // the FIFO row rules out.
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
    }

    void theFirstPackageIsChosen_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("chosen"); // -1: none
        // The extension matches in any letter case and the file is never created, so the name
        // alone decides.
        QTest::newRow("extension, even if absent") << QStringList{"gone.QvnProof", "bare"} << 0;
        QTest::newRow("header without extension") << QStringList{"notes.txt", "bare"} << 1;
        QTest::newRow("magic is enough") << QStringList{"magic-only.bin"} << 0;
        // The pipe, the short file, the empty file and the folder are each passed over before the
        // sealed file at index 4.
        QTest::newRow("a FIFO is read without blocking")
            << QStringList{"pipe", "short", "empty", "folder.d", "bare"} << 4;
        // "absent" is never created, and neither it nor any other entry counts.
        QTest::newRow("none") << QStringList{"notes.txt", "short", "pipe", "absent"} << -1;
        QTest::newRow("nothing") << QStringList{} << -1;
    }
    void theFirstPackageIsChosen() {
        QFETCH(QStringList, files);
        QFETCH(int, chosen);
        // Names become paths inside the temporary folder before the call.
        for (QString &file : files)
            file = path(file);
        const PackageChoice choice = PackageChoice::among(files);
        QStringList leftOut = files;
        if (chosen >= 0) {
            QCOMPARE(choice.package, std::optional(files.at(chosen)));
            leftOut.removeAt(chosen);
        } else {
            QCOMPARE(choice.package, std::optional<QString>());
        }
        // Every path not chosen is left out, in the order given.
        QCOMPARE(choice.leftOut, leftOut);
    }
};

QTEST_GUILESS_MAIN(TestPackageChoice)
#include "tst_package_choice.moc"
