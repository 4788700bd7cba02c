/*
 * Makes the window's controller from a stored session pointer and a copy of the host's file
 * actions.
 */
#include "viewer/models/viewer_home.h"

#include "viewer/models/viewer_controller.h"

namespace qvn {

ViewerHome::ViewerHome(ViewerSession &session, ViewerFileActions files)
    : m_session(&session), m_files(std::move(files)) {}

std::unique_ptr<ViewerController> ViewerHome::createState() const {
    // Each call makes a fresh controller over the same session.
    return std::make_unique<ViewerController>(*m_session, m_files);
}

} // namespace qvn
