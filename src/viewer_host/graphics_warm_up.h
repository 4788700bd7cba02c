#pragma once

#include <atomic>
#include <thread>

namespace qvn::host {

// Loads the OpenGL driver on a thread of its own while the main thread goes
// on building the window. The first OpenGL context of a process loads the
// driver (with Mesa: its library and LLVM's, a tenth of a second of processor
// time and more), and Qt Quick makes one on the main thread as it creates
// the window, to check what the driver can do. With the driver already
// loaded by this thread that check costs little, and the window's first frame
// comes that much sooner. Started only when Qt Quick will render with OpenGL;
// made after the QGuiApplication; the destructor waits for the thread (the
// driver stays loaded).
class GraphicsWarmUp {
public:
    GraphicsWarmUp();
    ~GraphicsWarmUp();
    GraphicsWarmUp(const GraphicsWarmUp &) = delete;
    GraphicsWarmUp &operator=(const GraphicsWarmUp &) = delete;

    bool started() const { return m_thread.joinable(); }
    // Waits until the thread is done; then whether it made a context.
    bool wait();

private:
    std::thread m_thread;
    std::atomic<bool> m_made{false};
};

} // namespace qvn::host
