#pragma once

#include "verifier/session/viewer_session.h"

#include <QObject>
#include <QPointer>

namespace qvn {

// Calls `refresh` of `model` whenever what `session` shows changes: a new
// state, and Done clearing it.
template <typename Model>
void followSession(ViewerSession &session, Model *model, void (Model::*refresh)()) {
    QObject::connect(&session, &ViewerSession::changed, model, refresh);
    QObject::connect(&session, &ViewerSession::cleared, model, refresh);
}

// For a model that its page creates and hands a session: lets go of the
// session followed so far and keeps `next` (which may be none). Returns false,
// changing nothing, when `next` is the session kept already.
template <typename Model>
bool switchSession(Model *model, QPointer<ViewerSession> &current, ViewerSession *next) {
    if (next == current)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, model, nullptr);
    current = next;
    return true;
}

// As above, and follows the new session's changes with `refresh`.
template <typename Model>
bool switchSession(Model *model, QPointer<ViewerSession> &current, ViewerSession *next,
                   void (Model::*refresh)()) {
    if (!switchSession(model, current, next))
        return false;
    if (current)
        followSession(*current, model, refresh);
    return true;
}

} // namespace qvn
