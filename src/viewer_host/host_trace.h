#pragma once

#include <QString>

class QQuickWindow;

namespace qvn::host {

// A test hook, off unless QVN_VIEWER_TRACE is set in the environment: then the
// program writes one line to standard error for each package it hands to the
// app ("open <path>"), its window once drawn ("window <native id>"), each
// change of the screen ("screen <name>"), the start and end of each
// operation ("busy true", "busy false") and each change of the focused
// control ("focus <objectName>"). Nothing else.
bool traceEnabled();
void traceOpen(const QString &path);
// Reports the screen and focus changes of the viewer's window.
void traceWindow(QQuickWindow *window);

} // namespace qvn::host
