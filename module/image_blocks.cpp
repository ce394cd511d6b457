/* The module's static descriptor blocks: ImageInformation (112 bytes), the
 * module list (16 bytes) directly after it and the ModuleRecord (48 bytes)
 * directly after that, all in one writable object, and the notice text in a
 * writable data area of its own.
 *
 * The texts and the host-assigned words come from the build (see
 * module/CMakeLists.txt); every offset and width is checked here and in
 * <vrqwuerf/host.h>.  The pointers are absolute addresses that the loader
 * relocates with the library.  The module never writes these blocks. */
#include "platform/fp_guard.h"
#include "module/module.h"
#include "image_config.h"

#include <cstddef>

namespace vrqmod {

namespace {

/* The notice, in its own writable array (not inside the blocks). */
char notice_text[] = VRQ_IMAGE_NOTICE;

/* A text of `width` characters in a field of `field` bytes: the literal
 * holds exactly the characters, and the zero fill makes up the rest. */
template <std::size_t N>
constexpr bool fits(const char (&)[N], std::size_t width, std::size_t field)
{
    return N - 1 == width && width <= field;
}

static_assert(fits(IMAGE_INFORMATION_TAG, 22, sizeof(ImageInformation::tag)));
static_assert(fits(VRQ_IMAGE_RELEASE, 4, sizeof(ImageInformation::release)));
static_assert(fits(VRQ_IMAGE_LEVEL, 16, sizeof(ImageInformation::level)));
static_assert(fits(VRQ_IMAGE_BUILD_DATE, 11, sizeof(ImageInformation::build_date)));
static_assert(fits(IMAGE_INFORMATION_NUMBER_TEXT, 3, sizeof(ImageInformation::number_text)));
static_assert(fits(MODULE_NAME, 8, sizeof(ModuleRecord::name)));

} // namespace

static_assert(offsetof(ImageBlocks, image) == 0);
static_assert(offsetof(ImageBlocks, list) == 112, "the module list follows ImageInformation");
static_assert(offsetof(ImageBlocks, record) == 128, "the ModuleRecord follows the module list");
static_assert(sizeof(ImageBlocks) == 176);

constinit ImageBlocks image_blocks = {
    /* ImageInformation */
    {
        IMAGE_INFORMATION_TAG,
        IMAGE_INFORMATION_MAGIC,
        IMAGE_INFORMATION_FIXED_WORD,
        VRQ_IMAGE_RELEASE,
        VRQ_IMAGE_LEVEL,
        VRQ_IMAGE_BUILD_DATE,
        &image_blocks.list,
        notice_text,
        IMAGE_INFORMATION_NUMBER_TEXT,
    },
    /* ModuleList: the one record, then the null that ends the list */
    {{&image_blocks.record, nullptr}},
    /* ModuleRecord */
    {
        {0x00, 0x00, 0xFF, 0xFF},
        MODULE_RECORD_FIXED_B,
        MODULE_RECORD_FIXED_C,
        MODULE_NAME,
        mcn_factory,
        VRQ_IMAGE_FIXED_D,
        VRQ_IMAGE_FIXED_E,
        VRQ_IMAGE_FIXED_F,
        VRQ_IMAGE_FIXED_G,
    },
};

} // namespace vrqmod
