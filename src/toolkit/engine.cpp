/*
 * Keeps the most recently constructed engine in one process-wide guarded pointer and runs one
 * entry coroutine per engine, queued on the event loop; once the entry returns or throws, a
 * still-living engine sets its finished flag and emits finished.
 */
#include "toolkit/engine.h"

#include <QPointer>
#include <QtDebug>

#include <exception>
#include <stdexcept>

namespace qvn::toolkit {

namespace {

QPointer<Engine> &currentEngine() {
    // A QPointer, so it reads as null once the engine it names is destroyed, rather than dangling.
    static QPointer<Engine> engine;
    return engine;
}

QCoro::Task<> runEntry(QPointer<Engine> engine, Engine::Entry entry,
                       std::function<void(Engine *)> onFinished) {
    try {
        co_await entry();
    } catch (const std::exception &e) {
        qWarning("Unhandled failure: %s", e.what());
    } catch (...) {
        qWarning("Unhandled failure of unknown type");
    }
    // The engine may be destroyed while the entry is suspended; in that case nothing is marked
    // finished.
    if (engine)
        onFinished(engine);
}

} // namespace

Engine::Engine(QObject *parent) : QObject(parent) {
    currentEngine() = this;
}

Engine::~Engine() = default;

void Engine::run(Entry entry) {
    if (m_started)
        throw std::logic_error("the engine already runs an entry");
    m_started = true;
    QPointer<Engine> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, entry = std::move(entry)] {
            runEntry(self, entry, [](Engine *engine) { engine->markFinished(); });
        },
        Qt::QueuedConnection);
}

void Engine::markFinished() {
    m_finished = true;
    emit finished();
}

Engine *Engine::current() {
    return currentEngine();
}

MessengerEndpoint *Engine::defaultAppMessenger() {
    Engine *engine = current();
    return engine ? &engine->appMessenger() : nullptr;
}

} // namespace qvn::toolkit
