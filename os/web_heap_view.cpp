// The web build's view of the heap: the programs' own malloc and free, and
// their reads (os/heap_view.hpp), told to the page (web/heap_view.js) as they
// happen. Where no page listens, as under node, nothing is told.
//
// The page link wraps malloc and free (wasm-ld --wrap, web/CMakeLists.txt),
// so that the programs' calls come here and go on to the allocator. The
// runtime's own allocations are not the programs': the wrap reaches only
// calls compiled into the module, and the one such call from outside the
// programs' code, the runtime's JavaScript (Asyncify's buffers), goes
// through the module's exports of malloc and free, which the link makes the
// allocator's own (--export=__real_malloc). The C library's functions that
// the programs link call neither; the page's tests hold the view to the
// programs' calls alone.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>

#include "os/heap_view.hpp"

// The addresses and sizes reach JavaScript as signed 32-bit numbers.
EM_JS(void, tell_malloc, (std::size_t size, const void* block), {
    var view = Module['heapView'];
    if (view)
        view.malloc(size >>> 0, block >>> 0);
});
EM_JS(void, tell_free, (const void* block), {
    var view = Module['heapView'];
    if (view)
        view.free(block >>> 0);
});
EM_JS(void, tell_filling, (const void* element), {
    var view = Module['heapView'];
    if (view)
        view.filling(element >>> 0);
});
EM_JS(void, tell_filled, (const void* element, double value), {
    var view = Module['heapView'];
    if (view)
        view.filled(element >>> 0, value);
});
// The count of bytes read reaches JavaScript as a double, exact to 2^53.
EM_JS(void, tell_unread, (const void* element, double consumed), {
    var view = Module['heapView'];
    if (view)
        view.unread(element >>> 0, consumed);
});

extern "C" {
void* __real_malloc(std::size_t size);
void __real_free(void* block);

void* __wrap_malloc(std::size_t size)
{
    void* const block = __real_malloc(size);
    tell_malloc(size, block);
    return block;
}

void __wrap_free(void* block)
{
    tell_free(block);
    __real_free(block);
}
}

namespace os {

void filling(const void* element)
{
    tell_filling(element);
}

void filled(const int* element)
{
    tell_filled(element, *element);
}

void filled(const double* element)
{
    tell_filled(element, *element);
}

void unread(const void* element, std::uint64_t consumed)
{
    tell_unread(element, static_cast<double>(consumed));
}

}  // namespace os
