// The viewer's reading of qvn-media-facts' answer, which a hostile file could
// have made anything: any bytes either are refused as malformed or give facts
// whose three comparisons with a package each have a sentence, and whose
// report JSON is strict JSON.

#include "fuzz_support.h"
#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/facts/fact_comparison.h"
#include "verifier/facts/media_facts_json.h"

namespace {

// Verified media of a signed package with a sealed position.
const qvn::VerifiedProofMedia &verifiedMedia() {
    static const qvn::VerifiedProofMedia media = [] {
        const QByteArray photo("a photo");
        qvn::test::V1SealOptions options;
        options.proof =
            qvn::test::signedProofRecord(qvn::test::sha256Hex(photo), photo.size(), options.mime);
        options.gpsLatitude = QStringLiteral("48.858370");
        options.gpsLongitude = QStringLiteral("2.294481");
        return qvn::VerifiedProofMedia{
            .preview = qvn::ProofPackageRestorer::inspect(qvn::test::sealV1(photo, options).bytes),
            .title = {},
            .description = {},
            .downloadName = {},
            .path = {},
            .gpsLatitude = options.gpsLatitude,
            .gpsLongitude = options.gpsLongitude,
            .mediaSha256 = qvn::test::sha256Hex(photo),
            .file = nullptr};
    }();
    return media;
}

} // namespace

QVN_FUZZ_TARGET(media_facts_answer) {
    const QByteArray answer = qvn::fuzz::bytesOf(data, size);
    qvn::fuzz::expectDocumented([&] {
        const qvn::MediaFacts facts = qvn::MediaFacts::fromReaderAnswer(answer);
        const QList<qvn::FactComparison> lines = qvn::compareWithPackage(facts, verifiedMedia());
        for (const qvn::FactComparison &line : lines)
            if (line.sentence.isEmpty())
                qvn::fuzz::violated("a comparison without its sentence");
        const QByteArray json = qvn::mediaFactsJson(qvn::MediaFactsResult::read(facts, lines));
        try {
            qvn::json::parseStrictJson(json);
        } catch (const qvn::PackageError &) {
            qvn::fuzz::violated("the report's mediaFacts is not strict JSON");
        }
    });
    return 0;
}
