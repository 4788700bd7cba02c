/*
 * Times the decoding of a 12-megapixel HEIC grid built for the run. A photo-like picture is drawn
 * from a fixed seed and coded once to a file. Each run then decodes it tile by tile and with the
 * default number of decoding threads, in alternating order. It also reads the file scaled for the
 * media panel through QImageReader. The medians go into the report in milliseconds, along with the
 * gain of threads over one tile at a time.
 */
#include "heif_decode.h"

#include "process_run.h"
#include "stopwatch.h"

#include "support/heif_grid.h"
#include "viewer/imageformats/heif_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

namespace qvn::bench {
namespace {

// A picture with a photo's detail: soft gradients, shapes and fine noise,
// so that its coded data is about a phone photo's (about 4 bits a pixel).
QImage photoLikePicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(70, 120, 190));
    sky.setColorAt(0.55, QColor(200, 210, 225));
    sky.setColorAt(1, QColor(60, 80, 50));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    quint32 seed = 12345;
    // A 32-bit linear congruential step from a fixed seed, wrapping modulo 2^32, so every run
    // codes the same picture.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 400; ++i) {
        const QPointF centre(next() % size.width(), next() % size.height());
        // Blob radii run from 20 to 319 pixels. Hues run from 0 to 359, fading from alpha 180 at
        // the centre to transparent at the edge.
        const qreal radius = 20 + next() % 300;
        QRadialGradient blob(centre, radius);
        blob.setColorAt(0, QColor::fromHsv(int(next() % 360), 120, 200, 180));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(blob);
        painter.drawEllipse(centre, radius, radius);
    }
    // The painter is ended before the pixels are edited through scanLine.
    painter.end();
    // A sensor's fine noise: most of a photo's coded bits.
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The top two bits give 0 to 3, so each pixel moves by −2 to +1, by the same amount on
            // all three channels, clamped to 0..255.
            const int n = int(next() >> 30) - 2;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255),
                           qBound(0, qBlue(p) + n, 255));
        }
    }
    return image;
}

// A phone's 12-megapixel photo: 4032 x 3024, 8 x 6 tiles.
const QSize photoSize(4032, 3024);
// The longest side the media panel decodes a picture at.
constexpr int panelSide = 2048;

QString writeGrid(const QString &directory) {
    std::printf("Coding a %d x %d HEIC grid ...\n", photoSize.width(), photoSize.height());
    std::fflush(stdout);
    const QByteArray bytes = test::heicGrid(photoLikePicture(photoSize));
    // An empty result is taken to mean that this libheif cannot encode HEVC.
    if (bytes.isEmpty())
        die(QStringLiteral("libheif here cannot encode HEVC"));
    const QString path = directory + QStringLiteral("/photo-grid.heic");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        die(QStringLiteral("cannot write %1").arg(path));
    return path;
}

// The boxes read and the picture decoded to RGBX, as the reader does it.
void decode(const QString &path, int threads) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(path));
    HeifPicture picture(&file);
    // Zero threads is the run reported as tiles one at a time.
    picture.setDecodingThreads(threads);
    // A decode to any size other than 4032 x 3024 aborts the bench.
    if (picture.decode().size() != photoSize)
        die(QStringLiteral("the HEIC grid decoded to another size"));
}

// As the media panel has it read: found by content, scaled to its side.
void readForPanel(const QString &path) {
    QImageReader reader(path);
    // 4032 x 3024 scaled to fit within 2048 while keeping the aspect ratio gives 2048 x 1536.
    reader.setScaledSize(photoSize.scaled(panelSide, panelSide, Qt::KeepAspectRatio));
    if (reader.read().isNull())
        die(QStringLiteral("QImageReader could not read the HEIC grid: %1")
                .arg(reader.errorString()));
}

// Wall and processor times of one kind of run.
struct Samples {
    std::vector<double> wall, processor;

    void add(const Timing &timing) {
        wall.push_back(timing.wall);
        processor.push_back(timing.processor);
    }
};

Figure milliseconds(const QString &key, const QString &label, const Samples &runs) {
    // Median wall time in ms; the note gives the run count and the median processor time rounded
    // to whole ms.
    return {key,
            label,
            median(runs.wall) * 1000,
            "ms",
            {},
            {},
            QStringLiteral("median of %1; processor %2 ms")
                .arg(runs.wall.size())
                .arg(median(runs.processor) * 1000, 0, 'f', 0)};
}

} // namespace

void benchHeifDecode(BenchReport &report, const QString &directory, int runs) {
    // The grid is coded and written once, outside every timing.
    const QString path = writeGrid(directory);
    const int threads = HeifPicture::defaultDecodingThreads();
    Samples serial, threaded, panel;
    for (int run = 0; run < runs; ++run) {
        const auto one = [&] { serial.add(timingOf([&] { decode(path, 0); })); };
        const auto many = [&] { threaded.add(timingOf([&] { decode(path, threads); })); };
        // Odd runs decode tile by tile first and even runs with threads first; the panel read
        // always comes last.
        if (run % 2) {
            one();
            many();
        } else {
            many();
            one();
        }
        panel.add(timingOf([&] { readForPanel(path); }));
    }
    const QString grid =
        QStringLiteral("HEIC 12 MP grid (%1 KiB) decode").arg(QFileInfo(path).size() / 1024);
    report.add(milliseconds("heif.grid_decode_serial", grid + ", tiles one at a time", serial));
    report.add(milliseconds("heif.grid_decode_threads",
                            grid + QStringLiteral(", %1 decoding threads").arg(threads), threaded));
    // Serial over threaded medians: 900 ms against 300 ms gives 3x.
    report.add({"heif.grid_threads_gain",
                "HEIC grid decode, threads vs one at a time",
                median(serial.wall) / median(threaded.wall),
                "x",
                {},
                {},
                {}});
    report.add(milliseconds(
        "heif.panel_read",
        QStringLiteral("HEIC 12 MP grid through QImageReader at %1 px").arg(panelSide), panel));
}

} // namespace qvn::bench
