#include "verifier/session/save_name.h"

#include "verifier/base/display_safe_text.h"

#include <QMimeDatabase>
#include <QMimeType>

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

// The last path component made safe to show, without surrounding spaces and
// without leading dots: empty when nothing is left.
QString visibleBaseName(const QString &name) {
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString base = displaySafeText(name.mid(cut + 1)).trimmed();
    qsizetype start = 0;
    while (start < base.size() && (base[start] == u'.' || base[start].isSpace()))
        ++start;
    return base.mid(start);
}

bool isPlainExtension(QStringView extension) {
    if (extension.size() > maxExtensionLength)
        return false;
    for (const QChar c : extension) {
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z') && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// The name without its extension: the longest one the MIME database knows
// ("tar.gz"), else a short plain one after the last dot; the whole name when
// it has neither.
QString stemOf(const QString &name, const QMimeDatabase &database) {
    const QString known = database.suffixForFileName(name);
    if (!known.isEmpty() && name.size() > known.size() + 1)
        return name.chopped(known.size() + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || !isPlainExtension(QStringView(name).mid(dot + 1)))
        return name;
    return name.left(dot);
}

QString withExtensionFor(const QString &name, const QString &mime) {
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(mime.trimmed());
    if (!type.isValid() || type.preferredSuffix().isEmpty())
        return name;
    for (const QString &suffix : type.suffixes()) {
        if (name.size() > suffix.size() + 1 &&
            name.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            return name;
    }
    return stemOf(name, database) + QLatin1Char('.') + type.preferredSuffix();
}

} // namespace

QString safeSaveName(const QString &name, const QString &fallback) {
    const QString base = visibleBaseName(name);
    return base.isEmpty() ? fallback : fitted(base);
}

QString safeSaveName(const QString &name, const QString &mime, const QString &fallback) {
    QString base = visibleBaseName(name);
    if (base.isEmpty())
        base = fallback;
    return fitted(withExtensionFor(base, mime));
}

} // namespace qvn
