#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// Fingerprints as the views show them (QML singleton `DigestText`): in groups
// of eight characters, so that a long one breaks between groups and never
// in the middle of one; copied without the spaces.
class DigestText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int groupLength = 8;

    using QObject::QObject;

    // `digest` with a space after every groupLength characters.
    Q_INVOKABLE static QString grouped(const QString &digest);
};

} // namespace qvn
