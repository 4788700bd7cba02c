/*
 * Puts the selection, or the whole text when the selection is empty, on the system clipboard.
 */
#include "viewer/models/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvn {

void Clipboard::copy(const QString &text, const QString &selection) const {
    QGuiApplication::clipboard()->setText(selection.isEmpty() ? text : selection);
}

} // namespace qvn
