#include "verifier/domain/export/media_naming.h"

#include <array>
#include <utility>

namespace qvn {
namespace {

// Of a longer title only the start is made into a name: no name is shown or
// offered longer than a few hundred characters, and a sealed title may be a
// hundred megabytes.
constexpr qsizetype maxTitleForName = 4096;

bool isNameCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Lower case, then "[^a-z0-9]+" -> "_".
QString collapseToName(const QString &title) {
    const QString lower = title.toLower();
    QString name;
    name.reserve(lower.size());
    for (const QChar c : lower) {
        if (isNameCharacter(c))
            name.append(c);
        else if (!name.endsWith(u'_'))
            name.append(u'_');
    }
    return name;
}

} // namespace

QString downloadNameFor(const QString &mime, const QString &title) {
    QString base = collapseToName(title.left(maxTitleForName));
    if (base.startsWith(u'_'))
        base.remove(0, 1);
    if (base.endsWith(u'_'))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("quorvanecam_media");
    return base + extensionForMime(mime);
}

QString extensionForMime(const QString &mime) {
    static const std::array<std::pair<const char16_t *, const char16_t *>, 12> table{{
        {u"jpeg", u".jpg"},
        {u"jpg", u".jpg"},
        {u"png", u".png"},
        {u"webp", u".webp"},
        {u"gif", u".gif"},
        {u"mp4", u".mp4"},
        {u"quicktime", u".mov"},
        {u"mov", u".mov"},
        {u"webm", u".webm"},
        {u"mpeg", u".mpg"},
        {u"wav", u".wav"},
        {u"aac", u".aac"},
    }};
    const QString lower = mime.toLower();
    for (const auto &[fragment, extension] : table) {
        if (lower.contains(QStringView(fragment)))
            return QString::fromUtf16(extension);
    }
    return QStringLiteral(".bin");
}

} // namespace qvn
