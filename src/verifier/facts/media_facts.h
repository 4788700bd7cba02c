#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace qvn {

// One thing a media file says about itself, with where it says it.
struct MediaFact {
    // Stable, for code and JSON: "mediaType", "cameraMake", "cameraModel",
    // "lens", "software", "captureTime", "creationTime", "gpsPosition",
    // "pixelSize", "orientation", "rotation", "duration", "frameRate",
    // "container", "videoCodec", "audioCodec", "audioFormat".
    QString key;
    // For people: "Camera make".
    QString label;
    // For display: the file's text made safe to show, numbers formatted
    // ("4032 × 3024", "48.858370, 2.294481", "2024-03-05 08:08:09 +01:00").
    QString value;
    // For machines: the value as read (text or number; the GPS position and
    // the pixel size are objects: {"latitude", "longitude"}, {"width",
    // "height"}; the duration is in milliseconds).
    QJsonValue raw;
    // Where in the file it was read: "EXIF Make", "XMP exif:DateTimeOriginal",
    // "image header", "container tag datetime", "file contents".
    QString source;

    friend bool operator==(const MediaFact &, const MediaFact &) = default;
};

// A time that a file gives: the clock reading as written, and its offset from
// UTC when the file says it.
struct FileTime {
    QString key;                      // "captureTime" or "creationTime"
    QDateTime wallClock;              // the reading as written, held with Qt::UTC
    std::optional<int> offsetSeconds; // none: the file gives no zone
    std::optional<QDateTime> utc() const;

    friend bool operator==(const FileTime &, const FileTime &) = default;
};

struct GeoPosition {
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive

    friend bool operator==(const GeoPosition &, const GeoPosition &) = default;
};

// What one media file says about itself (qvn-media-facts' answer), for the
// "Media facts" section: nothing of it is checked, and anyone can edit it. A
// plain value; reading it is pure and thread-safe.
struct MediaFacts {
    QString mediaType; // found from the file's bytes; empty when unknown
    QList<MediaFact> entries;
    std::optional<FileTime> time; // the capture time, else the container's creation time
    std::optional<GeoPosition> position;
    // Where a reader gave up on the file, in its own words ("exiv2: ...").
    QStringList problems;

    // Reads the answer of qvn-media-facts (see media_facts/fact_list.h) with
    // the strict JSON reader. Facts it does not know are left out. Raises
    // FormatError when the answer is not JSON of that shape.
    static MediaFacts fromReaderAnswer(QByteArrayView answer);

    // The entry with `key`, or null.
    const MediaFact *find(QStringView key) const;

    friend bool operator==(const MediaFacts &, const MediaFacts &) = default;

private:
    static MediaFacts _fromReaderAnswer(QByteArrayView answer);
};

// The longest text of a file shown; longer ones are cut with "…".
inline constexpr qsizetype maxFactCharacters = 200;

} // namespace qvn
