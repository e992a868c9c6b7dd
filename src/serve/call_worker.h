#pragma once

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/bridge/network_call.h"

namespace trolvin::serve {

// Runs the devices' calls on a thread of their own, one after another, and
// hands each answer back to the loop of the thread that made the worker: the
// window's own commands go on answering while a device asks for a long list.
// Every command opens its own connection to the database, so a call here and
// one of the window's never share one; SQLite's locks order their writes.
class CallWorker {
public:
    using Call = std::move_only_function<NetworkAnswer()>;
    using Answered = std::move_only_function<void(NetworkAnswer)>;

    CallWorker();
    // Waits for the call being run; the calls still waiting are dropped, and no
    // answer is handed over after this.
    ~CallWorker();
    CallWorker(const CallWorker&) = delete;
    CallWorker& operator=(const CallWorker&) = delete;

    // `call` runs on the worker's thread, then `answered` on the loop with its answer.
    void run(Call call, Answered answered);

private:
    struct Waiting {
        Call call;
        Answered answered;
    };
    struct Handover;

    void work();
    static gboolean hand_over(gpointer handover);
    static void drop_handover(gpointer handover);

    GMainContext* loop_;
    // False once the worker is gone; read and written on the loop's thread only.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
    std::mutex mutex_;
    std::condition_variable woken_;
    std::deque<Waiting> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace trolvin::serve
