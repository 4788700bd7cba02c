/*
 * Checks the rule that picks which viewer screen to show from four inputs: whether a preview is
 * open, whether verified media exists, the list of check lines, and whether an error is set. The
 * test also pins the enum's numbering and string form. Each row of the data table feeds screenFor,
 * which compares the string form of viewerScreenFor's result with the expected screen. textForm
 * fixes each enumerator's integer and text. Helpers build check lines from plain name and status
 * strings, so rows can use names that no CheckKind produces.
 */
#include "viewer/viewer_screen.h"

#include <QTest>

using namespace qvn;

// Registering the enum lets it serve as a column type in the data tables.
Q_DECLARE_METATYPE(qvn::ViewerScreen)

namespace {

// Builds a check line from raw name and status text with a fixed detail, so a row can use any
// spelling of a name, such as lower-case "file".
ProofCheckResult line(const char *name, const char *status) {
    return {QString::fromLatin1(name), QString::fromLatin1(status), QStringLiteral("detail")};
}

// The usual three lines in their usual order: File, Signature, then the public record line.
QList<ProofCheckResult> lines(const char *file, const char *signature) {
    return {line("File", file), line("Signature", signature), ProofCheckLines::publicRecord()};
}

} // namespace

class TestViewerScreen : public QObject {
    Q_OBJECT
private slots:
    void screenFor_data();
    void screenFor();
    void textForm_data();
    void textForm();
};

void TestViewerScreen::screenFor_data() {
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QList<ProofCheckResult>>("checks");
    QTest::addColumn<bool>("error");
    QTest::addColumn<ViewerScreen>("expected");

    const QList<ProofCheckResult> none;
    QTest::newRow("nothing opened, or after Done")
        << false << false << none << false << ViewerScreen::welcome;
    QTest::newRow("open failed on format")
        << false << false << none << true << ViewerScreen::notFound;
    QTest::newRow("open, not unlocked")
        << true << false << ProofCheckLines::initialLines() << false << ViewerScreen::unlock;
    QTest::newRow("wrong password")
        << true << false << ProofCheckLines::notUnlockedLines() << true << ViewerScreen::unlock;
    // An error with a preview open still gives unlock, so notFound needs both no preview and an
    // error.
    QTest::newRow("error with preview is unlock, not notFound")
        << true << false << none << true << ViewerScreen::unlock;
    QTest::newRow("media does not match fingerprint")
        << true << false
        << QList<ProofCheckResult>{ProofCheckLines::fileFingerprintMismatch(),
                                   line("Signature", "confirmed"), ProofCheckLines::publicRecord()}
        << true << ViewerScreen::changed;
    QTest::newRow("manifest names another fingerprint")
        << true << true << lines("failed", "confirmed") << false << ViewerScreen::changed;
    // A failed File line gives changed even with no preview and an error set, so it outranks the
    // notFound case.
    QTest::newRow("failed File without preview stays changed")
        << false << false << lines("failed", "unchecked") << true << ViewerScreen::changed;
    QTest::newRow("File and Signature confirmed")
        << true << true << lines("confirmed", "confirmed") << false << ViewerScreen::match;
    QTest::newRow("Signature failed")
        << true << true << lines("confirmed", "failed") << false << ViewerScreen::details;
    QTest::newRow("Signature absent")
        << true << true << lines("confirmed", "absent") << false << ViewerScreen::details;
    QTest::newRow("Signature unchecked")
        << true << true << lines("confirmed", "unchecked") << false << ViewerScreen::details;
    // Verified media with no File line to confirm falls to details, not match.
    QTest::newRow("verified with empty checks")
        << true << true << none << false << ViewerScreen::details;
    // Confirmed lines are not enough on their own: without verified media the screen stays unlock.
    QTest::newRow("confirmed lines without verified media")
        << true << false << lines("confirmed", "confirmed") << false << ViewerScreen::unlock;
    // The second File line, marked failed, is ignored, because the first line of each name
    // decides.
    QTest::newRow("only the first line of a name counts")
        << true << true
        << QList<ProofCheckResult>{line("File", "confirmed"), line("File", "failed"),
                                   line("Signature", "confirmed")}
        << false << ViewerScreen::match;
    // "file" is not "File": the lower-case failed line is skipped and the later File line counts.
    QTest::newRow("names are exact")
        << true << true
        << QList<ProofCheckResult>{line("file", "failed"), line("File", "confirmed"),
                                   line("Signature", "confirmed")}
        << false << ViewerScreen::match;
}

void TestViewerScreen::screenFor() {
    QFETCH(bool, preview);
    QFETCH(bool, verified);
    QFETCH(QList<ProofCheckResult>, checks);
    QFETCH(bool, error);
    QFETCH(ViewerScreen, expected);
    // Comparing string forms makes a mismatch print enumerator names instead of bare integers.
    QCOMPARE(toString(viewerScreenFor(preview, verified, checks, error)), toString(expected));
}

void TestViewerScreen::textForm_data() {
    QTest::addColumn<ViewerScreen>("screen");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("welcome") << ViewerScreen::welcome << 0 << "ViewerScreen.welcome";
    QTest::newRow("unlock") << ViewerScreen::unlock << 1 << "ViewerScreen.unlock";
    QTest::newRow("match") << ViewerScreen::match << 2 << "ViewerScreen.match";
    QTest::newRow("changed") << ViewerScreen::changed << 3 << "ViewerScreen.changed";
    QTest::newRow("notFound") << ViewerScreen::notFound << 4 << "ViewerScreen.notFound";
    QTest::newRow("details") << ViewerScreen::details << 5 << "ViewerScreen.details";
}

void TestViewerScreen::textForm() {
    QFETCH(ViewerScreen, screen);
    QFETCH(int, index);
    QFETCH(QString, text);
    // Each enumerator's integer is fixed here, welcome 0 through details 5, together with its text
    // form.
    QCOMPARE(int(screen), index);
    QCOMPARE(toString(screen), text);
}

QTEST_GUILESS_MAIN(TestViewerScreen)
#include "tst_viewer_screen.moc"
