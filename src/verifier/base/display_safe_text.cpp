#include "verifier/base/display_safe_text.h"

#include <utility>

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

// The character at `i` and how many code units it takes; a surrogate that is
// not half of a pair is returned as itself (a code point no text may show).
std::pair<char32_t, qsizetype> characterAt(const QString &text, qsizetype i) {
    const char16_t unit = text.at(i).unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()), 2};
    return {unit, 1};
}

} // namespace

QString displaySafeText(const QString &text, bool multiline) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, units] = characterAt(text, i);
        if (multiline && isLineBreak(c)) {
            out += QLatin1Char('\n');
            const bool crlf = c == U'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n';
            i += crlf ? 2 : 1;
            continue;
        }
        if (c == U'\t')
            out += QLatin1Char(' ');
        else if (QChar::isSurrogate(c) || isInvisible(c))
            out += visibleCode(c);
        else
            out.append(text.constData() + i, units);
        i += units;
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
