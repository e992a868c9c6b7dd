/*
 * Duplicates standard output for the answer and then points the original descriptor at standard
 * error.
 */
#include "platform/answer_output.h"

#include <unistd.h>

#include <cstdio>

namespace trolvin::platform {

AnswerOutput::~AnswerOutput() {
    if (handle_ >= 0) ::close(handle_);
}

void AnswerOutput::write_all(std::string_view text) const {
    while (!text.empty()) {
        const ssize_t written = ::write(handle_, text.data(), text.size());
        // A write may take only part of the text, hence the loop; an error or no progress ends it
        // silently.
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::optional<AnswerOutput> reserve_answer_output() {
    // Text still buffered would otherwise come out on standard error after the switch.
    std::fflush(stdout);
    const int answer = ::dup(STDOUT_FILENO);
    if (answer < 0) return std::nullopt;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(answer);
        return std::nullopt;
    }
    return AnswerOutput(answer);
}

}  // namespace trolvin::platform
