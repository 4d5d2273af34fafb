// Room for one writer of number text: the bytes it may touch, between guard
// bytes that it must leave alone, so that a test sees a writer that touches
// more than it claims.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Guarded_room {
public:
    explicit Guarded_room(std::size_t room) : room_(room), bytes_(guard + room + guard, fill) {}

    char* first() { return bytes_.data() + guard; }

    // The text from first() to `end`, or a complaint if the writer went
    // outside its room.
    std::string text(const char* end) const
    {
        for (std::size_t k = 0; k < bytes_.size(); ++k)
            if ((k < guard || k >= guard + room_) && bytes_[k] != fill)
                return "<wrote outside its room>";
        return std::string(bytes_.data() + guard, end);
    }

private:
    static constexpr std::size_t guard = 16;
    static constexpr char fill = '#';
    std::size_t room_;
    std::vector<char> bytes_;
};
