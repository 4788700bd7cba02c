#pragma once

#include "verifier/checks/proof_verdict.h"
#include "verifier/report/verification_report.h"
#include "verifier/session/package_choice.h"
#include "verifier/session/viewer_session.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qvn {

// Files handed over at once, sorted out on a worker: which one opens (the
// choice, whose left-out files are those that are no package) and every
// package among them, in order, with its size on disk.
struct FoundPackages {
    struct Package {
        QString path;
        std::optional<qint64> size; // none when it is no regular file
    };
    PackageChoice choice;
    QList<Package> packages;

    // Reads the start of files without the package extension; blocking only
    // as far as reading a regular file blocks.
    static FoundPackages among(const QStringList &files);
};

// Every package opened in this window, until it closes: its name, its size
// and, once an unlock gave one, its verdict and the report made then; which
// one is open now; and the way back to any of them. Shown once it holds two
// packages. Made and fed by the controller; follows the session by itself.
class PackageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer's controller")

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY countChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged)
    Q_PROPERTY(bool canChoose READ canChoose NOTIFY canChooseChanged)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY checkedChanged)
    Q_PROPERTY(QString title READ title NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SizeTextRole,
        VerdictRole,
        VerdictTextRole,
        CurrentRole,
        AccessibleNameRole,
    };
    Q_ENUM(Role)

    PackageListModel(ViewerSession &session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    // Two packages or more: the window shows the list.
    bool shown() const { return m_entries.size() >= 2; }
    // The row of the package open now; -1 when none of them is.
    int currentRow() const { return m_currentRow; }
    // Nothing runs: an entry may be opened.
    bool canChoose() const { return m_canChoose; }
    // Packages whose unlock gave a verdict, each with its report.
    int checkedCount() const;
    // The list's heading, with how many packages it holds.
    QString title() const;

    // Adds the packages not in the list yet (by path), at its end.
    void add(const QList<FoundPackages::Package> &packages);
    // Opens the package of `row` with the session, unless it is open now or
    // something runs.
    Q_INVOKABLE void choose(int row);

    // The report of every checked package, in the list's order: each as it
    // was made when its verdict came.
    QList<VerificationReport> reports() const;

    // "Match", "No match", "Not every check confirmed", "Not found", or
    // "Not checked yet" before an unlock gave a verdict.
    static QString verdictText(std::optional<ProofVerdict> verdict);
    // "harbour.qvnproof, 1.2 MB, match".
    static QString accessibleName(const QString &name, const QString &sizeText,
                                  const QString &verdictText);

signals:
    void countChanged();
    void currentRowChanged();
    void canChooseChanged();
    void checkedChanged();
    // A package of the list is about to open: the password typed for the last
    // one goes.
    void opening();

private:
    struct Entry {
        QString path;
        QString name;
        std::optional<qint64> size;
        std::optional<ProofVerdict> verdict;
        std::optional<VerificationReport> report;
        // Which unlock the report was made of: its end and its media.
        QDateTime reportCheckedAt;
        quint64 reportMedia = 0;
    };
    int _rowOf(const QString &path) const;
    void _onSession();
    void _onFilesChosen();
    void _keepReport(int row);
    void _setVerdict(int row, std::optional<ProofVerdict> verdict);
    void _addOpened(const QString &path);
    QCoro::Task<> _measure(QString path);
    QCoro::Task<> _open(QString path);

    ViewerSession *m_session;
    QList<Entry> m_entries;
    int m_currentRow = -1;
    bool m_canChoose = true;
    // The package the list or a drop last asked the session to open: a failed
    // open is its verdict.
    QString m_asked;
};

} // namespace qvn
