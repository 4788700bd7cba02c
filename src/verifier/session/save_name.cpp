#include "verifier/session/save_name.h"

#include "verifier/base/display_safe_text.h"

namespace qvn {
namespace {

constexpr qsizetype maxNameBytes = 255;
constexpr qsizetype maxExtensionLength = 16;

qsizetype utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Drops characters from the end of the stem (whole code points) until the
// name fits; the extension, when short, stays. Linear in what is kept: a name
// from a package may be megabytes long.
QString fitted(const QString &name) {
    if (name.size() * 3 <= maxNameBytes || name.toUtf8().size() <= maxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool keepsExtension = dot > 0 && name.size() - dot <= maxExtensionLength;
    const QString extension = keepsExtension ? name.mid(dot) : QString();
    const QStringView stem = keepsExtension ? QStringView(name).left(dot) : QStringView(name);
    qsizetype bytes = extension.toUtf8().size();
    qsizetype kept = 0;
    while (kept < stem.size()) {
        const bool pair = stem[kept].isHighSurrogate() && kept + 1 < stem.size() &&
                          stem[kept + 1].isLowSurrogate();
        const char32_t c =
            pair ? QChar::surrogateToUcs4(stem[kept], stem[kept + 1]) : stem[kept].unicode();
        if (bytes + utf8Length(c) > maxNameBytes)
            break;
        bytes += utf8Length(c);
        kept += pair ? 2 : 1;
    }
    return stem.left(kept).toString() + extension;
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
