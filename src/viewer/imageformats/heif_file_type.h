#pragma once

#include <QByteArrayView>

class QIODevice;

namespace qvn {

// Whether bytes begin like a HEIF picture this viewer can decode: an ISO base
// media file whose first box is `ftyp` naming a HEIF brand. Decided on the
// content alone; a file's name is never looked at.
class HeifFileType {
public:
    // The most bytes looked at: the `ftyp` box of a picture is far shorter.
    static constexpr qsizetype headLength = 256;

    static bool matches(QByteArrayView head);
    // Peeks at the device's next bytes without consuming them.
    static bool matches(QIODevice *device);

private:
    struct Brands {
        bool hevc = false;    // heic, heix, heim, heis, hevc, hevx
        bool av1 = false;     // avif, avis
        bool generic = false; // mif1, msf1
    };
    static Brands brandsOf(QByteArrayView ftyp);
};

} // namespace qvn
