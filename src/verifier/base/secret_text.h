#pragma once

#include <QString>

namespace qvn {

// Overwrites a password's characters with zeros before the text is let go,
// where they belong to `text` alone; a buffer still shared with another
// QString cannot be wiped from here and is only released. `text` is empty after.
inline void wipeText(QString &text) {
    if (text.isDetached() && !text.isEmpty()) {
        // Not shared: data() writes in place, no copy is made.
        volatile char16_t *units = reinterpret_cast<char16_t *>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            units[i] = 0;
    }
    text.clear();
}

} // namespace qvn
