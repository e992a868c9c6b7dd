#pragma once

#include <algorithm>

namespace trolvin::links {

// The pause before the next try after a loss: doubled at each failure up to
// `last`, back to `first` once a try succeeds.
class RetryBackoff {
public:
    RetryBackoff(unsigned first_seconds, unsigned last_seconds)
        : first_(first_seconds), last_(last_seconds), next_(first_seconds) {}

    unsigned next() {
        const unsigned now = next_;
        next_ = std::min(next_ * 2, last_);
        return now;
    }
    void reset() { next_ = first_; }

private:
    unsigned first_;
    unsigned last_;
    unsigned next_;
};

}  // namespace trolvin::links
