// Buffered output to a file descriptor, and the standard output that both
// programs print to. Output is written out only when the buffer is full, when
// the input that is tied to it is about to wait (see Input::tie), and at the
// end of the run, so bulk input is answered without a write per prompt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "number_text.hpp"

namespace console {

// A double as printf writes it with "%10.2g".
struct General_10_2 {
    double value;
};

// An address as printf writes it with "%p".
struct Address {
    const void* pointer;
};

class Output {
public:
    constexpr explicit Output(int fd) : fd_(fd) {}

    // Writing is inline, since a prompt or a listing line is made of several
    // short parts.
    void put(std::string_view text)
    {
        // The second test follows from the first, but tells the compiler
        // that the copy below is bounded by the buffer.
        if (text.size() > room() || text.size() > buffer_.size())
            return put_long(text);
        std::memcpy(free_space(), text.data(), text.size());
        used_ += text.size();
    }

    void put(char c)
    {
        if (room() == 0)
            flush();
        buffer_[used_++] = c;
    }

    void put(int value) { commit(write_decimal(reserve(int_longest), value)); }
    void put(std::uint64_t value) { commit(write_decimal(reserve(uint64_longest), value)); }
    void put(Address address) { commit(write_pointer(reserve(pointer_longest), address.pointer)); }

    void put(General_10_2 number)
    {
        // The text is copied with a fixed size, which the compiler turns into
        // a few moves; what lands past the field's end is overwritten by what
        // follows.
        constexpr std::size_t width = 10;
        constexpr std::size_t copied = 16;
        static_assert(copied >= general_2_longest);
        char text[copied]{};
        const auto length = static_cast<std::size_t>(write_general_2(text, number.value) - text);
        char* const field = reserve(width + copied);
        std::memset(field, ' ', width);
        const std::size_t padding = length < width ? width - length : 0;
        std::memcpy(field + padding, text, copied);
        commit(field + padding + length);
    }

    // Writes out what is buffered. Once the descriptor has failed, what
    // follows is dropped: the run goes on to its end, which reports the failure.
    void flush();
    bool failed() const { return failed_; }

private:
    std::size_t room() const { return buffer_.size() - used_; }
    char* free_space() { return buffer_.data() + used_; }
    // Room for `count` bytes, which commit() then takes up to `end`.
    char* reserve(std::size_t count)
    {
        if (room() < count)
            flush();
        return free_space();
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void put_long(std::string_view text);

    int fd_;
    std::array<char, 1 << 16> buffer_{};
    std::size_t used_ = 0;
    bool failed_ = false;
};

inline Output standard_output{STDOUT_FILENO};

// Writes each part in turn to standard output.
template <typename... Parts>
void print(const Parts&... parts)
{
    (standard_output.put(parts), ...);
}

}  // namespace console
