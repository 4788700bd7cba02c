#include "viewer/media/picture_probe.h"

#include "viewer/imageformats/heif_file_type.h"
#include "viewer/imageformats/heif_image_error.h"
#include "viewer/imageformats/heif_picture.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

namespace qvn {

namespace {

static_assert(PictureProbe::maxPixels == HeifPicture::maxPixels,
              "one bound for every picture format");

// The verdict on a size read from the header.
PictureFacts judged(PictureFacts facts) {
    using enum PictureFacts::Verdict;
    const QSize size = facts.storedSize;
    if (!size.isValid() || size.isEmpty())
        facts.verdict = unreadable;
    else if (qint64(size.width()) * size.height() > PictureProbe::maxPixels)
        facts.verdict = tooLarge;
    else
        facts.verdict = decodable;
    return facts;
}

// Through the HEIF reader itself: it reads the boxes only, and says whether
// a picture it refuses is too large or damaged. Its size is already upright.
PictureFacts heifFacts(QIODevice *device) {
    PictureFacts facts;
    facts.format = QByteArrayLiteral("heic");
    try {
        const HeifPicture picture(device);
        facts.storedSize = facts.uprightSize = picture.size();
        return judged(facts);
    } catch (const HeifImageError &error) {
        facts.verdict = error.kind() == HeifImageError::Kind::tooLarge
                            ? PictureFacts::Verdict::tooLarge
                            : PictureFacts::Verdict::unreadable;
        return facts;
    }
}

// Through Qt's readers, found by the content. size() asks the reader for the
// size its header gives and answers nothing when the reader cannot tell
// without decoding; transformation() reads the JPEG's EXIF orientation.
PictureFacts qtFacts(QIODevice *device) {
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    PictureFacts facts;
    facts.format = reader.format();
    if (facts.format.isEmpty())
        return facts;
    facts.storedSize = reader.size();
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    facts.uprightSize = quarterTurn ? facts.storedSize.transposed() : facts.storedSize;
    return judged(facts);
}

} // namespace

PictureFacts PictureProbe::probe(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return probe(&file);
}

PictureFacts PictureProbe::probe(QIODevice *device) {
    if (!device || !device->isReadable())
        return {};
    return HeifFileType::matches(device) ? heifFacts(device) : qtFacts(device);
}

QString PictureProbe::unreadableText() {
    return tr("This picture cannot be shown here: it is damaged or in a format this viewer "
              "cannot read. Save the verified media to open it in another app.");
}

QString PictureProbe::refusalText(const PictureFacts &facts) {
    switch (facts.verdict) {
    case PictureFacts::Verdict::decodable:
        return {};
    case PictureFacts::Verdict::unreadable:
        return unreadableText();
    case PictureFacts::Verdict::tooLarge:
        break;
    }
    if (!facts.sizeKnown())
        return tr("This picture cannot be shown here: it is larger than this viewer opens. "
                  "Save the verified media to open it in another app.");
    return tr("This picture cannot be shown here: at %1 × %2 pixels it is larger than this "
              "viewer opens. Save the verified media to open it in another app.")
        .arg(facts.uprightSize.width())
        .arg(facts.uprightSize.height());
}

} // namespace qvn
