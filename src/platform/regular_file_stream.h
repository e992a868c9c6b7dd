#pragma once

#include <array>
#include <istream>
#include <streambuf>
#include <system_error>
#include <utility>

#include "platform/regular_file.h"

namespace trolvin::platform {

// A RegularFile read as a stream, for readers written against std::istream. A
// read failure sets badbit; error() then holds the system's reason.
class RegularFileStream : public std::istream {
public:
    explicit RegularFileStream(RegularFile file) : std::istream(nullptr), buffer_(std::move(file)) { rdbuf(&buffer_); }
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;

    std::error_code error() const { return buffer_.error; }

private:
    struct Buffer : std::streambuf {
        explicit Buffer(RegularFile opened) : file(std::move(opened)) {}

        int_type underflow() override {
            if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
            auto got = file.read_some(chunk);
            if (!got) {
                // The stream catches it and sets badbit: a failed read is no end of file.
                error = got.error();
                throw std::system_error(error);
            }
            if (*got == 0) return traits_type::eof();
            setg(chunk.data(), chunk.data(), chunk.data() + *got);
            return traits_type::to_int_type(*gptr());
        }

        RegularFile file;
        std::array<char, 64 * 1024> chunk{};
        std::error_code error;
    };

    Buffer buffer_;
};

}  // namespace trolvin::platform
