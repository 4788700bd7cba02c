#pragma once

#include "file_dialogs.h"

#include <QList>
#include <QString>

namespace qvn::test {

// Dialogs that tests answer: each request is recorded and waits until the test
// calls `answer` (oldest request first).
class FakeDialogs : public host::FileDialogs {
public:
    struct Request {
        QString kind; // "pick", "pickFile" or "save"
        QString suggestedName;
        QString mime;
        Completion done;
    };

    QList<Request> requests;
    int answered = 0;

    void pickPackage(Completion done) override {
        requests.append({QStringLiteral("pick"), {}, {}, done});
    }
    void pickFile(Completion done) override {
        requests.append({QStringLiteral("pickFile"), {}, {}, done});
    }
    void chooseSavePath(const QString &suggestedName, const QString &mime,
                        Completion done) override {
        requests.append({QStringLiteral("save"), suggestedName, mime, done});
    }
    void answer(std::optional<QString> path) { requests[answered++].done(path); }
};

} // namespace qvn::test
