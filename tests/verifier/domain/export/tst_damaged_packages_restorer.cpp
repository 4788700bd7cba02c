// Hostile packages: generated damage of a valid version-1 and version-2 package.
// Every case must end in one of the documented failures (or, for damage that
// leaves the package meaningful, in a clean unlock), never in a crash or another
// exception type, and a failed unlock leaves nothing in its output directory.

#include "damaged_package_cases.h"

#include "support/package_writer.h"
#include "verifier/base/errors.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace qvn;
using namespace qvn::test;

namespace {

QStringList entriesOf(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// How a call ended: "ok", a documented failure's name, or "undocumented: ...".
QString outcomeOf(const std::function<void()> &call) {
    try {
        call();
        return QStringLiteral("ok");
    } catch (const FormatError &) {
        return QStringLiteral("format");
    } catch (const PasswordError &) {
        return QStringLiteral("password");
    } catch (const IntegrityError &) {
        return QStringLiteral("integrity");
    } catch (const TypeMismatchError &) {
        return QStringLiteral("TypeMismatchError");
    } catch (const InvalidArgumentError &) {
        return QStringLiteral("InvalidArgumentError");
    } catch (const FileSystemError &) {
        return QStringLiteral("FileSystemError");
    } catch (const std::exception &error) {
        return QStringLiteral("undocumented: ") + QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("undocumented: not a std::exception");
    }
}

} // namespace

class TestDamagedPackagesRestorer : public DamagedPackageTestCase {
    Q_OBJECT

private slots:
    void damageEndsInDocumentedFailure_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("mayUnlock");
        for (const DamageCase &damage : damageCases())
            QTest::newRow(qPrintable(damage.name)) << damage.bytes << damage.mayUnlock;
    }

    void damageEndsInDocumentedFailure() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, mayUnlock);
        const QString path = packageFile(bytes);
        const QString outDir = m_dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(outDir));
        const QString output = QDir(outDir).filePath(QStringLiteral("verified.bin"));

        std::optional<ProofPackagePreview> preview;
        const QString inspected = outcomeOf([&] { preview = m_restorer->inspectFile(path); });
        QVERIFY2(!inspected.startsWith(QStringLiteral("undocumented")), qPrintable(inspected));
        QCOMPARE(outcomeOf([&] { ProofPackageRestorer::inspect(bytes); }) == QStringLiteral("ok"),
                 bool(preview));
        if (!preview)
            return;

        const QString unlocked =
            outcomeOf([&] { m_restorer->unlockToFile(output, password, *preview); });
        QVERIFY2(!unlocked.startsWith(QStringLiteral("undocumented")), qPrintable(unlocked));
        if (unlocked == QStringLiteral("ok")) {
            QVERIFY2(mayUnlock, "damage went unnoticed");
            QCOMPARE(entriesOf(outDir), QStringList{QStringLiteral("verified.bin")});
            QVERIFY(QFile::remove(output));
        }
        QCOMPARE(entriesOf(outDir), QStringList{});
        // Unlocking to memory fails in the same way.
        QCOMPARE(outcomeOf([&] { m_restorer->unlock(password, *preview); }), unlocked);
    }
};

QTEST_GUILESS_MAIN(TestDamagedPackagesRestorer)
#include "tst_damaged_packages_restorer.moc"
