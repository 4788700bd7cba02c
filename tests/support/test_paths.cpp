/*
 * Resolves test data paths from the build-time QVN_TESTDATA_DIR and from the test binary's
 * location, reads whole files or aborts, and identifies files by device and inode.
 */
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace qvn::test {

QString testDataDir() {
    return QStringLiteral(QVN_TESTDATA_DIR);
}

QString goldenDir() {
    return testDataDir() + QStringLiteral("/golden");
}
QString wycheproofDir() {
    return testDataDir() + QStringLiteral("/wycheproof");
}

// Built from the running binary's directory; the ".." is left unresolved in the path.
QString mediaFactsProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../qvn-media-facts");
}

QByteArray readFileOrDie(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        std::abort();
    }
    return file.readAll();
}

// stat follows links, and any failure of stat gives nullopt.
std::optional<FileIdentity> fileIdentity(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity(info.st_dev, info.st_ino);
}

} // namespace qvn::test
