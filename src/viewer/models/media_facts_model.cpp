/*
 * Mirrors the session's media facts as list rows and their comparisons with the package as a child
 * list model. _refresh runs whenever the session is set or emits mediaFactsChanged. It maps the
 * result to None, Reading, Read or NotRead and passes every shown string through displaySafeText.
 * Rows and comparisons are filled only in the Read state. Models are reset only when their
 * contents differ, and one stateChanged covers the state, the note, the facts and the comparisons.
 */
#include "viewer/models/media_facts_model.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/facts/media_facts_text.h"
#include "viewer/models/session_follow.h"

namespace qvn {

namespace {

using ResultState = MediaFactsResult::State;

// No result (no session, or no facts) is None; a state that leaves the switch through notRead, or
// any other value, is NotRead.
MediaFactsModel::State stateOf(const std::optional<MediaFactsResult> &result) {
    if (!result)
        return MediaFactsModel::State::None;
    switch (result->state) {
    case ResultState::reading:
        return MediaFactsModel::State::Reading;
    case ResultState::read:
        return MediaFactsModel::State::Read;
    case ResultState::notRead:
        break;
    }
    return MediaFactsModel::State::NotRead;
}

// What the file gives, shown as text and never as markup or hidden marks:
// the facts layer already made the values safe; a source or a sentence may
// quote the file too.
MediaFact shownFact(MediaFact fact) {
    fact.label = displaySafeText(fact.label);
    fact.value = displaySafeText(fact.value);
    fact.source = displaySafeText(fact.source);
    return fact;
}

} // namespace

bool FactComparisonsModel::setLines(QList<FactComparison> lines) {
    // Sentences are made safe before the comparison, so they match the stored lines, which were
    // made safe the same way.
    for (FactComparison &line : lines)
        line.sentence = displaySafeText(line.sentence);
    if (lines == m_lines)
        return false;
    // The count is taken before the reset, so replacing three lines with three others resets the
    // rows without countChanged.
    const int before = count();
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
    if (before != count())
        emit countChanged();
    return true;
}

int FactComparisonsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FactComparisonsModel::data(const QModelIndex &index, int role) const {
    // Invalid indexes, rows out of range and child indexes return an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FactComparison &line = m_lines.at(index.row());
    switch (role) {
    case KeyRole:
        return line.key;
    // Views that ask for the display role get the sentence.
    case Qt::DisplayRole:
    case SentenceRole:
        return line.sentence;
    case OutcomeRole:
        return outcomeName(line.outcome);
    }
    return {};
}

QHash<int, QByteArray> FactComparisonsModel::roleNames() const {
    return {{KeyRole, "key"}, {SentenceRole, "sentence"}, {OutcomeRole, "outcome"}};
}

// The lead is read once here; lead() returns it only in Read. The comparisons model is this
// model's child.
MediaFactsModel::MediaFactsModel(QObject *parent)
    : QAbstractListModel(parent), m_lead(mediaFactsLead()),
      m_comparisons(new FactComparisonsModel(this)) {}

// With a null session no slot is connected, and the refresh below empties the model to None.
void MediaFactsModel::setSession(ViewerSession *session) {
    if (!switchSession(this, m_session, session))
        return;
    if (m_session)
        connect(m_session, &ViewerSession::mediaFactsChanged, this, &MediaFactsModel::_refresh);
    emit sessionChanged();
    _refresh();
}

QString MediaFactsModel::heading() {
    return mediaFactsHeading();
}

// Empty unless the facts were read and at least one comparison exists.
QString MediaFactsModel::comparisonsLead() const {
    return m_state == State::Read && m_comparisons->count() > 0 ? factComparisonsLead() : QString();
}

void MediaFactsModel::_refresh() {
    std::optional<MediaFactsResult> result;
    if (m_session)
        result = m_session->mediaFacts();
    const State state = stateOf(result);
    // The note is kept in every state but None: the busy line, the reason for NotRead, or a
    // partial-read note.
    const QString note = result ? displaySafeText(result->note()) : QString();
    QList<MediaFact> facts;
    QList<FactComparison> comparisons;
    // In any state but Read both lists stay empty, which clears rows left from an earlier read.
    if (state == State::Read) {
        for (const MediaFact &fact : result->facts.entries)
            facts.append(shownFact(fact));
        comparisons = result->comparisons;
    }
    // This comparison must come before m_facts is moved from facts below.
    bool changed = state != m_state || note != m_note || facts != m_facts;
    if (facts != m_facts) {
        beginResetModel();
        m_facts = std::move(facts);
        endResetModel();
    }
    // setLines comes first in the || so it always runs; with the operands swapped, a true changed
    // would skip updating the comparisons.
    changed = m_comparisons->setLines(std::move(comparisons)) || changed;
    m_state = state;
    m_note = note;
    if (changed)
        emit stateChanged();
}

int MediaFactsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant MediaFactsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MediaFact &fact = m_facts.at(index.row());
    switch (role) {
    case KeyRole:
        return fact.key;
    case LabelRole:
        return fact.label;
    case Qt::DisplayRole:
    case ValueRole:
        return fact.value;
    case SourceRole:
        return fact.source;
    }
    return {};
}

QHash<int, QByteArray> MediaFactsModel::roleNames() const {
    return {{KeyRole, "key"}, {LabelRole, "label"}, {ValueRole, "value"}, {SourceRole, "source"}};
}

} // namespace qvn
