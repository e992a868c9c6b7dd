#pragma once

#include <optional>
#include <string_view>

namespace trolvin::platform {

// Standard output kept for one answer: once reserved, everything the process
// writes to standard output goes to standard error, and only `write_all`
// reaches the original standard output (`trolvin call` prints its answer and
// nothing else there). Closed when the object goes.
class AnswerOutput {
public:
    AnswerOutput(AnswerOutput&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
    AnswerOutput& operator=(AnswerOutput&&) = delete;
    ~AnswerOutput();

    // Writes the whole text, as far as the output takes it.
    void write_all(std::string_view text) const;

private:
    friend std::optional<AnswerOutput> reserve_answer_output();
    explicit AnswerOutput(int handle) : handle_(handle) {}

    int handle_;
};

// Reserves standard output as above; none when it cannot be redirected.
std::optional<AnswerOutput> reserve_answer_output();

}  // namespace trolvin::platform
