#pragma once

#include "verifier/checks/checked_loose_copy.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace qvn {

class HostFiles;
struct ComparisonOutcome;
class ViewerSession;

// A loose file compared with the open package's media, as the session runs
// it: whether one may start, its progress and Cancel while it runs, and the
// answer for the package open now, with both fingerprints.
class ComparisonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer's controller")

    Q_PROPERTY(bool canCompare READ canCompare NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY stateChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool hasAnswer READ hasAnswer NOTIFY stateChanged)
    Q_PROPERTY(QString answer READ answer NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    Q_PROPERTY(QString fileFingerprint READ fileFingerprint NOTIFY stateChanged)
    Q_PROPERTY(QString packageFingerprint READ packageFingerprint NOTIFY stateChanged)

public:
    // Files larger than this show a progress bar while they are compared.
    static constexpr qint64 progressBarCompareBytes = 64LL * 1024 * 1024;

    ComparisonModel(ViewerSession &session, HostFiles &files, QObject *parent = nullptr);

    // A package is open on one of its screens and nothing runs.
    bool canCompare() const { return m_state.canCompare; }
    bool running() const { return m_state.running; }
    bool progressVisible() const { return m_state.progressVisible; }
    qreal progress() const { return m_progress; }
    bool hasAnswer() const { return m_state.hasAnswer; }
    // The answer's sentence, or why there is none (a failure).
    QString answer() const { return m_state.answer; }
    bool failed() const { return m_state.failed; }
    QString fileName() const { return m_state.fileName; }
    QString fileFingerprint() const { return m_state.fileFingerprint; }
    QString packageFingerprint() const { return m_state.packageFingerprint; }

    // What the comparison established, in one sentence: whether a confirmed
    // owner signature covers the fingerprint the file has, and "sealed" only
    // once an unlock showed the sealed media has it.
    static QString verdictText(const CheckedLooseCopy &comparison);

    // Asks for any file and compares it with the open package's media.
    Q_INVOKABLE void compareFile();
    // Compares the file at `path` with the open package's media.
    Q_INVOKABLE void compareWith(const QString &path);
    Q_INVOKABLE void cancel();
    void refresh();

signals:
    void stateChanged();
    void progressChanged();

private:
    struct State {
        bool canCompare = false;
        bool running = false;
        bool progressVisible = false;
        bool hasAnswer = false;
        QString answer;
        bool failed = false;
        QString fileName;
        QString fileFingerprint;
        QString packageFingerprint;
        bool operator==(const State &) const = default;
    };
    static State answerState(const ComparisonOutcome &shown);
    QCoro::Task<> _compareFile();
    void _onProgress();

    ViewerSession *m_session;
    HostFiles *m_files;
    State m_state;
    qreal m_progress = 0;
};

} // namespace qvn
