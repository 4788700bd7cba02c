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

public:
    enum class Track { video, audio };

    using QObject::QObject;
    ~PlaybackController() override;

    // Replaces any player with a new one for `path` and starts it once loaded.
    void play(const QString &path, Track track);
    // Stops and lets go of the player, if any; it reports nothing more.
    void release();

    QMediaPlayer *player() const { return m_player; }
    QObject *playerObject() const { return m_player.data(); }
    // The file the player plays; empty without a player.
    QString path() const { return m_path.value_or(QString()); }
    bool initialised() const { return m_player && m_initialised; }
    bool showVideo() const { return initialised() && m_track == Track::video; }
    bool showPlayingAudio() const { return initialised() && m_track == Track::audio; }
    // The picture's width over its height; 16:9 until the picture is known.
    qreal videoAspect() const { return m_aspect > 0 ? m_aspect : 16.0 / 9.0; }

signals:
    void playerChanged();
    void initialisedChanged();
    void videoAspectChanged();

private:
    void _onStatus(QMediaPlayer *player);
    void _onPicture(QMediaPlayer *player);

    QPointer<QMediaPlayer> m_player;
    std::optional<QString> m_path;
    Track m_track = Track::video;
    bool m_initialised = false;
    qreal m_aspect = 0;
};

} // namespace qvn
