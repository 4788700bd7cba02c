// Replays the fuzz harnesses (fuzz/fuzz_*.cpp, compiled in here) over their
// starting corpus and over every input the fuzzer once failed on, kept under
// tests/fuzz_regressions/<harness>/. A harness signals a finding by aborting
// or by letting an undocumented exception escape, so either fails this test.

#include "fuzz_support.h"
#include "seed_corpus.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

QMap<QString, qvn::fuzz::Target> &targets() {
    static QMap<QString, qvn::fuzz::Target> registered;
    return registered;
}

int run(const QString &harness, const QByteArray &input) {
    // A fresh copy the size of the input, so that reads past it are caught.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[size_t(qMax<qsizetype>(input.size(), 1))]);
    std::memcpy(exact.get(), input.constData(), size_t(input.size()));
    return targets().value(harness)(exact.get(), size_t(input.size()));
}

} // namespace

bool qvn::fuzz::registerTarget(const char *name, Target target) {
    targets().insert(QString::fromLatin1(name), target);
    return true;
}

class TestFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    void everyKeptInputNamesAHarness() {
        const QDir kept(QStringLiteral(QVN_FUZZ_REGRESSIONS_DIR));
        for (const QString &harness : kept.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(targets().contains(harness), qPrintable(harness));
    }

    void replay_data() {
        QTest::addColumn<QString>("harness");
        QTest::addColumn<QByteArray>("input");
        for (const QString &harness : targets().keys()) {
            QTest::newRow(qPrintable(harness + QStringLiteral("/empty")))
                << harness << QByteArray();
        }
        for (const qvn::fuzz::Seed &seed : qvn::fuzz::seedCorpus()) {
            QTest::newRow(qPrintable(seed.harness + QStringLiteral("/seed/") + seed.name))
                << seed.harness << seed.bytes;
        }
        const QDir kept(QStringLiteral(QVN_FUZZ_REGRESSIONS_DIR));
        for (const QString &harness : kept.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir dir(kept.filePath(harness));
            for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
                QFile file(dir.filePath(name));
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                QTest::newRow(qPrintable(harness + QStringLiteral("/kept/") + name))
                    << harness << file.readAll();
            }
        }
    }

    void replay() {
        QFETCH(QString, harness);
        QFETCH(QByteArray, input);
        QVERIFY2(targets().contains(harness), qPrintable(harness));
        QCOMPARE(run(harness, input), 0);
    }

    void everyHarnessIsBuiltIn() {
        const QStringList expected{"canonical_json",     "container",    "heif",    "media_facts",
                                   "media_facts_answer", "method_codec", "preview", "proof_record",
                                   "sealed_inner",       "v2_unlock"};
        QCOMPARE(targets().keys(), expected);
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
