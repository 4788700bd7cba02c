/*
 * Keeps the list of packages opened in the window, fed by `add` and by the session's state.
 * `_onSession` is the hub: every session change and every `add` runs it. It picks the current row
 * from the preview's source path and, once the session is idle, puts the verdict on that row and
 * keeps a copy of its report. A source path not yet listed is added first, which runs `_onSession`
 * again. `choose` asks the session to open a row and remembers its path in `m_asked`, so a
 * notFound verdict can land on that row; sizes missing at `add` are read on a worker by
 * `_measure`.
 */
#include "viewer/models/package_list_model.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/checks/record_details.h"
#include "verifier/domain/export/package_file.h"
#include "verifier/session/viewer_session.h"
#include "verifier/session/worker_task.h"
#include "viewer/app/app_identity.h"
#include "viewer/models/detached_action.h"
#include "viewer/models/model_notify.h"
#include "viewer/models/session_follow.h"

#include <QFileInfo>
#include <QPointer>

namespace qvn {

namespace {

// True for the three verdicts of a finished check of an opened package; notFound, locked and
// nothingOpen give none, so `_onSession` then leaves the current row's verdict and report as they
// are.
bool givesVerdict(ProofVerdict verdict) {
    return verdict == ProofVerdict::match || verdict == ProofVerdict::changed ||
           verdict == ProofVerdict::notConfirmed;
}

// A missing size, as for a row added from the chooser before `_measure` ends or a path that is no
// regular file, reads "size unknown".
QString sizeTextOf(const std::optional<qint64> &size) {
    return size ? byteSizeText(*size) : PackageListModel::tr("size unknown");
}

} // namespace

// Walks `files` once, in order: a file `looksLikePackage` rejects goes to the choice's left-out
// list; the first package becomes the choice's package; every package, the first included, is
// listed with its size. E.g. [a.txt, p1, p2] gives leftOut [a.txt], package p1, packages [p1, p2].
FoundPackages FoundPackages::among(const QStringList &files) {
    FoundPackages found;
    for (const QString &file : files) {
        if (!looksLikePackage(file)) {
            found.choice.leftOut << file;
            continue;
        }
        if (!found.choice.package)
            found.choice.package = file;
        found.packages << Package{file, regularFileSize(file)};
    }
    return found;
}

PackageListModel::PackageListModel(ViewerSession &session, QObject *parent)
    : QAbstractListModel(parent), m_session(&session) {
    followSession(*m_session, this, &PackageListModel::_onSession);
    connect(m_session, &ViewerSession::filesChosen, this, &PackageListModel::_onFilesChosen);
    // The facts arrive after the verdict: the report of the package open now takes them.
    connect(m_session, &ViewerSession::mediaFactsChanged, this, [this] {
        // Only while nothing runs and the current row already holds a report, so the facts refresh
        // a report but never make a first one.
        if (m_currentRow >= 0 && m_entries[m_currentRow].report && !m_session->busy())
            _keepReport(m_currentRow);
    });
    // Reads the session once as it is now, so a package already open when the model is made is
    // listed and current from the start.
    _onSession();
}

int PackageListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PackageListModel::data(const QModelIndex &index, int role) const {
    // Rows past the end give an invalid QVariant instead of reading outside `m_entries`.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case NameRole:
        return entry.name;
    case SizeTextRole:
        return sizeTextOf(entry.size);
    case VerdictRole:
        // A row without a verdict gives an empty QVariant, which a view can tell apart from every
        // ProofVerdict value.
        return entry.verdict ? QVariant::fromValue(*entry.verdict) : QVariant();
    case VerdictTextRole:
        return verdictText(entry.verdict);
    case CurrentRole:
        return index.row() == m_currentRow;
    case AccessibleNameRole:
        return accessibleName(entry.name, sizeTextOf(entry.size), verdictText(entry.verdict));
    default:
        return {};
    }
}

QHash<int, QByteArray> PackageListModel::roleNames() const {
    return {{NameRole, "name"},       {SizeTextRole, "sizeText"},
            {VerdictRole, "verdict"}, {VerdictTextRole, "verdictText"},
            {CurrentRole, "current"}, {AccessibleNameRole, "accessibleName"}};
}

// Counts rows holding a report; `_keepReport` emits checkedChanged only when a row gets its first
// one, which is when this count grows.
int PackageListModel::checkedCount() const {
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [](const Entry &entry) { return entry.report.has_value(); }));
}

QString PackageListModel::title() const {
    return tr("PACKAGES IN THIS WINDOW · %1").arg(m_entries.size());
}

QString PackageListModel::verdictText(std::optional<ProofVerdict> verdict) {
    // No verdict is treated as locked, so it and nothingOpen both fall through to "Not checked
    // yet".
    switch (verdict.value_or(ProofVerdict::locked)) {
    case ProofVerdict::match:
        return tr("Match");
    case ProofVerdict::changed:
        return tr("No match");
    case ProofVerdict::notConfirmed:
        return tr("Not every check confirmed");
    case ProofVerdict::notFound:
        return tr("Not found");
    case ProofVerdict::locked:
    case ProofVerdict::nothingOpen:
        break;
    }
    return tr("Not checked yet");
}

QString PackageListModel::accessibleName(const QString &name, const QString &sizeText,
                                         const QString &verdictText) {
    // Only the first letter is lowered so the verdict reads inside the sentence: "Match" gives
    // "name, 1.2 MB, match".
    QString verdict = verdictText;
    if (!verdict.isEmpty())
        verdict[0] = verdict[0].toLower();
    return QStringLiteral("%1, %2, %3").arg(name, sizeText, verdict);
}

// Exact path comparison, first match wins; -1 when the path is not listed.
int PackageListModel::_rowOf(const QString &path) const {
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).path == path)
            return row;
    return -1;
}

void PackageListModel::add(const QList<FoundPackages::Package> &packages) {
    QList<Entry> added;
    for (const FoundPackages::Package &package : packages) {
        // Skips a path already listed or repeated earlier in this same call, so duplicates in
        // `packages` give one row.
        const bool listed = _rowOf(package.path) >= 0 ||
                            std::any_of(added.cbegin(), added.cend(), [&](const Entry &entry) {
                                return entry.path == package.path;
                            });
        if (listed)
            continue;
        Entry entry;
        entry.path = package.path;
        entry.name = displaySafeText(QFileInfo(package.path).fileName());
        entry.size = package.size;
        added << entry;
    }
    if (added.isEmpty())
        return;
    // One insert covers all new rows at the end: with 2 rows and 3 added, rows 2 to 4.
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + added.size()) - 1);
    m_entries << added;
    endInsertRows();
    emit countChanged();
    // The package open now may be among them.
    _onSession();
}

// A package opened another way (the chooser): listed, its size read on a worker.
void PackageListModel::_addOpened(const QString &path) {
    // Listed at once without a size; `add` re-runs `_onSession`, which now finds the row, and the
    // size follows when the worker is done.
    add({FoundPackages::Package{path, std::nullopt}});
    runDetached(_measure(path), "read the size of the opened package");
}

QCoro::Task<> PackageListModel::_measure(QString path) {
    // The guard shows, after the worker returns, whether the model still exists; the row is found
    // again by path rather than kept from before the wait. A gone model or an unreadable size
    // leaves "size unknown".
    QPointer<PackageListModel> self(this);
    auto measure = [path] { return regularFileSize(path); };
    const std::optional<qint64> size = co_await runOnWorker(std::move(measure));
    const int row = self ? _rowOf(path) : -1;
    if (row < 0 || !size)
        co_return;
    m_entries[row].size = size;
    // Only the roles built from the size are refreshed.
    emit dataChanged(index(row), index(row), {SizeTextRole, AccessibleNameRole});
}

void PackageListModel::choose(int row) {
    // Ignored while the session is busy or for a row out of range; the row open now is not
    // reopened while its preview is shown.
    if (!m_canChoose || row < 0 || row >= m_entries.size())
        return;
    if (row == m_currentRow && m_session->preview())
        return;
    const QString path = m_entries.at(row).path;
    // `m_asked` is set before the open starts, so a notFound verdict from it can be put on this
    // row by `_onSession`.
    emit opening();
    m_asked = path;
    runDetached(m_session->openPackage(path), "open the package from the list");
}

QList<VerificationReport> PackageListModel::reports() const {
    // Rows without a report are skipped; the rest keep the list's order.
    QList<VerificationReport> reports;
    for (const Entry &entry : m_entries)
        if (entry.report)
            reports << *entry.report;
    return reports;
}

void PackageListModel::_onFilesChosen() {
    // A choice without a package clears `m_asked`, so no earlier request can take a later
    // notFound.
    m_asked = m_session->lastChoice()->package.value_or(QString());
}

void PackageListModel::_setVerdict(int row, std::optional<ProofVerdict> verdict) {
    // Emits only on a real change, a change to or from no verdict included.
    if (m_entries[row].verdict == verdict)
        return;
    m_entries[row].verdict = verdict;
    emit dataChanged(index(row), index(row), {VerdictRole, VerdictTextRole, AccessibleNameRole});
}

// The report of the package open now, as the session has it: kept without the
// verified media's file, which the session alone holds on to.
void PackageListModel::_keepReport(int row) {
    Entry &entry = m_entries[row];
    // Decides checkedChanged: a later report for the same row replaces the old one without
    // changing the count.
    const bool first = !entry.report;
    VerificationReport report = VerificationReport::fromSession(
        *m_session, entry.path, std::nullopt, QString::fromLatin1(appName));
    // The media's file and path are dropped from the kept copy, so `reports` never gives them for
    // any row.
    if (report.media) {
        report.media->file.reset();
        report.media->path.clear();
    }
    entry.report = std::move(report);
    // Stamped with the unlock's end and media serial; `_onSession` remakes the report only when
    // either of them differs.
    entry.reportCheckedAt = m_session->checkedAt();
    entry.reportMedia = m_session->verifiedMediaSerial();
    if (first)
        emit checkedChanged();
}

void PackageListModel::_onSession() {
    const auto &preview = m_session->preview();
    const bool busy = m_session->busy();
    // canChoose mirrors the session's idleness; setAndNotify emits only when it flips.
    setAndNotify(this, m_canChoose, !busy, &PackageListModel::canChooseChanged);
    const QString path = preview && preview->sourcePath ? *preview->sourcePath : QString();
    // A preview from a source not in the list, such as one opened by the chooser, is added first;
    // `add` calls back into `_onSession`, which finishes the work with the row present, so this
    // call stops.
    if (!path.isEmpty() && _rowOf(path) < 0) {
        _addOpened(path);
        return; // adding came back here
    }
    const int row = path.isEmpty() ? -1 : _rowOf(path);
    // Verdicts are read only while the session is idle; while busy the current row still moves,
    // but verdicts and `m_asked` stay.
    if (!busy) {
        const ProofVerdict verdict = m_session->verdict();
        if (row >= 0 && givesVerdict(verdict)) {
            _setVerdict(row, verdict);
            const Entry &entry = m_entries.at(row);
            if (!entry.report || entry.reportCheckedAt != m_session->checkedAt() ||
                entry.reportMedia != m_session->verifiedMediaSerial())
                _keepReport(row);
        } else if (verdict == ProofVerdict::notFound && _rowOf(m_asked) >= 0) {
            // A failed open has no preview path, so its notFound verdict goes to the row last
            // asked for, when it is listed.
            _setVerdict(_rowOf(m_asked), verdict);
        }
        // Cleared after every idle update, so one request gives at most one notFound mark.
        m_asked.clear();
    }
    // Both the row left and the row entered get a CurrentRole update; a -1 on either side is
    // skipped.
    const int before = std::exchange(m_currentRow, row);
    if (before == row)
        return;
    for (const int changed : {before, row})
        if (changed >= 0)
            emit dataChanged(index(changed), index(changed), {CurrentRole});
    emit currentRowChanged();
}

} // namespace qvn
