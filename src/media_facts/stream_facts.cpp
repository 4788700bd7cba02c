/*
 * Reads a video or audio file through GStreamer's discoverer and adds container, codecs, sizes,
 * duration, creation time, device, software and position to a FactList. addStreamFacts points
 * GStreamer at a registry of its own, starts GStreamer, runs the discoverer synchronously on a
 * file URI and hands the result to addInfoFacts. addInfoFacts adds facts in a fixed order:
 * duration, container, the first video stream, the first audio stream, then the tags merged from
 * container and streams. The unique_ptr aliases built on Releaser free each GLib or GStreamer
 * object that the calls hand over. A result other than OK adds a problem, but the facts found are
 * still read.
 */
#include "media_facts/stream_facts.h"

#include "media_facts/fact_list.h"

#include <QDateTime>
#include <QFile>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <cmath>
#include <memory>
#include <sys/stat.h>

namespace qvn::media_facts {

namespace {

// Frees only non-null pointers, so a call that returned nothing needs no check before its wrapper
// goes out of scope.
template <typename T, void (*Free)(T *)> struct Releaser {
    void operator()(T *p) const {
        if (p)
            Free(p);
    }
};
// Takes void* so that one deleter serves any GObject held by Object.
void unrefObject(void *object) {
    g_object_unref(object);
}
void freeError(GError *error) {
    g_error_free(error);
}
void freeText(gchar *text) {
    g_free(text);
}
void unrefCaps(GstCaps *caps) {
    gst_caps_unref(caps);
}
void unrefTags(GstTagList *tags) {
    gst_tag_list_unref(tags);
}
void unrefDateTime(GstDateTime *time) {
    gst_date_time_unref(time);
}
void freeStreamList(GList *list) {
    gst_discoverer_stream_info_list_free(list);
}

using Object = std::unique_ptr<void, Releaser<void, unrefObject>>;
using Error = std::unique_ptr<GError, Releaser<GError, freeError>>;
using Text = std::unique_ptr<gchar, Releaser<gchar, freeText>>;
using Caps = std::unique_ptr<GstCaps, Releaser<GstCaps, unrefCaps>>;
using Tags = std::unique_ptr<GstTagList, Releaser<GstTagList, unrefTags>>;
using DateTime = std::unique_ptr<GstDateTime, Releaser<GstDateTime, unrefDateTime>>;
using StreamList = std::unique_ptr<GList, Releaser<GList, freeStreamList>>;

QString codecDescription(GstDiscovererStreamInfo *stream) {
    // The caps come with a reference of their own, which the Caps wrapper drops.
    const Caps caps(gst_discoverer_stream_info_get_caps(stream));
    if (!caps)
        return QString();
    // The description is a newly allocated string, and Text frees it after it has been copied into
    // the QString.
    const Text description(gst_pb_utils_get_codec_description(caps.get()));
    return description ? QString::fromUtf8(description.get()) : QString();
}

// The tags of the container and of every stream, merged, the container's first.
Tags allTags(GstDiscovererInfo *info) {
    // GST_TAG_MERGE_KEEP keeps a value that is already present, so the container's global tags
    // win, then the streams in list order.
    Tags tags(gst_tag_list_new_empty());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    // Where the discoverer of GStreamer 1.22 still puts the container's global tags.
    if (const GstTagList *global = gst_discoverer_info_get_tags(info))
        gst_tag_list_insert(tags.get(), global, GST_TAG_MERGE_KEEP);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const StreamList streams(gst_discoverer_info_get_stream_list(info));
    // StreamList frees the list and its items; the tag lists read from the items are borrowed and
    // are not freed here.
    for (GList *item = streams.get(); item; item = item->next) {
        auto *stream = static_cast<GstDiscovererStreamInfo *>(item->data);
        const GstTagList *own =
            GST_IS_DISCOVERER_CONTAINER_INFO(stream)
                ? gst_discoverer_container_info_get_tags(GST_DISCOVERER_CONTAINER_INFO(stream))
                : gst_discoverer_stream_info_get_tags(stream);
        if (own)
            gst_tag_list_insert(tags.get(), own, GST_TAG_MERGE_KEEP);
    }
    return tags;
}

QString tagText(const GstTagList *tags, const char *tag) {
    gchar *value = nullptr;
    if (!gst_tag_list_get_string(tags, tag, &value))
        return QString();
    const Text owned(value);
    // QString::fromUtf8 copies, so owned may free the GLib string when it goes out of scope.
    return QString::fromUtf8(value);
}

void addCreationTime(FactList &facts, const GstTagList *tags) {
    GstDateTime *value = nullptr;
    // A missing tag also returns here.
    if (!gst_tag_list_get_date_time(tags, GST_TAG_DATE_TIME, &value))
        return;
    const DateTime time(value);
    // A date without seconds, such as a year alone, is skipped rather than padded.
    if (!gst_date_time_has_second(value))
        return;
    // The zone offset in hours goes to isoUtcTime, which turns the time into UTC.
    facts.addText("creationTime",
                  isoUtcTime(gst_date_time_get_year(value), gst_date_time_get_month(value),
                             gst_date_time_get_day(value), gst_date_time_get_hour(value),
                             gst_date_time_get_minute(value), gst_date_time_get_second(value),
                             double(gst_date_time_get_time_zone_offset(value))),
                  "container tag datetime");
}

void addPosition(FactList &facts, const GstTagList *tags) {
    double latitude = NAN;
    double longitude = NAN;
    if (!gst_tag_list_get_double(tags, GST_TAG_GEO_LOCATION_LATITUDE, &latitude) ||
        !gst_tag_list_get_double(tags, GST_TAG_GEO_LOCATION_LONGITUDE, &longitude))
        return;
    // Written as !(x <= limit) so that NaN fails too.
    if (!(std::fabs(latitude) <= 90) || !(std::fabs(longitude) <= 180))
        return;
    facts.addNumber("gpsLatitude", latitude, "container tags geo-location");
    facts.addNumber("gpsLongitude", longitude, "container tags geo-location");
}

void addTagFacts(FactList &facts, const GstTagList *tags) {
    addCreationTime(facts, tags);
    facts.addText("cameraMake", tagText(tags, GST_TAG_DEVICE_MANUFACTURER),
                  "container tag device-manufacturer");
    facts.addText("cameraModel", tagText(tags, GST_TAG_DEVICE_MODEL), "container tag device-model");
    // This and the next call both use the key "software". FactList keeps the first, so the encoder
    // tag is used only when application-name is missing or empty.
    facts.addText("software", tagText(tags, GST_TAG_APPLICATION_NAME),
                  "container tag application-name");
    facts.addText("software", tagText(tags, GST_TAG_ENCODER), "container tag encoder");
    addPosition(facts, tags);
}

void addVideoFacts(FactList &facts, GstDiscovererInfo *info) {
    const StreamList videos(gst_discoverer_info_get_video_streams(info));
    // Only the first video stream is read.
    if (!videos)
        return;
    auto *stream = static_cast<GstDiscovererStreamInfo *>(videos->data);
    const auto *video = GST_DISCOVERER_VIDEO_INFO(stream);
    facts.addText("videoCodec", codecDescription(stream), "stream caps");
    const guint width = gst_discoverer_video_info_get_width(video);
    const guint height = gst_discoverer_video_info_get_height(video);
    // A zero width or height means unknown and adds nothing.
    if (width > 0 && height > 0) {
        facts.addInteger("pixelWidth", width, "stream caps");
        facts.addInteger("pixelHeight", height, "stream caps");
    }
    const guint numerator = gst_discoverer_video_info_get_framerate_num(video);
    const guint denominator = gst_discoverer_video_info_get_framerate_denom(video);
    // For example, 30000/1001 gives about 29.97.
    if (numerator > 0 && denominator > 0)
        facts.addNumber("frameRate", double(numerator) / denominator, "stream caps");
    if (const GstTagList *tags = gst_discoverer_stream_info_get_tags(stream)) {
        const QString orientation = tagText(tags, GST_TAG_IMAGE_ORIENTATION);
        // "rotate-90" gives 90. Flipped orientations do not start with "rotate-" and add nothing.
        if (orientation.startsWith(QLatin1String("rotate-")))
            facts.addInteger("rotation", orientation.mid(7).toInt(),
                             "stream tag image-orientation");
    }
}

void addAudioFacts(FactList &facts, GstDiscovererInfo *info) {
    const StreamList audios(gst_discoverer_info_get_audio_streams(info));
    if (!audios)
        return;
    auto *stream = static_cast<GstDiscovererStreamInfo *>(audios->data);
    const auto *audio = GST_DISCOVERER_AUDIO_INFO(stream);
    facts.addText("audioCodec", codecDescription(stream), "stream caps");
    // A zero rate or channel count means unknown and is skipped.
    if (const guint rate = gst_discoverer_audio_info_get_sample_rate(audio))
        facts.addInteger("audioSampleRate", rate, "stream caps");
    if (const guint channels = gst_discoverer_audio_info_get_channels(audio))
        facts.addInteger("audioChannels", channels, "stream caps");
}

void addInfoFacts(FactList &facts, GstDiscovererInfo *info) {
    const GstClockTime duration = gst_discoverer_info_get_duration(info);
    // Nanoseconds are cut down to whole milliseconds: 12,345,678,901 ns gives 12345.
    if (GST_CLOCK_TIME_IS_VALID(duration) && duration > 0)
        facts.addInteger("durationMilliseconds", qint64(duration / GST_MSECOND), "container");
    // The top stream info comes with a reference of its own, which the g_object_unref below drops.
    GstDiscovererStreamInfo *top = gst_discoverer_info_get_stream_info(info);
    if (top) {
        // Only a container at the top is named; a bare stream adds no container fact.
        if (GST_IS_DISCOVERER_CONTAINER_INFO(top))
            facts.addText("container", codecDescription(top), "container caps");
        g_object_unref(top);
    }
    addVideoFacts(facts, info);
    addAudioFacts(facts, info);
    // Tags come last, so the stream caps supply pixel size and codecs, and the tag facts fill only
    // keys that are still free.
    const Tags tags = allTags(info);
    addTagFacts(facts, tags.get());
}

// GStreamer's plugin registry of this reader, apart from the one that the
// viewer's playback uses: a plugin that fails to load under the reader's
// memory limit while the registry is rebuilt is marked as broken in the
// registry that was being rebuilt, and must not be so for playback.
void useOwnRegistry() {
    // A registry path set from outside is kept.
    if (qEnvironmentVariableIsSet("GST_REGISTRY"))
        return;
    // The folder is made with mode 0700, and the mkdir result is ignored, so a folder that already
    // exists is fine.
    const QByteArray folder = QByteArray(g_get_user_cache_dir()) + "/quorvane-viewer";
    ::mkdir(folder.constData(), 0700);
    // This must be set before gst_init_check, which reads it when it loads the registry.
    qputenv("GST_REGISTRY", folder + "/media-facts-gstreamer-registry.bin");
}

QString resultProblem(GstDiscovererResult result, const GError *error) {
    // The GLib error message is used only for results other than OK, timeout and missing plugins.
    const QString reason = error ? QString::fromUtf8(error->message) : QString();
    switch (result) {
    case GST_DISCOVERER_OK:
        return QString();
    case GST_DISCOVERER_TIMEOUT:
        return QStringLiteral("GStreamer: the discoverer timed out");
    case GST_DISCOVERER_MISSING_PLUGINS:
        return QStringLiteral("GStreamer: a plugin this file needs is missing");
    default:
        break;
    }
    return QStringLiteral("GStreamer: ") +
           (reason.isEmpty() ? QStringLiteral("cannot read the file") : reason);
}

} // namespace

// Under LeakSanitizer (make asan, the fuzz harness), in every process that can
// run the discoverer: GLib leaks its quark table each time it grows past
// another 2048 quarks, by design (lookups stay free of locks), and GStreamer's
// plugins make it grow. GLib is built without frame pointers, so the stack of
// such a block ends at g_malloc and cannot be told from another block of
// GLib's: here, blocks allocated through g_malloc are left out of the report.
// Memory that this program allocates itself is still reported.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:g_malloc\n";
}

QString isoUtcTime(int year, int month, int day, int hour, int minute, int second,
                   double offsetHours) {
    // Fractional hours become whole minutes, so 5.5 gives 330.
    const int offsetMinutes = int(std::lround(offsetHours * 60));
    // An offset beyond 14 hours either way gives an empty string.
    if (std::abs(offsetMinutes) > 14 * 60)
        return QString();
    const QDateTime time(QDate(year, month, day), QTime(hour, minute, second), Qt::OffsetFromUTC,
                         offsetMinutes * 60);
    // An impossible date, such as February 30, makes the QDateTime invalid.
    if (!time.isValid())
        return QString();
    // "2024-03-05 08:08:09" at +1 hour becomes "2024-03-05T07:08:09+00:00".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+00:00");
}

void addStreamFacts(const QString &path, FactList &facts, int timeoutMilliseconds) {
    // Runs before GStreamer starts, so the registry variable is seen.
    useOwnRegistry();
    GError *rawError = nullptr;
    // Once GStreamer is running, a further call in the same process returns true.
    if (!gst_init_check(nullptr, nullptr, &rawError)) {
        const Error error(rawError);
        facts.addProblem(QStringLiteral("GStreamer did not start"));
        return;
    }
    // The discoverer reads a URI, so the local path is turned into one in the file system's
    // encoding.
    const Text uri(gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr));
    // The timeout is converted from milliseconds into GStreamer's nanoseconds.
    const Object discoverer(
        gst_discoverer_new(GstClockTime(timeoutMilliseconds) * GST_MSECOND, &rawError));
    // Takes whatever error gst_discoverer_new set and frees it at scope end. rawError is reset
    // because GLib expects a null GError pointer for the next call.
    const Error startError(rawError);
    rawError = nullptr;
    if (!discoverer || !uri) {
        facts.addProblem(QStringLiteral("GStreamer's discoverer did not start"));
        return;
    }
    // Blocks until the file has been read or the timeout passes.
    GstDiscovererInfo *info =
        gst_discoverer_discover_uri(GST_DISCOVERER(discoverer.get()), uri.get(), &rawError);
    const Error error(rawError);
    if (!info) {
        // Getting no info at all is reported as a plain error.
        facts.addProblem(resultProblem(GST_DISCOVERER_ERROR, error.get()));
        return;
    }
    const Object ownedInfo(info);
    // A timeout or a missing plugin adds a problem, but the partial info is still read below.
    const QString problem = resultProblem(gst_discoverer_info_get_result(info), error.get());
    if (!problem.isEmpty())
        facts.addProblem(problem);
    addInfoFacts(facts, info);
}

} // namespace qvn::media_facts
