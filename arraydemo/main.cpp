// Asks for a number of elements, stores that many integers in one block on the
// heap, and lists them by subscript and by pointer arithmetic, then lists their
// addresses in hexadecimal and in decimal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "streams/finish.hpp"
#include "streams/input.hpp"
#include "streams/output.hpp"

int main()
{
    int n = 0;
    streams::print("Zadej pocet prvku\n");
    streams::read(n);  // a count that can't be read is 0, and ends the run below

    int* p_p = n > 0 && static_cast<std::size_t>(n) <= SIZE_MAX / sizeof(int)
                   ? static_cast<int*>(std::malloc(static_cast<std::size_t>(n) * sizeof(int)))
                   : nullptr;
    if (p_p == nullptr) {
        streams::print("Chyba - konec");
        return streams::finish(EXIT_FAILURE);
    }

    // An element that can't be read holds 0.
    for (int i = 0; i < n; i++) {
        streams::print("Zadej prvek na pozici [", i + 1, "]: ");
        streams::read(p_p[i]);
    }

    streams::print("Prvky pomoci indexu\n");
    for (int i = 0; i < n; i++)
        streams::print("Prvek[", i + 1, "]: ", p_p[i], '\n');

    streams::print("Prvky pomoci pointerove aritmetiky\n");
    for (int i = 0; i < n; i++)
        streams::print("Prvek[", i + 1, "]: ", *(p_p + i), '\n');

    streams::print("Adresy prvku pole v sestnactkove soust.\n");
    for (int i = 0; i < n; i++)
        streams::print("Adresa prvku[", i + 1, "]: ", streams::Address{p_p + i}, '\n');

    // The whole address, as an unsigned number: "%d" would cut it to 32 bits.
    streams::print("Adresy prvku pole v desitkove soust.\n");
    for (int i = 0; i < n; i++)
        streams::print("Adresa prvku[", i + 1, "]: ", reinterpret_cast<std::uintptr_t>(p_p + i), '\n');

    // The block is kept to the end: the system takes it back with the process.
    return streams::finish(EXIT_SUCCESS);
}
