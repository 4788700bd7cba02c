/*
 * Drives one QMediaPlayer at a time for the views. play() builds a player with its audio output,
 * connects its signals and sets the source; release() clears the controller's state and hands the
 * player to disposePlayer. Each slot is given the player it was connected for and ignores it
 * unless that player is still m_player, so a replaced player goes quiet; _onStatus disposes of
 * such a player if it still loads. When the current player loads, m_initialised turns on, the
 * aspect is read and the clip starts unless toggle() held it. Failure text, volume and mute live
 * on the controller and are applied to each new player.
 */
#include "viewer/media/playback_controller.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QSize>
#include <QUrl>
#include <QVideoSink>
#include <QtMultimedia/qaudio.h>

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Stops a player and lets it go without waiting; it reports nothing more.
void disposePlayer(QMediaPlayer *player, QObject *listener) {
    // A null player is passed when release() runs with no player; nothing is done then.
    if (!player)
        return;
    // Cuts the player's connections to the listener, so no status, state or error from it reaches
    // the controller again.
    player->disconnect(listener);
    // Detach the picture sink first, at once: the views may go before the
    // player does, and a stopping pipeline still hands its last frame over.
    player->setVideoOutput(nullptr);
    player->stop();
    // Deferred because this can run inside one of the player's own signals (_onStatus disposes
    // from mediaStatusChanged), where deleting the sender at once would free it mid-emission.
    player->deleteLater();
}

} // namespace

PlaybackController::~PlaybackController() {
    release();
}

// The state is cleared before the player is disposed of and the signals go out, so any listener
// reading a getter already sees no player.
void PlaybackController::release() {
    QMediaPlayer *player = m_player.data();
    const bool hadPlayer = player != nullptr;
    // Read before m_player is cleared, since initialised() needs m_player.
    const bool wasInitialised = initialised();
    m_player = nullptr;
    m_path.reset();
    m_initialised = false;
    m_aspect = 0;
    _setFailure(QString());
    disposePlayer(player, this);
    // With no player there was nothing to change: position, duration and the texts already read as
    // empty or zero.
    if (hadPlayer) {
        emit playerChanged();
        emit playingChanged();
        emit positionChanged();
        emit durationChanged();
        emit timeTextChanged();
    }
    if (wasInitialised)
        emit initialisedChanged();
}

// Only records the clip; the controller then has no player until toggle() plays it.
void PlaybackController::setClip(const QString &path, Track track) {
    release();
    m_clipPath = path;
    m_clipTrack = track;
}

void PlaybackController::play(const QString &path, Track track) {
    // The same clip again starts over in its player: the picture keeps its
    // place on the page.
    m_holdOnLoad = false;
    // Only a current, loaded, unfailed player of the same path and track starts over; a failed or
    // still-loading one is replaced by a new player.
    if (m_player && m_initialised && m_failure.isEmpty() && m_path == path && m_track == track) {
        m_player->setPosition(0);
        m_player->play();
        return;
    }
    release();
    auto *player = new QMediaPlayer(this);
    auto *audio = new QAudioOutput(player);
    // Volume and mute are set before the output is attached, so the first sound already has the
    // stored level.
    _applySound(audio);
    player->setAudioOutput(audio);
    m_player = player;
    m_path = path;
    m_track = track;
    // Each lambda captures its own player; the handlers compare it with m_player, so late signals
    // from a replaced player are dropped.
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player] { _onStatus(player); });
    connect(player, &QMediaPlayer::metaDataChanged, this, [this, player] { _onPicture(player); });
    connect(player, &QMediaPlayer::videoOutputChanged, this, [this, player] {
        // Queued: the sink announces a new size while it still holds its lock.
        if (QVideoSink *sink = player->videoSink())
            connect(
                sink, &QVideoSink::videoSizeChanged, this, [this, player] { _onPicture(player); },
                Qt::QueuedConnection);
    });
    _connectState(player);
    // The views attach their picture sink now, before the media is loaded.
    emit playerChanged();
    player->setSource(QUrl::fromLocalFile(path));
}

void PlaybackController::_onStatus(QMediaPlayer *player) {
    const QMediaPlayer::MediaStatus status = player->mediaStatus();
    const bool loaded = status == QMediaPlayer::LoadedMedia ||
                        status == QMediaPlayer::BufferingMedia ||
                        status == QMediaPlayer::BufferedMedia;
    // Any of the three loaded statuses may be the first one seen; after the first, m_initialised
    // keeps this from running twice for the same player.
    if (!loaded || (player == m_player && m_initialised))
        return;
    if (player != m_player) {
        disposePlayer(player, this); // replaced or released meanwhile
        return;
    }
    m_initialised = true;
    // The aspect is set before initialisedChanged, so the views size the picture right when it
    // first shows.
    _onPicture(player);
    emit initialisedChanged();
    emit playingChanged();
    if (!m_holdOnLoad)
        player->play();
}

// Takes the sink's size, else the metadata's resolution; 1920 x 1080 gives 1.777…, and an unknown
// size gives 0, which videoAspect() shows as 16:9.
void PlaybackController::_onPicture(QMediaPlayer *player) {
    if (player != m_player)
        return;
    QSize size = player->videoSink() ? player->videoSink()->videoSize() : QSize();
    if (size.isEmpty())
        size = player->metaData().value(QMediaMetaData::Resolution).toSize();
    const qreal aspect = size.isEmpty() ? 0.0 : qreal(size.width()) / qreal(size.height());
    // qFuzzyCompare is relative and fails against 0 (the unknown aspect), so both sides are
    // shifted by 1.
    if (qFuzzyCompare(aspect + 1, m_aspect + 1))
        return;
    m_aspect = aspect;
    emit videoAspectChanged();
}

} // namespace qvn

namespace qvn {

void PlaybackController::_connectState(QMediaPlayer *player) {
    // Turns a signal of the controller into a slot that emits it only while `player` is still the
    // current one.
    const auto ifCurrent = [this, player](auto signal) {
        return [this, player, signal] {
            if (player == m_player)
                (this->*signal)();
        };
    };
    connect(player, &QMediaPlayer::playbackStateChanged, this,
            ifCurrent(&PlaybackController::playingChanged));
    // The media status also drives playingChanged because atEnd, toggleIcon and description read
    // it.
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            ifCurrent(&PlaybackController::playingChanged));
    connect(player, &QMediaPlayer::positionChanged, this,
            ifCurrent(&PlaybackController::positionChanged));
    connect(player, &QMediaPlayer::positionChanged, this,
            ifCurrent(&PlaybackController::timeTextChanged));
    connect(player, &QMediaPlayer::durationChanged, this,
            ifCurrent(&PlaybackController::durationChanged));
    connect(player, &QMediaPlayer::durationChanged, this,
            ifCurrent(&PlaybackController::timeTextChanged));
    connect(player, &QMediaPlayer::errorOccurred, this, [this, player] { _onError(player); });
}

bool PlaybackController::playing() const {
    return m_player && m_failure.isEmpty() &&
           m_player->playbackState() == QMediaPlayer::PlayingState;
}

QString PlaybackController::timeText() const {
    if (!m_player)
        return QString();
    return QStringLiteral("%1 / %2").arg(clockText(position()), clockText(duration()));
}

// Negative input counts as 0 and milliseconds are cut to whole seconds: 83 500 gives "1:23", 3 725
// 000 gives "1:02:05".
QString PlaybackController::clockText(qint64 milliseconds) {
    const qint64 total = std::max<qint64>(milliseconds, 0) / 1000;
    const QString seconds = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    if (total < 3600)
        return QStringLiteral("%1:%2").arg(total / 60).arg(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds);
}

bool PlaybackController::atEnd() const {
    // initialised() guarantees m_player before mediaStatus() is read.
    return initialised() && m_failure.isEmpty() &&
           m_player->mediaStatus() == QMediaPlayer::EndOfMedia;
}

QString PlaybackController::toggleIcon() const {
    // Checked first, since a finished clip is not playing but shows "replay" rather than "play".
    if (atEnd())
        return QStringLiteral("replay");
    // A loading player starts by itself unless it was held.
    const bool loading = m_player && !m_initialised && m_failure.isEmpty();
    if (playing() || (loading && !m_holdOnLoad))
        return QStringLiteral("pause");
    return QStringLiteral("play");
}

QString PlaybackController::toggleText() const {
    const QString icon = toggleIcon();
    if (icon == QLatin1String("replay"))
        return tr("Replay");
    return icon == QLatin1String("pause") ? tr("Pause") : tr("Play");
}

QString PlaybackController::description() const {
    if (!initialised() || !m_failure.isEmpty())
        return QString();
    const bool audio = m_track == Track::audio;
    if (playing())
        return audio ? tr("Playing audio.") : tr("Playing video.");
    if (atEnd())
        return audio ? tr("Audio played to the end.") : tr("Video played to the end.");
    return audio ? tr("Audio paused.") : tr("Video paused.");
}

bool PlaybackController::toggle() {
    // No player, or a failed one: the clip set by setClip is played anew, and only this path
    // returns true; an empty clip path does nothing.
    if (!m_player || !m_failure.isEmpty()) {
        if (m_clipPath.isEmpty())
            return false;
        play(m_clipPath, m_clipTrack);
        return true;
    }
    if (!m_initialised) {
        // No player signal fires for this, so playingChanged is emitted by hand for the icon to
        // follow.
        m_holdOnLoad = !m_holdOnLoad;
        emit playingChanged();
    } else if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
    } else {
        if (atEnd())
            m_player->setPosition(0);
        m_player->play();
    }
    return false;
}

void PlaybackController::seek(qint64 position) {
    if (m_player && m_player->isSeekable())
        m_player->setPosition(std::clamp<qint64>(position, 0, std::max<qint64>(duration(), 0)));
}

void PlaybackController::seekBy(qint64 delta) {
    if (initialised() && m_failure.isEmpty())
        seek(position() + delta);
}

bool PlaybackController::handleKey(int key) {
    switch (key) {
    case Qt::Key_Space:
        toggle();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        seekBy(key == Qt::Key_Left ? -seekStep : seekStep);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // On the steps, whatever the slider left it at.
        const qreal steps = std::round(m_volume / volumeStep) + (key == Qt::Key_Up ? 1 : -1);
        setVolume(steps * volumeStep);
        return true;
    }
    default:
        return false;
    }
}

void PlaybackController::toggleMute() {
    m_muted = !m_muted;
    if (m_player && m_player->audioOutput())
        _applySound(m_player->audioOutput());
    emit mutedChanged();
}

void PlaybackController::setVolume(qreal volume) {
    volume = std::clamp<qreal>(volume, 0.0, 1.0);
    // An unchanged volume emits nothing.
    if (qFuzzyCompare(volume + 1, m_volume + 1))
        return;
    m_volume = volume;
    if (m_player && m_player->audioOutput())
        _applySound(m_player->audioOutput());
    emit volumeChanged();
}

void PlaybackController::_applySound(QAudioOutput *output) const {
    output->setMuted(m_muted);
    // The stored value is on a perceived, logarithmic scale; the output is given its linear
    // equivalent.
    output->setVolume(float(QAudio::convertVolume(m_volume, QAudio::LogarithmicVolumeScale,
                                                  QAudio::LinearVolumeScale)));
}

void PlaybackController::_onError(QMediaPlayer *player) {
    if (player != m_player || player->error() == QMediaPlayer::NoError)
        return;
    // An empty error string still gets a reason in the sentence.
    const QString reason = player->errorString().isEmpty() ? tr("the media could not be decoded")
                                                           : player->errorString();
    _setFailure(tr("This clip cannot be played here (%1). Save it and open it in another app.")
                    .arg(reason));
    emit playingChanged();
}

void PlaybackController::_setFailure(const QString &failure) {
    // An unchanged failure emits nothing, so release() on a clip that never failed stays quiet.
    if (m_failure == failure)
        return;
    m_failure = failure;
    emit failureTextChanged();
    emit initialisedChanged();
    emit playingChanged(); // the button and the description follow it
}

} // namespace qvn
