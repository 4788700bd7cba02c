/*
 * Presents the session's verified media to the views: title, description, kind, file URL, picture
 * sizes and a playback controller. refresh rereads everything only when the session's media serial
 * changes. It clears the player first, then probes a picture's header before any decode, or gives
 * video and audio to the player. Picture decode sizes are derived on demand from the probed size
 * and a maximum side.
 */
#include "viewer/models/media_model.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/session/viewer_session.h"
#include "viewer/media/picture_probe.h"
#include "viewer/media/playback_controller.h"
#include "viewer/models/session_follow.h"

#include <QUrl>

namespace qvn {

MediaModel::MediaModel(ViewerSession &session, QObject *parent)
    : QObject(parent), m_session(&session), m_playback(new PlaybackController(this)) {
    followSession(*m_session, this, &MediaModel::refresh);
}

QString MediaModel::unsupportedText() {
    return tr("This viewer does not play this file type. Save the verified media to "
              "open it in another app.");
}

QString MediaModel::undecodableText() {
    return tr("This picture cannot be shown here: it is damaged or in a format this viewer "
              "cannot read. Save the verified media to open it in another app.");
}

QString MediaModel::decodingText() {
    return tr("Decoding the picture…");
}

// A MIME type of "image/png" gives Image; an empty or unlisted type gives Other.
MediaModel::MediaKind MediaModel::kindFor(const QString &mime) {
    if (mime.startsWith(QLatin1String("image/")))
        return MediaKind::Image;
    if (mime.startsWith(QLatin1String("video/")))
        return MediaKind::Video;
    if (mime.startsWith(QLatin1String("audio/")))
        return MediaKind::Audio;
    return MediaKind::Other;
}

// Examples with maxSide 2048: 8000x2000 shrinks to 2048x512; 1000x800 is kept; an empty size gives
// 2048x2048; 10000x1 scales to a height of 0, which expandedTo raises to 1.
QSize MediaModel::boundedDecodeSize(QSize natural, int maxSide) {
    if (natural.isEmpty())
        return QSize(maxSide, maxSide);
    if (natural.width() <= maxSide && natural.height() <= maxSide)
        return natural;
    return natural.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Reads the media anew when the session keeps other media (or none).
void MediaModel::refresh() {
    // An unchanged serial leaves the title, sizes and player as they are.
    const quint64 serial = m_session->verifiedMediaSerial();
    if (serial == m_serial)
        return;
    m_serial = serial;
    // The previous clip is dropped first, so neither a picture nor missing media leaves the old
    // video or audio loaded.
    m_playback->setClip(QString(), PlaybackController::Track::video);
    const auto &media = m_session->verifiedMedia();
    if (!media) {
        m_title.clear();
        m_description.clear();
        m_kind = MediaKind::None;
        m_source.clear();
        m_pictureSize = QSize();
        m_pictureRefusal.clear();
        m_uprightSize = QSize();
        emit mediaChanged();
        return;
    }
    // The title and description are cut to their limits before they are made safe to display.
    m_title = displaySafeText(boundedForDisplay(media->title, maxTitleCharacters));
    m_description =
        displaySafeText(boundedForDisplay(media->description, maxDescriptionCharacters), true);
    m_kind = kindFor(media->preview.mime);
    m_source = QUrl::fromLocalFile(media->path).toString();
    // Read from the header only, before anything decodes the picture.
    const PictureFacts picture =
        m_kind == MediaKind::Image ? PictureProbe::probe(media->path) : PictureFacts();
    // Both sizes stay empty when the probe does not allow decoding.
    m_pictureSize = picture.mayDecode() ? picture.storedSize : QSize();
    m_uprightSize = picture.mayDecode() ? picture.uprightSize : QSize();
    // Only pictures get a refusal; for other kinds pictureAllowed is already false because of the
    // kind.
    m_pictureRefusal = m_kind == MediaKind::Image ? PictureProbe::refusalText(picture) : QString();
    // Audio and video share the controller and differ only in the track they ask for.
    if (m_kind == MediaKind::Video || m_kind == MediaKind::Audio)
        m_playback->setClip(media->path, m_kind == MediaKind::Video
                                             ? PlaybackController::Track::video
                                             : PlaybackController::Track::audio);
    emit mediaChanged();
}

// With no media, or with a kind that is not video or audio, nothing plays.
void MediaModel::play() {
    const auto &media = m_session->verifiedMedia();
    if (!media)
        return;
    if (m_kind == MediaKind::Video)
        m_playback->play(media->path, PlaybackController::Track::video);
    else if (m_kind == MediaKind::Audio)
        m_playback->play(media->path, PlaybackController::Track::audio);
}

void MediaModel::release() {
    m_playback->release();
}

} // namespace qvn
