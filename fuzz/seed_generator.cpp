// Writes the harnesses' starting corpus:
//   fuzz_seed_generator <dir>   creates <dir>/<harness>/<name> files.

#include "seed_corpus.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// Exits 2 on a wrong argument count. Each seed's harness directory is created as needed. The first
// failed open or short write stops the run with 1, and files already written stay.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_generator <dir>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const qvn::fuzz::Seed &seed : qvn::fuzz::seedCorpus()) {
        root.mkpath(seed.harness);
        QFile file(root.filePath(seed.harness + u'/' + seed.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.bytes) != seed.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
