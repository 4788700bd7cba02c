#include "viewer/playback_controller.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QSize>
#include <QUrl>
#include <QVideoSink>

namespace qvn {

namespace {

// Stops a player and lets it go without waiting; it reports nothing more.
void disposePlayer(QMediaPlayer *player, QObject *listener) {
    if (!player)
        return;
    player->disconnect(listener);
    // Detach the picture sink first, at once: the views may go before the
    // player does, and a stopping pipeline still hands its last frame over.
    player->setVideoOutput(nullptr);
    player->stop();
    player->deleteLater();
}

} // namespace

PlaybackController::~PlaybackController() {
    release();
}

void PlaybackController::release() {
    QMediaPlayer *player = m_player.data();
    const bool hadPlayer = player != nullptr;
    const bool wasInitialised = initialised();
    m_player = nullptr;
    m_path.reset();
    m_initialised = false;
    m_aspect = 0;
    disposePlayer(player, this);
    if (hadPlayer)
        emit playerChanged();
    if (wasInitialised)
        emit initialisedChanged();
}

void PlaybackController::play(const QString &path, Track track) {
    release();
    auto *player = new QMediaPlayer(this);
    player->setAudioOutput(new QAudioOutput(player));
    m_player = player;
    m_path = path;
    m_track = track;
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player] { _onStatus(player); });
    connect(player, &QMediaPlayer::metaDataChanged, this, [this, player] { _onPicture(player); });
    connect(player, &QMediaPlayer::videoOutputChanged, this, [this, player] {
        // Queued: the sink announces a new size while it still holds its lock.
        if (QVideoSink *sink = player->videoSink())
            connect(
                sink, &QVideoSink::videoSizeChanged, this, [this, player] { _onPicture(player); },
                Qt::QueuedConnection);
    });
    // The views attach their picture sink now, before the media is loaded.
    emit playerChanged();
    player->setSource(QUrl::fromLocalFile(path));
}

void PlaybackController::_onStatus(QMediaPlayer *player) {
    const QMediaPlayer::MediaStatus status = player->mediaStatus();
    const bool loaded = status == QMediaPlayer::LoadedMedia ||
                        status == QMediaPlayer::BufferingMedia ||
                        status == QMediaPlayer::BufferedMedia;
    if (!loaded || (player == m_player && m_initialised))
        return;
    if (player != m_player) {
        disposePlayer(player, this); // replaced or released meanwhile
        return;
    }
    m_initialised = true;
    _onPicture(player);
    emit initialisedChanged();
    player->play();
}

void PlaybackController::_onPicture(QMediaPlayer *player) {
    if (player != m_player)
        return;
    QSize size = player->videoSink() ? player->videoSink()->videoSize() : QSize();
    if (size.isEmpty())
        size = player->metaData().value(QMediaMetaData::Resolution).toSize();
    const qreal aspect = size.isEmpty() ? 0.0 : qreal(size.width()) / qreal(size.height());
    if (qFuzzyCompare(aspect + 1, m_aspect + 1))
        return;
    m_aspect = aspect;
    emit videoAspectChanged();
}

} // namespace qvn
