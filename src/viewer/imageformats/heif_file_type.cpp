#include "viewer/imageformats/heif_file_type.h"

#include "viewer/imageformats/heif_library.h"

#include <QIODevice>
#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <array>

namespace qvn {

namespace {

constexpr std::array<QByteArrayView, 6> hevcBrands{"heic", "heix", "heim", "heis", "hevc", "hevx"};
constexpr std::array<QByteArrayView, 2> av1Brands{"avif", "avis"};
constexpr std::array<QByteArrayView, 2> genericBrands{"mif1", "msf1"};

// The box header (size, type), the major brand and the minor version.
constexpr qsizetype ftypFixedLength = 16;

template <std::size_t N>
bool isOneOf(QByteArrayView brand, const std::array<QByteArrayView, N> &set) {
    return std::find(set.begin(), set.end(), brand) != set.end();
}

bool av1Decodable() {
    HeifLibrary::use();
    return heif_have_decoder_for_format(heif_compression_AV1) != 0;
}

} // namespace

HeifFileType::Brands HeifFileType::brandsOf(QByteArrayView ftyp) {
    Brands brands;
    for (qsizetype at = 8; at + 4 <= ftyp.size(); at += 4) {
        if (at == 12)
            continue; // the minor version, not a brand
        const QByteArrayView brand = ftyp.sliced(at, 4);
        brands.hevc = brands.hevc || isOneOf(brand, hevcBrands);
        brands.av1 = brands.av1 || isOneOf(brand, av1Brands);
        brands.generic = brands.generic || isOneOf(brand, genericBrands);
    }
    return brands;
}

bool HeifFileType::matches(QByteArrayView head) {
    if (head.size() < ftypFixedLength || head.sliced(4, 4) != "ftyp")
        return false;
    const quint32 boxSize = qFromBigEndian<quint32>(head.data());
    if (boxSize < ftypFixedLength)
        return false; // includes 0 (to the end of the file) and 1 (a 64-bit size)
    const Brands brands = brandsOf(head.first(qMin<qsizetype>(head.size(), boxSize)));
    if (brands.hevc)
        return true;
    // A picture coded with AV1 only when libheif here decodes AV1; the generic
    // brands alone name a HEIF file whose coding libheif looks up itself.
    if (brands.av1)
        return av1Decodable();
    return brands.generic;
}

bool HeifFileType::matches(QIODevice *device) {
    if (!device || !device->isReadable())
        return false;
    return matches(QByteArrayView(device->peek(headLength)));
}

} // namespace qvn
