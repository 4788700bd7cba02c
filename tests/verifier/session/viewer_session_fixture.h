#pragma once

// What the viewer session tests share: the version-1 packages they seal, the
// check lines they expect, a record of the session's notifications, and a base
// class that keeps the packages and the unlock directories of one test run.

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/session/viewer_session.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace qvn {
inline char *toString(const ProofCheckResult &line) {
    return QTest::toString(
        QStringLiteral("{%1 | %2 | %3}").arg(line.name(), line.statusName(), line.detail));
}
} // namespace qvn

namespace qvn::test {

inline const QString password = QStringLiteral("correct horse battery staple");

inline QByteArray harbourMedia() {
    return QByteArrayLiteral("\xff\xd8\xff\xe0 harbour at dawn, low tide, first light \xff\xd9");
}

inline ProofCheckResult fileConfirmed() {
    return {CheckKind::file, CheckStatus::confirmed,
            QStringLiteral("Decrypted media matches the fingerprint recorded in this package.")};
}

// The kinds of version-1 package the tests seal.
enum class Kind {
    signedMatch,
    noRecord,
    manifestNamesOther,
    mediaReplaced,
    malformedSalt,
    numericTitle,
};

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
    if (kind == Kind::numericTitle)
        options.metadataText = QByteArrayLiteral(R"({"title":5,"description":""})");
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

// The files in the directories, hidden ones included, but for the lock file
// by which a run tells that the directory is its own.
inline QStringList filesIn(const QStringList &directories) {
    QStringList files;
    for (const QString &directory : directories) {
        for (const QString &name :
             QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name != QLatin1String(".lock"))
                files << QDir(directory).filePath(name);
        }
    }
    return files;
}

// Inspects like the production restorer, except that an inspection of a held
// path waits (on its worker) until the test releases it: an open that stays
// running as long as the test needs.
class HeldInspections final : public ProofPackageRestorer {
public:
    HeldInspections() : ProofPackageRestorer(std::make_shared<DefaultArchiveEncryptionHandler>()) {}

    ProofPackagePreview inspectFile(const QString &path) const override {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_held.contains(path); });
        }
        return ProofPackageRestorer::inspectFile(path);
    }
    void hold(const QString &path) {
        std::lock_guard lock(m_mutex);
        m_held.insert(path);
    }
    void release(const QString &path) {
        std::lock_guard lock(m_mutex);
        m_held.remove(path);
        m_changed.notify_all();
    }
    void releaseAll() {
        std::lock_guard lock(m_mutex);
        m_held.clear();
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QSet<QString> m_held;
};

// The packages and session builders of one run. Each test class derives from
// it and calls setUpRun() from initTestCase() and cleanUpTest() from cleanup().
class ViewerSessionTestCase : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> m_tempRoot;
    std::unique_ptr<QTemporaryDir> m_packages;
    std::shared_ptr<HeldInspections> m_restorer;

    QString writePackage(const QString &name, const QByteArray &bytes) {
        return writeFile(*m_packages, name, bytes);
    }
    QString packageOf(Kind kind, const QString &name) {
        return writePackage(name, seal(kind).bytes);
    }
    // A package whose inspection waits until releaseInspection(path).
    QString heldPackageOf(Kind kind, const QString &name) {
        const QString path = packageOf(kind, name);
        m_restorer->hold(path);
        return path;
    }
    void releaseInspection(const QString &path) { m_restorer->release(path); }
    std::unique_ptr<ViewerSession> newSession() { return buildViewerSession(m_restorer); }

    void setUpRun() {
        // Tests park workers at held inspections; leave room for the others.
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
        m_restorer = std::make_shared<HeldInspections>();
    }

    void cleanUpTest() {
        // A test that failed half-way may leave a worker waiting: let it finish,
        // so the pool can end.
        m_restorer->releaseAll();
        for (const QString &directory : unlockDirectories())
            QDir(directory).removeRecursively();
    }
};

} // namespace qvn::test
