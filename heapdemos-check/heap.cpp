/*
 * Turns what valgrind writes about a run into a Heap_use, and holds its blocks to the sizes an
 * exercise wants. read_heap_use first replays the allocator trace from standard error into a list
 * of blocks, then goes through the XML report, whose leak records serve to strike the libraries'
 * own blocks from that list; the trace must therefore be read first. heap_fault then compares what
 * is left, by count, size and release, and gives the first departure as a sentence. The XML is
 * searched as plain text by element and first, not parsed into a tree.
 */
#include "heap.hpp"

#include <cstdlib>

namespace {

// The text of the first element `tag` in `xml` from `from` on, and where it
// ends; "" and npos where there is none.
std::string_view element(std::string_view xml, std::string_view tag, std::size_t& from)
{
    // The tag is matched with its brackets, so "what" finds neither <xwhat> nor <auxwhat>. An
    // element written with attributes is not found.
    const std::string open = std::string("<").append(tag).append(">");
    const std::string close = std::string("</").append(tag).append(">");
    const std::size_t start = xml.find(open, from);
    const std::size_t end = start == std::string_view::npos ? start : xml.find(close, start);
    if (end == std::string_view::npos) {
        from = std::string_view::npos;
        return {};
    }
    // Moving `from` behind the closing tag lets a caller walk through a row of elements by calling
    // again with the same variable.
    from = end + close.size();
    return xml.substr(start + open.size(), end - start - open.size());
}

// Gives "" both for a missing element and for an empty one. The result is a view into `xml` and
// lives no longer than that text.
std::string_view first(std::string_view xml, std::string_view tag)
{
    std::size_t from = 0;
    return element(xml, tag, from);
}

// Goes once from left to right and doesn't read its own result again: "&amp;lt;" becomes "&lt;",
// not "<". An ampersand that begins none of the five entities is copied as it is.
std::string unescaped(std::string_view text)
{
    struct Entity {
        std::string_view name;
        char c;
    };
    static constexpr Entity entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string plain;
    for (std::size_t k = 0; k < text.size(); ++k) {
        bool replaced = false;
        for (const Entity& entity : entities)
            if (text.substr(k).starts_with(entity.name)) {
                plain += entity.c;
                // One less than the entity's length, as the loop's own step adds the last one.
                k += entity.name.size() - 1;
                replaced = true;
                break;
            }
        if (!replaced)
            plain += text[k];
    }
    return plain;
}

// One call of a stack. A field is empty where valgrind gave no such element, as for code built
// without debug information.
struct Frame {
    std::string object;
    std::string function;
    std::string file;
    std::string line;
};

std::vector<Frame> frames_of(std::string_view stack)
{
    std::vector<Frame> frames;
    for (std::size_t from = 0;;) {
        const std::string_view frame = element(stack, "frame", from);
        // The end is told by `from`, not by an empty view, which a frame without content would
        // give too.
        if (from == std::string_view::npos)
            return frames;
        frames.push_back({unescaped(first(frame, "obj")), unescaped(first(frame, "fn")),
                          unescaped(first(frame, "file")), std::string(first(frame, "line"))});
    }
}

// A number of valgrind's text, in the given base; as wide as the program's
// sizes and addresses, which are this machine's.
std::size_t number_in(std::string_view text, int base)
{
    // strtoull needs a terminated string, hence the copy. It stops at the first character that is
    // no digit, takes a "0x" before base 16, and gives 0 where no number stands; the callers below
    // count on all three.
    return static_cast<std::size_t>(std::strtoull(std::string(text).c_str(), nullptr, base));
}

// Memcheck puts its own malloc and free in place of the C library's, from a preloaded object, so
// its frames stand on top of an allocation's stack.
bool in_valgrind(const Frame& frame)
{
    return frame.object.find("/valgrind/") != std::string::npos || frame.object.find("vgpreload") != std::string::npos;
}

// Whether a frame is in a shared library (the C library, the C++ runtime)
// rather than in the program itself.
bool in_a_library(const Frame& frame)
{
    // The second test is for names with a version behind, such as "libc.so.6".
    return frame.object.ends_with(".so") || frame.object.find(".so.") != std::string::npos;
}

// Gives "main (matrix.c:12)" where file and line are known, and names the object file where the
// source file is not.
std::string place(const Frame& frame)
{
    const std::string function = frame.function.empty() ? "???" : frame.function;
    if (!frame.file.empty())
        return function + " (" + frame.file + (frame.line.empty() ? "" : ":" + frame.line) + ")";
    return function + " (in " + frame.object + ")";
}

// The first place of a stack in the program itself, or the first of all.
std::string first_place_in_program(const std::vector<Frame>& frames)
{
    for (const Frame& frame : frames)
        if (!in_valgrind(frame) && !in_a_library(frame))
            return place(frame);
    return frames.empty() ? std::string("an unknown place") : place(frames.front());
}

// One line of valgrind's trace of the allocator: "--123-- malloc(16) =
// 0x4A42040", "--123-- free(0x4A42040)".
struct Call {
    std::string name;
    std::string arguments;
    // Stays 0 for a call that gives no block, such as free.
    std::uintptr_t result = 0;
    bool gives_a_block = false;
};

// Takes a trace line apart, or returns false and leaves `call` as it was. Standard error carries
// the program's own writing too, so lines of another form are expected. "--123-- malloc(16) =
// 0x4A42040" gives the name "malloc", the arguments "16" and the result 0x4A42040.
bool read_call(std::string_view line, Call& call)
{
    if (!line.starts_with("--"))
        return false;
    const std::size_t pid_end = line.find("-- ", 2);
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (pid_end == std::string_view::npos || open == std::string_view::npos || close == std::string_view::npos ||
        close < open || open < pid_end)
        return false;
    call.name = line.substr(pid_end + 3, open - pid_end - 3);
    call.arguments = line.substr(open + 1, close - open - 1);
    const std::size_t equals = line.find(" = 0x", close);
    call.gives_a_block = equals != std::string_view::npos;
    // Skips " = " but keeps "0x", which number_in accepts in base 16.
    call.result = call.gives_a_block ? number_in(line.substr(equals + 3), 16) : 0;
    return true;
}

// For a realloc with an address and a size, reading stops behind the address. A null pointer gives
// 0, which read_heap_use takes as nothing released.
std::uintptr_t first_address(const std::string& arguments)
{
    return number_in(arguments, 16);
}

// The size that an allocating call asks for: its last number, or for calloc
// the product of its two.
std::size_t size_asked(const Call& call)
{
    const std::size_t last = call.arguments.find_last_of(", ");
    const std::size_t size =
        number_in(std::string_view(call.arguments).substr(last == std::string::npos ? 0 : last + 1), 10);
    // Reading "4,8" from its start stops at the comma and gives 4, the last number is 8, and so
    // the size is 32.
    if (call.name == "calloc")
        return number_in(call.arguments, 10) * size;
    return size;
}

std::string bytes(std::size_t size)
{
    return std::to_string(size) + " B";
}

// Words the list for a message: "3 made: 16 B, 24 B and 24 B".
std::string blocks_made(const std::vector<Block>& blocks)
{
    if (blocks.empty())
        return "none made";
    std::string text = std::to_string(blocks.size()) + " made: ";
    for (std::size_t k = 0; k < blocks.size(); ++k)
        text += (k == 0 ? "" : k + 1 == blocks.size() ? " and " : ", ") + bytes(blocks[k].size);
    return text;
}

// What is wrong with the blocks a matrixdemo run made, or "".
std::string matrix_heap_fault(const std::vector<std::size_t>& wanted, const std::vector<Block>& made)
{
    if (wanted.empty())
        return made.empty() ? "" : "no block expected, the run ending before the matrix is made; " + blocks_made(made);
    // `wanted` holds the row table first and then one entry for each row, so wanted[1] exists
    // wherever the list isn't empty. With 8-byte pointers and doubles, a matrix of 2 rows by 3
    // columns is {16, 24, 24}: r is 2 and s is 3.
    const std::size_t r = wanted.size() - 1;
    const std::size_t s = wanted[1] / sizeof(double);
    // The count is settled before the sizes, as the indexing below relies on both lists being
    // equally long.
    if (made.size() != wanted.size())
        return std::to_string(wanted.size()) + " blocks expected, the row table of " + bytes(wanted[0]) + " and " +
               std::to_string(r) + (r == 1 ? " row of " : " rows of ") + bytes(wanted[1]) + "; " + blocks_made(made);
    if (made[0].size != wanted[0])
        return "the first block, the row table of " + std::to_string(r) + " pointers, should have " + bytes(wanted[0]) +
               "; it has " + bytes(made[0].size);
    for (std::size_t i = 1; i <= r; ++i)
        if (made[i].size != wanted[i])
            return "the block of row " + std::to_string(i) + ", " + std::to_string(s) + " doubles, should have " +
                   bytes(wanted[i]) + "; it has " + bytes(made[i].size);
    if (!made[0].released)
        return "the row table is never released";
    for (std::size_t i = 1; i <= r; ++i) {
        if (!made[i].released)
            return "the block of row " + std::to_string(i) + " is never released";
        // Both numbers come from the one count of allocator calls, so they can be compared: a
        // table released at call 4 and a row at call 5 are in the wrong order, the row's pointer
        // being kept in the table.
        if (made[i].released_at > made[0].released_at)
            return "the row table is released before the block of row " + std::to_string(i) +
                   ": release the rows first, then the table";
    }
    return "";
}

// What is wrong with the blocks an arraydemo run made, or "".
std::string array_heap_fault(const std::vector<std::size_t>& wanted, const std::vector<Block>& made)
{
    if (wanted.empty())
        return made.empty() ? "" : "no block expected, the run ending with \"Chyba - konec\"; " + blocks_made(made);
    // With 4-byte ints, 20 bytes are told as 5 ints. Release is not judged here; examine_heap in
    // judge.cpp makes a note of it.
    const std::size_t n = wanted[0] / sizeof(int);
    if (made.size() != 1)
        return "one block expected, of " + std::to_string(n) + " ints, " + bytes(wanted[0]) + "; " + blocks_made(made);
    if (made[0].size != wanted[0])
        return "the block of " + std::to_string(n) + " ints should have " + bytes(wanted[0]) + "; it has " +
               bytes(made[0].size);
    return "";
}

}  // namespace

std::string heap_fault(Exercise exercise, const std::vector<std::size_t>& wanted, const std::vector<Block>& made)
{
    return exercise == Exercise::matrixdemo ? matrix_heap_fault(wanted, made) : array_heap_fault(wanted, made);
}

std::string text_of(const Memory_error& error)
{
    // "Address 0x4a4a040 is 8 bytes inside a block of size 16 free'd".
    const bool after_release =
        error.detail.find("a block of size") != std::string::npos && error.detail.ends_with("free'd");
    return std::string("valgrind: ") + (after_release ? "a use after release: " : "") + error.what + " at " +
           error.where + (error.detail.empty() ? "" : ": " + error.detail);
}

// One prefix covers memcheck's two kinds, "UninitCondition" and "UninitValue".
bool Memory_error::uninitialised() const
{
    return kind.starts_with("Uninit");
}

std::vector<std::string> under_memcheck(const std::string& valgrind)
{
    // The runtimes keep their own blocks to the end, where the leak check
    // names the code that made each.
    return {valgrind,
            "--tool=memcheck",
            "--xml=yes",
            "--xml-fd=3",
            "--trace-malloc=yes",
            "--leak-check=full",
            "--show-leak-kinds=all",
            "--run-libc-freeres=no",
            "--run-cxx-freeres=no",
            "--num-callers=30",
            "--child-silent-after-fork=yes"};
}

Heap_use read_heap_use(std::string_view report, std::string_view errors)
{
    Heap_use use;
    // The closing tag alone is not enough: valgrind also finishes its report after a signal has
    // killed the program.
    use.whole = report.find("</valgrindoutput>") != std::string_view::npos &&
                report.find("<fatal_signal>") == std::string_view::npos;

    // Every call of the allocator, in order.
    std::size_t calls = 0;
    for (std::size_t start = 0; start < errors.size();) {
        const std::size_t end = std::min(errors.find('\n', start), errors.size());
        Call call;
        if (read_call(errors.substr(start, end - start), call)) {
            ++calls;
            const bool reallocates = call.name == "realloc";
            // A call that gives no block is taken as a release. A realloc is both: it ends the old
            // block here and adds the new one below, under the same call number.
            const std::uintptr_t released = reallocates || !call.gives_a_block ? first_address(call.arguments) : 0;
            if (released != 0)
                for (Block& block : use.blocks)
                    if (block.address == released && !block.released) {
                        block.released = true;
                        block.released_at = calls;
                        break;
                    }
            if (call.gives_a_block)
                use.blocks.push_back({size_asked(call), call.result, false, calls, 0});
        }
        start = end + 1;
    }

    for (std::size_t from = 0;;) {
        const std::string_view error = element(report, "error", from);
        if (from == std::string_view::npos)
            break;
        const std::string kind(first(error, "kind"));
        const std::vector<Frame> frames = frames_of(first(error, "stack"));
        // Leak records don't become errors. A block that the program itself failed to release
        // stays in the list with `released` false, for heap_fault to judge.
        if (!kind.starts_with("Leak_")) {
            use.errors.push_back({kind, unescaped(first(error, "what")), first_place_in_program(frames),
                                  unescaped(first(error, "auxwhat"))});
            continue;
        }
        // A block still in use at the end that a library made for itself is
        // not the program's: the first caller of the allocator tells.
        std::size_t caller = 0;
        // The first frame outside valgrind is the code that called the allocator; a library there
        // marks the block as the library's own.
        while (caller < frames.size() && in_valgrind(frames[caller]))
            ++caller;
        if (caller == frames.size() || !in_a_library(frames[caller]))
            continue;
        const std::string_view what = first(error, "xwhat");
        const std::size_t count = number_in(first(what, "leakedblocks"), 10);
        const std::size_t bytes = number_in(first(what, "leakedbytes"), 10);
        for (std::size_t k = 0, removed = 0; count > 0 && k < use.blocks.size() && removed < count;) {
            // A record gives totals, so the size of one block is their quotient: 2 blocks and 144
            // bytes strike two unreleased blocks of 72. A count of 0 ends the loop before this
            // division.
            if (!use.blocks[k].released && use.blocks[k].size == bytes / count) {
                // After an erase the next block slides into place k, so k moves on just in the
                // other branch.
                use.blocks.erase(use.blocks.begin() + static_cast<std::ptrdiff_t>(k));
                ++removed;
            } else {
                ++k;
            }
        }
    }
    if (const std::string_view fatal = first(report, "fatal_signal"); !fatal.empty())
        use.fatal_at = first_place_in_program(frames_of(first(fatal, "stack")));
    return use;
}
