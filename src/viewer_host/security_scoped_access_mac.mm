#include "security_scoped_access.h"

#import <Foundation/Foundation.h>

namespace qvn::host {

bool startSecurityScopedAccess(const QUrl &url) {
    NSURL *native = url.toNSURL();
    return native && [native startAccessingSecurityScopedResource];
}

} // namespace qvn::host
