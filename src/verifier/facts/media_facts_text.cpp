/*
 * Holds the fixed English texts of the Media facts section and the formats for its values: labels
 * looked up by fact key, then times, positions, orientations, durations, audio formats, time
 * differences and distances. Each function depends only on its arguments. The label table is a
 * function-local static, built once on the first call. Numbers go through QString::arg without %L,
 * so their decimal point does not depend on the user's locale; distanceText is the one place that
 * asks for a fixed English grouping.
 */
#include "verifier/facts/media_facts_text.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace qvn {

QString mediaFactsHeading() {
    return QStringLiteral("Media facts");
}

QString mediaFactsLead() {
    return QStringLiteral("What the file itself says (not checked: the file's own metadata can be "
                          "edited by anyone).");
}

QString factComparisonsLead() {
    return QStringLiteral("Compared with the package: observations, not checks. They change "
                          "neither the File or Signature line nor the verdict.");
}

// A key missing from the table is its own label, so a fact this table does not know yet still
// shows with a label.
QString mediaFactLabel(QStringView key) {
    static const QHash<QString, QString> labels{{"mediaType", "Media type (from the bytes)"},
                                                {"cameraMake", "Camera make"},
                                                {"cameraModel", "Camera model"},
                                                {"lens", "Lens"},
                                                {"software", "Software"},
                                                {"captureTime", "Capture time"},
                                                {"creationTime", "Creation time"},
                                                {"gpsPosition", "GPS position"},
                                                {"pixelSize", "Pixel size"},
                                                {"orientation", "Orientation"},
                                                {"rotation", "Rotation"},
                                                {"duration", "Duration"},
                                                {"frameRate", "Frame rate"},
                                                {"container", "Container"},
                                                {"videoCodec", "Video codec"},
                                                {"audioCodec", "Audio codec"},
                                                {"audioFormat", "Audio"}};
    return labels.value(key.toString(), key.toString());
}

// The wall clock is printed as written, with no conversion by its offset; the offset is only
// appended.
QString fileTimeText(const FileTime &time) {
    const QString clock = time.wallClock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.offsetSeconds)
        return clock + QStringLiteral(" (no time zone)");
    // The sign is taken apart and the absolute value is split into hours and minutes, so no digit
    // group ever turns negative. For example, -16200 s gives 270 minutes, then 4 and 30, then
    // "-04:30".
    const int minutes = std::abs(*time.offsetSeconds) / 60;
    return QStringLiteral("%1 %2%3:%4")
        .arg(clock, *time.offsetSeconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Fixed notation with six decimals for both numbers, and a dot as the decimal point.
QString positionText(const GeoPosition &position) {
    return QStringLiteral("%1, %2")
        .arg(position.latitude, 0, 'f', 6)
        .arg(position.longitude, 0, 'f', 6);
}

// Only the EXIF values 1 to 8 have words; word index = value − 1. For example, 6 gives "rotate 90°
// clockwise (6)". Values such as 0 or 9 are shown as the bare number.
QString orientationText(int orientation) {
    static const char *const words[] = {"normal",
                                        "mirror horizontal",
                                        "rotate 180°",
                                        "mirror vertical",
                                        "mirror horizontal and rotate 270° clockwise",
                                        "rotate 90° clockwise",
                                        "mirror horizontal and rotate 90° clockwise",
                                        "rotate 270° clockwise"};
    if (orientation < 1 || orientation > 8)
        return QString::number(orientation);
    return QStringLiteral("%1 (%2)")
        .arg(QString::fromUtf8(words[orientation - 1]))
        .arg(orientation);
}

// Below a second the text is in ms, and a negative value lands there too. Below a minute it is
// seconds with one decimal: 2000 gives "2.0 s". Above that, whole seconds are kept and the rest is
// cut: 3725000 gives 3725 s, then "1 h 2 min 5 s". The minutes are taken mod 60 because hours are
// shown on their own.
QString durationText(qint64 milliseconds) {
    if (milliseconds < 1000)
        return QStringLiteral("%1 ms").arg(milliseconds);
    if (milliseconds < 60'000)
        return QStringLiteral("%1 s").arg(double(milliseconds) / 1000.0, 0, 'f', 1);
    const qint64 seconds = milliseconds / 1000;
    const QString minutes = QStringLiteral("%1 min %2 s").arg(seconds / 60 % 60).arg(seconds % 60);
    if (seconds < 3600)
        return minutes;
    return QStringLiteral("%1 h %2").arg(seconds / 3600).arg(minutes);
}

// A value that is not a number (null, missing, text) leaves its part out; with neither part the
// result is empty. Fractions are cut by the qint64 cast.
QString audioFormatText(const QJsonValue &sampleRate, const QJsonValue &channels) {
    QStringList parts;
    if (sampleRate.isDouble())
        parts << QStringLiteral("%1 Hz").arg(qint64(sampleRate.toDouble()));
    if (channels.isDouble()) {
        const qint64 count = qint64(channels.toDouble());
        parts << (count == 1 ? QStringLiteral("1 channel")
                             : QStringLiteral("%1 channels").arg(count));
    }
    return parts.join(QStringLiteral(", "));
}

// Leftover seconds are dropped, and minutes are dropped once there are days. For example, 11000 s
// is 183 minutes, giving "3 h 3 min". 100000 s is 1666 minutes, so 1 day and 27 % 24 = 3 hours,
// giving "1 day 3 h". Anything under 60 s gives "0 min".
QString timeDifferenceText(qint64 seconds) {
    const qint64 minutes = std::llabs(seconds) / 60;
    const qint64 days = minutes / (24 * 60);
    const qint64 hours = minutes / 60 % 24;
    if (days > 0) {
        const QString dayText =
            days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
        return hours ? QStringLiteral("%1 %2 h").arg(dayText).arg(hours) : dayText;
    }
    if (hours > 0)
        return minutes % 60 ? QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60)
                            : QStringLiteral("%1 h").arg(hours);
    return QStringLiteral("%1 min").arg(minutes);
}

// 3400 gives "3.4 km". 1234000 is rounded to 1234 km and grouped in the fixed en_US style as
// "1,234 km", so the separator never depends on the user's locale.
QString distanceText(double metres) {
    if (metres < 1000)
        return QStringLiteral("%1 m").arg(qint64(std::lround(metres)));
    if (metres < 100'000)
        return QStringLiteral("%1 km").arg(metres / 1000.0, 0, 'f', 1);
    return QStringLiteral("%1 km").arg(QLocale(QLocale::English, QLocale::UnitedStates)
                                           .toString(qint64(std::lround(metres / 1000))));
}

} // namespace qvn
