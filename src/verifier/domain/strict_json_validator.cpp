/*
 * Checks that a byte string is one strict JSON value and reports the first fault with its byte
 * offset, without building any value. Validator walks the bytes once with a cursor, m_i, driven by
 * run(): each step function consumes input and names the next step, so nesting lives in m_stack
 * rather than in recursion. Each array or object pushes a Frame, and an object's frame collects
 * its decoded keys to catch duplicates. Helpers that find a fault call fail(), which stores the
 * error and ends the walk; that error is what findStrictJsonError returns.
 */
#include "verifier/domain/strict_json_validator.h"

#include <QSet>

#include <vector>

namespace qvn::json {

namespace {

// What the validator reads next; `done` and `failed` end the walk.
enum class Step { value, key, afterValue, done, failed };

bool isWhitespace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// A character that could continue a number: a number followed by one is malformed
// ("01", "1.5.2", "1e5e5") rather than followed by a stray character.
bool continuesNumber(unsigned char c) {
    return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

int hexValue(unsigned char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of a one-letter escape (\n and the like), or 0 when `c` names none.
char16_t simpleEscape(unsigned char c) {
    switch (c) {
    case '"':
        return u'"';
    case '\\':
        return u'\\';
    case '/':
        return u'/';
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    default:
        return 0;
    }
}

// A key as a message shows it: quoted, with quotes, backslashes and control
// characters escaped, and cut after 64 UTF-16 units.
QString displayKey(const QString &key) {
    constexpr qsizetype shownUnits = 64;
    QString shown = key.left(shownUnits);
    // A key of 70 units shows its first 64 and then "...". If the 64th unit is the first half of a
    // surrogate pair, it is dropped so the message never ends in half a character.
    if (!shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    QString out = QStringLiteral("\"");
    for (const QChar c : std::as_const(shown)) {
        if (c == u'"' || c == u'\\')
            out.append(u'\\').append(c);
        else if (c.unicode() < 0x20)
            out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        else
            out.append(c);
    }
    out.append(u'"');
    if (key.size() > shownUnits)
        out.append(QStringLiteral("..."));
    return out;
}

// The cursor m_i only moves forward, which keeps the check linear. Every step function reads from
// m_i and leaves it just past what it accepted.
class Validator {
public:
    explicit Validator(QByteArrayView bytes)
        : m_p(reinterpret_cast<const unsigned char *>(bytes.data())), m_n(bytes.size()) {}

    std::optional<JsonSyntaxError> run();

private:
    // One open array or object; back() is the innermost, and keys is filled only for objects.
    struct Frame {
        bool object = false;
        QSet<QString> keys; // of an object, unescaped
    };

    Step valueStep();
    Step keyStep();
    Step afterValueStep();
    Step open(bool object);
    Step literal(QByteArrayView word);
    bool scanNumber();
    bool scanDigits();
    bool scanString(QString *decoded);
    bool scanEscape(QString *decoded);
    bool scanUnicodeEscape(QString *decoded);
    int readHex4(qsizetype at) const;
    void skipWhitespace();
    Step fail(qsizetype offset, const QString &reason);

    const unsigned char *m_p;
    qsizetype m_n;
    qsizetype m_i = 0;
    std::vector<Frame> m_stack;
    // Set only by fail(); it stays empty when the whole text is accepted.
    std::optional<JsonSyntaxError> m_error;
};

std::optional<JsonSyntaxError> Validator::run() {
    Step step = Step::value;
    // Each pass runs one step. Because done and failed end the loop, the default branch only ever
    // handles afterValue.
    while (step != Step::done && step != Step::failed) {
        switch (step) {
        case Step::value:
            step = valueStep();
            break;
        case Step::key:
            step = keyStep();
            break;
        default:
            step = afterValueStep();
            break;
        }
    }
    return m_error;
}

Step Validator::valueStep() {
    skipWhitespace();
    if (m_i >= m_n)
        return fail(m_i, QStringLiteral("unexpected end of input"));
    // The first byte picks the kind of value. Anything else, including a stray '}' or ',', falls
    // to scanNumber, which reports it as an unexpected character.
    switch (m_p[m_i]) {
    case '{':
        return open(true);
    case '[':
        return open(false);
    case '"':
        // A string value's text is not needed, so nothing is decoded.
        return scanString(nullptr) ? Step::afterValue : Step::failed;
    case 't':
        return literal("true");
    case 'f':
        return literal("false");
    case 'n':
        return literal("null");
    default:
        return scanNumber() ? Step::afterValue : Step::failed;
    }
}

Step Validator::keyStep() {
    skipWhitespace();
    if (m_i >= m_n || m_p[m_i] != '"')
        return fail(m_i, QStringLiteral("expected a key string"));
    // Kept so that a duplicate is reported at the key's opening quote rather than after it.
    const qsizetype start = m_i;
    QString key;
    if (!scanString(&key))
        return Step::failed;
    QSet<QString> &keys = m_stack.back().keys;
    const qsizetype before = keys.size();
    keys.insert(key);
    if (keys.size() == before)
        return fail(start, QStringLiteral("duplicate key %1").arg(displayKey(key)));
    skipWhitespace();
    if (m_i >= m_n || m_p[m_i] != ':')
        return fail(m_i, QStringLiteral("expected ':' after a key"));
    ++m_i;
    return Step::value;
}

Step Validator::afterValueStep() {
    skipWhitespace();
    // With no open container, the top-level value is finished and only whitespace up to the end
    // may remain; "1 2" fails at the offset of the 2.
    if (m_stack.empty())
        return m_i == m_n ? Step::done : fail(m_i, QStringLiteral("text after the value"));
    if (m_i >= m_n)
        return fail(m_i, QStringLiteral("unexpected end of input"));
    const bool object = m_stack.back().object;
    // A comma leads to a key in an object or to a value in an array. "[1,]" then fails in
    // valueStep, because ']' is no value.
    if (m_p[m_i] == ',') {
        ++m_i;
        return object ? Step::key : Step::value;
    }
    if (m_p[m_i] == (object ? '}' : ']')) {
        ++m_i;
        m_stack.pop_back();
        return Step::afterValue;
    }
    return fail(m_i, object ? QStringLiteral("expected ',' or '}'")
                            : QStringLiteral("expected ',' or ']'"));
}

Step Validator::open(bool object) {
    // The check comes before the push, so with a limit of 512 the 512th nested container is
    // accepted and the 513th is refused at its bracket.
    if (m_stack.size() >= size_t(maxNestingDepth))
        return fail(m_i, QStringLiteral("nesting deeper than %1 levels").arg(maxNestingDepth));
    m_stack.push_back(Frame{object, {}});
    ++m_i;
    skipWhitespace();
    // An empty container closes here at once, because keyStep and valueStep would both reject the
    // closing bracket.
    if (m_i < m_n && m_p[m_i] == (object ? '}' : ']')) {
        ++m_i;
        m_stack.pop_back();
        return Step::afterValue;
    }
    return object ? Step::key : Step::value;
}

Step Validator::literal(QByteArrayView word) {
    const QByteArrayView rest(m_p + m_i, m_n - m_i);
    // Only the word itself is matched. "trueX" passes here and then fails in afterValueStep, while
    // "tru" at the end of the text fails here.
    if (!rest.startsWith(word))
        return fail(m_i, QStringLiteral("unexpected character"));
    m_i += word.size();
    return Step::afterValue;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool Validator::scanNumber() {
    const qsizetype start = m_i;
    const unsigned char first = m_p[m_i];
    // A leading '+' or '.' is let through so that "+1" or ".5" is reported as an invalid number
    // rather than an unexpected character. It then fails because no digit stands at m_i.
    if (first != '-' && !isDigit(first) && first != '+' && first != '.') {
        fail(start, QStringLiteral("unexpected character"));
        return false;
    }
    if (first == '-')
        ++m_i;
    bool ok = m_i < m_n && isDigit(m_p[m_i]);
    // A leading zero is consumed alone, so "01" stops after the 0 and the check below rejects the
    // 1.
    if (ok && m_p[m_i] == '0')
        ++m_i;
    else if (ok)
        scanDigits();
    if (ok && m_i < m_n && m_p[m_i] == '.') {
        ++m_i;
        ok = scanDigits();
    }
    if (ok && m_i < m_n && (m_p[m_i] == 'e' || m_p[m_i] == 'E')) {
        ++m_i;
        if (m_i < m_n && (m_p[m_i] == '+' || m_p[m_i] == '-'))
            ++m_i;
        ok = scanDigits();
    }
    // A number directly followed by another digit, dot, sign or exponent letter is malformed as a
    // whole: "1.5.2" fails at its start rather than at the second dot.
    if (!ok || (m_i < m_n && continuesNumber(m_p[m_i]))) {
        fail(start, QStringLiteral("invalid number"));
        return false;
    }
    return true;
}

// One or more digits; false when there is none.
bool Validator::scanDigits() {
    const qsizetype start = m_i;
    while (m_i < m_n && isDigit(m_p[m_i]))
        ++m_i;
    return m_i > start;
}

// From the opening quote to past the closing one. Appends the unescaped text to
// `decoded` when given.
bool Validator::scanString(QString *decoded) {
    ++m_i;
    // Plain bytes are not copied one by one. run marks where the pending stretch starts, and flush
    // converts that stretch from UTF-8 in one piece when a quote or an escape ends it.
    qsizetype run = m_i; // start of the bytes not yet appended to `decoded`
    const auto flush = [&] {
        if (decoded)
            decoded->append(
                QString::fromUtf8(reinterpret_cast<const char *>(m_p + run), m_i - run));
    };
    while (m_i < m_n) {
        const unsigned char c = m_p[m_i];
        if (c == '"') {
            flush();
            ++m_i;
            return true;
        }
        // Bytes from 0x80 up pass here as parts of multi-byte characters; their UTF-8 form is not
        // checked again.
        if (c < 0x20) {
            fail(m_i, QStringLiteral("control character in string"));
            return false;
        }
        if (c != '\\') {
            ++m_i;
            continue;
        }
        // Flushing before the escape keeps the decoded text in source order.
        flush();
        if (!scanEscape(decoded))
            return false;
        run = m_i;
    }
    fail(m_i, QStringLiteral("unterminated string"));
    return false;
}

bool Validator::scanEscape(QString *decoded) {
    // m_i is on the backslash. A backslash as the last byte leaves no escape letter, and the fault
    // is placed at the end of the text.
    if (m_i + 1 >= m_n) {
        fail(m_n, QStringLiteral("unterminated string"));
        return false;
    }
    const unsigned char letter = m_p[m_i + 1];
    if (letter == 'u')
        return scanUnicodeEscape(decoded);
    const char16_t c = simpleEscape(letter);
    if (c == 0) {
        fail(m_i, QStringLiteral("invalid escape sequence"));
        return false;
    }
    if (decoded)
        decoded->append(QChar(c));
    // The backslash and its letter take two bytes.
    m_i += 2;
    return true;
}

// \uXXXX: the UTF-16 code unit it names. An escaped pair thus gives one
// character, and any other escaped surrogate stays the lone code unit it
// names, as JavaScript writes and reads it (a string cut inside a pair).
bool Validator::scanUnicodeEscape(QString *decoded) {
    const int unit = readHex4(m_i + 2);
    if (unit < 0) {
        fail(m_i, QStringLiteral("invalid escape sequence"));
        return false;
    }
    if (decoded)
        decoded->append(QChar(char16_t(unit)));
    m_i += 6;
    return true;
}

// The value of four hexadecimal digits at `at`, or -1.
int Validator::readHex4(qsizetype at) const {
    // Fewer than four bytes left counts as an invalid escape, not as an unterminated string.
    if (at + 4 > m_n)
        return -1;
    int value = 0;
    for (qsizetype k = at; k < at + 4; ++k) {
        const int digit = hexValue(m_p[k]);
        if (digit < 0)
            return -1;
        // For "00e9" the value runs 0, 0, 14, then 14·16 + 9 = 233.
        value = value * 16 + digit;
    }
    return value;
}

void Validator::skipWhitespace() {
    while (m_i < m_n && isWhitespace(m_p[m_i]))
        ++m_i;
}

Step Validator::fail(qsizetype offset, const QString &reason) {
    // Every caller ends the walk right after this call, so the first fault found is the one kept.
    m_error = JsonSyntaxError{offset, reason};
    return Step::failed;
}

} // namespace

QString JsonSyntaxError::message() const {
    // One arg() call, so that a '%' in the reason (a key) is not taken for a marker.
    return QStringLiteral("Invalid JSON: %1 at offset %2.").arg(reason, QString::number(offset));
}

std::optional<JsonSyntaxError> findStrictJsonError(QByteArrayView bytes) {
    return Validator(bytes).run();
}

} // namespace qvn::json
