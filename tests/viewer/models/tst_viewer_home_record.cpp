// The window's record details panel, verification reports, comparing a loose
// file with the sealed media, and the about box.

#include "viewer_home_fixture.h"

#include "support/posted_events.h"
#include "verifier/crypto/eip55_address.h"
#include "viewer/models/digest_text.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QQuickWindow>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

// Each test slot, meaning every slot except the _data ones, builds and starts its own
// ViewerHarness, so no window, package or clipboard expectation carries from one slot to the next.
class TestViewerHomeRecord : public QObject {
    Q_OBJECT
private slots:
    void detailsPanelListsEveryEntry_data();
    void detailsPanelListsEveryEntry();
    void theMarksFollowTheSignatureCheck();
    void copyPutsTheValueOnTheClipboard();
    void escClosesThePanelAndTheFocusGoesBack();
    void theChangedScreenShowsBothFingerprints();
    void theChangedScreenShowsTheFingerprintOfMediaNotKept();
    void savesTheReport_data();
    void savesTheReport();
    void aRefusedReportDestinationIsSaid();
    void comparesAChosenFile_data();
    void comparesAChosenFile();
    void aLargeFileShowsItsProgress();
    void aDroppedFileIsComparedWhileAPackageIsOpen();
    void aNarrowWindowMovesActionsIntoAMenu();
    void aboutNamesTheVersion();
};

namespace {

// The first item named `name` under `root`, visible or not.
QQuickItem *childNamed(QQuickItem *root, const QString &name) {
    // A null root ends the search. detailPart therefore returns null when the entry itself is
    // missing, and the tests rely on that null to assert that a part is not shown.
    if (!root)
        return nullptr;
    // The search is depth-first in childItems order, so a child's whole subtree is searched before
    // its later siblings. When two items share a name, the first one met in that order wins.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = childNamed(child, name))
            return found;
    }
    return nullptr;
}

// The part named `part` of the details panel's entry with `key`.
QQuickItem *detailPart(ViewerHarness &h, const QString &key, const char *part) {
    // Entries are found by object name: the prefix "detail_" plus the key, so key "owner" looks
    // for "detail_owner". The named part is then searched anywhere beneath that entry.
    return childNamed(h.item(QStringLiteral("detail_") + key), QString::fromLatin1(part));
}

QString detailText(ViewerHarness &h, const QString &key, const char *part) {
    QQuickItem *item = detailPart(h, key, part);
    // A missing entry or part yields an empty string instead of a null dereference, so QCOMPARE
    // reports a plain mismatch.
    return item ? item->property("text").toString() : QString();
}

// Opens `p`, unlocks it when `unlock`, and opens the details panel.
bool panelShown(ViewerHarness &h) {
    // The panel is read as a QObject through its "visible" property. A panel that cannot be found
    // counts as not shown.
    QObject *panel = h.object(u"recordDetailsPanel"_qs);
    return panel && panel->property("visible").toBool();
}

bool openPanel(ViewerHarness &h, const Package &p, bool unlock) {
    // Unlocking with the fixture's password happens only when asked. A failed choose or unlock
    // returns false before the details button is pressed.
    if (!h.choose(p.path) || (unlock && !h.unlockWith(password)))
        return false;
    // The panel counts as open once its Close button exists. qWaitFor keeps processing events
    // while polling and returns false at its default timeout.
    return h.press(QStringLiteral("recordDetailsButton")) &&
           QTest::qWaitFor([&] { return h.item(QStringLiteral("recordDetailsClose")); });
}

// `hint`: what the highlight said the drop would do.
bool dropOnto(ViewerHarness &h, const QString &file, QString *hint = nullptr) {
    // The drag carries a single local-file URL, the form a file manager gives.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    // The drop point is the window's centre, computed from its current size, so it lands on the
    // page whatever the layout.
    const QPoint at(h.window()->width() / 2, h.window()->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.window(), &enter);
    // A refused drag-enter means the window would not take this drop. No drop is then sent, and
    // the caller gets false.
    if (!enter.isAccepted())
        return false;
    // The hint is read between enter and drop, while the drop highlight is still shown.
    if (hint)
        *hint = h.text(QStringLiteral("dropHint"));
    // The same point is converted because this QDropEvent constructor takes a QPointF.
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.window(), &dropped);
    return true;
}

QString suggestedSaveName(ViewerHarness &h) {
    // Host calls are scanned from the newest back, so the latest save-dialog request is the one
    // used. With no such call the result is an empty string.
    for (qsizetype i = h.host.calls.size() - 1; i >= 0; --i)
        if (h.host.calls[i].method == QLatin1String("chooseSavePath"))
            return h.host.calls[i].argument.map()->value(QStringLiteral("suggestedName"));
    return {};
}

} // namespace

// The same panel checks run once with a signed proof record and once with none.
void TestViewerHomeRecord::detailsPanelListsEveryEntry_data() {
    QTest::addColumn<bool>("signedRecord");
    QTest::newRow("signed record") << true;
    QTest::newRow("no record") << false;
}

void TestViewerHomeRecord::detailsPanelListsEveryEntry() {
    QFETCH(bool, signedRecord);
    ViewerHarness h;
    QVERIFY(h.start());
    // signedRecord is passed straight to pngPackage to choose whether the package gets a signed
    // record.
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"), signedRecord);
    QVERIFY(openPanel(h, p, true));
    QCOMPARE(detailText(h, u"fingerprint"_qs, "detailValue"), sha256Hex(p.media));
    QCOMPARE(detailText(h, u"title"_qs, "detailValue"), QStringLiteral("Harbour at dawn"));
    // The title is marked as not covered by the signature in both rows.
    QCOMPARE(detailText(h, u"title"_qs, "detailMark"),
             QStringLiteral("Not covered by the signature"));
    QVERIFY(h.item("unsignedExplanation"));
    // Without a record there is no owner value and no signed section, and the fingerprint also
    // loses the owner mark.
    if (!signedRecord) {
        QVERIFY(!detailPart(h, u"owner"_qs, "detailValue"));
        QVERIFY(!h.item("signedSectionTitle"));
        QCOMPARE(detailText(h, u"fingerprint"_qs, "detailMark"),
                 QStringLiteral("Not covered by the signature"));
        return;
    }
    QVERIFY(h.item("signedSectionTitle"));
    QCOMPARE(detailText(h, u"fingerprint"_qs, "detailMark"), QStringLiteral("Signed by the owner"));
    const QString owner = detailText(h, u"owner"_qs, "detailValue");
    // The owner is shown in its EIP-55 checksummed form. The next check requires mixed case, so an
    // all-lowercase address would fail.
    QCOMPARE(owner, *eip55Address(testOwnerAddress()));
    QVERIFY(owner != owner.toLower());
    QCOMPARE(detailText(h, u"owner"_qs, "detailMark"), QStringLiteral("Signed by the owner"));
    // The capture time in UTC, and in the viewer's own time zone beneath.
    const QDateTime utc = QDateTime::fromString(detailText(h, u"capturedAt"_qs, "detailValue"),
                                                u"yyyy-MM-dd HH:mm:ss 'UTC'"_qs);
    QVERIFY(utc.isValid());
    // The expected local line is rebuilt from the parsed UTC value in this process's own zone, so
    // the comparison holds in whatever zone the tests run.
    QCOMPARE(detailText(h, u"capturedAt"_qs, "detailLocalTime"),
             QStringLiteral("%1 (your local time)")
                 .arg(QDateTime(utc.date(), utc.time(), Qt::UTC)
                          .toLocalTime()
                          .toString(u"yyyy-MM-dd HH:mm:ss"_qs)));
}

// Before any unlock, and for a record signed by a key that is not the named
// owner's: covered values are said to be covered, never signed by the owner.
void TestViewerHomeRecord::theMarksFollowTheSignatureCheck() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = pictureBytes(64, 48);
    V1SealOptions options;
    options.mime = QStringLiteral("image/png");
    SignedRecordFields fields;
    fields.mediaSha256 = sha256Hex(media);
    fields.mediaLength = media.size();
    fields.mime = options.mime;
    // Key 7 signs while the record names testOwnerAddress(), so the signature cannot be confirmed
    // as the owner's.
    fields.privateKey = privateKeyOf(7);
    fields.ownerAddress = testOwnerAddress(); // names an owner who did not sign
    options.proof = signedProofRecord(fields);
    // A Package pairs the written file path with the media bytes that later fingerprint checks
    // use.
    const Package p{h.writeFile(QStringLiteral("other.qvnproof"), sealV1(media, options).bytes),
                    media};
    // false opens the panel without unlocking, which covers the "before any unlock" case.
    QVERIFY(openPanel(h, p, false));
    QCOMPARE(h.text("signedSectionTitle"),
             QStringLiteral("Covered by the record's signature, which does not hold"));
    // This is the same colour value that a refused report message is checked against below.
    QCOMPARE(h.item("signedSectionTitle")->property("color").value<QColor>().rgba(), 0xFFFFB300u);
    QVERIFY(!h.text("signatureNote").isEmpty());
    for (const QString &key : {u"fingerprint"_qs, u"owner"_qs})
        QCOMPARE(detailText(h, key, "detailMark"), QStringLiteral("Signature failed"));
    QCOMPARE(detailPart(h, u"owner"_qs, "detailMark")->property("color").value<QColor>().rgba(),
             0xFFFFB300u);
    // Requiring at least one mark keeps the loop below from passing vacuously on an empty list.
    QVERIFY(!h.items(QStringLiteral("detailMark")).isEmpty());
    for (QQuickItem *mark : h.items(QStringLiteral("detailMark")))
        QVERIFY(mark->property("text").toString() != QLatin1String("Signed by the owner"));
}

void TestViewerHomeRecord::copyPutsTheValueOnTheClipboard() {
    ViewerHarness h;
    QVERIFY(h.start());
    // Simulated key clicks reach the focused item only in an active window, so activation is
    // awaited before any keys are sent.
    h.window()->requestActivate();
    QTRY_VERIFY(h.window()->isActive());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(openPanel(h, p, false));
    // Clearing first means the later QTRY_COMPARE cannot pass on text left from an earlier copy.
    QGuiApplication::clipboard()->clear();
    // The Copy part may appear after the Close button does, hence the separate wait.
    QVERIFY(QTest::qWaitFor([&] { return detailPart(h, u"fingerprint"_qs, "detailCopy"); }));
    detailPart(h, u"fingerprint"_qs, "detailCopy")->forceActiveFocus();
    // Space activates the focused Copy button.
    QTest::keyClick(h.window(), Qt::Key_Space);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), sha256Hex(p.media));
    // Ctrl+C in a value copies all of it when nothing is selected.
    QGuiApplication::clipboard()->clear();
    detailPart(h, u"mediaType"_qs, "detailValue")->forceActiveFocus();
    QTest::keyClick(h.window(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("image/png"));
}

void TestViewerHomeRecord::escClosesThePanelAndTheFocusGoesBack() {
    ViewerHarness h;
    QVERIFY(h.start());
    h.window()->requestActivate();
    QTRY_VERIFY(h.window()->isActive());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    QQuickItem *button = h.item("recordDetailsButton");
    // The button is focused before it opens the panel so the test can check that focus returns to
    // it.
    button->forceActiveFocus();
    QTest::keyClick(h.window(), Qt::Key_Space);
    QTRY_VERIFY(panelShown(h));
    // Opening the panel moves focus onto its Close button.
    QTRY_VERIFY(h.item("recordDetailsClose") && h.item("recordDetailsClose")->hasActiveFocus());
    QTest::keyClick(h.window(), Qt::Key_Escape);
    QTRY_VERIFY(!panelShown(h));
    // Once closed, the Close button is removed from the item tree, not just hidden.
    QTRY_VERIFY(!h.item("recordDetailsClose"));
    QTRY_VERIFY(button->hasActiveFocus());
    // The Close button closes it as well.
    QVERIFY(QMetaObject::invokeMethod(h.object(u"recordDetailsPanel"_qs), "open"));
    QTRY_VERIFY(h.item("recordDetailsClose"));
    QVERIFY(h.press(QStringLiteral("recordDetailsClose")));
    QTRY_VERIFY(!panelShown(h));
}

void TestViewerHomeRecord::theChangedScreenShowsBothFingerprints() {
    ViewerHarness h;
    QVERIFY(h.start());
    // The fourth argument makes the record name different media, otherRecordedMedia(), so the
    // verdict after unlock is "changed".
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"), true, true);
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::changed);
    QCOMPARE(h.text("recordedFingerprint"), sha256Hex(otherRecordedMedia()));
    QCOMPARE(h.text("computedFingerprint"), sha256Hex(p.media));
    // The recorded fingerprint is laid out above the computed one.
    QVERIFY(h.item("recordedFingerprint")->y() < h.item("computedFingerprint")->y());
}

// Media that does not match the package's own fingerprint is not kept, but
// the fingerprint computed as it was decrypted is shown, in groups of eight.
void TestViewerHomeRecord::theChangedScreenShowsTheFingerprintOfMediaNotKept() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = pictureBytes(64, 48);
    V1SealOptions options;
    options.mime = QStringLiteral("image/png");
    const QByteArray replacement = pictureBytes(32, 24);
    // The package records the fingerprint of media but decrypts to replacement, as the two
    // fingerprint comparisons below confirm.
    options.replacementMedia = replacement;
    const QString path =
        h.writeFile(QStringLiteral("replaced.qvnproof"), sealV1(media, options).bytes);
    QVERIFY(h.choose(path));
    // This package was sealed with options.password, so that value unlocks it, not the fixture's
    // password.
    QVERIFY(h.unlockWith(options.password));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::changed);
    QVERIFY(!h.session->verifiedMedia());
    QCOMPARE(h.text("recordedFingerprint"), sha256Hex(media));
    QCOMPARE(h.text("computedFingerprint"), sha256Hex(replacement));
    QCOMPARE(h.text("computedFingerprintValue"), DigestText::grouped(sha256Hex(replacement)));
    // A SHA-256 hex digest has 64 digits, which in groups of eight gives 8 parts split on spaces.
    QCOMPARE(h.text("computedFingerprintValue").split(u' ').size(), 8);
    // Another package forgets it.
    QVERIFY(h.choose(path));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QCOMPARE(h.session->changedFingerprint(), QString());
}

// The rows cover a .pdf name, an upper-case .JSON name and a name with no extension.
void TestViewerHomeRecord::savesTheReport_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("pdf") << "harbour-report.pdf";
    QTest::newRow("json") << "harbour-report.JSON";
    QTest::newRow("no extension") << "harbour-report";
}

void TestViewerHomeRecord::savesTheReport() {
    QFETCH(QString, name);
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("harbour.qvnproof")).path));
    QVERIFY(h.unlockWith(password));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::match);
    const QString destination = h.dir.filePath(name);
    // The save-dialog answer is queued before the button is pressed, so the host returns it when
    // asked.
    h.answerSave(destination);
    QVERIFY(h.press(QStringLiteral("saveReportButton")));
    QTRY_VERIFY(QFile::exists(destination));
    // The suggested name comes from the package name, harbour.qvnproof becoming
    // harbour-report.pdf, whatever destination is then chosen.
    QCOMPARE(suggestedSaveName(h), QStringLiteral("harbour-report.pdf"));
    QTRY_COMPARE(h.text("reportMessage"), QStringLiteral("Saved to %1").arg(destination));
    QCOMPARE(h.item("reportMessage")->property("color").value<QColor>().rgba(), 0xFF00D26Au);
    QFile file(destination);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // endsWith is case-sensitive by default, so only the .JSON row expects JSON. The .pdf and
    // extensionless rows must both hold PDF bytes.
    if (!name.endsWith(u".JSON"_qs)) {
        QVERIFY(bytes.startsWith("%PDF"));
        return;
    }
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(bytes, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The JSON report names the verdict screen and the package file it describes.
    QCOMPARE(json.value(u"screen"_qs).toString(), QStringLiteral("match"));
    QCOMPARE(json.value(u"packageName"_qs).toString(), QStringLiteral("harbour.qvnproof"));
}

void TestViewerHomeRecord::aRefusedReportDestinationIsSaid() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    QVERIFY(h.unlockWith(password));
    // The answer is the directory itself, which cannot be written as a file.
    h.answerSave(h.dir.path()); // a folder
    QVERIFY(h.press(QStringLiteral("saveReportButton")));
    // Only the fixed prefix is checked. The reason inside the parentheses is not.
    QTRY_VERIFY(h.text("reportMessage").startsWith(u"The report was not saved ("_qs));
    QCOMPARE(h.item("reportMessage")->property("color").value<QColor>().rgba(), 0xFFFFB300u);
}

// What a comparison establishes before any unlock: whether a confirmed owner
// signature covers the fingerprint the file has; never "sealed".
void TestViewerHomeRecord::comparesAChosenFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    // The expected messages carry the owner in checksummed form.
    const QString owner = *eip55Address(testOwnerAddress());
    QTest::newRow("the signed media")
        << "same"
        << QStringLiteral("This file is the media whose fingerprint the owner %1 signed "
                          "(signature confirmed).")
               .arg(owner);
    QTest::newRow("one byte changed")
        << "changed"
        << "This file is not the media this package names: its fingerprint differs.";
    // An empty file gets the same answer as a changed one.
    QTest::newRow("empty file") << "empty"
                                << "This file is not the media this package names: its "
                                   "fingerprint differs.";
    QTest::newRow("no record: the fingerprint anyone can write")
        << "unsigned"
        << "This file has the fingerprint written in this package, but no owner signature covers "
           "it: the package has no proof record.";
    // Rows whose kind starts with "other" build a package whose record names media different from
    // the header's.
    QTest::newRow("record names other media, file is the header's")
        << "other"
        << "The package and its record name different media. This file has the fingerprint "
           "written in the package header, which no signature covers.";
    QTest::newRow("record names other media, file is the record's")
        << "other-recorded"
        << QStringLiteral("The package and its record name different media. This file is the "
                          "media whose fingerprint the owner %1 signed, not the media the package "
                          "header names.")
               .arg(owner);
    QTest::newRow("record names other media, file is neither")
        << "other-changed"
        << "This file is neither the media the package header names nor the media its record "
           "names.";
}

void TestViewerHomeRecord::comparesAChosenFile() {
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    ViewerHarness h;
    QVERIFY(h.start());
    // The package is signed unless kind is "unsigned", and its record names other media for every
    // "other…" kind.
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"), kind != u"unsigned"_qs,
                                 kind.startsWith(u"other"_qs));
    QVERIFY(h.choose(p.path));
    // The "empty" kind writes zero bytes. Every other kind starts from the package's media.
    QByteArray bytes = kind == u"empty"_qs ? QByteArray() : p.media;
    if (kind == u"other-recorded"_qs)
        bytes = otherRecordedMedia();
    // Both "changed" and "other-changed" end in "changed", so both flip the lowest bit of the
    // middle byte. For N bytes that is index N/2.
    if (kind.endsWith(u"changed"_qs))
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    const QString loose = h.writeFile(QStringLiteral("loose.png"), bytes);
    // The file-picker answer is queued before the compare button asks for a file.
    h.answerPickFile(loose);
    QVERIFY(h.press(QStringLiteral("compareFileButton")));
    QTRY_COMPARE(h.text("comparisonText"), answer);
    QCOMPARE(h.text("comparisonFile"), QStringLiteral("loose.png"));
    // endsWith allows text before the digest. Both fingerprints must appear in the grouped form.
    QVERIFY(h.text("comparisonFileFingerprint").endsWith(DigestText::grouped(sha256Hex(bytes))));
    QVERIFY(
        h.text("comparisonPackageFingerprint").endsWith(DigestText::grouped(sha256Hex(p.media))));
    // Nothing was unlocked on the way.
    QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QVERIFY(!h.controller()->media()->hasMedia());
}

// A file above the progress bar's threshold shows it, and the progress only
// grows, from the worker's reports, up to the whole file.
void TestViewerHomeRecord::aLargeFileShowsItsProgress() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    // The file is 1 MiB over ComparisonModel::progressBarCompareBytes, so the bar has to appear.
    const QString large =
        h.writeFile(QStringLiteral("large.bin"),
                    QByteArray(ComparisonModel::progressBarCompareBytes + 1024 * 1024, 'x'));
    QList<qreal> seen;
    bool barShown = false;
    ComparisonModel *comparison = h.controller()->comparison();
    // Each reported progress value is recorded. Using comparison as the context ties the
    // connection's lifetime to it.
    QObject::connect(comparison, &ComparisonModel::progressChanged, comparison, [&] {
        seen.append(h.controller()->comparison()->progress());
        barShown = barShown || h.controller()->comparison()->progressVisible();
    });
    // compareWith is called directly, without going through the file picker.
    h.controller()->comparison()->compareWith(large);
    QTRY_VERIFY(h.controller()->comparison()->hasAnswer());
    QVERIFY(barShown);
    QVERIFY(!seen.isEmpty());
    // std::is_sorted accepts equal neighbours, so repeated reports still pass, but any drop fails.
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    QCOMPARE(seen.constLast(), 1.0);
    // The bar is hidden again once the answer is given.
    QVERIFY(!h.controller()->comparison()->progressVisible());
}

void TestViewerHomeRecord::aDroppedFileIsComparedWhileAPackageIsOpen() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    QString hint;
    // The dropped file holds exactly the sealed media bytes of an unlocked package.
    QVERIFY(dropOnto(h, h.writeFile(QStringLiteral("copy.png"), p.media), &hint));
    QCOMPARE(hint, QStringLiteral("Drop to compare the file with this package's fingerprints"));
    QTRY_COMPARE(h.text("comparisonText"),
                 QStringLiteral("This file is the sealed media, byte for byte, and the owner %1 "
                                "signed its fingerprint (signature confirmed).")
                     .arg(*eip55Address(testOwnerAddress())));
    // With no notice set, the drop was handled as a comparison and did not replace the open
    // package.
    QCOMPARE(h.controller()->notice(), QString());
    QCOMPARE(h.controller()->packageName(), QStringLiteral("a.qvnproof"));
    // A package dropped meanwhile still opens.
    const Package other = pngPackage(h, QStringLiteral("b.qvnproof"));
    // A package file dropped onto the window opens instead of being compared, and the hint says
    // so.
    QVERIFY(dropOnto(h, other.path, &hint));
    QCOMPARE(hint, QStringLiteral("Drop to open the package"));
    QTRY_COMPARE(h.controller()->packageName(), QStringLiteral("b.qvnproof"));
    // Opening the new package clears the previous comparison answer.
    QVERIFY(!h.controller()->comparison()->hasAnswer());
}

// At the smallest size nothing covers the title: the package's actions and
// About move into "More"; the comparison's answer is scrolled into view.
void TestViewerHomeRecord::aNarrowWindowMovesActionsIntoAMenu() {
    // The harness starts with this narrow window size, which triggers the compact toolbar.
    ViewerHarness h(QSize(720, 600));
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    // Bounding rects are mapped to scene coordinates so that items with different parents can be
    // compared.
    const auto sceneRect = [](QQuickItem *item) {
        return item->mapRectToScene(item->boundingRect());
    };
    QQuickItem *title = h.item(QStringLiteral("toolbarTitle"));
    QQuickItem *actions = h.item(QStringLiteral("toolbarActions"));
    QVERIFY(title && actions);
    // The title must end left of the actions, so the two never overlap.
    QTRY_VERIFY(sceneRect(title).right() < sceneRect(actions).left());
    QVERIFY(!h.item(QStringLiteral("compareFileButton")));

    // The picker answer is queued before the menu item triggers the picker.
    h.answerPickFile(h.writeFile(QStringLiteral("copy.png"), p.media));
    QVERIFY(h.click(QStringLiteral("toolMoreButton")));
    QTRY_VERIFY(h.item(QStringLiteral("menuCompareFile")));
    QVERIFY(h.click(QStringLiteral("menuCompareFile")));
    QTRY_COMPARE(h.text("comparisonText"),
                 QStringLiteral("This file is the sealed media, byte for byte, and the owner %1 "
                                "signed its fingerprint (signature confirmed).")
                     .arg(*eip55Address(testOwnerAddress())));
    QQuickItem *scroll = h.item(QStringLiteral("pageScroll"));
    QQuickItem *answer = h.item(QStringLiteral("comparisonText"));
    // The answer must lie wholly inside the scroll view's visible rectangle.
    QTRY_VERIFY(sceneRect(answer).bottom() <= sceneRect(scroll).bottom() &&
                sceneRect(answer).top() >= sceneRect(scroll).top());

    // Widening the window brings the toolbar button back and removes "More".
    h.window()->resize(1280, 860);
    QTRY_VERIFY(h.item(QStringLiteral("compareFileButton")));
    QVERIFY(!h.item(QStringLiteral("toolMoreButton")));
}

void TestViewerHomeRecord::aboutNamesTheVersion() {
    ViewerHarness h;
    QVERIFY(h.start());
    h.window()->requestActivate();
    QTRY_VERIFY(h.window()->isActive());
    // F1 opens About. Later, Escape closes it and the About button reopens it.
    QTest::keyClick(h.window(), Qt::Key_F1);
    QTRY_COMPARE(h.text("aboutTitle"),
                 QStringLiteral("QuorvaneFile Viewer %1").arg(QStringLiteral(QVN_PROJECT_VERSION)));
    QVERIFY(h.text("aboutLicences").contains(u"Open Font License"_qs));
    QTest::keyClick(h.window(), Qt::Key_Escape);
    QTRY_VERIFY(!h.item("aboutTitle"));
    QVERIFY(h.press(QStringLiteral("aboutButton")));
    QTRY_VERIFY(h.item("aboutTitle"));
}

// QTEST_MAIN creates a GUI application, which the windows, clipboard and key events need.
QTEST_MAIN(TestViewerHomeRecord)
#include "tst_viewer_home_record.moc"
