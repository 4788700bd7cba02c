#pragma once

#include <QByteArray>
#include <QString>

namespace qvn::media_facts {

// How long GStreamer's discoverer may take over one file.
inline constexpr int discovererTimeoutMilliseconds = 6000;

// The media type of the file at `path` found from its bytes alone (the
// shared MIME database's magic, never the name), and what the file's own
// metadata says: pictures through exiv2, video and audio through GStreamer's
// discoverer. The answer as FactList writes it (fact_list.h). Never throws: a
// reader that fails adds a problem.
// `readers`: which readers may run; the fuzz harness leaves GStreamer's out,
// whose demuxers are fuzzed where they are made and run a second a file.
enum class Readers { all, picturesOnly };
QByteArray scanMediaFile(const QString &path, Readers readers = Readers::all);

// The media types read by exiv2 (pictures), and by GStreamer's discoverer
// (video and audio). Any other file has its media type only.
bool isPictureType(const QString &mediaType);
bool isStreamType(const QString &mediaType);

} // namespace qvn::media_facts
