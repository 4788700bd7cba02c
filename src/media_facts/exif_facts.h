#pragma once

#include <QString>

namespace qvn::media_facts {

class FactList;

// Adds what the EXIF and XMP of the picture at `path` say (exiv2 reads JPEG,
// HEIC, PNG, WebP, TIFF and the camera raw formats built on TIFF): camera make
// and model, lens, software, capture time with its offset, GPS position, pixel
// size and orientation, each with the tag it came from. EXIF comes first; XMP
// fills only what EXIF left out. A file exiv2 cannot read adds a problem.
// Sets exiv2 up once per process (XMP toolkit, HEIC and AVIF, no log output).
void addPictureFacts(const QString &path, FactList &facts);

// The capture time of EXIF DateTimeOriginal ("2024:03:05 08:08:09") with the
// offset of OffsetTimeOriginal ("+01:00", may be empty), as ISO 8601 text
// ("2024-03-05T08:08:09+01:00", no offset when none is given); empty when the
// time is not a valid date and time (cameras with no clock write zeros).
QString exifCaptureTime(const QString &dateTime, const QString &offset);

// An XMP date ("2024-03-05T08:08:09.5+01:00", "2024-03-05T08:08Z") as ISO
// 8601 text to the second with its zone as above; empty for a date without a
// time or anything else.
QString xmpCaptureTime(const QString &date);

// An XMP GPS coordinate ("48,51.5022N", "2,17,40.1E") in signed degrees: a
// latitude (N or S, at most 90) or a longitude (E or W, at most 180); NaN for
// anything else.
double xmpCoordinate(const QString &text, bool latitude);

} // namespace qvn::media_facts
