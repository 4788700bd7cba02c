/*
 * Finds a file's media type from its first bytes, sends the file to the picture reader or (when
 * allowed) the stream reader, and writes the result. The FactList gets its media type before any
 * reader runs, so a file a reader cannot read still yields its type, together with a problem.
 */
#include "media_facts/media_scan.h"

#include "media_facts/exif_facts.h"
#include "media_facts/fact_list.h"
#include "media_facts/stream_facts.h"

#include <QFile>
#include <QMimeDatabase>

namespace qvn::media_facts {

namespace {

// Enough of the start of a file for every magic rule of the shared MIME database.
constexpr qint64 sniffLength = 64 * 1024;

QString mediaTypeOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the first 64 KiB are sniffed, and the file's name plays no part.
    return QMimeDatabase().mimeTypeForData(file.read(sniffLength)).name();
}

} // namespace

bool isPictureType(const QString &mediaType) {
    return mediaType.startsWith(QLatin1String("image/"));
}

bool isStreamType(const QString &mediaType) {
    return mediaType.startsWith(QLatin1String("video/")) ||
           mediaType.startsWith(QLatin1String("audio/")) ||
           mediaType == QLatin1String("application/ogg") ||
           mediaType == QLatin1String("application/x-matroska");
}

QByteArray scanMediaFile(const QString &path, Readers readers) {
    FactList facts;
    const QString mediaType = mediaTypeOf(path);
    // An empty type means the file could not be opened, and the JSON then carries only this
    // problem.
    if (mediaType.isEmpty()) {
        facts.addProblem(QStringLiteral("the file cannot be opened"));
        return facts.toJson();
    }
    facts.setMediaType(mediaType);
    // Pictures always go to exiv2. Streams go to GStreamer only with Readers::all, and every other
    // type keeps just its media type.
    if (isPictureType(mediaType))
        addPictureFacts(path, facts);
    else if (isStreamType(mediaType) && readers == Readers::all)
        addStreamFacts(path, facts, discovererTimeoutMilliseconds);
    return facts.toJson();
}

} // namespace qvn::media_facts
