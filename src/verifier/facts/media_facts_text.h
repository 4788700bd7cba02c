#pragma once

#include "verifier/facts/media_facts.h"

#include <QJsonValue>
#include <QString>
#include <QStringView>

// The words of the "Media facts" section: its heading and lead lines, the
// label of each fact and the formats of its values. Facts are what a file
// says about itself, never checked: the texts say "the file says", never
// "verified".
namespace qvn {

// "Media facts"
QString mediaFactsHeading();
// "What the file itself says (not checked: the file's own metadata can be
// edited by anyone)."
QString mediaFactsLead();
// "Compared with the package: observations, not checks. They change neither
// the File or Signature line nor the verdict."
QString factComparisonsLead();

// "Camera make" for "cameraMake"; the key itself for a key it does not know.
QString mediaFactLabel(QStringView key);

// "2024-03-05 08:08:09 +01:00", or "2024-03-05 08:08:09 (no time zone)".
QString fileTimeText(const FileTime &time);
// "48.858370, 2.294481"
QString positionText(const GeoPosition &position);
// The EXIF orientation in words with its value: "rotate 90° clockwise (6)".
QString orientationText(int orientation);
// "850 ms", "2.0 s", "1 min 5 s", "1 h 2 min 5 s"
QString durationText(qint64 milliseconds);
// "48000 Hz, 2 channels"; either part may be missing (a null value).
QString audioFormatText(const QJsonValue &sampleRate, const QJsonValue &channels);
// A time difference in whole minutes and up: "2 min", "3 h 2 min", "3 h",
// "1 day 4 h", "12 days"; its sign is ignored.
QString timeDifferenceText(qint64 seconds);
// "38 m", "3.4 km", "1,234 km"
QString distanceText(double metres);

} // namespace qvn
