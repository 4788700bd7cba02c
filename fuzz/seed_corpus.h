#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qvn::fuzz {

// One starting input for a harness.
struct Seed {
    QString harness;
    QString name;
    QByteArray bytes;
};

// Valid packages, records, unlock plans, channel messages, HEIC pictures, media
// files and media facts answers for every harness.
QList<Seed> seedCorpus();

} // namespace qvn::fuzz
