// Asks for the size of a matrix, builds it on the heap as a table of separately
// allocated rows, asks for every element, prints the matrix and releases it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "streams/finish.hpp"
#include "streams/input.hpp"
#include "streams/output.hpp"

// Allocates a matrix of r rows and s columns: a table of r row pointers, each
// pointing at a row of s doubles of its own. Returns nullptr, having released
// whatever it allocated, when the memory can't be had.
double** vyroba_2D_pole(int r, int s)
{
    const auto rows = static_cast<std::size_t>(r);
    const auto columns = static_cast<std::size_t>(s);
    if (rows > SIZE_MAX / sizeof(double*) || columns > SIZE_MAX / sizeof(double))
        return nullptr;

    auto** p_2p = static_cast<double**>(std::malloc(rows * sizeof(double*)));
    if (p_2p == nullptr)
        return nullptr;
    for (int i = 0; i < r; i++) {
        p_2p[i] = static_cast<double*>(std::malloc(columns * sizeof(double)));
        if (p_2p[i] == nullptr) {
            while (i-- > 0)
                std::free(p_2p[i]);
            std::free(p_2p);
            return nullptr;
        }
    }
    return p_2p;
}

// Asks for the elements row by row. An element whose text is not a number holds 0.
void zadani(double** p_2p, int r, int s)
{
    for (int i = 0; i < r; i++)
        for (int j = 0; j < s; j++) {
            streams::print("Zadej prvek na pozici [", i + 1, "][", j + 1, "]: ");
            streams::read(p_2p[i][j]);
        }
}

// Prints the matrix, one line per row, each element in a field of 10 characters
// followed by a tab.
void tisk(double** p_2p, int r, int s)
{
    for (int i = 0; i < r; i++) {
        for (int j = 0; j < s; j++)
            streams::print(streams::General_10_2{p_2p[i][j]}, '\t');
        streams::print('\n');
    }
}

// Releases the rows, then the row table. The column count is not needed.
void uvolneni(double** p_2p, int r, [[maybe_unused]] int s)
{
    for (int i = 0; i < r; i++)
        std::free(p_2p[i]);
    std::free(p_2p);
}

int main()
{
    int r = 0;
    int s = 0;
    int p = 0;  // how many of the two dimensions the last attempt read

    streams::print("Zadej pocet radku a sloupcu:\n");
    do {
        streams::print("Zadej:\n");
        p = 0;
        streams::Read read = streams::read(r);
        if (read == streams::Read::number) {
            p++;
            read = streams::read(s);
            if (read == streams::Read::number)
                p++;
        }
        // Only an attempt that the end of the input leaves without a number
        // ends the run; one cut short after its first renews "Zadej:" first.
        if (p == 0 && read == streams::Read::end_of_input)
            return streams::finish(EXIT_FAILURE);
        if (read == streams::Read::not_a_number)
            streams::skip_line();  // the next attempt starts on a fresh line
    } while (p != 2 || r <= 0 || s <= 0);

    double** p_M = vyroba_2D_pole(r, s);
    if (p_M == nullptr)
        return streams::finish(EXIT_FAILURE);
    zadani(p_M, r, s);
    tisk(p_M, r, s);
    uvolneni(p_M, r, s);
    return streams::finish(EXIT_SUCCESS);
}
