/*
 * Picks the first file that looksLikePackage accepts and keeps the others, in their order, as left
 * out; when none is accepted, all of them are left out.
 */
#include "verifier/session/package_choice.h"

#include "verifier/domain/export/package_file.h"

#include <algorithm>

namespace qvn {

PackageChoice PackageChoice::among(const QStringList &files) {
    const auto package = std::find_if(files.cbegin(), files.cend(), looksLikePackage);
    if (package == files.cend())
        return {std::nullopt, files};
    PackageChoice choice{*package, files};
    choice.leftOut.removeAt(package - files.cbegin());
    return choice;
}

} // namespace qvn
