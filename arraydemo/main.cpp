// Asks for a number of elements, stores that many integers in one block on the
// heap, and lists them by subscript and by pointer arithmetic, then lists their
// addresses in hexadecimal and in decimal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "finish.hpp"
#include "input.hpp"
#include "output.hpp"

int main()
{
    int n = 0;
    console::print("Zadej pocet prvku\n");
    console::read(n);  // a count that can't be read is 0, and ends the run below

    int* p_p = n > 0 && static_cast<std::size_t>(n) <= SIZE_MAX / sizeof(int)
                   ? static_cast<int*>(std::malloc(static_cast<std::size_t>(n) * sizeof(int)))
                   : nullptr;
    if (p_p == nullptr) {
        console::print("Chyba - konec");
        return console::finish(EXIT_FAILURE);
    }

    // An element that can't be read holds 0.
    for (int i = 0; i < n; i++) {
        console::print("Zadej prvek na pozici [", i + 1, "]: ");
        console::read(p_p[i]);
    }

    console::print("Prvky pomoci indexu\n");
    for (int i = 0; i < n; i++)
        console::print("Prvek[", i + 1, "]: ", p_p[i], '\n');

    console::print("Prvky pomoci pointerove aritmetiky\n");
    for (int i = 0; i < n; i++)
        console::print("Prvek[", i + 1, "]: ", *(p_p + i), '\n');

    console::print("Adresy prvku pole v sestnactkove soust.\n");
    for (int i = 0; i < n; i++)
        console::print("Adresa prvku[", i + 1, "]: ", console::Address{p_p + i}, '\n');

    // The whole address, as an unsigned number: "%d" would cut it to 32 bits.
    console::print("Adresy prvku pole v desitkove soust.\n");
    for (int i = 0; i < n; i++)
        console::print("Adresa prvku[", i + 1, "]: ", reinterpret_cast<std::uintptr_t>(p_p + i), '\n');

    std::free(p_p);
    return console::finish(EXIT_SUCCESS);
}
