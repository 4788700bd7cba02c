/*
 * Checks several packages in parallel lanes. Each lane is a coroutine that takes the next
 * unstarted package, runs verifyPackage with the shared password supply and interrupt guard, and
 * stores the result at the package's index. After each result, reports are printed in package
 * order as far as results are complete. When all lanes end, an interrupt returns its status
 * without a summary. Otherwise a tally line goes to standard error and the most serious status is
 * returned.
 */
#include "verify_batch.h"

#include "console.h"
#include "exit_status.h"
#include "password_supply.h"
#include "report_writer.h"
#include "verify_job.h"

#include "verifier/base/interrupt_guard.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace qvn::cli {

namespace {

class VerifyBatch {
public:
    // m_interrupts is declared before m_passwords, so its wake descriptor exists when the supply
    // is built. Further stdin lines are always allowed here.
    explicit VerifyBatch(CliOptions options)
        : m_options(std::move(options)),
          m_passwords(m_options.passwordStdin, true, m_interrupts.wakeFd()),
          m_results(size_t(m_options.packages.size())) {}

    QCoro::Task<int> run() {
        // At most one lane per package: 3 packages with 8 ideal threads and no --jobs give 3
        // lanes.
        const int jobs = int(
            std::min<qsizetype>(m_options.jobs.value_or(std::max(1, QThread::idealThreadCount())),
                                m_options.packages.size()));
        // Each check derives its key and reads its package on the global pool:
        // it needs a thread per check for all of them to run at once.
        QThreadPool *pool = QThreadPool::globalInstance();
        // The pool's limit is only ever raised, never lowered below its current value.
        pool->setMaxThreadCount(std::max(pool->maxThreadCount(), jobs));
        std::vector<QCoro::Task<>> lanes;
        for (int lane = 0; lane < jobs; ++lane)
            lanes.push_back(checkInTurn());
        for (QCoro::Task<> &lane : lanes)
            co_await lane;
        if (m_interrupts.interrupted())
            co_return m_interrupts.exitStatus();
        printSummary();
        QList<int> statuses;
        for (const std::optional<VerifyJobResult> &result : m_results)
            statuses << result->exitStatus;
        co_return mostSeriousStatus(statuses);
    }

private:
    // Takes the next package not yet started until none is left.
    QCoro::Task<> checkInTurn() {
        while (m_next < m_options.packages.size() && !m_interrupts.interrupted()) {
            // The index is taken and advanced before the await, so no two lanes take the same one.
            const qsizetype index = m_next++;
            VerifyJobResult result = co_await verifyPackage(m_options, m_options.packages.at(index),
                                                            m_passwords, m_interrupts, true);
            m_results[size_t(index)] = std::move(result);
            printReady();
        }
    }

    // Prints the reports that are done and follow every one printed so far.
    void printReady() {
        if (m_interrupts.interrupted())
            return;
        // If results 0 and 2 are done but 1 is not, only 0 prints; 2 waits until 1 finishes. A
        // result without a report still advances the count.
        while (m_printed < m_options.packages.size() && m_results[size_t(m_printed)]) {
            const std::optional<VerificationReport> &report = m_results[size_t(m_printed)]->report;
            if (report && m_options.json)
                printOut(verificationJson(*report));
            else if (report)
                printOut((m_printed > 0 ? QByteArray("\n") : QByteArray()) +
                         verifyBlockText(*report));
            ++m_printed;
        }
    }

    void printSummary() const {
        std::array<int, 5> counts{};
        for (const std::optional<VerifyJobResult> &result : m_results)
            ++counts[size_t(tallyOf(*result))];
        printError(QStringLiteral("%1 packages: %2 match, %3 changed, %4 details, %5 locked, "
                                  "%6 failed")
                       .arg(m_options.packages.size())
                       .arg(counts[size_t(VerifyTally::match)])
                       .arg(counts[size_t(VerifyTally::changed)])
                       .arg(counts[size_t(VerifyTally::details)])
                       .arg(counts[size_t(VerifyTally::locked)])
                       .arg(counts[size_t(VerifyTally::failed)]));
    }

    CliOptions m_options;
    InterruptGuard m_interrupts;
    PasswordSupply m_passwords;
    std::vector<std::optional<VerifyJobResult>> m_results;
    qsizetype m_next = 0;
    qsizetype m_printed = 0;
};

} // namespace

QCoro::Task<int> runVerifyBatch(CliOptions options) {
    VerifyBatch batch(std::move(options));
    co_return co_await batch.run();
}

} // namespace qvn::cli
