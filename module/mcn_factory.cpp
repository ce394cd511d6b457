/* mcn_factory: builds a function table for the host.
 *
 * Asks the host's memory service (the `memory` member of the stored
 * HostInterface) for a 40-byte block with the flag word 0x2006 and writes
 * the four entry addresses into slots 8, 16, 24 and 32.  Slot 0 stays as
 * allocate left it.  The slots are written as bytes (memcpy), so a block at
 * any alignment is served.  When allocate returns null, or no memory
 * service is known, it returns null and writes nothing.  The table belongs
 * to the host from then on; the module never reads or frees it. */
#include "platform/fp_guard.h"
#include "module/module.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

static_assert(std::is_same_v<decltype(&mcn_factory), mcn_factory_fn>);

namespace {
/* Writes `entry` at byte `offset` of the block. */
void write_slot(unsigned char *block, std::size_t offset, mcn_entry_fn entry)
{
    std::memcpy(block + offset, &entry, sizeof entry);
}
} // namespace

extern "C" FunctionTable *mcn_factory(void)
{
    HostInterface *host = vrqmod::host_interface.load(std::memory_order_acquire);
    if (host == nullptr || host->memory == nullptr)
        return nullptr;
    MemoryService *memory = host->memory;
    void *block = memory->allocate(memory, FUNCTION_TABLE_SIZE, FUNCTION_TABLE_ALLOCATE_FLAGS);
    if (block == nullptr)
        return nullptr;
    unsigned char *const bytes = static_cast<unsigned char *>(block);
    write_slot(bytes, offsetof(FunctionTable, erf), entry_erf);
    write_slot(bytes, offsetof(FunctionTable, erfc), entry_erfc);
    write_slot(bytes, offsetof(FunctionTable, quantile), entry_quantile);
    write_slot(bytes, offsetof(FunctionTable, cdf), entry_cdf);
    return static_cast<FunctionTable *>(block);
}
