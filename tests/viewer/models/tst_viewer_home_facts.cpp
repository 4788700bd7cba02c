// The window's "Media facts" section after an unlock (what the media says
// about itself and how it compares with the package: observations that never
// change the verdict), and the record details' links to the map and to the
// chain's explorer, which open in the browser only after the user confirmed.

#include "viewer_home_fixture.h"

#include "support/test_paths.h"
#include "verifier/facts/media_facts_reader.h"
#include "verifier/facts/media_facts_text.h"
#include "viewer/models/record_links_model.h"
#include "viewer/models/viewer_controller.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// The hash that records naming a chain carry: "0x" and 64 'a' characters, 66 in all.
// aBrowserThatDidNotOpenIsSaid expects it appended unchanged to the explorer's address.
const QString transaction = QStringLiteral("0x") + QString(64, QLatin1Char('a'));

// What a package holds for these tests: its media and the type it names, the
// record's capture time and chain, and a sealed position.
struct Sealed {
    QByteArray media;
    QString mime = QStringLiteral("image/jpeg");
    std::optional<qint64> chainId;
    std::optional<QString> latitude;
    std::optional<QString> longitude;
};

// Seals `s.media` with the shared test password and returns the path the harness wrote it to. The
// signed record carries the media's SHA-256, length and type, which is why packages written here
// unlock to a match. The position goes only into the seal options, not into the record.
QString writeSealed(ViewerHarness &h, const QString &name, const Sealed &s) {
    V1SealOptions options;
    options.password = password;
    options.mime = s.mime;
    options.gpsLatitude = s.latitude;
    options.gpsLongitude = s.longitude;
    SignedRecordFields fields;
    fields.mediaSha256 = sha256Hex(s.media);
    fields.mediaLength = s.media.size();
    fields.mime = s.mime;
    QJsonObject record = signedProofRecord(fields);
    // Chain id and transaction are added together or not at all; with no chain id the record names
    // no transaction, so no explorer link can be offered.
    if (s.chainId) {
        record.insert(QStringLiteral("chain_id"), *s.chainId);
        record.insert(QStringLiteral("chain_tx_hash"), transaction);
    }
    options.proof = record;
    return h.writeFile(name, sealV1(s.media, options).bytes);
}

// A 64 x 48 JPEG with no EXIF, sealed with the default type and with no chain and no position.
Sealed jpegSealed() {
    Sealed s;
    s.media = pictureBytes(64, 48, "JPEG");
    return s;
}

// The position, when asked for, uses the same numbers the tests seal as strings, so the facts
// reader sees the file and the package agree on it.
ExifFields camera(bool withPosition) {
    ExifFields fields;
    fields.make = QStringLiteral("Acme");
    fields.dateTimeOriginal = QStringLiteral("2024:03:05 08:08:09");
    fields.offsetTimeOriginal = QStringLiteral("+01:00");
    if (withPosition) {
        fields.latitude = 48.858370;
        fields.longitude = 2.294481;
    }
    return fields;
}

// The harness with the facts reader built with the tests.
void readFactsWith(ViewerHarness &h, const QString &program) {
    // The tests call this before the harness starts, so the read that follows the unlock runs
    // `program`.
    h.session->setMediaFactsReader(std::make_shared<MediaFactsReader>(program));
}

// The unlock is tried only when choosing the package succeeded.
bool unlocked(ViewerHarness &h, const QString &package) {
    return h.choose(package) && h.unlockWith(password);
}

// True once the session holds a result that has left the reading state, whether it was read or
// not; qWaitFor gives false when its default timeout passes first.
bool factsRead(ViewerHarness &h) {
    return QTest::qWaitFor([&] {
        const auto &facts = h.session->mediaFacts();
        return facts && facts->state != MediaFactsResult::State::reading;
    });
}

// The texts of the visible items named `name`, in order.
QStringList textsOf(ViewerHarness &h, const QString &name) {
    QStringList texts;
    for (QQuickItem *item : h.items(name))
        texts << item->property("text").toString();
    return texts;
}

// False when the panel object is missing, its QML open method cannot be called, or the close
// button never appears; waiting on the button means the panel's contents exist before the caller
// looks for links.
bool panelOpen(ViewerHarness &h) {
    QObject *panel = h.object(QStringLiteral("recordDetailsPanel"));
    return panel && QMetaObject::invokeMethod(panel, "open") &&
           QTest::qWaitFor([&] { return h.item(QStringLiteral("recordDetailsClose")); });
}

// Takes the pages the window hands to the browser.
class Browser : public QObject {
    Q_OBJECT
public:
    // For as long as this object lives, every https address handed to QDesktopServices goes to
    // `open` and no real browser starts. The destructor removes the handler, so later tests are
    // not affected.
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // The addresses in the order they were handed over; empty when nothing was opened.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class TestViewerHomeFacts : public QObject {
    Q_OBJECT
private slots:
    void theSectionShowsWhatTheFileSays_data();
    void theSectionShowsWhatTheFileSays();
    void whileReadingAndWhenNotRead();
    void linksShownOnlyWhenTheRecordHasThem_data();
    void linksShownOnlyWhenTheRecordHasThem();
    void aLinkOpensOnlyAfterOpenIsPressed();
    void aBrowserThatDidNotOpenIsSaid();
};

// Each row gives the media, the type it is sealed as, whether a position is sealed, some facts
// that must each have an item, and the three comparison outcomes in the order capture time,
// position, media type.
void TestViewerHomeFacts::theSectionShowsWhatTheFileSays_data() {
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<bool>("sealedPosition");
    QTest::addColumn<QStringList>("factKeys"); // some of the facts shown
    QTest::addColumn<QStringList>("outcomes"); // capture time, position, media type
    QTest::newRow("EXIF time, zone and GPS")
        << jpegWithExif(camera(true)) << "image/jpeg" << true
        << QStringList{"mediaType", "cameraMake", "captureTime", "gpsPosition"}
        << QStringList{"agree", "agree", "agree"};
    // With no EXIF, only the package has a capture time, and neither side has a position.
    QTest::newRow("no EXIF") << pictureBytes(64, 48, "JPEG") << "image/jpeg" << false
                             << QStringList{"mediaType", "pixelSize"}
                             << QStringList{"packageOnly", "neither", "agree"};
    // PNG bytes sealed as image/jpeg: the media type comparison differs, but the verdict checked
    // below is still match.
    QTest::newRow("a PNG named a JPEG")
        << pictureBytes(64, 48, "PNG") << "image/jpeg" << false << QStringList{"mediaType"}
        << QStringList{"packageOnly", "neither", "differ"};
}

void TestViewerHomeFacts::theSectionShowsWhatTheFileSays() {
    QFETCH(QByteArray, media);
    QFETCH(QString, mime);
    QFETCH(bool, sealedPosition);
    QFETCH(QStringList, factKeys);
    QFETCH(QStringList, outcomes);
    ViewerHarness h;
    // The reader built with the tests, so real facts are read from the media.
    readFactsWith(h, mediaFactsProgram());
    QVERIFY(h.start());
    Sealed s;
    s.media = media;
    s.mime = mime;
    if (sealedPosition) {
        s.latitude = QStringLiteral("48.858370");
        s.longitude = QStringLiteral("2.294481");
    }
    QVERIFY(unlocked(h, writeSealed(h, QStringLiteral("photo.qvnproof"), s)));
    QVERIFY(factsRead(h));
    // A copy, so later changes to the session cannot change what is compared.
    const MediaFactsResult facts = *h.session->mediaFacts();
    QCOMPARE(facts.state, MediaFactsResult::State::read);

    // Observations only: the verdict and the check lines stay as they were.
    QCOMPARE(h.controller()->verdict(), ProofVerdict::match);
    QTRY_VERIFY(h.item(QStringLiteral("mediaFactsSection")));
    QCOMPARE(h.text(QStringLiteral("mediaFactsTitle")), QStringLiteral("Media facts"));
    QCOMPARE(h.text(QStringLiteral("mediaFactsLead")), mediaFactsLead());
    QCOMPARE(h.text(QStringLiteral("factComparisonsLead")), factComparisonsLead());

    // Every fact with its value and where in the file it was read.
    QStringList values, sources;
    // Expected texts come from the session's own result: the window must show every entry, in
    // order, whatever the wording.
    for (const MediaFact &fact : facts.facts.entries) {
        values << fact.value;
        sources << QStringLiteral("Source: ") + fact.source;
    }
    QCOMPARE(textsOf(h, QStringLiteral("factValue")), values);
    QCOMPARE(textsOf(h, QStringLiteral("factSource")), sources);
    for (const QString &key : factKeys)
        QVERIFY2(h.item(QStringLiteral("fact_") + key), qPrintable(key));
    // With a sealed position, the position fact reads as the two sealed strings joined by a comma
    // and a space.
    if (sealedPosition)
        QCOMPARE(facts.facts.find(u"gpsPosition")->value, QStringLiteral("48.858370, 2.294481"));

    // One sentence on each point, as the verifier words it.
    QStringList sentences, shownOutcomes;
    for (const FactComparison &line : facts.comparisons) {
        sentences << line.sentence;
        // outcomeName gives the names used in the data rows.
        shownOutcomes << outcomeName(line.outcome);
    }
    QCOMPARE(shownOutcomes, outcomes);
    QCOMPARE(textsOf(h, QStringLiteral("factComparisonText")), sentences);
    // Any QML warning during the run fails the row.
    QVERIFY(h.qmlWarnings.isEmpty());
}

// The reader runs a script that sleeps for 60 seconds, so the reading is still going when the
// window is checked and when the unlock is cancelled.
void TestViewerHomeFacts::whileReadingAndWhenNotRead() {
    QTemporaryDir scripts;
    const QString hang = scripts.filePath(QStringLiteral("hang.sh"));
    QFile file(hang);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexec sleep 60\n");
    file.close();
    // Owner read and execute only; without the execute bit the reader could not start the script
    // as a program.
    QFile::setPermissions(hang, QFile::ReadOwner | QFile::ExeOwner);

    ViewerHarness h;
    readFactsWith(h, hang);
    QVERIFY(h.start());
    QVERIFY(unlocked(h, writeSealed(h, QStringLiteral("photo.qvnproof"), jpegSealed())));
    // The verdict is already match while the facts are still being read: the reading does not hold
    // it back.
    QCOMPARE(h.controller()->verdict(), ProofVerdict::match);
    QTRY_COMPARE(h.text(QStringLiteral("mediaFactsNote")),
                 QStringLiteral("Reading what the file itself says…"));
    QVERIFY(h.item(QStringLiteral("mediaFactsBusy")));
    QVERIFY(!h.item(QStringLiteral("mediaFactsLead")));

    // Cancelling ends the reading too: the note then gives the cancelled reason, no fact or
    // comparison is shown, and the verdict stays match.
    h.session->cancelUnlock();
    QTRY_COMPARE(
        h.text(QStringLiteral("mediaFactsNote")),
        QStringLiteral("The file's own metadata was not read: the reading was cancelled."));
    QVERIFY(!h.item(QStringLiteral("mediaFactsBusy")));
    QVERIFY(h.items(QStringLiteral("factValue")).isEmpty());
    QVERIFY(!h.item(QStringLiteral("factComparisonsLead")));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::match);
}

// The explorer link comes from the record, which can be read before the unlock; the map link needs
// the sealed position, so it appears only after the unlock. Chain 5 gets no explorer link at all.
void TestViewerHomeFacts::linksShownOnlyWhenTheRecordHasThem_data() {
    QTest::addColumn<qint64>("chainId"); // 0: the record names no transaction
    QTest::addColumn<bool>("sealedPosition");
    QTest::addColumn<QStringList>("beforeUnlock");
    QTest::addColumn<QStringList>("afterUnlock");
    const QString tx = QStringLiteral("recordLink_anchorTransaction");
    const QString map = QStringLiteral("recordLink_gpsPosition");
    QTest::newRow("transaction on chain 137 and a sealed position")
        << qint64(137) << true << QStringList{tx} << QStringList{tx, map};
    QTest::newRow("an unknown chain") << qint64(5) << true << QStringList{} << QStringList{map};
    QTest::newRow("neither") << qint64(0) << false << QStringList{} << QStringList{};
}

void TestViewerHomeFacts::linksShownOnlyWhenTheRecordHasThem() {
    QFETCH(qint64, chainId);
    QFETCH(bool, sealedPosition);
    QFETCH(QStringList, beforeUnlock);
    QFETCH(QStringList, afterUnlock);
    ViewerHarness h;
    QVERIFY(h.start());
    Sealed s = jpegSealed();
    if (chainId)
        s.chainId = chainId;
    if (sealedPosition) {
        s.latitude = QStringLiteral("48.858370");
        s.longitude = QStringLiteral("2.294481");
    }
    QVERIFY(h.choose(writeSealed(h, QStringLiteral("linked.qvnproof"), s)));
    // The names of the two link items that exist, always in the same order as in the data rows.
    const auto shownLinks = [&h] {
        QStringList names;
        for (const QString &name : {QStringLiteral("recordLink_anchorTransaction"),
                                    QStringLiteral("recordLink_gpsPosition")})
            if (h.item(name))
                names << name;
        return names;
    };
    QVERIFY(panelOpen(h));
    QCOMPARE(shownLinks(), beforeUnlock);
    // The links container exists only when at least one link is shown.
    QCOMPARE(bool(h.item(QStringLiteral("recordLinks"))), !beforeUnlock.isEmpty());
    // Closed before the unlock, so the next panelOpen waits on a fresh open.
    QMetaObject::invokeMethod(h.object(QStringLiteral("recordDetailsPanel")), "close");
    QVERIFY(h.unlockWith(password));
    QVERIFY(panelOpen(h));
    QCOMPARE(shownLinks(), afterUnlock);
    // The harness gives an empty text for a missing item, so without a position the map link must
    // be absent.
    QCOMPARE(h.text(QStringLiteral("recordLink_gpsPosition")),
             afterUnlock.contains(QStringLiteral("recordLink_gpsPosition"))
                 ? QStringLiteral("Show on map")
                 : QString());
}

void TestViewerHomeFacts::aLinkOpensOnlyAfterOpenIsPressed() {
    // Made before the harness, so its https handler is in place before the window can open
    // anything.
    Browser browser;
    ViewerHarness h;
    QVERIFY(h.start());
    Sealed s = jpegSealed();
    s.latitude = QStringLiteral("48.858370");
    s.longitude = QStringLiteral("2.294481");
    QVERIFY(unlocked(h, writeSealed(h, QStringLiteral("map.qvnproof"), s)));
    QVERIFY(panelOpen(h));

    // Asked first, with what leaves the computer; Cancel opens nothing.
    QVERIFY(h.press(QStringLiteral("recordLink_gpsPosition")));
    QTRY_VERIFY(h.item(QStringLiteral("openLinkOpen")));
    QCOMPARE(h.text(QStringLiteral("openLinkTitle")), QStringLiteral("Show on map"));
    QCOMPARE(h.text(QStringLiteral("openLinkNotice")),
             QStringLiteral("Opening the map sends this position to www.openstreetmap.org."));
    // Cancel closes the question and nothing is handed to the browser.
    QVERIFY(h.click(QStringLiteral("openLinkCancel")));
    QTRY_VERIFY(!h.item(QStringLiteral("openLinkOpen")));
    QVERIFY(browser.opened.isEmpty());

    // Escape closes the question too, and the keyboard goes back to the button.
    QVERIFY(h.press(QStringLiteral("recordLink_gpsPosition")));
    QTRY_VERIFY(h.item(QStringLiteral("openLinkOpen")));
    QTest::keyClick(h.window(), Qt::Key_Escape);
    QTRY_VERIFY(!h.item(QStringLiteral("openLinkOpen")));
    QVERIFY(h.item(QStringLiteral("recordDetailsClose")));
    // Focus returns to the link that asked, so keyboard users stay where they were.
    QTRY_COMPARE(h.window()->activeFocusItem(), h.item(QStringLiteral("recordLink_gpsPosition")));
    QVERIFY(browser.opened.isEmpty());

    // A third press, this time confirmed with Open.
    QVERIFY(h.press(QStringLiteral("recordLink_gpsPosition")));
    QTRY_VERIFY(h.item(QStringLiteral("openLinkOpen")));
    QVERIFY(h.click(QStringLiteral("openLinkOpen")));
    QTRY_VERIFY(!h.item(QStringLiteral("openLinkOpen")));
    // One address, with the sealed strings copied unrounded into both the mlat/mlon query and the
    // #map=17 fragment.
    QCOMPARE(browser.opened,
             QList<QUrl>{QUrl(QStringLiteral("https://www.openstreetmap.org/"
                                             "?mlat=48.858370&mlon=2.294481#map=17/48.858370/"
                                             "2.294481"))});
    // No message is shown when the browser took the address.
    QVERIFY(!h.item(QStringLiteral("recordLinkMessage")));
    QVERIFY(h.qmlWarnings.isEmpty());
}

// Drives a RecordLinksModel directly, with an opener that records each address and reports
// failure, so no browser is involved. Before the unlock only the explorer link exists, so the
// count is 1.
void TestViewerHomeFacts::aBrowserThatDidNotOpenIsSaid() {
    ViewerHarness h;
    QVERIFY(h.start());
    Sealed s = jpegSealed();
    s.chainId = 137;
    QVERIFY(h.choose(writeSealed(h, QStringLiteral("anchored.qvnproof"), s)));
    // A model of its own, apart from the window's, attached to the same session.
    RecordLinksModel links;
    QList<QUrl> tried;
    links.setOpener([&tried](const QUrl &url) {
        tried << url;
        return false;
    });
    links.setSession(h.session.get());
    QCOMPARE(links.count(), 1);
    links.confirm(); // nothing asked: nothing opens
    QVERIFY(tried.isEmpty());
    // Asking only sets the question and its notice; nothing is opened until confirm.
    links.ask(0);
    QVERIFY(links.asking());
    QCOMPARE(links.askedNotice(), QStringLiteral("Opening the transaction sends its hash to "
                                                 "polygonscan.com. The viewer does not check the "
                                                 "public record itself."));
    QVERIFY(tried.isEmpty());
    // Confirm calls the opener once, ends the question, and because the opener returned false, the
    // message gives the address for the user to copy.
    links.confirm();
    const QUrl url(QStringLiteral("https://polygonscan.com/tx/") + transaction);
    QCOMPARE(tried, QList<QUrl>{url});
    QVERIFY(!links.asking());
    QCOMPARE(links.message(),
             QStringLiteral("The browser could not be opened. The address is ") + url.toString());
}

QTEST_MAIN(TestViewerHomeFacts)
#include "tst_viewer_home_facts.moc"
