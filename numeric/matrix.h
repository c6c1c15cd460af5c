#pragma once

// Grids of territory states, addressed as grid[i][j] over inclusive bounds.
//
// One block of cells, rows one after another (the second index varies
// fastest), plus one row-pointer array, so grid[i][j] costs two loads and
// the sweeps over j inside i walk the block in memory order.
//
// Cell 0 of the block and slot 0 of the row-pointer array are spare; the
// handle is the row-pointer array shifted so that handle[lo1] is slot 1 and
// handle[lo1][lo2] is cell 1. Lower bounds above 1 would need a handle that
// points before its allocation; nothing here uses them.

#include <new>

// A grid that could not be allocated; what() names the allocation. Thrown
// rather than ending the process, so that a host such as a Python
// interpreter survives it; the programs catch it and end through
// laufzeitfehler(what()).
class Matrixfehler : public std::bad_alloc
{
public:
    explicit Matrixfehler(const char *text) : text(text) {}
    const char *what() const noexcept override { return text; }

private:
    const char *text;
};

// Allocates the grid; its cells are left unset. Throws Matrixfehler, having
// allocated nothing, when the memory or the bounds do not allow it.
int **matrix(int lo1, int hi1, int lo2, int hi2);

// Releases a grid; lo1 and lo2 must be the lower bounds given to matrix.
void matrixfreigeben(int **m, int lo1, int lo2);

// Writes the three-line report to standard error and exits with status 1:
// what the programs do with a Matrixfehler.
[[noreturn]] void laufzeitfehler(const char *text);
