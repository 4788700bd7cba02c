#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qvn {

// Plays the verified media: one player at a time, made on Play and let go when
// the media changes or the screen goes. The views attach their picture sink to
// `player` as soon as it exists (on `playerChanged`, before the media loads, so
// the sink is never swapped on a running pipeline); the picture and the audio
// notice show once the player has initialised.
class PlaybackController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *player READ playerObject NOTIFY playerChanged)
    Q_PROPERTY(bool initialised READ initialised NOTIFY initialisedChanged)
    Q_PROPERTY(bool showVideo READ showVideo NOTIFY initialisedChanged)
    Q_PROPERTY(bool showPlayingAudio READ showPlayingAudio NOTIFY initialisedChanged)
    Q_PROPERTY(qreal videoAspect READ videoAspect NOTIFY videoAspectChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureTextChanged)
    Q_PROPERTY(QString audioLine READ audioLine NOTIFY playingChanged)

public:
    enum class Track { video, audio };

    using QObject::QObject;
    ~PlaybackController() override;

    // Replaces any player with a new one for `path` and starts it once loaded;
    // a loaded player of the same clip starts over instead.
    void play(const QString &path, Track track);
    // Stops and lets go of the player, if any; it reports nothing more.
    void release();

    QMediaPlayer *player() const { return m_player; }
    QObject *playerObject() const { return m_player.data(); }
    // The file the player plays; empty without a player.
    QString path() const { return m_path.value_or(QString()); }
    bool initialised() const { return m_player && m_initialised; }
    bool showVideo() const { return initialised() && m_track == Track::video; }
    bool showPlayingAudio() const {
        return initialised() && m_track == Track::audio && m_failure.isEmpty();
    }
    // The picture's width over its height; 16:9 until the picture is known.
    qreal videoAspect() const { return m_aspect > 0 ? m_aspect : 16.0 / 9.0; }

    // Playing (not paused, not at the end) and not failed.
    bool playing() const;
    bool muted() const { return m_muted; }
    // In milliseconds; 0 without a player or before the length is known.
    qint64 position() const { return m_player ? m_player->position() : 0; }
    qint64 duration() const { return m_player ? m_player->duration() : 0; }
    // "0:07 / 1:23": elapsed and total; empty without a player.
    QString timeText() const;
    // Why the clip does not play (no decoder, damaged data, no output); empty
    // while it plays.
    QString failureText() const { return m_failure; }
    // What the panel says of an audio clip: playing or paused.
    QString audioLine() const;

    // Pauses a playing clip; resumes a paused or finished one (from the start
    // when finished).
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seek(qint64 position);
    // Kept for later players of this controller.
    Q_INVOKABLE void toggleMute();

    // "m:ss", or "h:mm:ss" from an hour on.
    static QString clockText(qint64 milliseconds);

signals:
    void playerChanged();
    void initialisedChanged();
    void videoAspectChanged();
    void playingChanged();
    void mutedChanged();
    void positionChanged();
    void durationChanged();
    void timeTextChanged();
    void failureTextChanged();

private:
    void _onStatus(QMediaPlayer *player);
    void _onPicture(QMediaPlayer *player);
    void _onError(QMediaPlayer *player);
    void _connectState(QMediaPlayer *player);
    void _setFailure(const QString &failure);

    QPointer<QMediaPlayer> m_player;
    std::optional<QString> m_path;
    Track m_track = Track::video;
    bool m_initialised = false;
    qreal m_aspect = 0;
    bool m_muted = false;
    QString m_failure;
};

} // namespace qvn
