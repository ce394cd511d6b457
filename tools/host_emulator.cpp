// The tool's host emulator: finding and loading the module library, the
// host's records, and following the descriptor blocks to a function table.
#include "tools/host_emulator.h"
#include "tools/cli.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vrqcli {

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The operating system's part: where the tool is, and loading a library.
// ---------------------------------------------------------------------------

#if defined(_WIN32)

fs::path program_path()
{
    char buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A result equal to the buffer size means the path was cut off, so it counts as a failure like
    // 0. The empty path tells find_module that the location is unknown.
    return n > 0 && n < sizeof buffer ? fs::path(std::string(buffer, n)) : fs::path();
}

void *open_library(const std::string &path, std::string &error)
{
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr)
        error = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void *>(library);
}

void *find_symbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void *library) { FreeLibrary(static_cast<HMODULE>(library)); }

#else

fs::path program_path()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // The error_code overload reports a missing or unreadable link as an empty path instead of
    // throwing.
    return ec ? fs::path() : self;
}

void *open_library(const std::string &path, std::string &error)
{
    // RTLD_NOW resolves every symbol during the load, so an unresolved function fails here with a
    // message and not at its first call. RTLD_LOCAL keeps the module's symbols out of the
    // resolution of libraries loaded later.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char *why = dlerror();
        // dlerror may return null, and a std::string must not be assigned from a null pointer.
        error = why != nullptr ? why : "unknown dlopen error";
    }
    return library;
}

void *find_symbol(void *library, const char *name) { return dlsym(library, name); }

void close_library(void *library) { dlclose(library); }

#endif

// ---------------------------------------------------------------------------

static_assert(std::is_standard_layout_v<FakeMemory>, "allocate finds FakeMemory from &service");

// Serves the module's memory requests and keeps each block it hands out in the list, so that
// host_close can free it. The caller gets null when refusing is switched on or malloc fails, and
// neither case adds to the list.
void *fake_allocate(MemoryService *service, std::size_t size, std::uint32_t flags)
{
    // Works only while service is the first member of FakeMemory, because the module passes back
    // nothing but that member's address.
    FakeMemory &memory = *reinterpret_cast<FakeMemory *>(service);
    // The bookkeeping comes before the refusal test, so a refused call still shows up in the count
    // and the last arguments.
    ++memory.calls;
    memory.last_service = service;
    memory.last_size = size;
    memory.last_flags = flags;
    if (memory.refuse)
        return nullptr;
    void *block = std::malloc(size);
    if (block == nullptr)
        return nullptr;
    // malloc leaves the contents indeterminate; the fill gives the module a known pattern that it
    // cannot mistake for zeroed memory unless fill is 0.
    std::memset(block, memory.fill, size);
    memory.blocks.push_back(block);
    return block;
}

// Writes a value at a byte offset through memcpy, so neither alignment nor aliasing rules matter.
// The type of the argument decides how many bytes are written, and offset plus that size must stay
// within the array.
template <class T>
void put_word(unsigned char *bytes, std::size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

std::string hex32(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

} // namespace

Host::Host() { memory.service.allocate = fake_allocate; }

Host::~Host() { host_close(*this); }

// Settles on a path in a fixed order: the option, the environment variable, the tool's own folder,
// the configured library folder if one was compiled in, then the sibling folders whose names start
// with "lib". For a tool in /opt/x/bin that means /opt/x/bin first and, near the end, /opt/x/lib
// and /opt/x/lib64. The first regular file found wins.
bool find_module(const std::string &option, std::string &path, std::string &error)
{
    // An explicit path is taken without checking that it exists; a wrong one shows up as a load
    // error in host_load.
    if (!option.empty()) {
        path = option;
        return true;
    }
    // A variable that is set but empty counts as unset.
    if (const char *env = std::getenv("VRQWUERF_MODULE"); env != nullptr && *env != '\0') {
        path = env;
        return true;
    }
    const fs::path self = program_path();
    if (self.empty()) {
        error = "cannot tell where the tool is; name the module with --module PATH or VRQWUERF_MODULE";
        return false;
    }
    const fs::path dir = self.parent_path();
    std::vector<fs::path> places = {dir};
#ifdef VRQWUERF_RELATIVE_LIBDIR
    places.push_back(dir / VRQWUERF_RELATIVE_LIBDIR);
#endif
    std::vector<fs::path> libs;
    std::error_code ec;
    // If the parent folder cannot be opened, ec makes the iterator start at its end and the loop
    // adds nothing.
    for (const auto &entry : fs::directory_iterator(dir.parent_path(), ec))
        if (entry.path().filename().string().rfind("lib", 0) == 0 && entry.is_directory(ec))
            libs.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes the choice repeatable, with "lib"
    // tried before "lib64".
    std::sort(libs.begin(), libs.end());
    places.insert(places.end(), libs.begin(), libs.end());

    for (const fs::path &place : places) {
        const fs::path candidate = place / VRQWUERF_MODULE_FILE;
        if (fs::is_regular_file(candidate, ec)) {
            // Tidies the text only, for instance bin/../lib/m to lib/m, without consulting the
            // file system.
            path = candidate.lexically_normal().string();
            return true;
        }
    }
    error = std::string("cannot find the module ") + VRQWUERF_MODULE_FILE + " beside the tool (" +
            dir.string() + ") or in " + (dir.parent_path() / "lib*").string() +
            "; name it with --module PATH or VRQWUERF_MODULE";
    return false;
}

bool host_load(Host &host, const std::string &path, std::uint64_t missing_bits, std::string &error)
{
    // Drops any earlier module and its blocks first, so one Host can be loaded repeatedly.
    host_close(host);
    host.module_path = path;
    std::string why;
    host.library = open_library(path, why);
    if (host.library == nullptr) {
        error = "cannot load the module '" + path + "': " + why;
        return false;
    }
    void *symbol = find_symbol(host.library, MCN_MAIN_SYMBOL);
    if (symbol == nullptr) {
        error = "'" + path + "' is not a vrqwuerf module: it exports no " MCN_MAIN_SYMBOL;
        return false;
    }
    mcn_main_fn main_entry = reinterpret_cast<mcn_main_fn>(symbol);

    // Zeroing first makes every field not written below read as zero. Both records must be
    // complete before the entry point is called, since it receives their address.
    std::memset(host.interface_bytes, 0, sizeof host.interface_bytes);
    std::memset(host.values_bytes, 0, sizeof host.values_bytes);
    put_word(host.values_bytes, HOST_VALUES_MISSING_OFFSET, missing_bits);
    put_word(host.interface_bytes, HOST_INTERFACE_VALUES_OFFSET,
             static_cast<void *>(host.values_bytes));
    put_word(host.interface_bytes, HOST_INTERFACE_MEMORY_OFFSET,
             static_cast<void *>(&host.memory.service));

    host.image = main_entry(reinterpret_cast<HostInterface *>(host.interface_bytes), nullptr);
    // On this failure, as on a missing symbol, the library stays open until host_close.
    if (host.image == nullptr) {
        error = "'" + path + "': " MCN_MAIN_SYMBOL " returned no ImageInformation";
        return false;
    }
    return true;
}

// Needs a non-null host.image, which a successful host_load guarantees. Checks run from the
// outermost record inwards, so that no pointer is followed before the record holding it has been
// recognised.
bool host_follow_blocks(Host &host, std::string &error)
{
    const std::string where = "'" + host.module_path + "': ";
    const ImageInformation &image = *host.image;
    // Sized like the field and zero-padded, so the bytes after the text must match as well.
    char tag[sizeof image.tag] = IMAGE_INFORMATION_TAG;
    if (std::memcmp(image.tag, tag, sizeof tag) != 0) {
        error = where + "ImageInformation does not begin with the tag \"" IMAGE_INFORMATION_TAG "\"";
        return false;
    }
    if (image.magic != IMAGE_INFORMATION_MAGIC) {
        error = where + "ImageInformation has the magic " + hex32(image.magic) + ", expected " +
                hex32(IMAGE_INFORMATION_MAGIC);
        return false;
    }
    // The list pointer is tested first; the short circuit keeps records[0] from being read through
    // null.
    if (image.modules == nullptr || image.modules->records[0] == nullptr) {
        error = where + "ImageInformation has an empty module list";
        return false;
    }
    ModuleRecord *record = image.modules->records[0];
    char name[sizeof record->name] = MODULE_NAME;
    if (std::memcmp(record->name, name, sizeof name) != 0) {
        error = where + "the ModuleRecord is not named \"" MODULE_NAME "\"";
        return false;
    }
    if (record->factory == nullptr) {
        error = where + "the ModuleRecord has no factory";
        return false;
    }
    host.record = record;
    return true;
}

bool host_make_table(Host &host, std::string &error)
{
    // Relies on host_follow_blocks having set the record and checked its factory. The table is
    // stored before it is checked, so a rejected one stays in host.table until host_close.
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

bool host_open(Host &host, const std::string &module_option, std::uint64_t missing_bits,
               std::string &error)
{
    std::string path;
    // Each step runs only if the one before succeeded, and error holds the message of the one that
    // failed.
    return find_module(module_option, path, error) && host_load(host, path, missing_bits, error) &&
           host_follow_blocks(host, error) && host_make_table(host, error);
}

// Frees the blocks and clears the pointers before unloading the library. Calling it again, or on a
// Host that never loaded anything, does nothing, which lets both host_load and the destructor call
// it freely.
void host_close(Host &host)
{
    for (void *block : host.memory.blocks)
        std::free(block);
    host.memory.blocks.clear();
    host.table = nullptr;
    host.record = nullptr;
    host.image = nullptr;
    if (host.library != nullptr)
        close_library(host.library);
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

// Reads the leading options and leaves *next at the first argument that does not start with "--".
// With the arguments table --module m.so 0.5 and *next at 1, the value moves the index to 2, the
// loop step to 3, and parsing stops at 0.5. A single dash ends the options too, so -1.5 is left as
// an operand, whereas a bare "--" is reported as an unknown option.
int parse_host_options(int argc, char **argv, int *next, unsigned allowed, HostOptions &options)
{
    const std::string command = argv[0];
    int &i = *next;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string option = argv[i];
        // An option the command does not allow falls through to the unknown-option message.
        if (option == "--bits" && (allowed & kOptBits) != 0) {
            options.bits = true;
        } else if ((option == "--module" && (allowed & kOptModule) != 0) ||
                   (option == "--missing" && (allowed & kOptMissing) != 0)) {
            if (i + 1 >= argc)
                return usage_error(option + " needs a value");
            // The next argument is the value whatever it looks like, so --module --bits names a
            // module called "--bits".
            const std::string value = argv[++i];
            // An empty module value would otherwise look to find_module as if the option had not
            // been given.
            if (value.empty())
                return usage_error(option + " needs a value");
            if (option == "--module")
                options.module = value;
            else if (!parse_bits(value, options.missing_bits))
                return usage_error("--missing wants a 64-bit pattern of 1 to 16 hex digits, not '" +
                                   value + "'");
        } else {
            std::string message = "unknown option '";
            message.append(option).append("' for ").append(command);
            return usage_error(message);
        }
    }
    return kExitOk;
}

} // namespace vrqcli
