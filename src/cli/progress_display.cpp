/*
 * Draws a percentage on one standard-error line while the session reports unlock progress,
 * redrawing only when the whole percent changes. It clears the line on destruction and stays off
 * when standard error is not a terminal.
 */
#include "progress_display.h"

#include "console.h"

#include "verifier/session/viewer_session.h"

namespace qvn::cli {

ProgressDisplay::ProgressDisplay(const ViewerSession &session)
    : m_session(session), m_enabled(stderrIsTerminal()) {
    if (!m_enabled)
        return;
    connect(&session, &ViewerSession::progressChanged, this, &ProgressDisplay::draw);
    printErrorText(QStringLiteral("\rUnlocking…"));
}

ProgressDisplay::~ProgressDisplay() {
    if (m_enabled)
        printErrorText(QStringLiteral("\r\x1b[K"));
}

void ProgressDisplay::draw() {
    const qint64 total = m_session.progressTotal();
    if (total <= 0)
        return;
    // Integer percent: 37 done of 200 gives 3700 / 200 = 18. A total of 0 was skipped above, so
    // there is no division by it.
    const int percent = static_cast<int>(m_session.progressDone() * 100 / total);
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    printErrorText(QStringLiteral("\rUnlocking… %1%").arg(percent));
}

} // namespace qvn::cli
