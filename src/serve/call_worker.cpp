#include "serve/call_worker.h"

#include <utility>

namespace trolvin::serve {

// An answer on its way to the loop.
struct CallWorker::Handover {
    std::shared_ptr<bool> open;
    Answered answered;
    NetworkAnswer answer;
};

CallWorker::CallWorker() : loop_(g_main_context_ref_thread_default()), thread_([this] { work(); }) {}

CallWorker::~CallWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    woken_.notify_one();
    thread_.join();
    *open_ = false;
    g_main_context_unref(loop_);
}

void CallWorker::run(Call call, Answered answered) {
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(Waiting{std::move(call), std::move(answered)});
    }
    woken_.notify_one();
}

void CallWorker::work() {
    for (;;) {
        Waiting next;
        {
            std::unique_lock lock(mutex_);
            woken_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            next = std::move(waiting_.front());
            waiting_.pop_front();
        }
        auto* handover = new Handover{open_, std::move(next.answered), next.call()};
        // A source of the loop's own, never a direct call: this thread may find
        // the loop's context free and would run the answer here.
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, hand_over, handover, drop_handover);
        g_source_attach(source, loop_);
        g_source_unref(source);
    }
}

gboolean CallWorker::hand_over(gpointer data) {
    auto* handover = static_cast<Handover*>(data);
    if (*handover->open) handover->answered(std::move(handover->answer));
    return G_SOURCE_REMOVE;
}

void CallWorker::drop_handover(gpointer data) {
    delete static_cast<Handover*>(data);
}

}  // namespace trolvin::serve
