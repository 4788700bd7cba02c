#pragma once

#include "verifier/facts/media_facts_result.h"

#include "verifier/session/viewer_session.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// The comparisons of the media's own facts with the package, one sentence
// each: observations that change no check line and not the verdict. Made and
// filled by MediaFactsModel.
class FactComparisonsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, SentenceRole, OutcomeRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_lines.size()); }
    // Whether that changed them.
    bool setLines(QList<FactComparison> lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<FactComparison> m_lines;
};

// What the verified media says about itself, for the "Media facts" section
// of the screens after an unlock: the facts as rows (label, value as the file
// gives it, made safe to show, and where in the file it was read), then the
// comparisons with the package. While the facts are read, or when they were
// not, `note` says so instead. Nothing of it is a check. Made by the screen
// that shows it, over the session it is handed.
class MediaFactsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qvn::ViewerSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    Q_PROPERTY(bool reading READ reading NOTIFY stateChanged)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString lead READ lead NOTIFY stateChanged)
    Q_PROPERTY(QString note READ note NOTIFY stateChanged)
    Q_PROPERTY(QString comparisonsLead READ comparisonsLead NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(qvn::FactComparisonsModel *comparisons READ comparisons CONSTANT)

public:
    // None: no verified media, so no section.
    enum class State { None, Reading, Read, NotRead };
    Q_ENUM(State)
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, ValueRole, SourceRole };
    Q_ENUM(Role)

    explicit MediaFactsModel(QObject *parent = nullptr);

    ViewerSession *session() const { return m_session; }
    void setSession(ViewerSession *session);

    State state() const { return m_state; }
    bool available() const { return m_state != State::None; }
    bool reading() const { return m_state == State::Reading; }
    // "Media facts"
    static QString heading();
    // Once read: what the facts are ("What the file itself says (not
    // checked: …)"); else empty.
    QString lead() const { return m_state == State::Read ? m_lead : QString(); }
    // While read: the busy line; not read: why; read: a note when a reader
    // gave up part of the way, else empty.
    QString note() const { return m_note; }
    // Over the comparisons once read: that they are observations, not checks.
    QString comparisonsLead() const;
    int count() const { return int(m_facts.size()); }
    FactComparisonsModel *comparisons() const { return m_comparisons; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sessionChanged();
    void stateChanged();

private:
    void _refresh();

    QPointer<ViewerSession> m_session;
    State m_state = State::None;
    QString m_lead;
    QString m_note;
    QList<MediaFact> m_facts;
    FactComparisonsModel *m_comparisons;
};

} // namespace qvn
