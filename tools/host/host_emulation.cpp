// The host emulation: the memory service, the host's records and the walk
// from mcn_main to a function table.  Loading itself is library_*.cpp.
#include "tools/host/host_emulation.h"
#include "tools/host/library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace vrqhost {

namespace {

// Carries a module from a library file to a checked function table. host_open runs the steps in
// order, each reading what the previous one stored in Host: the library gives the entry point, the
// entry point the image, the image the record, and the record's factory the table. A failing step
// leaves what it has stored so far in place; host_close clears it, from the destructor or at the
// start of the next load. Blocks the module requests are owned by the Memory list until
// host_free_blocks runs.
static_assert(std::is_standard_layout_v<Memory>, "allocate finds Memory from &service");
static_assert(offsetof(Memory, service) == 0, "allocate finds Memory from &service");

void *allocate(MemoryService *service, std::size_t size, std::uint32_t flags)
{
    // The module hands back just the service pointer. With service at offset 0 that address is
    // also the enclosing Memory, so a MemoryService living elsewhere must not reach this function.
    Memory &memory = *reinterpret_cast<Memory *>(service);
    if (!memory.recording) {
        void *block = std::calloc(1, size);
        if (block != nullptr)
            memory.blocks.push_back(block);
        return block;
    }
    // Noted before the refusal test, so a refused request is counted too.
    ++memory.calls;
    memory.last_service = service;
    memory.last_size = size;
    memory.last_flags = flags;
    // The size bound keeps size + kGuardBytes from wrapping: with 24 guard bytes, a request of
    // SIZE_MAX - 23 would become malloc(0).
    if (memory.refuse || size > SIZE_MAX - kGuardBytes)
        return nullptr;
    void *block = std::malloc(size + kGuardBytes);
    if (block == nullptr)
        return nullptr;
    std::memset(block, memory.fill, size + kGuardBytes);
    memory.blocks.push_back(block);
    return block;
}

std::string hex32(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

} // namespace

Host::Host(std::uint64_t missing_bits)
{
    values.missing_value = missing_bits;
    // The interface points at this object's own members, so these addresses hold only as long as
    // the Host does.
    interface.values = &values;
    interface.memory = &memory.service;
    memory.service.allocate = allocate;
}

Host::~Host() { host_close(*this); }

bool host_load(Host &host, const std::string &path, std::string &error)
{
    host_close(host);
    host.module_path = path;
    std::string why;
    host.library = library_open(path, why);
    if (host.library == nullptr) {
        error = "cannot load the module '" + path + "': " + why;
        return false;
    }
    void *symbol = library_symbol(host.library, MCN_MAIN_SYMBOL);
    // The library stays open on this failure and is unloaded by the next host_close.
    if (symbol == nullptr) {
        error = "'" + path + "' is not a vrqwuerf module: it exports no " MCN_MAIN_SYMBOL;
        return false;
    }
    host.main = reinterpret_cast<mcn_main_fn>(symbol);
    return true;
}

ImageInformation *host_start(Host &host)
{
    // A null result is not reported here; host_follow_blocks turns it into the message, which is
    // why host_open ignores the return value.
    host.image = host.main == nullptr ? nullptr : host.main(&host.interface, nullptr);
    return host.image;
}

bool host_follow_blocks(Host &host, std::string &error)
{
    const std::string where = "'" + host.module_path + "': ";
    if (host.image == nullptr) {
        error = where + MCN_MAIN_SYMBOL " returned no ImageInformation";
        return false;
    }
    const ImageInformation &image = *host.image;
    // The array has the field's full size and is zero-padded, so the comparison also covers the
    // bytes after the text. The module name below is compared the same way.
    const char tag[sizeof image.tag] = IMAGE_INFORMATION_TAG;
    if (std::memcmp(image.tag, tag, sizeof tag) != 0) {
        error = where + "ImageInformation does not begin with the tag \"" IMAGE_INFORMATION_TAG "\"";
        return false;
    }
    if (image.magic != IMAGE_INFORMATION_MAGIC) {
        error = where + "ImageInformation has the magic " + hex32(image.magic) + ", expected " +
                hex32(IMAGE_INFORMATION_MAGIC);
        return false;
    }
    if (image.modules == nullptr || image.modules->records[0] == nullptr) {
        error = where + "ImageInformation has an empty module list";
        return false;
    }
    ModuleRecord *record = image.modules->records[0];
    const char name[sizeof record->name] = MODULE_NAME;
    if (std::memcmp(record->name, name, sizeof name) != 0) {
        error = where + "the ModuleRecord is not named \"" MODULE_NAME "\"";
        return false;
    }
    if (record->factory == nullptr) {
        error = where + "the ModuleRecord has no factory";
        return false;
    }
    // Set only after every check has passed, since host_make_table calls through it without
    // testing it.
    host.record = record;
    return true;
}

bool host_make_table(Host &host, std::string &error)
{
    host.table = host.record->factory();
    if (host.table == nullptr) {
        error = "'" + host.module_path + "': the factory returned no function table";
        return false;
    }
    if (host.table->erf == nullptr || host.table->erfc == nullptr ||
        host.table->quantile == nullptr || host.table->cdf == nullptr) {
        error = "'" + host.module_path + "': the factory left an entry slot empty";
        return false;
    }
    return true;
}

bool host_open(Host &host, const std::string &path, std::string &error)
{
    if (!host_load(host, path, error))
        return false;
    host_start(host);
    return host_follow_blocks(host, error) && host_make_table(host, error);
}

void host_free_blocks(Host &host)
{
    for (void *block : host.memory.blocks)
        std::free(block);
    host.memory.blocks.clear();
    // The table may lie in the blocks just freed. The record stays set, so host_make_table can
    // still be called.
    host.table = nullptr;
}

void host_close(Host &host)
{
    // Blocks and pointers go before the library, because main is an address inside it. A second
    // close finds an empty list and a null library and does nothing.
    host_free_blocks(host);
    host.record = nullptr;
    host.image = nullptr;
    host.main = nullptr;
    if (host.library != nullptr)
        library_close(host.library);
    host.library = nullptr;
}

std::string status_name(std::int32_t status)
{
    switch (status) {
    case STATUS_OK:
        return "OK";
    case STATUS_MISSING:
        return "MISSING";
    case STATUS_INVALID:
        return "INVALID";
    default:
        return std::to_string(status);
    }
}

} // namespace vrqhost
