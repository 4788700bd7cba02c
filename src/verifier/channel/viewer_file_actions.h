#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace qvn {

// What the screen asks of the host: the package chooser, the chooser of any
// file (to compare with a package's media), the save dialog,
// the files the desktop asked the program to open before the screen was
// there, and the handler for open requests pushed later. `hostBridge()` routes them to the
// host file channel; tests may put anything in their place.
struct ViewerFileActions {
    using OpenHandler = std::function<QCoro::Task<>(QStringList paths)>;

    std::function<QCoro::Task<std::optional<QString>>()> pickProofPackage;
    std::function<QCoro::Task<std::optional<QString>>()> pickFile;
    // `mime`, when not empty, the type of what is saved: the dialog starts
    // in the user's folder for it.
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, QString mime)>
        chooseSavePath;
    std::function<QCoro::Task<QStringList>()> pendingOpenPaths;
    std::function<void(OpenHandler onOpen)> listenForOpens;

    static ViewerFileActions hostBridge();
};

} // namespace qvn
