// The packages of the window: several opened at once are listed and the first
// opens, each is listed once, the list opens any of them, each keeps the
// verdict its unlock gave, and one report can cover every checked package.

#include "viewer_home_fixture.h"

#include "verifier/checks/record_details.h"
#include "viewer/models/package_list_model.h"
#include "viewer/models/viewer_controller.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// The controller's list of the packages opened in the window.
PackageListModel *list(ViewerHarness &h) {
    return h.controller()->packages();
}

// One role of one row as a string; an invalid value, such as the verdict of an unchecked row,
// reads as empty.
QString column(ViewerHarness &h, int row, PackageListModel::Role role) {
    return list(h)->data(list(h)->index(row), role).toString();
}

// The source path of the package being previewed. It is empty when nothing is previewed or the
// preview has no source path.
QString openPath(ViewerHarness &h) {
    return h.session->preview() ? h.session->preview()->sourcePath.value_or(QString()) : QString();
}

// Turns paths into local file URLs and opens them the way dropped files would be opened.
void drop(ViewerHarness &h, const QStringList &paths) {
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    h.controller()->openFiles(urls);
}

} // namespace

// Each slot makes its packages in its own harness, so no list or verdict carries over from one
// test to the next.
class TestPackageList : public QObject {
    Q_OBJECT
private slots:
    void onePackageShowsNoList();
    void severalFilesAreListedOnce();
    void goesThroughThePackages();
    void keepsEachVerdict_data();
    void keepsEachVerdict();
    void savesOneReportOfEveryCheckedPackage_data();
    void savesOneReportOfEveryCheckedPackage();
};

void TestPackageList::onePackageShowsNoList() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    // One package is counted in the list, but the list stays hidden and no list item exists.
    QTRY_COMPARE(list(h)->count(), 1);
    QVERIFY(!list(h)->shown());
    QVERIFY(!h.item("packageList"));
}

void TestPackageList::severalFilesAreListedOnce() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QString a = pngPackage(h, QStringLiteral("a.qvnproof")).path;
    const QString b = pngPackage(h, QStringLiteral("b.qvnproof")).path;
    const QString notes = h.writeFile(QStringLiteral("notes.txt"), "not a package");
    // A text file, a, b, then a again: a is listed once and the text file not at all.
    drop(h, {notes, a, b, a});
    QTRY_COMPARE_WITH_TIMEOUT(h.controller()->verdict(), ProofVerdict::locked, 20000);
    // The first package opens, even though the first file dropped is the text file.
    QCOMPARE(openPath(h), a);
    QCOMPARE(list(h)->count(), 2);
    QCOMPARE(column(h, 0, PackageListModel::NameRole), QStringLiteral("a.qvnproof"));
    QCOMPARE(column(h, 1, PackageListModel::NameRole), QStringLiteral("b.qvnproof"));
    QCOMPARE(column(h, 1, PackageListModel::SizeTextRole), byteSizeText(QFileInfo(b).size()));
    QCOMPARE(column(h, 1, PackageListModel::VerdictTextRole), QStringLiteral("Not checked yet"));
    // An unchecked row has no verdict value at all, not a default one.
    QVERIFY(!list(h)->data(list(h)->index(1), PackageListModel::VerdictRole).isValid());
    QCOMPARE(list(h)->currentRow(), 0);
    // The other package is listed, not left out: only the text file is.
    QCOMPARE(h.controller()->notice(),
             QStringLiteral("Opened “a.qvnproof”; 1 other file was not opened."));
    QTRY_VERIFY(h.item("packageList"));
    QCOMPARE(h.items("packageEntry").size(), 2);
    // Forwarded by a second launch: listed after them, b once, and c opens.
    const QString c = pngPackage(h, QStringLiteral("c.qvnproof")).path;
    // A second launch forwards c and b: c is new and goes last, b is already listed and is not
    // added again.
    h.host.pushOpen({c, b});
    QTRY_COMPARE_WITH_TIMEOUT(openPath(h), c, 20000);
    QCOMPARE(list(h)->count(), 3);
    QCOMPARE(column(h, 2, PackageListModel::NameRole), QStringLiteral("c.qvnproof"));
    // The current row follows the package that opened, c at row 2.
    QTRY_COMPARE(list(h)->currentRow(), 2);
    // One chosen with the file dialog joins them too.
    const QString d = pngPackage(h, QStringLiteral("d.qvnproof")).path;
    QVERIFY(h.choose(d));
    QTRY_COMPARE(list(h)->count(), 4);
    // The size text of d is checked, not only its name.
    QTRY_COMPARE(column(h, 3, PackageListModel::SizeTextRole), byteSizeText(QFileInfo(d).size()));
}

void TestPackageList::goesThroughThePackages() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QString a = pngPackage(h, QStringLiteral("a.qvnproof")).path;
    // The false makes b's proof record unsigned, so unlocking it later gives notConfirmed.
    const QString b = pngPackage(h, QStringLiteral("b.qvnproof"), false).path;
    drop(h, {a, b});
    QTRY_COMPARE_WITH_TIMEOUT(openPath(h), a, 20000);
    // waitIdle lets opening finish before the password is typed.
    QVERIFY(h.waitIdle());
    QVERIFY(h.unlockWith(password));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::match);
    // With the keyboard: into the list, down to b, Enter.
    h.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(h.window()));
    QQuickItem *view = h.item("packageListView");
    QVERIFY(view);
    view->forceActiveFocus();
    // Down moves from a to b, and Return opens b.
    QTest::keyClick(h.window(), Qt::Key_Down);
    QTest::keyClick(h.window(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(openPath(h), b, 20000);
    QVERIFY(h.waitIdle());
    // A newly opened package starts locked, even after another was checked.
    QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QCOMPARE(list(h)->currentRow(), 1);
    // a keeps its verdict while another package is open.
    QCOMPARE(column(h, 0, PackageListModel::VerdictTextRole), QStringLiteral("Match"));
    // The accessible name joins the name, the size text and the verdict in lower case.
    QCOMPARE(column(h, 0, PackageListModel::AccessibleNameRole),
             QStringLiteral("a.qvnproof, %1, match").arg(byteSizeText(QFileInfo(a).size())));
    // A wrong password gives no verdict.
    QVERIFY(h.unlockWith(QStringLiteral("wrong")));
    QCOMPARE(column(h, 1, PackageListModel::VerdictTextRole), QStringLiteral("Not checked yet"));
    QVERIFY(h.unlockWith(password));
    // b has no signed record, so its unlock gives "Not every check confirmed".
    QTRY_COMPARE(column(h, 1, PackageListModel::VerdictTextRole),
                 QStringLiteral("Not every check confirmed"));
    // Back to a: it opens again, locked, and its entry keeps its verdict.
    list(h)->choose(0);
    QTRY_COMPARE_WITH_TIMEOUT(openPath(h), a, 20000);
    QVERIFY(h.waitIdle());
    QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QCOMPARE(column(h, 0, PackageListModel::VerdictTextRole), QStringLiteral("Match"));
    // Done closes the package, not the list.
    list(h)->choose(1);
    QTRY_COMPARE_WITH_TIMEOUT(openPath(h), b, 20000);
    QVERIFY(h.waitIdle());
    QCOMPARE(list(h)->count(), 2);
    // Both packages stay listed and both count as checked.
    QCOMPARE(list(h)->checkedCount(), 2);
}

void TestPackageList::keepsEachVerdict_data() {
    QTest::addColumn<bool>("signedRecord");
    QTest::addColumn<bool>("otherFingerprint");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("text");
    QTest::newRow("match") << true << false << int(ProofVerdict::match) << "Match";
    QTest::newRow("no signature") << false << false << int(ProofVerdict::notConfirmed)
                                  << "Not every check confirmed";
    // A package made with another fingerprint gives No match.
    QTest::newRow("changed") << true << true << int(ProofVerdict::changed) << "No match";
}

void TestPackageList::keepsEachVerdict() {
    QFETCH(bool, signedRecord);
    QFETCH(bool, otherFingerprint);
    QFETCH(int, verdict);
    QFETCH(QString, text);
    ViewerHarness h;
    QVERIFY(h.start());
    const QString a = pngPackage(h, QStringLiteral("a.qvnproof")).path;
    const QString b =
        pngPackage(h, QStringLiteral("b.qvnproof"), signedRecord, otherFingerprint).path;
    // b is dropped first, so it is row 0 and opens, while a stays unchecked at row 1.
    drop(h, {b, a});
    QTRY_COMPARE_WITH_TIMEOUT(openPath(h), b, 20000);
    QVERIFY(h.waitIdle());
    QVERIFY(h.unlockWith(password));
    QTRY_COMPARE(int(h.controller()->verdict()), verdict);
    // The row's verdict role holds the same value as the controller's verdict, as an int.
    QCOMPARE(list(h)->data(list(h)->index(0), PackageListModel::VerdictRole).toInt(), verdict);
    QCOMPARE(column(h, 0, PackageListModel::VerdictTextRole), text);
    QCOMPARE(column(h, 1, PackageListModel::VerdictTextRole), QStringLiteral("Not checked yet"));
    // Kept without the verified media's file: only the session holds that.
    const QList<VerificationReport> reports = list(h)->reports();
    // Only checked packages have reports, so a, still unchecked, adds none.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(int(reports.constFirst().verdict), verdict);
    // The report may have no media; when it has, it holds no file.
    if (reports.constFirst().media)
        QVERIFY(!reports.constFirst().media->file);
}

void TestPackageList::savesOneReportOfEveryCheckedPackage_data() {
    QTest::addColumn<QString>("name");
    // The report's form follows the destination's extension.
    QTest::newRow("json") << "all.json";
    QTest::newRow("pdf") << "all.pdf";
}

void TestPackageList::savesOneReportOfEveryCheckedPackage() {
    QFETCH(QString, name);
    ViewerHarness h;
    QVERIFY(h.start());
    const QString a = pngPackage(h, QStringLiteral("a.qvnproof")).path;
    const QString b = pngPackage(h, QStringLiteral("b.qvnproof"), false).path;
    const QString c = pngPackage(h, QStringLiteral("c.qvnproof")).path;
    drop(h, {a, b, c});
    QTRY_COMPARE_WITH_TIMEOUT(openPath(h), a, 20000);
    QVERIFY(h.waitIdle());
    QVERIFY(h.unlockWith(password));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::match);
    // One checked package: the report of it alone.
    QVERIFY(h.item("saveReportButton"));
    QVERIFY(!h.item("saveAllReportButton"));
    list(h)->choose(1);
    QTRY_COMPARE_WITH_TIMEOUT(openPath(h), b, 20000);
    QVERIFY(h.waitIdle());
    QVERIFY(h.unlockWith(password));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::notConfirmed);
    // A second checked package brings the button for all of them, and its label counts them.
    QTRY_VERIFY(h.item("saveAllReportButton"));
    QCOMPARE(h.item("saveAllReportButton")->property("text").toString(),
             QStringLiteral("Save report of all 2 checked packages…"));
    const QString destination = h.dir.filePath(name);
    // answerSave supplies the destination before the press opens the save dialog.
    h.answerSave(destination);
    QVERIFY(h.press(QStringLiteral("saveAllReportButton")));
    QTRY_COMPARE_WITH_TIMEOUT(h.text("reportMessage"),
                              QStringLiteral("Saved to %1").arg(destination), 20000);
    QFile file(destination);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(u".pdf")) {
        // The PDF is checked only by its leading %PDF bytes.
        QVERIFY(bytes.startsWith("%PDF"));
        return;
    }
    QJsonParseError error;
    const QJsonArray packages =
        QJsonDocument::fromJson(bytes, &error).object().value(u"packages").toArray();
    // fromJson sets the error when it parses, so the check comes after the call.
    QCOMPARE(error.error, QJsonParseError::NoError);
    // One entry for each checked package, in list order: a, then b.
    QCOMPARE(packages.size(), 2);
    QCOMPARE(packages.at(0).toObject().value(u"packageName").toString(), u"a.qvnproof");
    // a, a match, is on the "match" screen, while b, not confirmed, is on "details".
    QCOMPARE(packages.at(0).toObject().value(u"screen").toString(), u"match");
    QCOMPARE(packages.at(1).toObject().value(u"packageName").toString(), u"b.qvnproof");
    QCOMPARE(packages.at(1).toObject().value(u"screen").toString(), u"details");
}

QTEST_MAIN(TestPackageList)
#include "tst_package_list.moc"
