/*
 * Test helpers around unlocking: a restorer built like the program's, a mapping from the thrown
 * error type to a short text that tests compare, and a stat-based reader of permission bits.
 */
#include "support/unlock_outcome.h"

#include "verifier/base/errors.h"
#include "verifier/base/unlock_control.h"
#include "verifier/crypto/archive_encryption_handler.h"

#include <QFile>

#include <sys/stat.h>

namespace qvn::test {

ProofPackageRestorer defaultRestorer() {
    return ProofPackageRestorer(std::make_shared<DefaultArchiveEncryptionHandler>());
}

QString unlockOutcome(const std::function<void()> &unlock) {
    // Handlers are tried in order, so the specific error types come before std::exception. A
    // thrown object not derived from std::exception leaves this function.
    try {
        unlock();
        return QStringLiteral("success");
    } catch (const PasswordError &) {
        return QStringLiteral("password");
    } catch (const IntegrityError &) {
        return QStringLiteral("integrity");
    } catch (const FormatError &error) {
        return QStringLiteral("format: ") + error.message();
    } catch (const TypeMismatchError &) {
        return QStringLiteral("type mismatch");
    } catch (const FileSystemError &) {
        return QStringLiteral("file system");
    } catch (const CancelledError &) {
        return QStringLiteral("cancelled");
    } catch (const PackageChangedError &) {
        return QStringLiteral("changed");
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
}

int fileModeOf(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask keeps permission, setuid, setgid and sticky bits and drops the file type: mode
    // 0100600 gives 0600, that is 384.
    return int(info.st_mode & 07777);
}

} // namespace qvn::test
