#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class PlaybackController;
class ViewerSession;

// The verified media as the window shows it: its sealed title and
// description, what kind of media it is, where the views read it from, the
// sizes a picture is decoded at, and the player of video and audio.
class MediaModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MediaModel)
    QML_UNCREATABLE("Made by the viewer's controller")

    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY mediaChanged)
    Q_PROPERTY(QString title READ title NOTIFY mediaChanged)
    Q_PROPERTY(QString description READ description NOTIFY mediaChanged)
    Q_PROPERTY(MediaKind kind READ kind NOTIFY mediaChanged)
    Q_PROPERTY(QString source READ source NOTIFY mediaChanged)
    Q_PROPERTY(QSize decodeSize READ decodeSize NOTIFY mediaChanged)
    Q_PROPERTY(QSize viewDecodeSize READ viewDecodeSize NOTIFY mediaChanged)
    Q_PROPERTY(bool pictureAllowed READ pictureAllowed NOTIFY mediaChanged)
    Q_PROPERTY(QString pictureRefusal READ pictureRefusal NOTIFY mediaChanged)
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY mediaChanged)
    Q_PROPERTY(qvn::PlaybackController *playback READ playback CONSTANT)
    Q_PROPERTY(QString unsupportedText READ unsupportedText CONSTANT)
    Q_PROPERTY(QString undecodableText READ undecodableText CONSTANT)
    Q_PROPERTY(QString decodingText READ decodingText CONSTANT)

public:
    // What the media panel shows the verified media with.
    enum class MediaKind { None, Image, Video, Audio, Other };
    Q_ENUM(MediaKind)

    // The longest title and description shown; longer ones are cut with "…".
    static constexpr qsizetype maxTitleCharacters = 1000;
    static constexpr qsizetype maxDescriptionCharacters = 20000;
    // The longest side a picture is decoded at in the page.
    static constexpr int maxImageDecodeSide = 2048;
    // The full-window view decodes up to this side (64 MiB at most).
    static constexpr int maxPictureViewSide = 4096;

    MediaModel(ViewerSession &session, QObject *parent = nullptr);

    bool hasMedia() const { return m_serial != 0; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    MediaKind kind() const { return m_kind; }
    QString source() const { return m_source; }
    // The size the picture is decoded at: its own, shrunk to fit the longest
    // side allowed. Read from the file's header only (as stored; upright for
    // HEIF, whose reader turns the picture itself). Empty for other media.
    QSize decodeSize() const { return pictureDecodeSize(maxImageDecodeSide); }
    QSize viewDecodeSize() const { return pictureDecodeSize(maxPictureViewSide); }
    // A picture is decoded only when its header shows a size within
    // PictureProbe::maxPixels (see PictureProbe); otherwise the panel says why
    // and nothing decodes it, here or in the full-window view.
    bool pictureAllowed() const { return m_kind == MediaKind::Image && m_pictureRefusal.isEmpty(); }
    QString pictureRefusal() const { return m_pictureRefusal; }
    // The picture's size once upright, from its header (the picture probe),
    // known before it decodes: the page keeps its place from the start.
    // Empty for other media or when the header does not say.
    QSize pictureSize() const { return m_uprightSize; }
    PlaybackController *playback() const { return m_playback; }
    static QString unsupportedText();
    static QString undecodableText();
    // Said of the place a picture takes while it decodes.
    static QString decodingText();

    // Image, video, audio or other, on the type's leading characters.
    static MediaKind kindFor(const QString &mime);
    // `natural` shrunk to fit `maxSide`; a picture of unknown size is
    // decoded within a square of that side.
    static QSize boundedDecodeSize(QSize natural, int maxSide = maxImageDecodeSide);

    // Plays video or audio media; nothing for other media.
    Q_INVOKABLE void play();
    // Lets go of the player (the window is going).
    void release();
    void refresh();

signals:
    void mediaChanged();

private:
    QSize pictureDecodeSize(int maxSide) const {
        return m_kind == MediaKind::Image ? boundedDecodeSize(m_pictureSize, maxSide) : QSize();
    }

    ViewerSession *m_session;
    PlaybackController *m_playback;
    quint64 m_serial = 0;
    QString m_title;
    QString m_description;
    MediaKind m_kind = MediaKind::None;
    QString m_source;
    QSize m_pictureSize;
    QString m_pictureRefusal;
    QSize m_uprightSize;
};

} // namespace qvn
