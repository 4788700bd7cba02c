#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// What the window says about the program itself (QML singleton `AppAbout`):
// its name, the About box's title and licences, and the smallest window the
// views lay out for.
class AppAbout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString aboutTitle READ aboutTitle CONSTANT)
    Q_PROPERTY(QString licencesText READ licencesText CONSTANT)
    Q_PROPERTY(QSize minimumWindowSize READ minimumWindowSize CONSTANT)

public:
    using QObject::QObject;

    static QString appName();
    // The name and the version.
    static QString aboutTitle();
    static QString licencesText();
    static QSize minimumWindowSize();
};

} // namespace qvn
