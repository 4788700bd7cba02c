// What a run that leaves at once (leaveNow) removes: the paths still listed,
// folders with their contents, links removed but never followed.
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "verifier/base/run_leftovers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

class TestRunLeftovers : public QObject {
    Q_OBJECT
private slots:
    void removesWhatIsStillListed() {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString kept = test::writeFile(outside, QStringLiteral("kept"), "not ours");
        const QString folder = dir.filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
        test::writeFile(dir, QStringLiteral("private/inner/media"), "plaintext");
        QVERIFY(QFile::link(outside.path(), folder + QStringLiteral("/link")));
        const QString staged = test::writeFile(dir, QStringLiteral(".copy.part"), "plaintext");
        const QString taken = test::writeFile(dir, QStringLiteral("copy.jpg"), "the user's");

        RunLeftovers::add(folder, RunLeftovers::Kind::folder);
        RunLeftovers::add(staged, RunLeftovers::Kind::file);
        // A staging name that became the user's file is taken off the list.
        RunLeftovers::forget(RunLeftovers::add(taken, RunLeftovers::Kind::file));
        RunLeftovers::removeAll();

        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("copy.jpg")});
        QCOMPARE(test::readFileOrDie(kept), QByteArray("not ours"));
        // Once removed, nothing is listed any more.
        test::writeFile(dir, QStringLiteral(".copy.part"), "again");
        RunLeftovers::removeAll();
        QVERIFY(QFile::exists(staged));
    }
};

QTEST_GUILESS_MAIN(TestRunLeftovers)
#include "tst_run_leftovers.moc"
