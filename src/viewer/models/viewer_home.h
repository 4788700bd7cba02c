#pragma once

#include "verifier/channel/viewer_file_actions.h"

#include <memory>

namespace qvn {

class ViewerController;
class ViewerSession;

// The viewer's one screen, as its route makes it: the session and the host's
// file dialogs, from which it makes the screen's state, the window's root
// controller with its models.
class ViewerHome {
public:
    ViewerHome(ViewerSession &session, ViewerFileActions files);

    ViewerSession &session() const { return *m_session; }
    const ViewerFileActions &files() const { return m_files; }
    std::unique_ptr<ViewerController> createState() const;

private:
    ViewerSession *m_session;
    ViewerFileActions m_files;
};

} // namespace qvn
