// The matrix dialogue written the plain way, with scanf and printf for every
// element: the rendition that the tests hold matrixdemo to, session by session,
// and the yardstick that the benchmark measures it against.
#include <cstdio>
#include <cstdlib>

int main()
{
    int r = 0;
    int s = 0;
    int p = 0;
    std::printf("Zadej pocet radku a sloupcu:\n");
    do {
        std::printf("Zadej:\n");
        p = std::scanf("%d %d", &r, &s);
        if (p == EOF)
            return EXIT_FAILURE;
        // Text that is no integer is got past by the rest of its line.
        if (p != 2)
            for (int c = 0; (c = std::getchar()) != '\n' && c != EOF;) {
            }
    } while (p != 2 || r <= 0 || s <= 0);

    auto** p_M = static_cast<double**>(std::malloc(sizeof(double*) * static_cast<std::size_t>(r)));
    for (int i = 0; i < r; i++)
        p_M[i] = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(s)));
    for (int i = 0; i < r; i++)
        for (int j = 0; j < s; j++) {
            std::printf("Zadej prvek na pozici [%d][%d]: ", i + 1, j + 1);
            if (std::scanf("%lf", &p_M[i][j]) != 1)
                p_M[i][j] = 0;
        }
    for (int i = 0; i < r; i++) {
        for (int j = 0; j < s; j++)
            std::printf("%10.2g\t", p_M[i][j]);
        std::printf("\n");
    }
    for (int i = 0; i < r; i++)
        std::free(p_M[i]);
    std::free(p_M);
    return EXIT_SUCCESS;
}
