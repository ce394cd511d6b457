/* The module's own declarations: the export marker, the one global, the
 * static descriptor blocks and the functions the host reaches through them.
 *
 * Only mcn_main leaves the library: every other symbol has hidden
 * visibility (Linux) or is not marked for export (Windows). */
#ifndef VRQWUERF_MODULE_MODULE_H
#define VRQWUERF_MODULE_MODULE_H

#include <vrqwuerf/host.h>

#include <atomic>
#include <cstdint>

#if defined(_WIN32)
#define VRQ_MODULE_EXPORT __declspec(dllexport)
#else
#define VRQ_MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace vrqmod {

/* The HostInterface address last passed to mcn_main, null before the first
 * call.  mcn_main stores it with release order and every reader (the
 * factory, an entry answering missing) loads it with acquire order, so a
 * reader that sees a new address also sees everything the host wrote to
 * that record, and to the records it points to, before it called mcn_main:
 * a host may fill a new record and call mcn_main while other threads call
 * the entries.  What the host writes to a record after handing it over is
 * not ordered by this; the host keeps a record unchanged while the module
 * holds it.  The acquire load is a plain load on x86-64 (ldar on aarch64),
 * the release store a plain store (stlr). */
// A declaration, constant-initialised where it is defined (constinit makes
// the compiler check that); the check below mistakes it for a definition.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern constinit std::atomic<HostInterface *> host_interface;

/* ImageInformation, the module list and the ModuleRecord in one object, so
 * that the three blocks lie directly after one another. */
struct ImageBlocks {
    ImageInformation image;
    ModuleList list;
    ModuleRecord record;
};

// NOLINTNEXTLINE(bugprone-dynamic-static-initializers): as above
extern constinit ImageBlocks image_blocks;

} // namespace vrqmod

extern "C" {

/* The library's load entry: reports success for every reason and
 * initialises nothing.  On Windows it is the DLL's entry point, as DllMain. */
int library_entry(void *module, unsigned long reason, void *reserved);

VRQ_MODULE_EXPORT ImageInformation *mcn_main(HostInterface *host, void *unused);

FunctionTable *mcn_factory(void);

std::int32_t entry_erf(double x, double *out);
std::int32_t entry_erfc(double x, double *out);
std::int32_t entry_quantile(double x, double *out);
std::int32_t entry_cdf(double x, double *out);

} // extern "C"

#endif
