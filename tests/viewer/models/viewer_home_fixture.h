#pragma once

// What the home screen tests share: the password they seal with and a small
// version-1 package of a PNG, written into the harness's folder.

#include "support/media_fixtures.h"
#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/viewer_harness.h"
#include "verifier/session/viewer_session.h"
#include "viewer/app/viewer_app.h"
#include "viewer/models/viewer_home.h"

#include <QQuickItem>
#include <QString>

namespace qvn::test {

inline const QString password = QStringLiteral("correct horse battery staple");

struct Package {
    QString path;
    QByteArray media;
};

// A version-1 package of a small PNG; with a signed record unless `signedRecord`
// is false, and with a record naming another fingerprint when `otherFingerprint`.
// The bytes a package made with `otherFingerprint` names in its record.
inline QByteArray otherRecordedMedia() {
    return QByteArrayLiteral("another file");
}

inline Package pngPackage(ViewerHarness &h, const QString &name, bool signedRecord = true,
                          bool otherFingerprint = false) {
    const QByteArray media = pictureBytes(64, 48);
    V1SealOptions options;
    options.mime = QStringLiteral("image/png");
    options.title = QStringLiteral("Harbour at dawn");
    options.description = QStringLiteral("Low tide, first light.");
    if (signedRecord) {
        const QString recorded =
            otherFingerprint ? sha256Hex(otherRecordedMedia()) : sha256Hex(media);
        options.proof = signedProofRecord(recorded, media.size(), options.mime);
    }
    return {h.writeFile(name, sealV1(media, options).bytes), media};
}

inline bool isEnabled(ViewerHarness &h, const char *name) {
    QQuickItem *item = h.item(QString::fromLatin1(name));
    return item && item->isEnabled();
}

} // namespace qvn::test
