#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace qvn::cli {

// One row: a label and a value (a text from a package or the command line).
using TableRow = std::pair<QString, QString>;

// "Label:" padded to the longest label, then the value made safe to show;
// one row a line, each ending with a newline.
QByteArray textTable(const QList<TableRow> &rows);

} // namespace qvn::cli
