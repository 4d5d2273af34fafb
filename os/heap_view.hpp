// What the web page's view of the heap hears from the reader: the element it
// is about to fill, then what it stored there, and where it found no number
// (and stored 0) how many bytes of the input it had consumed: the text that
// it could not read starts there. (The view hears of the programs' malloc
// and free from web_heap_view.cpp.) Elsewhere there is no view, and these
// are empty inline functions that leave the programs as they are without
// them.
#pragma once

#include <cstdint>

namespace os {

#ifdef __EMSCRIPTEN__
void filling(const void* element);
void filled(const int* element);
void filled(const double* element);
void unread(const void* element, std::uint64_t consumed);
#else
inline void filling(const void*) {}
inline void filled(const int*) {}
inline void filled(const double*) {}
inline void unread(const void*, std::uint64_t) {}
#endif

}  // namespace os
