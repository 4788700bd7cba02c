#pragma once

#include "verifier/channel/viewer_file_actions.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// The host's file dialogs as an object that views can hand to the models
// they create (`ReportModel { files: controller.files }`); nothing of it is
// visible to the views themselves.
class HostFiles : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit HostFiles(ViewerFileActions actions, QObject *parent = nullptr)
        : QObject(parent), m_actions(std::move(actions)) {}

    const ViewerFileActions &actions() const { return m_actions; }

private:
    ViewerFileActions m_actions;
};

} // namespace qvn
