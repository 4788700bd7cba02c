#pragma once

#include <QString>

class QQuickWindow;

namespace qvn::host {

// A test hook, off unless QVN_VIEWER_TRACE is set in the environment: then the
// program writes one line to standard error for each package it hands to the
// app ("open <path>"), its window once its first frame is on the screen
// ("window <native id>"), each change of the screen ("screen <name>"), the
// first frame on the screen after it ("drawn <name>"), the start and end of
// each operation ("busy true", "busy false") and each change of the focused
// control ("focus <objectName>"). Nothing else.
// With QVN_VIEWER_TRACE=clock each line starts with the time of its event on
// the steady clock (CLOCK_MONOTONIC, shared by every process of the machine)
// in microseconds and a space, "1234567 window 2097156": for a frame, the
// time it was swapped onto the screen.
bool traceEnabled();
bool traceClock();
// Microseconds on the steady clock.
qint64 traceNow();
void traceOpen(const QString &path);
// Reports the screen and focus changes of the viewer's window.
void traceWindow(QQuickWindow *window);

} // namespace qvn::host
