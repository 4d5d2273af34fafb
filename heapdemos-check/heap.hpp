// A session's heap as valgrind's memcheck sees the program use it: the
// blocks that the program's own code makes and releases, in order, and the
// memory errors it makes. The C library's and the C++ runtime's own blocks,
// their streams' buffers, are told apart by the code that made them, which
// valgrind names for every block still in use at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table.hpp"

struct Block {
    std::size_t size = 0;
    std::uintptr_t address = 0;
    bool released = false;
    // When it was made and released, counted in the program's calls of the allocator.
    std::size_t made_at = 0;
    std::size_t released_at = 0;
};

struct Memory_error {
    std::string kind;    // memcheck's name for it: "InvalidWrite", "UninitCondition", ...
    std::string what;    // "Invalid write of size 4"
    std::string where;   // the first place in the program itself: "main (matrix.c:12)"
    std::string detail;  // "Address 0x4a4a04c is 0 bytes after a block of size 12 alloc'd"

    // A value never set was used, as a program may use an element that it could not read.
    bool uninitialised() const;
};

struct Heap_use {
    std::vector<Block> blocks;  // the program's own, in the order it made them
    std::vector<Memory_error> errors;
    // Where a signal that ended the program struck, if one did: "main (matrix.c:12)".
    std::string fatal_at;
    // Whether valgrind's report came whole, the program having ended by itself.
    bool whole = false;
};

// The words that run a program under memcheck as read_heap_use reads it: the
// report goes to descriptor 3, each call of the allocator to standard error.
std::vector<std::string> under_memcheck(const std::string& valgrind);

// What valgrind told of one run under those words: its report and the run's
// standard error.
Heap_use read_heap_use(std::string_view report, std::string_view errors);

// What is wrong with the blocks a run made, where the exercise's dialogue
// makes `wanted`, in bytes and in that order; "" where nothing is.
std::string heap_fault(Exercise exercise, const std::vector<std::size_t>& wanted, const std::vector<Block>& made);

// A memory error in a sentence: "valgrind: Invalid write of size 4 at main (a.c:9): ...".
std::string text_of(const Memory_error& error);
