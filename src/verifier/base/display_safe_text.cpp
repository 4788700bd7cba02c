#include "verifier/base/display_safe_text.h"

#include <QList>

namespace qvn {

namespace {

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

bool isInvisible(char32_t c) {
    // Zero-width non-joiner and joiner shape scripts and emoji; they stay.
    if (c == 0x200C || c == 0x200D)
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    // Fillers that draw nothing although they are letters.
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

QString visibleCode(char32_t c) {
    return QStringLiteral("[U+%1]").arg(
        QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

} // namespace

QString displaySafeText(const QString &text, bool multiline) {
    QString out;
    out.reserve(text.size());
    const QList<uint> codes = text.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        if (multiline && isLineBreak(c)) {
            if (c == U'\r' && i + 1 < codes.size() && codes[i + 1] == U'\n')
                ++i;
            out += QLatin1Char('\n');
        } else if (c == U'\t') {
            out += QLatin1Char(' ');
        } else if (isInvisible(c)) {
            out += visibleCode(c);
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

QString boundedForDisplay(const QString &text, qsizetype maxCharacters) {
    if (text.size() <= maxCharacters)
        return text;
    qsizetype cut = maxCharacters;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…");
}

} // namespace qvn
