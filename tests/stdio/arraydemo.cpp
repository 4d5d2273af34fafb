// The array dialogue written the plain way, with scanf and printf for every
// element: the rendition that the tests hold arraydemo to, session by session,
// and the yardstick that the benchmark measures it against.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main()
{
    int n = 0;
    std::printf("Zadej pocet prvku\n");
    if (std::scanf("%d", &n) != 1 || n <= 0) {
        std::printf("Chyba - konec");
        return EXIT_FAILURE;
    }
    int* p_p = static_cast<int*>(std::malloc(sizeof(int) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; i++) {
        std::printf("Zadej prvek na pozici [%d]: ", i + 1);
        if (std::scanf("%d", &p_p[i]) != 1)
            p_p[i] = 0;
    }
    std::printf("Prvky pomoci indexu\n");
    for (int i = 0; i < n; i++)
        std::printf("Prvek[%d]: %d\n", i + 1, p_p[i]);
    std::printf("Prvky pomoci pointerove aritmetiky\n");
    for (int i = 0; i < n; i++)
        std::printf("Prvek[%d]: %d\n", i + 1, *(p_p + i));
    std::printf("Adresy prvku pole v sestnactkove soust.\n");
    for (int i = 0; i < n; i++)
        std::printf("Adresa prvku[%d]: %p\n", i + 1, static_cast<void*>(p_p + i));
    std::printf("Adresy prvku pole v desitkove soust.\n");
    for (int i = 0; i < n; i++)
        std::printf("Adresa prvku[%d]: %" PRIuPTR "\n", i + 1, reinterpret_cast<std::uintptr_t>(p_p + i));
    // The block is kept to the end: the system takes it back with the process.
    return EXIT_SUCCESS;
}
