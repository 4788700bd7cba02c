// The media facts of the session: read after a successful unlock, once the
// verdict is out, and dropped with the verified media.

#include "viewer_session_fixture.h"

#include "support/coro_wait.h"
#include "support/media_fixtures.h"
#include "support/test_paths.h"

using namespace qvn;
using namespace qvn::test;

namespace {

using State = MediaFactsResult::State;
using Problem = MediaFactsResult::Problem;

// EXIF written into the test photo. The make comes back later as the cameraMake fact.
ExifFields camera() {
    ExifFields fields;
    fields.make = QStringLiteral("Acme");
    fields.dateTimeOriginal = QStringLiteral("2024:03:05 08:08:09");
    fields.offsetTimeOriginal = QStringLiteral("+01:00");
    return fields;
}

// A package of a photo with EXIF whose record says it was taken at the same time.
QByteArray photoPackage() {
    // The record's hash and length are taken from the same photo bytes, and its mime from the seal
    // options, so the record matches the sealed media.
    const QByteArray photo = jpegWithExif(camera());
    V1SealOptions options;
    options.password = password;
    SignedRecordFields fields;
    fields.mediaSha256 = sha256Hex(photo);
    fields.mediaLength = photo.size();
    fields.mime = options.mime;
    options.proof = signedProofRecord(fields);
    return sealV1(photo, options).bytes;
}

// What the session announced, in order: "changed" with the checks it then
// showed, and "facts" with the state of its facts.
class Announcements {
public:
    explicit Announcements(ViewerSession &session) {
        // m_context is the connections' context object, so they end when the Announcements object
        // is destroyed. Each "changed" reads the session's busy flag and check count at that
        // moment.
        QObject::connect(&session, &ViewerSession::changed, &m_context, [this, &session] {
            log << QStringLiteral("changed busy=%1 checks=%2")
                       .arg(session.busy())
                       .arg(session.checks().size());
        });
        QObject::connect(&session, &ViewerSession::mediaFactsChanged, &m_context, [this, &session] {
            // Logs "facts none" when the session holds no facts, such as after they were dropped.
            log << (session.mediaFacts()
                        ? QStringLiteral("facts ") + session.mediaFacts()->stateName()
                        : QStringLiteral("facts none"));
        });
    }
    QStringList log;

private:
    QObject m_context;
};

} // namespace

class TestViewerSessionFacts : public ViewerSessionTestCase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_scripts;
    // Numbers the hanging scripts so that each one gets a new file name: hang-1.sh, hang-2.sh, and
    // so on.
    int m_scriptCount = 0;

    std::unique_ptr<ViewerSession> sessionReadingWith(const QString &program) {
        auto session = newSession();
        session->setMediaFactsReader(std::make_shared<MediaFactsReader>(program));
        return session;
    }
    // A reader that never answers. Each is a new file: an earlier test's
    // reader, stopped, may still be starting from its own, which cannot be
    // written while the kernel executes it.
    QString hangingReader() {
        const QString name = QStringLiteral("hang-%1.sh").arg(++m_scriptCount);
        // exec turns the shell into sleep itself, so stopping the reader stops the sleep.
        const QString path = writeFile(*m_scripts, name, "#!/bin/sh\nexec sleep 60\n");
        // Owner read and execute only, so the script is runnable but not writable.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() {
        setUpRun();
        // The script directory lasts for the whole run, so scripts from earlier tests stay in
        // place while their processes end.
        m_scripts = std::make_unique<QTemporaryDir>();
    }
    void cleanup() { cleanUpTest(); }

    void factsComeAfterTheVerdict() {
        const auto session = sessionReadingWith(mediaFactsProgram());
        await(session->openPackage(writePackage(QStringLiteral("photo.qvnproof"), photoPackage())));
        Announcements announced(*session);
        await(session->unlock(password));
        // Facts are read after unlock returns, so the test polls until they leave the reading
        // state.
        QTRY_VERIFY(session->mediaFacts() && session->mediaFacts()->state != State::reading);
        // Both "changed" entries, busy and then idle, come before any facts entry: the verdict is
        // published before the reading starts.
        QCOMPARE(announced.log, QStringList({"changed busy=1 checks=3", "changed busy=0 checks=3",
                                             "facts reading", "facts read"}));
        const MediaFactsResult &facts = *session->mediaFacts();
        QCOMPARE(facts.facts.find(u"cameraMake")->value, QStringLiteral("Acme"));
        QCOMPARE(facts.comparisons.first().outcome, FactComparison::Outcome::agree);
        QCOMPARE(session->verdict(), ProofVerdict::match);
    }

    void theVerdictNeverWaitsForTheFacts() {
        const auto session = sessionReadingWith(hangingReader());
        await(session->openPackage(writePackage(QStringLiteral("photo.qvnproof"), photoPackage())));
        // The reader never answers, yet unlock completes with a verdict while the facts are still
        // reading.
        await(session->unlock(password));
        QCOMPARE(session->verdict(), ProofVerdict::match);
        QCOMPARE(session->mediaFacts()->state, State::reading);
        QCOMPARE(session->mediaFacts()->note(),
                 QStringLiteral("Reading what the file itself says…"));

        QSignalSpy announced(session.get(), &ViewerSession::mediaFactsChanged);
        // cancelUnlock after the unlock has ended still stops the facts reading. It announces
        // once, synchronously, and leaves the verdict alone.
        session->cancelUnlock();
        QCOMPARE(announced.count(), 1);
        QCOMPARE(session->mediaFacts()->problem, Problem::cancelled);
        QCOMPARE(session->verdict(), ProofVerdict::match);
    }

    void discardingTheMediaDropsItsFacts() {
        const auto session = sessionReadingWith(hangingReader());
        const QString package = writePackage(QStringLiteral("photo.qvnproof"), photoPackage());
        await(session->openPackage(package));
        await(session->unlock(password));
        QVERIFY(session->mediaFacts());
        QSignalSpy announced(session.get(), &ViewerSession::mediaFactsChanged);
        // Reopening the same package discards the verified media, and its facts go with it in
        // exactly one announcement.
        await(session->openPackage(package));
        QVERIFY(!session->mediaFacts());
        QCOMPARE(announced.count(), 1);
    }

    void mediaKeptInMemory() {
        const auto session = sessionReadingWith(mediaFactsProgram());
        await(session->openPackage(writePackage(QStringLiteral("photo.qvnproof"), photoPackage())));
        // Media kept in memory has no path and leaves no file in the unlock directories, yet its
        // facts are still read.
        await(session->unlock(password, {MediaOutput::Kind::memory, QString()}));
        QVERIFY(session->verifiedMedia()->path.isEmpty());
        QVERIFY(filesIn(unlockDirectories()).isEmpty());
        QTRY_VERIFY(session->mediaFacts()->state != State::reading);
        QCOMPARE(session->mediaFacts()->facts.find(u"cameraMake")->value, QStringLiteral("Acme"));
    }

    void mediaKeptNowhereHasNoFacts() {
        const auto session = sessionReadingWith(mediaFactsProgram());
        await(session->openPackage(writePackage(QStringLiteral("photo.qvnproof"), photoPackage())));
        // With nothing kept there is nothing to read, so the facts report notKept instead of
        // reading.
        await(session->unlock(password, {MediaOutput::Kind::nowhere, QString()}));
        QCOMPARE(session->mediaFacts()->problem, Problem::notKept);
    }

    void noFactsWithoutVerifiedMedia() {
        const auto session = sessionReadingWith(mediaFactsProgram());
        await(session->openPackage(writePackage(QStringLiteral("photo.qvnproof"), photoPackage())));
        QSignalSpy announced(session.get(), &ViewerSession::mediaFactsChanged);
        // A wrong password yields no verified media, so no facts are started and nothing is
        // announced.
        await(session->unlock(QStringLiteral("wrong password")));
        QVERIFY(!session->mediaFacts());
        QCOMPARE(announced.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestViewerSessionFacts)
#include "tst_viewer_session_facts.moc"
