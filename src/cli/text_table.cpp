/*
 * Formats label and value rows as aligned text; with labels "ID" and "Package", each label and its
 * colon is padded to nine characters before the value.
 */
#include "text_table.h"

#include "verifier/base/display_safe_text.h"

#include <QStringList>

#include <algorithm>

namespace qvn::cli {

QByteArray textTable(const QList<TableRow> &rows) {
    qsizetype width = 0;
    for (const TableRow &row : rows)
        width = std::max(width, row.first.size());
    QStringList text;
    for (const TableRow &row : rows)
        text << (row.first + QLatin1Char(':')).leftJustified(width + 2) +
                    displaySafeText(row.second);
    return (text.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

} // namespace qvn::cli
