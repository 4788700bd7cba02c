#include "verifier/session/save_name.h"

#include "verifier/base/display_safe_text.h"

namespace qvn {
namespace {

constexpr qsizetype maxNameBytes = 255;
constexpr qsizetype maxExtensionLength = 16;

// Drops characters from the end of the stem (whole code points) until the
// name fits; the extension, when short, stays.
QString fitted(const QString &name) {
    if (name.toUtf8().size() <= maxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool keepsExtension = dot > 0 && name.size() - dot <= maxExtensionLength;
    const QString extension = keepsExtension ? name.mid(dot) : QString();
    QString stem = keepsExtension ? name.left(dot) : name;
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > maxNameBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

} // namespace

QString safeSaveName(const QString &name, const QString &fallback) {
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString base = displaySafeText(name.mid(cut + 1)).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return fallback;
    return fitted(base);
}

} // namespace qvn
