/*
 * Table-drives DeviceGpsReading::tryParse with optional latitude and longitude texts, checking
 * which pairs it accepts and the text it keeps for each. Accepted rows show that surrounding
 * whitespace is dropped, while leading zeros and a minus zero are kept as written. Rejected rows
 * cover a decimal count other than six, a plus sign, values just past the range limits, missing
 * integer digits, exponents, commas, non-ASCII digits, inner spaces, empty text and a missing
 * half.
 */
#include "verifier/domain/capture/device_gps_reading.h"

#include <QtTest>

using namespace qvn;

using OptionalText = std::optional<QString>;
// Registers std::optional<QString> with the meta-type system, so addColumn and QFETCH can carry a
// value that may be absent.
Q_DECLARE_METATYPE(OptionalText)

class TestDeviceGpsReading : public QObject {
    Q_OBJECT

private slots:
    void tryParse_data();
    void tryParse();
};

void TestDeviceGpsReading::tryParse_data() {
    QTest::addColumn<OptionalText>("latitude");
    QTest::addColumn<OptionalText>("longitude");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expectedLatitude");
    QTest::addColumn<QString>("expectedLongitude");
    // t wraps a UTF-8 literal in an engaged optional; an absent value is written OptionalText(),
    // which is not the same as t("") in the "empty" row.
    const auto t = [](const char *text) { return OptionalText(QString::fromUtf8(text)); };
    QTest::newRow("plain") << t("48.858370") << t("2.294481") << true << "48.858370"
                           << "2.294481";
    // Spaces, tabs and newlines around the number are accepted and dropped from the stored text.
    QTest::newRow("trimmed") << t(" 48.858370 ") << t("\t2.294481\n") << true << "48.858370"
                             << "2.294481";
    QTest::newRow("bounds") << t("-90.000000") << t("180.000000") << true << "-90.000000"
                            << "180.000000";
    QTest::newRow("other bounds") << t("90.000000") << t("-180.000000") << true << "90.000000"
                                  << "-180.000000";
    // The stored text is the trimmed input, not a reformatted number, so "007" and "-0" survive as
    // written.
    QTest::newRow("leading zeros") << t("007.000000") << t("-0.000000") << true << "007.000000"
                                   << "-0.000000";
    // Together with the seven-decimal row, this shows that exactly six digits must follow the
    // point.
    QTest::newRow("five decimals") << t("48.85837") << t("2.294481") << false << ""
                                   << "";
    QTest::newRow("seven decimals") << t("48.858370") << t("2.2944810") << false << ""
                                    << "";
    QTest::newRow("plus sign") << t("+48.858370") << t("2.294481") << false << ""
                               << "";
    QTest::newRow("latitude over 90") << t("91.000000") << t("2.294481") << false << ""
                                      << "";
    // 90.000001 is one millionth past the limit, so the range check works at full six-decimal
    // precision rather than on a rounded value.
    QTest::newRow("just over 90") << t("90.000001") << t("0.000000") << false << ""
                                  << "";
    QTest::newRow("longitude under -180") << t("0.000000") << t("-180.000001") << false << ""
                                          << "";
    QTest::newRow("no integer digits") << t(".858370") << t("2.294481") << false << ""
                                       << "";
    QTest::newRow("exponent") << t("4.885837e1") << t("2.294481") << false << ""
                              << "";
    QTest::newRow("comma") << t("48,858370") << t("2.294481") << false << ""
                           << "";
    // The two escapes are non-ASCII digit characters; only ASCII digits are accepted.
    QTest::newRow("non-ASCII digits") << t("\u0664\u0668.858370") << t("2.294481") << false << ""
                                      << "";
    QTest::newRow("inner space") << t("48. 858370") << t("2.294481") << false << ""
                                 << "";
    QTest::newRow("minus only") << t("-.000000") << t("2.294481") << false << ""
                                << "";
    QTest::newRow("empty") << t("") << t("2.294481") << false << ""
                           << "";
    // A missing value rejects the pair even when the other value is valid on its own.
    QTest::newRow("latitude alone") << t("48.858370") << OptionalText() << false << ""
                                    << "";
    QTest::newRow("longitude alone") << OptionalText() << t("2.294481") << false << ""
                                     << "";
    QTest::newRow("neither") << OptionalText() << OptionalText() << false << ""
                             << "";
}

void TestDeviceGpsReading::tryParse() {
    QFETCH(OptionalText, latitude);
    QFETCH(OptionalText, longitude);
    QFETCH(bool, accepted);
    const auto reading = DeviceGpsReading::tryParse(latitude, longitude);
    QCOMPARE(reading.has_value(), accepted);
    // Rejected rows carry empty expected texts that are never read, because the test stops here.
    if (!reading)
        return;
    // QTEST compares against the named column of the current row, so the stored text must match
    // exactly, with whitespace already trimmed.
    QTEST(reading->latitude, "expectedLatitude");
    QTEST(reading->longitude, "expectedLongitude");
}

QTEST_GUILESS_MAIN(TestDeviceGpsReading)
#include "tst_device_gps_reading.moc"
