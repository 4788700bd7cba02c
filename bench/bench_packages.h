#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace qvn::bench {

// The packages one benchmark run works on, all sealed under the same password
// by the test writers into a directory of the run.
struct BenchPackages {
    QString password;
    qint64 mediaBytes = 0;
    QString largeV2; // `mediaBytes` of media, 1 MiB chunks
    QByteArray largeV2Key;
    QString largeV1;
    QByteArray largeV1Key;
    QString smallV2; // 1 MiB of media and a signed proof record
    QString smallV1;
};

BenchPackages makeBenchPackages(const QString &directory, qint64 mediaBytes);

} // namespace qvn::bench
