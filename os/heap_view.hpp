// What the web page's view of the heap hears from the reader: the element it
// is about to fill, and then what it stored there. (The view hears of the
// programs' malloc and free from web_heap_view.cpp.) Elsewhere there is no
// view, and these are empty inline functions that leave the programs as they
// are without them.
#pragma once

namespace os {

#ifdef __EMSCRIPTEN__
void filling(const void* element);
void filled(const int* element);
void filled(const double* element);
#else
inline void filling(const void*) {}
inline void filled(const int*) {}
inline void filled(const double*) {}
#endif

}  // namespace os
