// Block reading of standard input for the tool's standard-input modes.
#include "tools/input_lines.h"
#include "tools/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vrqcli {

namespace {

// One read of standard input: the bytes read, 0 at its end, -1 on error.
long read_input(char *to, std::size_t size)
{
    for (;;) {
#if defined(_WIN32)
        const long n = _read(0, to, static_cast<unsigned>(size));
#else
        const long n = static_cast<long>(read(0, to, size));
#endif
        // A signal that interrupts the read before any byte arrives gives -1 with EINTR; that is
        // neither an end nor a failure, so the read starts again.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

LineRead next_line(InputLines &in, std::string_view &line)
{
    const char *data = in.buffer.data();
    // The search resumes after the bytes already known to hold no newline, so a long line that
    // arrives in pieces is not searched again from its start: with begin 10 and scanned 5 it
    // starts at offset 15.
    const std::size_t from = in.begin + in.scanned;
    if (const void *nl = std::memchr(data + from, '\n', in.end - from); nl != nullptr) {
        const std::size_t stop = static_cast<std::size_t>(static_cast<const char *>(nl) - data);
        line = std::string_view(data + in.begin, stop - in.begin);
        in.begin = stop + 1;
        in.scanned = 0;
        return LineRead::line;
    }
    in.scanned = in.end - in.begin;
    if (!in.at_end)
        return LineRead::need_input;
    if (in.begin == in.end)
        return LineRead::end;
    line = std::string_view(data + in.begin, in.end - in.begin);
    // A last line without a newline is handed out whole; begin now equals end, so the next call
    // returns LineRead::end.
    in.begin = in.end;
    in.scanned = 0;
    return LineRead::line;
}

LineRead read_more(InputLines &in)
{
    char *data = in.buffer.data();
    // Moving the unfinished line to the front makes room behind it and overwrites the lines handed
    // out before. `scanned` counts from `begin`, so it stays right.
    if (in.begin > 0) {
        std::memmove(data, data + in.begin, in.end - in.begin);
        in.end -= in.begin;
        in.begin = 0;
    }
    // Checked after the move, so the unhanded bytes fill the whole buffer. Reading on would ask
    // for 0 bytes, and the 0 returned would pass for the end of input.
    if (in.end == in.buffer.size())
        return LineRead::too_long;
    std::fflush(stdout);
    const long n = read_input(data + in.end, in.buffer.size() - in.end);
    if (n < 0)
        return LineRead::error;
    if (n == 0)
        in.at_end = true;
    in.end += static_cast<std::size_t>(n);
    return LineRead::line;
}

std::size_t split_words(std::string_view line, std::span<std::string_view> words)
{
    std::size_t count = 0;
    std::size_t k = 0;
    while (count < words.size()) {
        while (k < line.size() && is_blank(line[k]))
            ++k;
        if (k == line.size())
            break;
        const std::size_t start = k;
        while (k < line.size() && !is_blank(line[k]))
            ++k;
        // The words are views into the bytes of `line` and last no longer than they do.
        words[count++] = line.substr(start, k - start);
    }
    return count;
}

void write_line(const char *begin, char *end)
{
    *end++ = '\n';
    std::fwrite(begin, 1, static_cast<std::size_t>(end - begin), stdout);
}

} // namespace vrqcli
