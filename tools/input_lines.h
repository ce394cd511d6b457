// Standard input read in blocks and handed out line by line, without an
// allocation per line.  Standard output is flushed before every read, so
// the answers to the lines read so far are out before the tool waits for
// more: a caller that writes one line and waits gets its answer at once.
// A caller that answers lines in groups answers what it holds when
// next_line says LineRead::need_input, before read_more.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace vrqcli {

// The size of the block buffer, and so the longest line taken.
constexpr std::size_t kInputBlock = std::size_t{1} << 16;

struct InputLines {
    std::vector<char> buffer = std::vector<char>(kInputBlock); // allocated once
    std::size_t begin = 0;   // the first byte not yet handed out
    std::size_t scanned = 0; // bytes from `begin` known to hold no newline
    std::size_t end = 0;     // the end of the bytes read
    bool at_end = false;     // standard input has ended
};

enum class LineRead { line, end, need_input, too_long, error };

// The next line from the bytes read so far, without its newline, valid
// until the next read_more: LineRead::line; LineRead::end once standard
// input has ended and every line has been handed out (the last line need
// not end with a newline); LineRead::need_input when no whole line is left
// and standard input goes on.
LineRead next_line(InputLines &in, std::string_view &line);

// Flushes standard output, then reads more of standard input (waiting for
// it): LineRead::line when there is more to look at, LineRead::too_long when
// the buffer holds a line longer than kInputBlock, LineRead::error when the
// read fails.
LineRead read_more(InputLines &in);

// Splits `line` at blanks (space, tab, CR, VT, FF) into `words`; returns
// how many words it holds, at most words.size() (more are not looked for).
std::size_t split_words(std::string_view line, std::span<std::string_view> words);

// Appends a newline at `end` (the buffer must have room for it) and writes
// [begin, end] to standard output.
void write_line(const char *begin, char *end);

} // namespace vrqcli
