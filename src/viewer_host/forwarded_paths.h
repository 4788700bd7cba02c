#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvn::host {

// The message in which a second launch hands its file arguments to the running
// program: "QVNF", a big-endian u32 count, then per path a big-endian u32 byte
// count and that many bytes of UTF-8. Paths are absolute and never empty. The
// receiver answers a whole, valid message with the one byte "K".
class ForwardedPaths {
public:
    static constexpr int maxPaths = 256;
    static constexpr int maxPathBytes = 4096;
    static constexpr qsizetype maxMessageBytes = 8 + qsizetype(maxPaths) * (4 + maxPathBytes);
    static constexpr char acknowledgement = 'K';

    // Paths that break the limits (too long, not absolute) and any beyond
    // `maxPaths` are left out.
    static QByteArray encode(const QStringList &paths);

    enum class Status { incomplete, complete, malformed };
    struct Decoded {
        Status status = Status::incomplete;
        QStringList paths;
    };
    // Reads the bytes received so far: complete when they are exactly one
    // message, incomplete when they are the start of one, malformed otherwise.
    static Decoded decode(const QByteArray &bytes);

    static bool isForwardable(const QString &path);
};

} // namespace qvn::host
