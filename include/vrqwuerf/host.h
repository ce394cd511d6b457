/*
 * vrqwuerf host boundary: the records the host system and the module
 * exchange, and the shapes of the functions it calls.
 *
 * The host loads the module library and calls its one export, mcn_main,
 * with the address of its HostInterface.  mcn_main returns the static
 * ImageInformation; its module list leads to the one ModuleRecord, whose
 * factory asks the host's memory service for a 40-byte FunctionTable and
 * fills it with the four entries.  Each entry takes one double, writes one
 * double through `out` and returns a status code.
 *
 * Every record is given byte for byte as the host lays it out: 64-bit
 * pointers, little-endian words, each offset and size checked below at
 * compile time.  Of the host's own records (HostInterface, HostValues,
 * MemoryService) only the members the module uses are declared; the bytes
 * before them are the host's, and the host's records may go on after them.
 *
 * Compiles as C11 and as C++.
 */
#ifndef VRQWUERF_HOST_H
#define VRQWUERF_HOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Status codes returned by every function-table entry
 * ------------------------------------------------------------------------- */

/* The result was written to *out. */
#define STATUS_OK 0
/* The argument is not finite (every NaN and both infinities count as
 * missing); *out holds the host's missing-value pattern. */
#define STATUS_MISSING 0x1D801 /* 120833 */
/* The argument lies outside the function's domain (*out holds the host's
 * missing value), or the result is not finite (*out holds that result). */
#define STATUS_INVALID 0x1D804 /* 120836 */

/* ---------------------------------------------------------------------------
 * The host's records (host-defined; only the members the module uses)
 * ------------------------------------------------------------------------- */

/* The host's constants.  missing_value is its 64-bit missing-value pattern,
 * handled as a raw word (it need not be a NaN). */
typedef struct HostValues {
    unsigned char host_reserved[368];
    uint64_t missing_value; /* offset 368 */
} HostValues;

/* The host's memory service.  allocate(service, size, flags) is called
 * with the record's own address, a size in bytes and a 32-bit flag word; it
 * returns a new block, or null when it cannot provide one.
 *
 * Preconditions (the module does not check them; no status reports them):
 * allocate is not null (the factory calls it without a test, and a null
 * allocate crashes there), and a block it returns has at least `size`
 * writable bytes.  The block may have any alignment: the factory writes
 * its slots as bytes. */
typedef struct MemoryService MemoryService;
typedef void *(*mcn_allocate_fn)(MemoryService *service, size_t size, uint32_t flags);
struct MemoryService {
    mcn_allocate_fn allocate; /* offset 0 */
};

/* The host's service record, passed to mcn_main.  `values` may be null
 * (an entry answering missing then writes the default quiet NaN), and so
 * may `memory` (the factory then returns null); a non-null pointer leads to
 * a record as declared here, aligned for its members.  The record and
 * those it points to stay valid and unchanged from the mcn_main call that
 * hands it over until the next one, and beyond it until no entry or
 * factory call that may still read it is running. */
typedef struct HostInterface {
    unsigned char host_reserved[72];
    HostValues *values;     /* offset 72: read when an entry answers missing */
    MemoryService *memory;  /* offset 80: read by the factory */
} HostInterface;

/* Offsets of the members above, for hosts that lay the records out as
 * bytes. */
#define HOST_INTERFACE_VALUES_OFFSET 72
#define HOST_INTERFACE_MEMORY_OFFSET 80
#define HOST_VALUES_MISSING_OFFSET 368

/* ---------------------------------------------------------------------------
 * Function table and the module's function shapes
 * ------------------------------------------------------------------------- */

/* A function-table entry: evaluates one function at x, writes the result
 * (or the host's missing value) to *out and returns a STATUS_* code.
 *
 * Precondition: out points to a writable, 8-byte-aligned double (a null
 * out crashes; no status reports it).
 *
 * Floating-point mode: an entry may be called from a thread in any mode
 * and gives the same bits as in the IEEE default (round to nearest, no
 * flush-to-zero, no denormals-are-zero, every exception masked).  On entry
 * it reads the mode word (MXCSR on x86-64, FPCR on aarch64).  If the
 * control bits differ from the default, it sets the default and on exit
 * writes the caller's word back (FPSR too on aarch64), so the caller's
 * rounding, flush, exception masks and exception flags are all as they
 * were.  If the caller is in the default mode, the entry computes and
 * returns without another read: the caller's controls and flags stay, and
 * the entry's arithmetic may add the inexact and underflow flags, never
 * invalid, divide-by-zero or overflow for an argument whose result is
 * finite.  Cost in the default mode: one read and one compare. */
typedef int32_t (*mcn_entry_fn)(double x, double *out);

/* The table the factory fills: five 8-byte slots in a block obtained from
 * the host's allocate.  Slot 0 is the host's: the factory leaves it as
 * allocate returned it. */
typedef struct FunctionTable {
    void *host_slot;         /* offset 0: not written by the module */
    mcn_entry_fn erf;        /* offset 8: entry_erf */
    mcn_entry_fn erfc;       /* offset 16: entry_erfc */
    mcn_entry_fn quantile;   /* offset 24: entry_quantile */
    mcn_entry_fn cdf;        /* offset 32: entry_cdf */
} FunctionTable;

/* Size of the block the factory requests, and its flag word. */
#define FUNCTION_TABLE_SIZE 40
#define FUNCTION_TABLE_ALLOCATE_FLAGS 0x2006u

/* The factory: reads no arguments (in both 64-bit calling conventions the
 * caller removes what it passed, so a host that passes some is served the
 * same).  Returns the new table, or null when allocate gave none. */
typedef FunctionTable *(*mcn_factory_fn)(void);

/* ---------------------------------------------------------------------------
 * Descriptor blocks
 * ------------------------------------------------------------------------- */

struct ModuleList;

/* Returned by mcn_main; static and writable, followed directly by the
 * ModuleList and the ModuleRecord.  Texts are zero-filled to the width of
 * their field. */
typedef struct ImageInformation {
    char tag[24];                  /* 0: "VRQ_Image_Information=", two zero bytes */
    uint32_t magic;                /* 24: IMAGE_INFORMATION_MAGIC */
    uint32_t fixed_word;           /* 28: 8 */
    char release[6];               /* 32: "d.dd" */
    char level[20];                /* 38: 16 characters of release and level */
    char build_date[30];           /* 58: "Mmm DD YYYY" */
    struct ModuleList *modules;    /* 88: the module list */
    char *notice;                  /* 96: one-line notice, zero-terminated */
    char number_text[8];           /* 104: "001" */
} ImageInformation;

#define IMAGE_INFORMATION_TAG "VRQ_Image_Information="
#define IMAGE_INFORMATION_MAGIC 0xB0BDEBEDu
#define IMAGE_INFORMATION_FIXED_WORD 8u
#define IMAGE_INFORMATION_NUMBER_TEXT "001"

/* The module's record: fixed words, the module name and the factory. */
typedef struct ModuleRecord {
    unsigned char fixed_a[4];      /* 0: the bytes 00 00 FF FF */
    uint32_t fixed_b;              /* 4: 1024 */
    uint32_t fixed_c;              /* 8: 1024 */
    char name[12];                 /* 12: "vrqwuerf", four zero bytes */
    mcn_factory_fn factory;        /* 24: mcn_factory */
    uint32_t fixed_d;              /* 32..44: words the host assigns */
    uint32_t fixed_e;
    uint32_t fixed_f;
    uint32_t fixed_g;
} ModuleRecord;

#define MODULE_RECORD_FIXED_B 1024u
#define MODULE_RECORD_FIXED_C 1024u
#define MODULE_NAME "vrqwuerf"

/* The module list: record addresses, ended by a null pointer. */
typedef struct ModuleList {
    ModuleRecord *records[2];
} ModuleList;

/* mcn_main(host, unused): stores the host's address and returns the
 * module's ImageInformation.  The second argument is ignored.  It may be
 * called again, with the same or a new record, while other threads call
 * the entries or the factory: the store is a release and their loads are
 * acquires, so a thread that reads the new address sees everything the host
 * wrote to the new record before the call. */
typedef ImageInformation *(*mcn_main_fn)(HostInterface *host, void *unused);

/* The exported name of mcn_main, for dlsym / GetProcAddress. */
#define MCN_MAIN_SYMBOL "mcn_main"

/* ---------------------------------------------------------------------------
 * Layout checks
 * ------------------------------------------------------------------------- */

#ifdef __cplusplus
#define VRQ_HOST_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VRQ_HOST_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the host boundary is little-endian"
#endif
VRQ_HOST_STATIC_ASSERT(sizeof(void *) == 8, "the host boundary has 64-bit pointers");
VRQ_HOST_STATIC_ASSERT(sizeof(double) == 8 && sizeof(uint64_t) == 8, "64-bit doubles");

VRQ_HOST_STATIC_ASSERT(offsetof(HostInterface, values) == HOST_INTERFACE_VALUES_OFFSET, "values at 72");
VRQ_HOST_STATIC_ASSERT(offsetof(HostInterface, memory) == HOST_INTERFACE_MEMORY_OFFSET, "memory at 80");
VRQ_HOST_STATIC_ASSERT(offsetof(HostValues, missing_value) == HOST_VALUES_MISSING_OFFSET, "missing_value at 368");
VRQ_HOST_STATIC_ASSERT(offsetof(MemoryService, allocate) == 0, "allocate at 0");

VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, tag) == 0, "tag at 0");
VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, magic) == 24, "magic at 24");
VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, fixed_word) == 28, "fixed_word at 28");
VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, release) == 32, "release at 32");
VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, level) == 38, "level at 38");
VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, build_date) == 58, "build_date at 58");
VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, modules) == 88, "modules at 88");
VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, notice) == 96, "notice at 96");
VRQ_HOST_STATIC_ASSERT(offsetof(ImageInformation, number_text) == 104, "number_text at 104");
VRQ_HOST_STATIC_ASSERT(sizeof(ImageInformation) == 112, "ImageInformation is 112 bytes");

VRQ_HOST_STATIC_ASSERT(sizeof(ModuleList) == 16, "ModuleList is 16 bytes");

VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, fixed_a) == 0, "fixed_a at 0");
VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, fixed_b) == 4, "fixed_b at 4");
VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, fixed_c) == 8, "fixed_c at 8");
VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, name) == 12, "name at 12");
VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, factory) == 24, "factory at 24");
VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, fixed_d) == 32, "fixed_d at 32");
VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, fixed_e) == 36, "fixed_e at 36");
VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, fixed_f) == 40, "fixed_f at 40");
VRQ_HOST_STATIC_ASSERT(offsetof(ModuleRecord, fixed_g) == 44, "fixed_g at 44");
VRQ_HOST_STATIC_ASSERT(sizeof(ModuleRecord) == 48, "ModuleRecord is 48 bytes");

VRQ_HOST_STATIC_ASSERT(offsetof(FunctionTable, erf) == 8, "entry_erf in slot 8");
VRQ_HOST_STATIC_ASSERT(offsetof(FunctionTable, erfc) == 16, "entry_erfc in slot 16");
VRQ_HOST_STATIC_ASSERT(offsetof(FunctionTable, quantile) == 24, "entry_quantile in slot 24");
VRQ_HOST_STATIC_ASSERT(offsetof(FunctionTable, cdf) == 32, "entry_cdf in slot 32");
VRQ_HOST_STATIC_ASSERT(sizeof(FunctionTable) == FUNCTION_TABLE_SIZE, "FunctionTable is 40 bytes");

#ifdef __cplusplus
}
#endif

#endif
