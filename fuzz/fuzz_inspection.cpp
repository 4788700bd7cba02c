// Inspection of a whole package file's bytes: header, meta, proof record and
// fingerprint normalisation.

#include "domain/export/proof_package_restorer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = qvn::fuzz::bytesOf(data, size);
    qvn::fuzz::expectDocumented([&] {
        const qvn::ProofPackagePreview preview = qvn::ProofPackageRestorer::inspect(bytes);
        if (preview.fingerprint.size() != 64)
            qvn::fuzz::violated("a preview's fingerprint is not 64 digits");
    });
    return 0;
}
