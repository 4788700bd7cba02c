#pragma once

#include <QString>

namespace qvn::media_facts {

class FactList;

// Adds what GStreamer's discoverer finds in the video or audio file at `path`:
// duration, container, video and audio codecs, pixel size, frame rate,
// rotation, audio sample rate and channels, and from the container's tags the
// creation time, device make and model, software and GPS position. The
// discoverer gives up after `timeoutMilliseconds`; a file it cannot read adds
// a problem, with whatever it found before.
void addStreamFacts(const QString &path, FactList &facts, int timeoutMilliseconds);

// A creation time given with its offset from UTC (GStreamer's demuxers give
// an MP4's creation time, which is in UTC, in the zone of the machine), as ISO
// 8601 in UTC to the second ("2024-03-05T07:08:09+00:00"); empty for an
// invalid date.
QString isoUtcTime(int year, int month, int day, int hour, int minute, int second,
                   double offsetHours);

} // namespace qvn::media_facts
