#pragma once

// Shared by the harnesses: the failures that hostile input is allowed to raise.
// Anything else escapes the harness and libFuzzer reports it as a crash.

#include "domain/errors.h"
#include "domain/export/proof_package_exceptions.h"
#include "domain/export/proof_v2_codec.h"
#include "domain/file_system_error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qvn::fuzz {

inline QByteArray bytesOf(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs `call`, swallowing the documented failures of the format code.
template <typename Call> void expectDocumented(Call &&call) {
    try {
        call();
    } catch (const FormatError &) {
    } catch (const TypeMismatchError &) {
    } catch (const InvalidArgumentError &) {
    } catch (const FileSystemError &) {
    } catch (const ProofV2Exception &) {
    } catch (const ProofPackageFormatException &) {
    } catch (const ProofPackagePasswordException &) {
    } catch (const ProofPackageIntegrityException &) {
    }
}

[[noreturn]] inline void violated(const char *property) {
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

} // namespace qvn::fuzz
