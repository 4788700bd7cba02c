#pragma once

// Shared by the harnesses: the failures that hostile input is allowed to raise.
// Anything else escapes the harness and libFuzzer reports it as a crash.

#include "verifier/base/errors.h"
#include "verifier/domain/export/proof_v2_codec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// QVN_FUZZ_TARGET(name) opens a harness's entry point. Built for libFuzzer it is
// LLVMFuzzerTestOneInput; built into the test suite (QVN_FUZZ_REPLAY) every
// harness registers under its name, so that one test replays them all.
#ifdef QVN_FUZZ_REPLAY
#define QVN_FUZZ_TARGET(name)                                                                      \
    static int qvnFuzzTarget_##name(const uint8_t *data, size_t size);                             \
    [[maybe_unused]] static const bool qvnFuzzRegistered_##name =                                  \
        qvn::fuzz::registerTarget(#name, &qvnFuzzTarget_##name);                                   \
    static int qvnFuzzTarget_##name(const uint8_t *data, size_t size)
#else
#define QVN_FUZZ_TARGET(name)                                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
#endif

namespace qvn::fuzz {

#ifdef QVN_FUZZ_REPLAY
using Target = int (*)(const uint8_t *data, size_t size);
// Defined by the replaying test.
bool registerTarget(const char *name, Target target);
#endif

inline QByteArray bytesOf(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs `call`, swallowing the documented failures of the format code.
template <typename Call> void expectDocumented(Call &&call) {
    try {
        call();
    } catch (const PackageError &) {
    } catch (const TypeMismatchError &) {
    } catch (const InvalidArgumentError &) {
    }
}

[[noreturn]] inline void violated(const char *property) {
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

} // namespace qvn::fuzz
