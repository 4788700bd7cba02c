#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// The system clipboard for the views (QML singleton `Clipboard`).
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Puts `selection` on the clipboard, or all of `text` when nothing is selected.
    Q_INVOKABLE void copy(const QString &text, const QString &selection = {}) const;
};

} // namespace qvn
