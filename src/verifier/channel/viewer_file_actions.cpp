/*
 * Builds the default ViewerFileActions, in which each function forwards to the matching static
 * ViewerFileBridge call, so the screen reaches the host file channel through function objects that
 * tests can replace.
 */
#include "verifier/channel/viewer_file_actions.h"

#include "verifier/channel/viewer_files.h"

namespace qvn {

ViewerFileActions ViewerFileActions::hostBridge() {
    ViewerFileActions actions;
    actions.pickProofPackage = [] { return ViewerFileBridge::pickProofPackage(); };
    actions.pickFile = [] { return ViewerFileBridge::pickFile(); };
    // Both arguments are moved on to the bridge, which leaves an empty mime out of the host call.
    actions.chooseSavePath = [](QString name, QString mime) {
        return ViewerFileBridge::chooseSavePath(std::move(name), std::move(mime));
    };
    actions.pendingOpenPaths = [] { return ViewerFileBridge::pendingOpenPaths(); };
    actions.listenForOpens = [](OpenHandler onOpen) {
        ViewerFileBridge::listenForOpens(std::move(onOpen));
    };
    return actions;
}

} // namespace qvn
