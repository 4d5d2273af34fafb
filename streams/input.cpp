// The reader's buffer: refilled from its descriptor, and consumed.
#include "streams/input.hpp"

#include <algorithm>
#include <cstring>

#include "os/os.hpp"
#include "streams/output.hpp"

namespace streams {

constinit Input standard_input{os::standard_input, &standard_output};

int Input::peek_after_refill(std::size_t ahead)
{
    while (begin_ + ahead >= end_ && !at_end_) {
        // The read below may wait for the user, who must first see the prompt.
        if (tied_ != nullptr)
            tied_->flush();
        settle_consumed();
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        hidden_at_ -= std::min(hidden_at_, begin_);
        consumed_before_ += begin_;
        begin_ = 0;
        const std::ptrdiff_t got = os::read(fd_, buffer_.data() + end_, capacity_ - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            taken_ += static_cast<std::uint64_t>(got);
        } else {
            at_end_ = true;
            failed_ = got < 0;
        }
        buffer_[end_] = '\0';
    }
    return begin_ + ahead < end_ ? static_cast<unsigned char>(buffer_[begin_ + ahead]) : -1;
}

void Input::give_back_unread()
{
    consumed_before_ = consumed();
    os::give_back(fd_, taken_ - consumed_before_);
    taken_ = consumed_before_;
    begin_ = end_ = hidden_ = hidden_at_ = 0;
    buffer_[0] = '\0';
    at_end_ = true;
}

void Input::skip_line()
{
    for (int c = peek(0); c != -1; c = peek(0)) {
        consume(1);
        if (c == '\n')
            return;
    }
}

// Counts a hidden run as consumed once the reads have reached it (the bytes
// before it are consumed), and so frees hidden_ for the next run.
void Input::settle_consumed()
{
    if (hidden_ > 0 && begin_ >= hidden_at_) {
        consumed_before_ += hidden_;
        hidden_ = 0;
    }
}

// Hides buffer_[begin_ + from, begin_ + to), text that no read's result
// depends on, so that it takes no room; it still counts as consumed once the
// reads reach it. Only one run is hidden at a time: each lies inside the
// number at the head of the input, and every read there either fails without
// consuming or consumes past it.
void Input::hide(std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    settle_consumed();
    char* const head = buffer_.data() + begin_;
    std::memmove(head + from, head + to, end_ - (begin_ + to));
    end_ -= to - from;
    buffer_[end_] = '\0';
    hidden_ += to - from;
    hidden_at_ = begin_ + from;
}

// How far a scan may go past the part it keeps before it hides what it has
// scanned, so that the buffer need not grow.
std::size_t Input::scan_room() const
{
    return capacity_ / 2;
}

}  // namespace streams
