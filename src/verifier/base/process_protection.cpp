#include "verifier/base/process_protection.h"

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace qvn {

void protectProcess() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    rlimit core{};
    if (::getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0; // the hard limit stays, for the programs this one starts
        ::setrlimit(RLIMIT_CORE, &core);
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace qvn
