#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QAudioOutput;

namespace qvn {

// Plays the verified media: one player at a time, made on the first Play and
// let go when the media changes or the screen goes. The views attach their
// picture sink to `player` as soon as it exists (on `playerChanged`, before the
// media loads, so the sink is never swapped on a running pipeline); the picture
// and the controls show once the player has initialised. One button plays,
// pauses and replays (`toggle`, worded by `toggleText`); the keys of the
// player go to `handleKey`.
class PlaybackController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *player READ playerObject NOTIFY playerChanged)
    Q_PROPERTY(bool initialised READ initialised NOTIFY initialisedChanged)
    Q_PROPERTY(bool showVideo READ showVideo NOTIFY initialisedChanged)
    Q_PROPERTY(qreal videoAspect READ videoAspect NOTIFY videoAspectChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool atEnd READ atEnd NOTIFY playingChanged)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY playingChanged)
    Q_PROPERTY(QString toggleIcon READ toggleIcon NOTIFY playingChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(qreal volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureTextChanged)
    Q_PROPERTY(QString description READ description NOTIFY playingChanged)

public:
    enum class Track { video, audio };

    // How far Left and Right move the clip, and Up and Down the volume.
    static constexpr qint64 seekStep = 5000;
    static constexpr qreal volumeStep = 0.1;

    using QObject::QObject;
    ~PlaybackController() override;

    // The clip that `toggle` plays first; an empty path for none. Lets go of
    // any player.
    void setClip(const QString &path, Track track);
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
    // The picture's width over its height; 16:9 until the picture is known.
    qreal videoAspect() const { return m_aspect > 0 ? m_aspect : 16.0 / 9.0; }

    // Playing (not paused, not at the end) and not failed.
    bool playing() const;
    // Played to its end and not moved since.
    bool atEnd() const;
    // The one button's label: "Play" (nothing played yet, paused, failed),
    // "Pause" (playing or about to) or "Replay" (at the end); its icon is
    // "play", "pause" or "replay" alike.
    QString toggleText() const;
    QString toggleIcon() const;
    bool muted() const { return m_muted; }
    // The loudness as the volume slider shows it, from 0 to 1 (a perceived
    // scale: the output gets its linear value). Kept for later players.
    qreal volume() const { return m_volume; }
    void setVolume(qreal volume);
    // In milliseconds; 0 without a player or before the length is known.
    qint64 position() const { return m_player ? m_player->position() : 0; }
    qint64 duration() const { return m_player ? m_player->duration() : 0; }
    // "0:07 / 1:23": elapsed and total; empty without a player.
    QString timeText() const;
    // Why the clip does not play (no decoder, damaged data, no output); empty
    // while it plays.
    QString failureText() const { return m_failure; }
    // What the player says of itself to assistive technology: whether the
    // clip plays, is paused or at its end; empty before it has initialised.
    QString description() const;

    // The one button: starts the clip (again after a failure), pauses a
    // playing one, resumes a paused one and plays a finished one from the
    // start. While the player loads, holds it or lets it start. True when it
    // made a new player (the views bring the player into view).
    Q_INVOKABLE bool toggle();
    Q_INVOKABLE void seek(qint64 position);
    // Moves by `delta` from where the clip is, within the clip.
    Q_INVOKABLE void seekBy(qint64 delta);
    // A key pressed while the player has the focus: Space toggles, Left and
    // Right seek by seekStep, Up and Down change the volume by volumeStep.
    // True when the key is one of these (the player takes it).
    Q_INVOKABLE bool handleKey(int key);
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
    void volumeChanged();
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
    void _applySound(QAudioOutput *output) const;

    QPointer<QMediaPlayer> m_player;
    std::optional<QString> m_path;
    Track m_track = Track::video;
    bool m_initialised = false;
    qreal m_aspect = 0;
    bool m_muted = false;
    qreal m_volume = 1.0;
    // Toggled while loading: the player does not start once loaded.
    bool m_holdOnLoad = false;
    QString m_clipPath;
    Track m_clipTrack = Track::video;
    QString m_failure;
};

} // namespace qvn
