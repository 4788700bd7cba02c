/*
 * Reads a picture's EXIF and XMP through exiv2 and turns chosen tags into facts on a FactList,
 * each labelled with the tag it came from. addPictureFacts sets exiv2 up once per process, opens
 * the file and reads its metadata. addAll then runs one adder per fact, and each adder tries EXIF
 * first and turns to XMP only when EXIF gave nothing usable. The public parsers exifCaptureTime,
 * xmpCaptureTime and xmpCoordinate normalise dates and coordinates, and a value that fails to
 * parse is dropped rather than reported. An exception from exiv2 becomes one problem, and the
 * facts added before it stay.
 */
#include "media_facts/exif_facts.h"

#include "media_facts/fact_list.h"

#include <QDateTime>
#include <QRegularExpression>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace qvn::media_facts {

namespace {

// Marks a coordinate that could not be read. Callers test it with std::isnan, and
// FactList::addNumber drops any non-finite value anyway.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// exiv2 gives its values as std::string, and they are taken as UTF-8.
QString valueText(const Exiv2::Metadatum &datum) {
    return QString::fromUtf8(datum.toString().c_str());
}

// The value of the first of `keys` present in `data`, with that key; empty when none is.
template <typename Data, typename Key>
std::pair<QString, const char *>
firstText(const Data &data, std::initializer_list<std::pair<const char *, const char *>> keys) {
    // Keys are tried in the order listed, so an earlier key wins. A key whose value holds only
    // white space or control characters trims to empty, and then the next key is tried.
    for (const auto &[key, source] : keys) {
        const auto found = data.findKey(Key(key));
        if (found != data.end()) {
            const QString text = boundedText(valueText(*found));
            if (!text.isEmpty())
                return {text, source};
        }
    }
    // The null source goes with the empty text, and callers check the text before they use the
    // source.
    return {QString(), nullptr};
}

void addText(FactList &facts, const char *key, const Exiv2::ExifData &exif,
             std::initializer_list<std::pair<const char *, const char *>> exifKeys,
             const Exiv2::XmpData &xmp,
             std::initializer_list<std::pair<const char *, const char *>> xmpKeys) {
    // XMP is looked at only when no EXIF key gave text, so EXIF wins whenever both are set.
    auto [text, source] = firstText<Exiv2::ExifData, Exiv2::ExifKey>(exif, exifKeys);
    if (text.isEmpty())
        std::tie(text, source) = firstText<Exiv2::XmpData, Exiv2::XmpKey>(xmp, xmpKeys);
    if (!text.isEmpty())
        facts.addText(key, text, source);
}

// Unlike firstText, this returns the bounded text even when it is empty, and an empty string for a
// missing key. Both capture-time parsers treat either case as no value.
QString exifText(const Exiv2::ExifData &exif, const char *key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? QString() : boundedText(valueText(*found));
}

// EXIF wins here. DateTimeOriginal "2024:03:05 08:08:09" with OffsetTimeOriginal "+01:00" gives
// "2024-03-05T08:08:09+01:00". The XMP dates are tried only when that gives nothing,
// exif:DateTimeOriginal before photoshop:DateCreated.
void addCaptureTime(FactList &facts, const Exiv2::ExifData &exif, const Exiv2::XmpData &xmp) {
    const QString offset = exifText(exif, "Exif.Photo.OffsetTimeOriginal");
    QString time = exifCaptureTime(exifText(exif, "Exif.Photo.DateTimeOriginal"), offset);
    if (!time.isEmpty()) {
        // The text is 19 characters without an offset and 25 with one, so its length tells which
        // tags the source names.
        facts.addText("captureTime", time,
                      time.size() > 19 ? "EXIF DateTimeOriginal and OffsetTimeOriginal"
                                       : "EXIF DateTimeOriginal");
        return;
    }
    for (const auto &[key, source] :
         {std::pair{"Xmp.exif.DateTimeOriginal", "XMP exif:DateTimeOriginal"},
          std::pair{"Xmp.photoshop.DateCreated", "XMP photoshop:DateCreated"}}) {
        const auto found = xmp.findKey(Exiv2::XmpKey(key));
        if (found == xmp.end())
            continue;
        // An XMP value that fails to parse does not end the search; the next key is tried.
        time = xmpCaptureTime(boundedText(valueText(*found)));
        if (!time.isEmpty()) {
            facts.addText("captureTime", time, source);
            return;
        }
    }
}

// Degrees, minutes and seconds as three unsigned rationals; none for anything else.
std::optional<double> exifDegrees(const Exiv2::Exifdatum &datum) {
    // EXIF stores degrees, minutes and seconds as three rationals. For example, 48/1, 51/1 and
    // 3006/100 give 48 + 51/60 + 30.06/3600 = 48.85835.
    if (datum.count() != 3)
        return std::nullopt;
    double degrees = 0;
    double unit = 1;
    // unit goes 1, 60, 3600, so each part is divided down to degrees.
    for (long i = 0; i < 3; ++i, unit *= 60) {
        const Exiv2::Rational part = datum.toRational(i);
        // A negative numerator, or a zero or negative denominator, rejects the whole value, which
        // also keeps division by zero out.
        if (part.first < 0 || part.second <= 0)
            return std::nullopt;
        degrees += double(part.first) / double(part.second) / unit;
    }
    return degrees;
}

// A signed coordinate from its EXIF value and reference ("N" or "S", "E" or "W").
double exifCoordinate(const Exiv2::ExifData &exif, const char *valueKey, const char *refKey,
                      char negative, double limit) {
    const auto value = exif.findKey(Exiv2::ExifKey(valueKey));
    // The reference is upper-cased so that "s" counts as "S", and it must be exactly one
    // character.
    const QString ref = exifText(exif, refKey).toUpper();
    if (value == exif.end() || ref.size() != 1)
        return notANumber;
    const std::optional<double> degrees = exifDegrees(*value);
    // A value past 90 for a latitude, or past 180 for a longitude, is rejected.
    if (!degrees || *degrees > limit)
        return notANumber;
    // Only the given letter makes the value negative; any other single character leaves it
    // positive.
    return ref.at(0) == QLatin1Char(negative) ? -*degrees : *degrees;
}

void addPosition(FactList &facts, const Exiv2::ExifData &exif, const Exiv2::XmpData &xmp) {
    double latitude =
        exifCoordinate(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S', 90);
    double longitude =
        exifCoordinate(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W', 180);
    const char *source = "EXIF GPSLatitude and GPSLongitude";
    // If either EXIF coordinate failed, both are taken from XMP, so latitude and longitude never
    // come from different tags.
    if (std::isnan(latitude) || std::isnan(longitude)) {
        const auto lat = xmp.findKey(Exiv2::XmpKey("Xmp.exif.GPSLatitude"));
        const auto lon = xmp.findKey(Exiv2::XmpKey("Xmp.exif.GPSLongitude"));
        if (lat == xmp.end() || lon == xmp.end())
            return;
        latitude = xmpCoordinate(boundedText(valueText(*lat)), true);
        longitude = xmpCoordinate(boundedText(valueText(*lon)), false);
        source = "XMP exif:GPSLatitude and exif:GPSLongitude";
    }
    // Both halves must be numbers, otherwise the position is left out.
    if (std::isnan(latitude) || std::isnan(longitude))
        return;
    facts.addNumber("gpsLatitude", latitude, source);
    facts.addNumber("gpsLongitude", longitude, source);
}

std::optional<long> exifInteger(const Exiv2::ExifData &exif, const char *key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    // With several components, only the first is used.
    if (found == exif.end() || found->count() < 1)
        return std::nullopt;
    return found->toLong(0);
}

void addPixelSize(FactList &facts, const Exiv2::Image &image, const Exiv2::ExifData &exif) {
    // The size exiv2 reads from the image header is preferred over the EXIF PixelXDimension and
    // PixelYDimension tags; both of its values must be positive.
    if (image.pixelWidth() > 0 && image.pixelHeight() > 0) {
        facts.addInteger("pixelWidth", image.pixelWidth(), "image header");
        facts.addInteger("pixelHeight", image.pixelHeight(), "image header");
        return;
    }
    const std::optional<long> width = exifInteger(exif, "Exif.Photo.PixelXDimension");
    const std::optional<long> height = exifInteger(exif, "Exif.Photo.PixelYDimension");
    // Both dimensions must be present and positive, or neither is added.
    if (width && height && *width > 0 && *height > 0) {
        facts.addInteger("pixelWidth", *width, "EXIF PixelXDimension");
        facts.addInteger("pixelHeight", *height, "EXIF PixelYDimension");
    }
}

void addOrientation(FactList &facts, const Exiv2::ExifData &exif, const Exiv2::XmpData &xmp) {
    std::optional<long> orientation = exifInteger(exif, "Exif.Image.Orientation");
    const char *source = "EXIF Orientation";
    if (!orientation) {
        const auto found = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        bool ok = false;
        // A missing XMP key leaves ok false, so orientation stays empty.
        const long value = found == xmp.end() ? 0 : valueText(*found).trimmed().toLong(&ok);
        if (ok)
            orientation = value;
        // The source is set even when XMP had no value, but it is used only when an orientation
        // was found.
        source = "XMP tiff:Orientation";
    }
    // Only 1 to 8, the orientation values EXIF defines, are kept.
    if (orientation && *orientation >= 1 && *orientation <= 8)
        facts.addInteger("orientation", *orientation, source);
}

// The order of these calls is the order of the facts in the JSON.
void addAll(FactList &facts, const Exiv2::Image &image) {
    const Exiv2::ExifData &exif = image.exifData();
    const Exiv2::XmpData &xmp = image.xmpData();
    addText(facts, "cameraMake", exif, {{"Exif.Image.Make", "EXIF Make"}}, xmp,
            {{"Xmp.tiff.Make", "XMP tiff:Make"}});
    addText(facts, "cameraModel", exif, {{"Exif.Image.Model", "EXIF Model"}}, xmp,
            {{"Xmp.tiff.Model", "XMP tiff:Model"}});
    addText(facts, "lens", exif, {{"Exif.Photo.LensModel", "EXIF LensModel"}}, xmp,
            {{"Xmp.exifEX.LensModel", "XMP exifEX:LensModel"}, {"Xmp.aux.Lens", "XMP aux:Lens"}});
    addText(facts, "software", exif, {{"Exif.Image.Software", "EXIF Software"}}, xmp,
            {{"Xmp.xmp.CreatorTool", "XMP xmp:CreatorTool"}});
    addCaptureTime(facts, exif, xmp);
    addPosition(facts, exif, xmp);
    addPixelSize(facts, image, exif);
    addOrientation(facts, exif, xmp);
}

} // namespace

QString exifCaptureTime(const QString &dateTime, const QString &offset) {
    // This accepts offsets from -14:59 to +14:59 in ±HH:MM form. An offset that does not match is
    // left off, and the time is still kept.
    static const QRegularExpression offsetPattern(QStringLiteral("^[+-](0\\d|1[0-4]):[0-5]\\d$"));
    // Only the first 19 characters are parsed, so any text after the seconds is ignored. A zeroed
    // "0000:00:00 00:00:00" is invalid and gives an empty string.
    const QDateTime time =
        QDateTime::fromString(dateTime.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!time.isValid())
        return QString();
    // The date's colons become hyphens, and the space between date and time becomes "T".
    QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (offsetPattern.match(offset).hasMatch())
        text += offset;
    return text;
}

QString xmpCaptureTime(const QString &date) {
    // The groups are the date, hours and minutes, optional seconds, an optional fraction and an
    // optional zone.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T(\\d{2}:\\d{2})(:\\d{2})?(\\.\\d+)?"
                       "(Z|[+-](?:0\\d|1[0-4]):[0-5]\\d)?$"));
    const QRegularExpressionMatch match = pattern.match(date);
    if (!match.hasMatch())
        return QString();
    // Missing seconds become ":00" and any fraction is dropped, so "2024-03-05T08:08Z" becomes
    // "2024-03-05T08:08:00+00:00".
    const QString local = match.captured(1) + QLatin1Char('T') + match.captured(2) +
                          (match.captured(3).isEmpty() ? QStringLiteral(":00") : match.captured(3));
    // The pattern checks only digit counts; this parse is what rejects a month 13 or a day 32.
    if (!QDateTime::fromString(local, Qt::ISODate).isValid())
        return QString();
    const QString zone = match.captured(5);
    // "Z" becomes "+00:00". With no zone, the local time is given without an offset.
    return local + (zone == QLatin1String("Z") ? QStringLiteral("+00:00") : zone);
}

double xmpCoordinate(const QString &text, bool latitude) {
    // The text is degrees, then minutes with up to nine decimals, then optional seconds, then one
    // hemisphere letter, with no spaces anywhere.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{1,3}),(\\d{1,2}(?:\\.\\d{1,9})?)(?:,(\\d{1,2}(?:\\.\\d{1,9})?))?([NSEW])$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return notANumber;
    // "2,17,40.1E" gives 2 + 17/60 + 40.1/3600 ≈ 2.29447. A missing seconds group reads as 0, so
    // "48,51.5022N" gives 48.85837.
    const double degrees = match.captured(1).toDouble() + match.captured(2).toDouble() / 60 +
                           match.captured(3).toDouble() / 3600;
    const QChar hemisphere = match.captured(4).at(0);
    // north is true for either latitude letter, N or S. It must agree with what the caller asked
    // for, so "E" given as a latitude is rejected.
    const bool north = hemisphere == u'N' || hemisphere == u'S';
    if (north != latitude || degrees > (latitude ? 90 : 180))
        return notANumber;
    // S and W make the value negative.
    return hemisphere == u'S' || hemisphere == u'W' ? -degrees : degrees;
}

void addPictureFacts(const QString &path, FactList &facts) {
    // A function-local static runs its initialiser once per process, and C++ makes that first run
    // thread-safe.
    static const bool initialised = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
        return true;
    }();
    // The flag exists only to hold the one-time setup.
    Q_UNUSED(initialised);
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString(), false);
        // If exiv2 has no reader for the file, no facts and no problem are added.
        if (!image.get())
            return;
        // An exception from open or readMetadata lands in the catch, and facts added before it
        // stay in the list.
        image->readMetadata();
        addAll(facts, *image);
    } catch (const std::exception &error) {
        facts.addProblem(QStringLiteral("exiv2: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace qvn::media_facts
