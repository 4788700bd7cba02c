#pragma once

// What the viewer session tests share: the version-1 packages they seal, the
// check lines they expect, a record of the session's notifications, and a base
// class that keeps the packages and the unlock directories of one test run.

#include "core/crypto/archive_encryption_handler.h"
#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "viewer/viewer_session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace qvn {
inline char *toString(const ProofCheckResult &line) {
    return QTest::toString(
        QStringLiteral("{%1 | %2 | %3}").arg(line.name(), line.statusName(), line.detail));
}
} // namespace qvn

namespace qvn::test {

inline const QString password = QStringLiteral("correct horse battery staple");

inline QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline QByteArray harbourMedia() {
    return QByteArrayLiteral("\xff\xd8\xff\xe0 harbour at dawn, low tide, first light \xff\xd9");
}

inline ProofCheckResult fileConfirmed() {
    return {CheckKind::file, CheckStatus::confirmed,
            QStringLiteral("Decrypted media matches the fingerprint recorded in this package.")};
}

// The kinds of version-1 package the tests seal.
enum class Kind { signedMatch, noRecord, manifestNamesOther, mediaReplaced, malformedSalt };

inline SealedV1 seal(Kind kind) {
    const QByteArray media = harbourMedia();
    V1SealOptions options;
    options.password = password;
    if (kind != Kind::noRecord) {
        SignedRecordFields fields;
        fields.mediaSha256 =
            kind == Kind::manifestNamesOther ? sha256Hex("other media") : sha256Hex(media);
        fields.mediaLength = media.size();
        fields.mime = options.mime;
        options.proof = signedProofRecord(fields);
    }
    if (kind == Kind::mediaReplaced)
        options.replacementMedia = QByteArrayLiteral("a different picture");
    if (kind == Kind::malformedSalt)
        options.saltB64 = QStringLiteral("not*base64");
    return sealV1(media, options);
}

// What the session looked like at one notification.
struct Seen {
    bool busy;
    bool hasPreview;
    bool hasVerifiedMedia;
    std::optional<QString> error;
    qsizetype checkCount;
};

// Records every `changed` of a session with the state it announced.
class Notifications {
public:
    explicit Notifications(ViewerSession &session) : m_session(session) {
        QObject::connect(&session, &ViewerSession::changed, &m_context, [this] {
            seen.append({m_session.busy(), m_session.preview().has_value(),
                         m_session.verifiedMedia().has_value(), m_session.error(),
                         m_session.checks().size()});
        });
    }
    QList<bool> busyValues() const {
        QList<bool> values;
        for (const Seen &s : seen)
            values << s.busy;
        return values;
    }
    QList<Seen> seen;

private:
    ViewerSession &m_session;
    QObject m_context;
};

inline QStringList unlockDirectories() {
    QStringList paths;
    const QDir temp(QDir::tempPath());
    for (const QString &name :
         temp.entryList({QStringLiteral("quorvane_viewer_*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        paths << temp.filePath(name);
    return paths;
}

inline QStringList filesIn(const QStringList &directories) {
    QStringList files;
    for (const QString &directory : directories) {
        for (const QString &name :
             QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System))
            files << QDir(directory).filePath(name);
    }
    return files;
}

// The packages, pipes and session builders of one run. Each test class derives
// from it and calls setUpRun() from initTestCase() and cleanUpTest() from cleanup().
class ViewerSessionTestCase : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> m_tempRoot;
    std::unique_ptr<QTemporaryDir> m_packages;
    std::shared_ptr<const ProofPackageRestorer> m_restorer;
    int m_fifoCount = 0;
    QStringList m_fifos;

    QString writePackage(const QString &name, const QByteArray &bytes) {
        return writeFile(*m_packages, name, bytes);
    }
    QString packageOf(Kind kind, const QString &name) {
        return writePackage(name, seal(kind).bytes);
    }
    QString makeFifo() {
        const QString path =
            m_packages->filePath(QStringLiteral("pipe-%1.qvnproof").arg(++m_fifoCount));
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("cannot make a named pipe");
        m_fifos << path;
        return path;
    }
    std::unique_ptr<ViewerSession> newSession() { return buildViewerSession(m_restorer); }

    void setUpRun() {
        ::signal(SIGPIPE, SIG_IGN);
        // Tests park workers at named pipes; leave room for the others.
        QThreadPool::globalInstance()->setMaxThreadCount(
            qMax(8, QThreadPool::globalInstance()->maxThreadCount()));
        // Everything the session writes lands in a directory of this run only.
        m_tempRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tempRoot->isValid());
        qputenv("TMPDIR", QFile::encodeName(m_tempRoot->path()));
        QCOMPARE(QDir::tempPath(), QDir(m_tempRoot->path()).canonicalPath());
        m_packages =
            std::make_unique<QTemporaryDir>(m_tempRoot->filePath(QStringLiteral("packages")));
        QVERIFY(m_packages->isValid());
        m_restorer = std::make_shared<ProofPackageRestorer>(
            std::make_shared<DefaultArchiveEncryptionHandler>());
    }

    void cleanUpTest() {
        // A test that failed half-way may leave a worker waiting at a pipe:
        // an empty write end lets it finish, so the pool can end.
        for (int round = 0; round < 10; ++round) {
            for (const QString &fifo : std::as_const(m_fifos)) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
            QTest::qWait(10);
        }
        m_fifos.clear();
        for (const QString &directory : unlockDirectories())
            QDir(directory).removeRecursively();
    }
};

} // namespace qvn::test
