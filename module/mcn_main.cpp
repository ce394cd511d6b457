/* mcn_main: the module's one export.
 *
 * Keeps the host's HostInterface address as the module's one global,
 * replacing any earlier one, and returns the static ImageInformation.  The
 * second argument is ignored.  It cannot fail. */
#include "platform/fp_guard.h"
#include "module/module.h"

#include <type_traits>

namespace vrqmod {
constinit std::atomic<HostInterface *> host_interface{nullptr};
static_assert(std::atomic<HostInterface *>::is_always_lock_free);
} // namespace vrqmod

static_assert(std::is_same_v<decltype(&mcn_main), mcn_main_fn>);

extern "C" ImageInformation *mcn_main(HostInterface *host, void *unused)
{
    (void)unused;
    vrqmod::host_interface.store(host, std::memory_order_release);
    return &vrqmod::image_blocks.image;
}
