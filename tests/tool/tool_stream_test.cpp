// The tool's standard-input mode: read in blocks, yet a caller that writes
// one line and waits gets its answer at once; lines split across blocks,
// odd blanks, CR LF endings and a last line without a newline are all
// answered exactly as the reference vectors say (a blank line by an empty
// line); the blocks answered by the
// array interface keep the scalar routines' bits; an over-long line is a
// usage error.
#include "support/run_tool.h"
#include "support/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tool as a coprocess: its standard input and output are pipes.
struct Coprocess {
    pid_t pid = -1;
    int to = -1;   // write end of its standard input
    int from = -1; // read end of its standard output
};

Coprocess start(const char *const *argv)
{
    int in[2], out[2];
    Coprocess c;
    if (pipe(in) != 0 || pipe(out) != 0)
        return c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execv(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    c.to = in[1];
    c.from = out[0];
    return c;
}

// One line from the coprocess, waiting at most `seconds`; "" on timeout.
std::string read_line(const Coprocess &c, int seconds)
{
    std::string line;
    char ch = 0;
    while (line.empty() || line.back() != '\n') {
        pollfd p{c.from, POLLIN, 0};
        if (poll(&p, 1, seconds * 1000) <= 0)
            return "";
        if (read(c.from, &ch, 1) != 1)
            return line;
        line += ch;
    }
    return line;
}

TEST(ToolStream, AnswersEachLineBeforeTheNextArrives)
{
    std::signal(SIGPIPE, SIG_IGN);
    const char *const argv[] = {VRQ_TOOL, "kernel", "nd_cdf", nullptr};
    Coprocess c = start(argv);
    ASSERT_GT(c.pid, 0);
    const char first[] = "0\n";
    ASSERT_EQ(write(c.to, first, 2), 2);
    EXPECT_EQ(read_line(c, 20), "0.5\n") << "no answer while the input stays open";
    const char second[] = "-inf\n";
    ASSERT_EQ(write(c.to, second, 5), 5);
    EXPECT_EQ(read_line(c, 20), "0\n");
    close(c.to);
    EXPECT_EQ(read_line(c, 20), "") << "nothing more after the input ends";
    close(c.from);
    int status = 0;
    ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ToolStream, ManyBlocksOfLinesGiveTheVectorsResults)
{
    // Every nd_cdf vector whose result is not a NaN, repeated until the
    // input spans many 64 KiB blocks; line endings and blanks vary.
    const auto vectors = vrqtest::load_vectors("nd_cdf.txt");
    ASSERT_GT(vectors.lines.size(), 1000u);
    const char *const layouts[] = {"%s\n", "  %s\n", "\t%s \r\n", "%s\n\n", " \f%s\v\n"};
    std::string input, expected;
    std::size_t k = 0;
    while (input.size() < 5u * 65536u) {
        for (const auto &line : vectors.lines) {
            if (vrqtest::is_nan_bits(vrqtest::parse_bits(line.fields[1])))
                continue;
            char buf[64];
            std::snprintf(buf, sizeof buf, layouts[k++ % 5], line.fields[0].c_str());
            input += buf;
            expected += line.fields[1] + (k % 5 == 4 ? "\n\n" : "\n"); // a blank line's answer
        }
    }
    input += vectors.lines[0].fields[0]; // the last line has no newline
    expected += vectors.lines[0].fields[1] + "\n";
    const auto r = vrqtest::run_tool(VRQ_TOOL, "kernel --bits nd_cdf", input);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected) << "the output differs from the vectors' results";
}

TEST(ToolStream, BlocksThroughTheArrayFormGiveTheScalarRoutinesBits)
{
    // Several blocks of calls mixing NaNs of both signs and several payloads
    // (quiet and signalling) with finite values and infinities; the widest
    // target the machine has must print what the scalar target, a loop over
    // the scalar routines, prints, NaN results bit for bit.
    const char *const values[] = {"7ff800000000abcd", "fff8000000000000", "7ff0000000000001",
                                  "fff4000000000bad", "3ff8000000000000", "c00c000000000000",
                                  "7ff0000000000000", "fff0000000000000", "8000000000000000",
                                  "0000000000000001", "4043000000000000", "c043400000000000"};
    std::string input;
    for (int k = 0; k < 3000; ++k)
        input += std::string(values[(k * 7) % 12]) + "\n";
    for (const char *routine : {"nd_erf", "nd_erfc", "nd_cdf", "nd_log_tails", "nd_mills"}) {
        const std::string args = std::string("kernel --bits ") + routine;
        ASSERT_EQ(setenv("VRQWUERF_ISA", "scalar", 1), 0);
        const auto scalar = vrqtest::run_tool(VRQ_TOOL, args, input);
        ASSERT_EQ(unsetenv("VRQWUERF_ISA"), 0);
        const auto widest = vrqtest::run_tool(VRQ_TOOL, args, input);
        EXPECT_EQ(scalar.status, 0) << scalar.err;
        EXPECT_EQ(widest.status, 0) << widest.err;
        EXPECT_TRUE(scalar.out == widest.out) << routine;
        EXPECT_EQ(std::count(widest.out.begin(), widest.out.end(), '\n'), 3000) << routine;
    }
}

TEST(ToolStream, OverLongLineIsBadUsageAfterTheLinesBeforeIt)
{
    const std::string input = "0\n" + std::string(70000, ' ') + "1\n2\n";
    const auto r = vrqtest::run_tool(VRQ_TOOL, "kernel nd_cdf", input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "0.5\n");
    EXPECT_NE(r.err.find("longer than 65536 bytes"), std::string::npos) << r.err;
}

} // namespace
