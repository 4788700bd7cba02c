#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QSize>
#include <QString>

class QIODevice;

namespace qvn {

// What a picture file's header says, read without decoding a pixel.
struct PictureFacts {
    enum class Verdict {
        decodable,  // the size is known, not empty and within PictureProbe::maxPixels
        tooLarge,   // over maxPixels, or over a bound its reader refuses to go past
        unreadable, // no reader knows the content, or none reads its size from the header
    };

    // The reader's name for the format ("jpeg", "png", "heic"); empty when
    // no reader recognises the content.
    QByteArray format;
    // The size the file stores; invalid when it cannot be read from the header.
    QSize storedSize;
    // The size shown once the picture is upright: a JPEG whose EXIF
    // orientation turns it by a quarter has its sides swapped; a HEIF
    // picture is upright as stored (its reader turns it itself).
    QSize uprightSize;
    Verdict verdict = Verdict::unreadable;

    bool sizeKnown() const { return storedSize.isValid(); }
    bool mayDecode() const { return verdict == Verdict::decodable; }
};

// Reads a picture's size and format from its header before anything decodes
// it, and decides whether it may be decoded at all. Decoders bound only the
// picture they hand back: a progressive JPEG that claims 30000 x 30000 makes
// libjpeg hold every coefficient of the full picture (gigabytes) even when a
// small scaled copy is asked for. So nothing decodes a picture unless the
// probe allowed it. Reads a few kilobytes at most (the HEIF boxes, the JPEG
// markers up to the first scan); stateless and safe from any thread.
class PictureProbe {
    Q_DECLARE_TR_FUNCTIONS(PictureProbe)

public:
    // The most pixels a picture may have: 256 MiB as RGBA, Qt's own default
    // limit for one image and the HEIF reader's bound. A 48-megapixel phone
    // photo (8064 x 6048) fits.
    static constexpr qint64 maxPixels = qint64(1) << 26;

    // A file that cannot be opened is unreadable.
    static PictureFacts probe(const QString &path);
    // Reads from the device's position on; the device must be open for reading.
    static PictureFacts probe(QIODevice *device);

    // The sentence the media panel shows instead of a refused picture, for
    // either refusal; empty for a decodable one.
    static QString refusalText(const PictureFacts &facts);
    // The sentence for a picture that cannot be read: damaged, or in a format
    // no reader here knows.
    static QString unreadableText();
};

} // namespace qvn
