#pragma once

#include <QObject>

namespace qvn {
class ViewerSession;
}

namespace qvn::cli {

// Shows the session's unlock progress on one line of standard error while it
// lives, when that is a terminal; the line is cleared at the end.
class ProgressDisplay : public QObject {
    Q_OBJECT
public:
    explicit ProgressDisplay(const ViewerSession &session);
    ~ProgressDisplay() override;

private:
    void draw();

    const ViewerSession &m_session;
    bool m_enabled = false;
    int m_lastPercent = -1;
};

} // namespace qvn::cli
