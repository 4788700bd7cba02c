#include "verifier/session/save_name.h"

#include "verifier/base/display_safe_text.h"

#include <QMimeDatabase>
#include <QMimeType>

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
