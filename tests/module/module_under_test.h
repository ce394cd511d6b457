// The module under test: the shared library this build made (its path in
// VRQ_MODULE_PATH), opened through the host emulation as the host opens it.
// A failure to load it or to follow its blocks is recorded as a test failure.
#pragma once

#include "tools/host/host_emulation.h"

#include <gtest/gtest.h>

#include <string>

namespace vrqtest {

// Loads the module into `host` unless it holds it already, then calls
// mcn_main(&host.interface, nullptr); null when either fails.
inline ImageInformation *start_module(vrqhost::Host &host)
{
    std::string error;
    if (host.library == nullptr && !vrqhost::host_load(host, VRQ_MODULE_PATH, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return vrqhost::host_start(host);
}

// start_module, then the factory named in the first ModuleRecord; its
// table, or null when it returned none.
inline FunctionTable *make_table(vrqhost::Host &host)
{
    std::string error;
    if (start_module(host) == nullptr || !vrqhost::host_follow_blocks(host, error)) {
        ADD_FAILURE() << "the module's blocks lead to no factory: " << error;
        return nullptr;
    }
    vrqhost::host_make_table(host, error);
    return host.table;
}

} // namespace vrqtest
