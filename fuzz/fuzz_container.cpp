// Container decoding: header, meta and body view of arbitrary bytes.

#include "fuzz_support.h"
#include "verifier/domain/export/proof_container.h"

QVN_FUZZ_TARGET(container) {
    const QByteArray bytes = qvn::fuzz::bytesOf(data, size);
    qvn::fuzz::expectDocumented([&] {
        const qvn::ProofContainer container = qvn::ProofContainer::decode(bytes);
        if (container.body().size() > bytes.size())
            qvn::fuzz::violated("body longer than the input");
        // What decodes must encode, and the encoding must decode again.
        const QByteArray encoded = container.encode();
        const qvn::ProofContainer again = qvn::ProofContainer::decode(encoded);
        if (again.encode() != encoded)
            qvn::fuzz::violated("container encoding is not stable");
    });
    return 0;
}
