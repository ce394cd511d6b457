// `vrqwuerf erf|erfc|cdf|quantile [--bits] [--module PATH] [--missing BITS]
// [X...]`: the module's four functions as the host sees them.  Loads the
// module through the host emulation, builds a function table and calls the
// named entry once per argument (or per line of standard input), printing
// the value written through `out` and the status name.
#include "tools/cli.h"
#include "tools/module_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vrqcli {

int cmd_entry(int argc, char **argv)
{
    const std::string name = argv[0];
    HostOptions options;
    int i = 1;
    if (const int status = parse_host_options(argc, argv, &i, kOptBits | kOptModule | kOptMissing, options);
        status != kExitOk)
        return status;
    const std::vector<std::string> args(argv + i, argv + argc);

    vrqhost::Host host(options.missing_bits);
    std::string error;
    if (!open_module(host, options.module, error))
        return failure(error);
    const FunctionTable &table = *host.table;
    const mcn_entry_fn entry = name == "erf"    ? table.erf
                               : name == "erfc" ? table.erfc
                               : name == "cdf"  ? table.cdf
                                                : table.quantile;

    NumberFormat format;
    format.bits = options.bits;
    return for_each_group(args, 1, [&](const std::vector<std::string> &group) {
        double x = 0.0;
        if (!parse_number(group[0], format, x))
            return usage_error("not a number: '" + group[0] + "'");
        double out = 0.0;
        const std::int32_t status = entry(x, &out);
        std::printf("%s %s\n", format_number(out, format).c_str(), vrqhost::status_name(status).c_str());
        return kExitOk;
    });
}

} // namespace vrqcli
