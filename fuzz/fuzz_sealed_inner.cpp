// The sealed inner envelope of version-1 bodies.

#include "fuzz_support.h"
#include "verifier/domain/export/proof_sealed_inner.h"

// Decodes any bytes as an inner envelope. The media view must fit in the envelope less four bytes,
// so a 10-byte envelope allows at most 6.
QVN_FUZZ_TARGET(sealed_inner) {
    const QByteArray envelope = qvn::fuzz::bytesOf(data, size);
    qvn::fuzz::expectDocumented([&] {
        const qvn::ProofSealedInner inner = qvn::ProofSealedInner::decode(envelope);
        if (inner.mediaBytes.size() > envelope.size() - 4)
            qvn::fuzz::violated("media view beyond the envelope");
    });
    return 0;
}
