#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// The content holder of a text field: its text and editing position. The
// field shows `text` and writes every edit back.
class TextEditingState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(
        int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
public:
    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString &text);
    int cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(int position);
    Q_INVOKABLE void clear();

signals:
    void textChanged();
    void cursorPositionChanged();

private:
    QString m_text;
    int m_cursorPosition = 0;
};

} // namespace qvn
