/* cpu_model: the processor's name as /proc/cpuinfo gives it, for the
 * machine line of the benchmark reports ("unknown CPU" elsewhere). */
#ifndef VRQWUERF_BENCH_CPU_MODEL_H
#define VRQWUERF_BENCH_CPU_MODEL_H

#include <fstream>
#include <string>

inline std::string cpu_model()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

#endif
