/*
 * Mirrors a ViewerSession's check results for QML: a row for each check except the Public record
 * one, plus a summary sentence and the recorded and computed fingerprints. setSession subscribes
 * through switchSession so _refresh runs on session changes; _refresh recomputes everything,
 * resets the rows only when they differ and emits linesChanged when any value differs.
 */
#include "viewer/models/check_lines_model.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/session/viewer_session.h"
#include "viewer/app/theme/app_theme.h"
#include "viewer/models/session_follow.h"

namespace qvn {

namespace {

// Ignores surrounding whitespace and letter case, so "ABCD " matches "abcd".
bool sameHex(const QString &a, const QString &b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

void CheckLinesModel::setSession(ViewerSession *session) {
    if (!switchSession(this, m_session, session, &CheckLinesModel::_refresh))
        return;
    emit sessionChanged();
    _refresh();
}

QColor CheckLinesModel::colorOf(CheckStatus status) {
    switch (status) {
    case CheckStatus::confirmed:
        return StatusColors::checkConfirmed();
    case CheckStatus::failed:
        return StatusColors::checkFailed();
    case CheckStatus::unchecked:
    case CheckStatus::absent:
        break;
    }
    return StatusColors::checkOther();
}

QString CheckLinesModel::summaryOf(const QList<ProofCheckResult> &checks) {
    const ProofCheckResult *file = findCheck(checks, CheckKind::file);
    const ProofCheckResult *signature = findCheck(checks, CheckKind::signature);
    // A missing File or Signature line, or a File line not confirmed, gives the general sentence;
    // a confirmed file with no signature gives the second.
    if (!file || !signature || file->status != CheckStatus::confirmed)
        return tr("Not every check was confirmed; the lines below say what was found.");
    if (signature->status == CheckStatus::absent)
        return tr("The file matches its recorded fingerprint; this package has no owner "
                  "signature to confirm who recorded it.");
    return tr("The file matches its recorded fingerprint, but the owner signature was not "
              "confirmed.");
}

void CheckLinesModel::_refresh() {
    QList<ProofCheckResult> lines;
    QString recorded;
    QString computed;
    if (m_session) {
        for (const ProofCheckResult &line : m_session->checks())
            if (line.kind != CheckKind::publicRecord)
                lines.append(line);
        const auto &preview = m_session->preview();
        const auto &media = m_session->verifiedMedia();
        // The media that failed its File check is not kept; its fingerprint is.
        computed = displaySafeText(media ? media->mediaSha256 : m_session->changedFingerprint());
        if (preview) {
            // No computed fingerprint counts as differing, so the package's fingerprint is then
            // shown as recorded.
            const bool packageDiffers =
                computed.isEmpty() || !sameHex(computed, preview->fingerprint);
            recorded =
                !preview->record || packageDiffers
                    ? displaySafeText(preview->fingerprint)
                    : displaySafeText(preview->record->manifest.media_sha256.trimmed().toLower());
        }
    }
    const QString summary = m_session ? summaryOf(m_session->checks()) : QString();
    // Nothing changed: no reset and no signal.
    if (lines == m_lines && summary == m_summary && recorded == m_recorded &&
        computed == m_computed)
        return;
    // Rows reset only when the lines change, so views keep their rows when only the texts change.
    if (lines != m_lines) {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
    }
    m_summary = summary;
    m_recorded = recorded;
    m_computed = computed;
    emit linesChanged();
}

int CheckLinesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant CheckLinesModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid indexes and any index with a parent, as a flat list has none.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProofCheckResult &line = m_lines.at(index.row());
    switch (role) {
    case NameRole:
        return line.name();
    case StatusRole:
        return line.statusName();
    case Qt::DisplayRole:
    case TextRole:
        return line.text();
    case ColorRole:
        return colorOf(line.status);
    }
    return {};
}

QHash<int, QByteArray> CheckLinesModel::roleNames() const {
    return {{NameRole, "name"}, {StatusRole, "status"}, {TextRole, "text"}, {ColorRole, "color"}};
}

} // namespace qvn
