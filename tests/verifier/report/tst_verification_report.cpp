#include "verifier/report/verification_report.h"

#include "support/package_writer.h"
#include "support/v1_package_sealer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// A report as the viewer makes one after unlocking `sealed`, by hand.
VerificationReport reportFor(const SealedV1 &sealed) {
    VerificationReport report;
    report.package = QStringLiteral("/photos/harbour.qvnproof");
    report.verdict = ProofVerdict::notConfirmed;
    report.checks = ProofCheckLines::initialLines();
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(sealed.bytes);
    const VerifiedProofMedia media{.preview = preview,
                                   .title = u"Harbour\u202E at dawn"_qs,
                                   .description = {},
                                   .downloadName = QStringLiteral("harbour.jpg"),
                                   .path = {},
                                   .gpsLatitude = {},
                                   .gpsLongitude = {},
                                   .mediaSha256 = {}};
    report.media = media;
    report.record = RecordDetails::of(preview, &media);
    report.packageName = QStringLiteral("harbour.qvnproof");
    report.packageSize = sealed.bytes.size();
    report.checkedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    report.program = QStringLiteral("QuorvaneFile Viewer");
    report.programVersion = QStringLiteral("1.2.3");
    return report;
}

SealedV1 sealedWithOddMime() {
    V1SealOptions options;
    options.mime = u"image/jpeg\u202Egpj.exe"_qs;
    return sealV1("a picture", options);
}

} // namespace

class TestVerificationReport : public QObject {
    Q_OBJECT
private slots:
    void keysInTheirOrder();
    void recordHoldsRawValues();
    void checkedAtInUtc();
    void nothingOpened();
    void mediaFactsWithTheirSources();
    void mediaFactsNotRead();
};

void TestVerificationReport::keysInTheirOrder() {
    const QByteArray json = verificationJson(reportFor(sealedWithOddMime()));
    QVERIFY(json.endsWith("}\n"));
    const QList<QByteArray> keys = {"package",     "screen",     "error",   "checks",
                                    "media",       "mediaFacts", "record",  "packageName",
                                    "packageSize", "checkedAt",  "program", "programVersion"};
    qsizetype last = 0;
    for (const QByteArray &key : keys) {
        const qsizetype at = json.indexOf("\"" + key + "\":", last);
        QVERIFY2(at > last - 1, key.constData());
        last = at;
    }
    const QJsonObject report = QJsonDocument::fromJson(json).object();
    QCOMPARE(report.keys().size(), keys.size());
    QCOMPARE(report.value(QStringLiteral("screen")).toString(), QStringLiteral("details"));
    QCOMPARE(report.value(QStringLiteral("checks")).toArray().size(), 3);
    QCOMPARE(report.value(QStringLiteral("program")).toString(),
             QStringLiteral("QuorvaneFile Viewer"));
    QCOMPARE(report.value(QStringLiteral("programVersion")).toString(), QStringLiteral("1.2.3"));
}

// JSON is for machines: texts as the package holds them, numbers as numbers.
void TestVerificationReport::recordHoldsRawValues() {
    const SealedV1 sealed = sealedWithOddMime();
    const QJsonObject record = QJsonDocument::fromJson(verificationJson(reportFor(sealed)))
                                   .object()
                                   .value(QStringLiteral("record"))
                                   .toObject();
    const QJsonObject values = record.value(QStringLiteral("values")).toObject();
    QCOMPARE(values.value(QStringLiteral("mediaType")).toString(), u"image/jpeg\u202Egpj.exe"_qs);
    QCOMPARE(values.value(QStringLiteral("title")).toString(), u"Harbour\u202E at dawn"_qs);
    QCOMPARE(values.value(QStringLiteral("size")), QJsonValue(9));
    QCOMPARE(values.value(QStringLiteral("saveName")).toString(), QStringLiteral("harbour.jpg"));
    QCOMPARE(record.value(QStringLiteral("signed")).toArray(), QJsonArray()); // no proof record
}

void TestVerificationReport::checkedAtInUtc() {
    VerificationReport report = reportFor(sealedWithOddMime());
    report.checkedAt = QDateTime(QDate(2025, 1, 2), QTime(5, 4, 5), QTimeZone(7200));
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report)).object();
    QCOMPARE(json.value(QStringLiteral("checkedAt")).toString(),
             QStringLiteral("2025-01-02T03:04:05Z"));
}

void TestVerificationReport::nothingOpened() {
    VerificationReport report;
    report.package = QStringLiteral("missing.qvnproof");
    report.verdict = ProofVerdict::notFound;
    report.error = QStringLiteral("Proof package header is truncated.");
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report)).object();
    QCOMPARE(json.value(QStringLiteral("screen")).toString(), QStringLiteral("notFound"));
    QVERIFY(json.value(QStringLiteral("record")).isNull());
    QVERIFY(json.value(QStringLiteral("media")).isNull());
    QVERIFY(json.value(QStringLiteral("mediaFacts")).isNull());
    QVERIFY(json.value(QStringLiteral("packageSize")).isNull());
    QVERIFY(json.value(QStringLiteral("checkedAt")).isNull());
}

// The facts as read (with where each was read) and each comparison as
// values and its sentence.
void TestVerificationReport::mediaFactsWithTheirSources() {
    VerificationReport report = reportFor(sealedWithOddMime());
    const QByteArray answer = R"({"v":1,"mediaType":"image/png","facts":[
        {"key":"cameraMake","value":"Acme\u202e","source":"EXIF Make"},
        {"key":"captureTime","value":"2024-03-05T08:08:09","source":"EXIF DateTimeOriginal"}]})";
    const MediaFacts facts = MediaFacts::fromReaderAnswer(answer);
    report.mediaFacts = MediaFactsResult::read(facts, compareWithPackage(facts, *report.media));
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report))
                                 .object()
                                 .value(QStringLiteral("mediaFacts"))
                                 .toObject();
    QCOMPARE(json.value("state").toString(), QStringLiteral("read"));
    QVERIFY(json.value("problem").isNull());
    QCOMPARE(json.value("lead").toString(),
             QStringLiteral("What the file itself says (not checked: the file's own metadata can "
                            "be edited by anyone)."));
    const QJsonArray entries = json.value("facts").toArray();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(1).toObject(), QJsonObject({{"key", "cameraMake"},
                                                    {"label", "Camera make"},
                                                    {"value", u"Acme\u202e"_qs},
                                                    {"display", "Acme[U+202E]"},
                                                    {"source", "EXIF Make"}}));
    const QJsonArray comparisons = json.value("comparisons").toArray();
    QCOMPARE(comparisons.size(), 3);
    QCOMPARE(comparisons.at(2).toObject(),
             QJsonObject({{"key", "mediaType"},
                          {"outcome", "differ"},
                          {"wallClockOnly", false},
                          {"file", "image/png"},
                          {"package", u"image/jpeg\u202Egpj.exe"_qs},
                          {"difference", QJsonValue()},
                          {"sentence", "Media type: the package header names "
                                       "image/jpeg[U+202E]gpj.exe, but the file's bytes are "
                                       "image/png."}}));
    QCOMPARE(comparisons.at(0).toObject().value("outcome").toString(), QStringLiteral("fileOnly"));
}

void TestVerificationReport::mediaFactsNotRead() {
    VerificationReport report = reportFor(sealedWithOddMime());
    report.mediaFacts = MediaFactsResult::notRead(MediaFactsResult::Problem::timedOut);
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report))
                                 .object()
                                 .value(QStringLiteral("mediaFacts"))
                                 .toObject();
    QCOMPARE(json.value("state").toString(), QStringLiteral("notRead"));
    QCOMPARE(json.value("problem").toString(), QStringLiteral("timedOut"));
    QCOMPARE(json.value("note").toString(),
             QStringLiteral("The file's own metadata was not read: reading it took too long."));
    QCOMPARE(json.value("facts").toArray(), QJsonArray());
}

QTEST_GUILESS_MAIN(TestVerificationReport)
#include "tst_verification_report.moc"
