// Writes the sample packages of examples/ (see the README's "Samples"):
//   make_examples <folder>
// The media is drawn here; the packages are sealed and signed with the test
// support's writers and the test owner key, so none of them proves anything.
#include "mjpeg_avi.h"

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

using namespace qvn::test;

namespace {

// Every sample is sealed with this password and iteration count, so one password opens all four
// packages.
const QString password = QStringLiteral("quorvane sample");
constexpr qint64 iterations = 200000;

// Encodes the image into memory through a QBuffer and returns whatever save() wrote there. Quality
// runs from 0 to 100: the photos use 82 and the video frames use 70.
QByteArray jpeg(const QImage &image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A harbour at first light: sky, sun, water and a jetty; `boat` adds a boat.
QImage harbour(QSize size, qreal sunRise, bool boat) {
    // Every length is a fraction of the size, so the same scene draws at 640×400 and at 192×108.
    // The sea line sits at 62% of the height, and the sun's centre rises above it by 8% of the
    // height times sunRise. At 640×400 with sunRise 1, the centre is at y = 248 − 32 = 216, with
    // radius 36.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height(), sea = h * 0.62;
    QLinearGradient sky(0, 0, 0, sea);
    sky.setColorAt(0, QColor(0x1b, 0x2a, 0x4a));
    sky.setColorAt(1, QColor(0xf2, 0xa6, 0x6b));
    p.fillRect(QRectF(0, 0, w, sea), sky);
    p.setBrush(QColor(0xff, 0xd5, 0x8a));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.68, sea - h * 0.08 * sunRise), h * 0.09, h * 0.09);
    QLinearGradient water(0, sea, 0, h);
    water.setColorAt(0, QColor(0x3b, 0x4f, 0x6e));
    water.setColorAt(1, QColor(0x0d, 0x17, 0x26));
    p.fillRect(QRectF(0, sea, w, h - sea), water);
    // The jetty is a deck over the left 35% of the width, just above the sea line, with five posts
    // at 3%, 10%, 17%, 24% and 31% of the width.
    p.setBrush(QColor(0x2a, 0x1e, 0x16));
    p.drawRect(QRectF(0, sea - h * 0.02, w * 0.35, h * 0.03));
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(w * (0.03 + 0.07 * i), sea, w * 0.01, h * 0.1));
    // The hull is the only difference between the photo and its changed copy.
    if (boat) {
        QPainterPath hull;
        hull.moveTo(w * 0.45, sea + h * 0.05);
        hull.lineTo(w * 0.6, sea + h * 0.05);
        hull.lineTo(w * 0.57, sea + h * 0.09);
        hull.lineTo(w * 0.48, sea + h * 0.09);
        hull.closeSubpath();
        p.drawPath(hull);
    }
    return image;
}

// Twenty-four frames with sunRise stepping from 0 to 1 as i / 23, so the last frame shows the full
// sunrise; at 12 frames per second the clip lasts two seconds.
QByteArray tideClip() {
    const QSize size(192, 108);
    QList<QByteArray> frames;
    for (int i = 0; i < 24; ++i)
        frames << jpeg(harbour(size, i / 23.0, false), 70);
    return qvn::examples::mjpegAvi(frames, size.width(), size.height(), 12);
}

// Every photo package shares these fields; only the salt and the proof record come from the
// caller.
V1SealOptions v1Options(const QByteArray &salt, const QJsonObject &proof) {
    V1SealOptions options;
    options.password = password;
    options.iterations = iterations;
    options.salt = salt;
    options.title = QStringLiteral("Harbour at dawn");
    options.description = QStringLiteral("Low tide, first light.");
    options.proof = proof;
    return options;
}

// Fails on an open error or a short write and reports it on stderr; on success it prints the path
// and the byte count.
bool write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s (%lld bytes)\n", qPrintable(path), static_cast<long long>(bytes.size()));
    return true;
}

bool writeSamples(const QDir &dir) {
    const QByteArray photo = jpeg(harbour({640, 400}, 1, false), 82);
    const QString mime = QStringLiteral("image/jpeg");
    const QJsonObject record = signedProofRecord(sha256Hex(photo), photo.size(), mime);
    // Carries the same record as the match, but replacementMedia is set to the picture with the
    // boat, which the record's hash does not describe.
    V1SealOptions changed = v1Options("qvn-sample-salt2", record);
    changed.replacementMedia = jpeg(harbour({640, 400}, 1, true), 82);

    // A record for the same photo that names the test owner but is signed with another key.
    SignedRecordFields foreign;
    foreign.mediaSha256 = sha256Hex(photo);
    foreign.mediaLength = photo.size();
    foreign.mime = mime;
    foreign.privateKey = privateKeyOf(0x5eed5eed);
    foreign.ownerAddress = testOwnerAddress(); // names the owner, signed by someone else

    const QByteArray clip = tideClip();
    V2SealOptions video;
    video.password = password;
    video.iterations = iterations;
    video.salt = "qvn-sample-salt3";
    video.mime = QStringLiteral("video/x-msvideo");
    video.sealedMetadata = R"({"download_name":"tide_clip.avi","title":"Tide clip"})";
    // The clip's proof covers its own hash, its length and the AVI media type.
    video.proof = signedProofRecord(sha256Hex(clip), clip.size(), video.mime);

    // Each package gets its own salt. The && chain stops at the first failed write, so later files
    // are left unwritten.
    return write(dir.filePath("harbour-match.qvnproof"),
                 sealV1(photo, v1Options("qvn-sample-salt1", record)).bytes) &&
           write(dir.filePath("harbour-changed.qvnproof"), sealV1(photo, changed).bytes) &&
           write(dir.filePath("harbour-other-signer.qvnproof"),
                 sealV1(photo, v1Options("qvn-sample-salt4", signedProofRecord(foreign))).bytes) &&
           write(dir.filePath("tide-clip-match.qvnproof"), sealV2(clip, video).bytes);
}

} // namespace

// Exits with 2 on a wrong argument count, with 1 when the folder cannot be made or a package
// cannot be written, and with 0 otherwise; mkpath also creates any missing parent folders.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_examples <folder>\n");
        return 2;
    }
    const QDir dir(arguments[1]);
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(dir.path()));
        return 1;
    }
    return writeSamples(dir) ? 0 : 1;
}
