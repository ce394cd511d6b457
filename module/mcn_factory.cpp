/* mcn_factory: builds a function table for the host.
 *
 * Asks the host's memory service (the `memory` member of the stored
 * HostInterface) for a 40-byte block with the flag word 0x2006 and writes
 * the four entry addresses into slots 8, 16, 24 and 32.  Slot 0 stays as
 * allocate left it.  When allocate returns null, or no memory service is
 * known, it returns null and writes nothing.  The table belongs to the host
 * from then on; the module never reads or frees it. */
#include "platform/fp_guard.h"
#include "module/module.h"

#include <type_traits>

static_assert(std::is_same_v<decltype(&mcn_factory), mcn_factory_fn>);

extern "C" FunctionTable *mcn_factory(void)
{
    HostInterface *host = vrqmod::host_interface.load(std::memory_order_acquire);
    if (host == nullptr || host->memory == nullptr)
        return nullptr;
    MemoryService *memory = host->memory;
    void *block = memory->allocate(memory, FUNCTION_TABLE_SIZE, FUNCTION_TABLE_ALLOCATE_FLAGS);
    if (block == nullptr)
        return nullptr;
    FunctionTable *table = static_cast<FunctionTable *>(block);
    table->erf = entry_erf;
    table->erfc = entry_erfc;
    table->quantile = entry_quantile;
    table->cdf = entry_cdf;
    return table;
}
