// The preview read from a whole package file's bytes: header, meta, proof record and
// fingerprint normalisation.

#include "fuzz_support.h"
#include "verifier/domain/export/proof_package_restorer.h"

QVN_FUZZ_TARGET(preview) {
    const QByteArray bytes = qvn::fuzz::bytesOf(data, size);
    qvn::fuzz::expectDocumented([&] {
        const qvn::ProofPackagePreview preview = qvn::ProofPackageRestorer::inspect(bytes);
        if (preview.fingerprint.size() != 64)
            qvn::fuzz::violated("a preview's fingerprint is not 64 digits");
    });
    return 0;
}
