/*
 * Turns the session's record details into rows filtered by coverage, each with a signature mark,
 * plus a section heading, colour and note. `_refresh` is the one path that rebuilds them: it runs
 * on a session switch, on a coverage change, and whenever the hook handed to switchSession calls
 * it. It resets the rows only when the filtered list differs, then recomputes the heading. The
 * heading step also stores the signature state that `data` reads for the mark roles, so marks and
 * heading come from the same state.
 */
#include "viewer/models/record_details_model.h"

#include "verifier/session/viewer_session.h"
#include "viewer/app/theme/app_theme.h"
#include "viewer/models/session_follow.h"

namespace qvn {

void RecordDetailsModel::setSession(ViewerSession *session) {
    // Passing the session already held does nothing; otherwise the model is rebuilt from the new
    // one, or emptied when it is null.
    if (!switchSession(this, m_session, session, &RecordDetailsModel::_refresh))
        return;
    emit sessionChanged();
    _refresh();
}

void RecordDetailsModel::setCoverage(Coverage coverage) {
    if (coverage == m_coverage)
        return;
    m_coverage = coverage;
    emit coverageChanged();
    _refresh();
}

QString RecordDetailsModel::localTimeText(const RecordDetail &entry) {
    // Empty without a capture time; otherwise shown in the machine's zone, e.g. 10:00:00 UTC reads
    // "12:00:00 (your local time)" in UTC+2.
    if (!entry.time)
        return {};
    return tr("%1 (your local time)")
        .arg(entry.time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString RecordDetailsModel::markOf(const RecordDetail &entry, RecordSignatureState state) {
    // Coverage decides first: an uncovered entry reads the same whatever the signature state.
    if (!entry.coveredBySignature)
        return tr("Not covered by the signature");
    switch (state) {
    case RecordSignatureState::signedByOwner:
        return tr("Signed by the owner");
    case RecordSignatureState::signatureFailed:
        return tr("Signature failed");
    case RecordSignatureState::noSignature:
        return tr("Not signed");
    case RecordSignatureState::notChecked:
    case RecordSignatureState::noRecord:
        break;
    }
    return tr("Signature not checked");
}

QColor RecordDetailsModel::markColorOf(const RecordDetail &entry, RecordSignatureState state) {
    if (!entry.coveredBySignature)
        return SurfaceColors::mutedText();
    // Only an owner signature is green; any other state of a covered entry, not checked included,
    // takes the failure colour.
    return state == RecordSignatureState::signedByOwner ? StatusColors::match()
                                                        : StatusColors::checkFailed();
}

// noRecord gives an empty heading, since there is no signature to describe.
QString RecordDetailsModel::headingFor(RecordSignatureState state) {
    switch (state) {
    case RecordSignatureState::signedByOwner:
        return tr("Vouched for by the owner's signature");
    case RecordSignatureState::signatureFailed:
        return tr("Covered by the record's signature, which does not hold");
    case RecordSignatureState::noSignature:
        return tr("In the record, which carries no owner signature");
    case RecordSignatureState::notChecked:
        return tr("Covered by the record's signature, not checked");
    case RecordSignatureState::noRecord:
        break;
    }
    return {};
}

void RecordDetailsModel::_setHeading(const std::optional<RecordDetails> &details) {
    const RecordSignatureState state =
        details ? details->signatureState : RecordSignatureState::noRecord;
    QString heading;
    QColor color = SurfaceColors::mutedText();
    QString note;
    // In order: the NotCovered filter gets the fixed heading whatever the record; a package
    // without a record gets only a note; otherwise the state's heading and colour, plus the
    // Signature line's detail unless there is no signature. With no session or details every field
    // stays empty and the colour muted.
    if (m_coverage == Coverage::NotCovered) {
        heading = tr("Not covered by the signature");
    } else if (details && state == RecordSignatureState::noRecord) {
        note = tr("This package has no proof record: nothing in it is signed.");
    } else if (details) {
        heading = headingFor(state);
        color = state == RecordSignatureState::signedByOwner ? StatusColors::match()
                                                             : StatusColors::checkFailed();
        if (state != RecordSignatureState::noSignature)
            note = details->signature.detail;
    }
    // Nothing is emitted unless one of the four changed, so a refresh that changes nothing stays
    // silent.
    if (state == m_state && heading == m_heading && color == m_headingColor && note == m_note)
        return;
    m_state = state;
    m_heading = heading;
    m_headingColor = color;
    m_note = note;
    emit headingChanged();
    // The marks follow the state.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {MarkRole, MarkColorRole});
}

void RecordDetailsModel::_refresh() {
    std::optional<RecordDetails> details;
    // A null session, which the QPointer also gives once the session is destroyed, yields no
    // details and so no rows.
    if (m_session)
        details = m_session->recordDetails();
    QList<RecordDetail> entries;
    if (details) {
        for (const RecordDetail &entry : details->entries) {
            // All keeps every entry; Covered keeps those with coveredBySignature true, NotCovered
            // those with it false.
            if (m_coverage == Coverage::All ||
                entry.coveredBySignature == (m_coverage == Coverage::Covered))
                entries.append(entry);
        }
    }
    // The rows are reset only when the filtered list differs from the shown one; countChanged
    // follows only when the size moved.
    if (entries != m_entries) {
        const int before = count();
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
        if (before != count())
            emit countChanged();
    }
    // Runs even when the rows are unchanged, since the signature state can change while the
    // entries stay the same.
    _setHeading(details);
}

int RecordDetailsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RecordDetailsModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid, out-of-range and child indexes before `m_entries` is read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecordDetail &entry = m_entries.at(index.row());
    switch (role) {
    case KeyRole:
        return entry.key;
    case LabelRole:
        return entry.label;
    case Qt::DisplayRole:
    case ValueRole:
        return entry.value;
    case LocalTimeRole:
        return localTimeText(entry);
    case CoveredRole:
        return entry.coveredBySignature;
    case SignedRole:
        return entry.signedByOwner;
    case MarkRole:
        // Both mark roles read `m_state`, set by `_setHeading`, not the entry itself.
        return markOf(entry, m_state);
    case MarkColorRole:
        return markColorOf(entry, m_state);
    }
    return {};
}

QHash<int, QByteArray> RecordDetailsModel::roleNames() const {
    return {{KeyRole, "key"},         {LabelRole, "label"},
            {ValueRole, "value"},     {LocalTimeRole, "localTime"},
            {CoveredRole, "covered"}, {SignedRole, "signedByOwner"},
            {MarkRole, "mark"},       {MarkColorRole, "markColor"}};
}

} // namespace qvn
