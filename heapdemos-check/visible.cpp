/*
 * Turns bytes into printable ASCII one at a time, with marks for blanks and escapes for the rest,
 * so that differences in whitespace can be seen.
 */
#include "visible.hpp"

#include <cstdio>

std::string visible(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        switch (c) {
        case ' ':
            shown += '_';
            break;
        case '\t':
            shown += "\\t";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '_':
        case '\\':
            shown += '\\';
            shown += c;
            break;
        default:
            // Bytes from 0x80 up fail this test whether char is signed, and they are negative, or
            // unsigned.
            if (c > ' ' && c < 0x7f) {
                shown += c;
            } else {
                char escaped[8];
                // Without the cast, a negative char would be widened to something like ffffffc3
                // instead of c3.
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
                shown += escaped;
            }
        }
    }
    return shown;
}

std::string quoted(std::string_view text)
{
    std::string shown = "\"";
    shown.append(visible(text)).push_back('"');
    return shown;
}
