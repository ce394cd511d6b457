/* A library that exports mcn_main but whose ImageInformation carries the
 * wrong magic: the host emulator must refuse it.  Written in C, so that it
 * also shows <vrqwuerf/host.h> compiling as C11. */
#include <vrqwuerf/host.h>

static FunctionTable *no_factory(void) { return 0; }

static ModuleRecord record = {{0x00, 0x00, 0xFF, 0xFF}, 1024, 1024, "vrqwuerf", no_factory, 0, 0, 0, 0};
static ModuleList list = {{&record, 0}};
static char notice[] = "a module with the wrong magic";
static ImageInformation image = {IMAGE_INFORMATION_TAG, 0xDEADBEEFu, 8, "0.00", "wrong magic 0.00",
                                 "Jan 01 2000", &list, notice, "001"};

__attribute__((visibility("default"))) ImageInformation *mcn_main(HostInterface *host, void *unused)
{
    (void)host;
    (void)unused;
    return &image;
}
