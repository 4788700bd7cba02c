/*
 * Picks the body reader for a container's version and hands it the package source: version 1 gets
 * the media's MIME type, its claimed length and the encryption handler, while version 2 gets the
 * whole meta and its raw bytes.
 */
#include "verifier/domain/export/proof_package_reader.h"

#include "verifier/base/errors.h"
#include "verifier/domain/export/proof_container.h"
#include "verifier/domain/export/proof_v1_reader.h"
#include "verifier/domain/export/proof_v2_reader.h"

namespace qvn {

std::unique_ptr<ProofPackageReader>
ProofPackageReader::forContainer(const ProofContainer &container, QByteArrayView metaBytes,
                                 PackageSource &source, const ArchiveEncryptionHandler &handler) {
    switch (container.version()) {
    case 1:
        return std::make_unique<ProofV1Reader>(container.meta().media.mime,
                                               container.meta().media.len, source, handler);
    case 2:
        return std::make_unique<ProofV2Reader>(container.meta(), metaBytes, source);
    // Any other version fails here, before a key is used or a sink is made.
    default:
        throw FormatError(
            QStringLiteral("Unsupported proof package version %1.").arg(container.version()));
    }
}

} // namespace qvn
