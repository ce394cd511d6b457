/* Bounds of the erfc core's central level (rounded/erfc_core.h,
 * erfc_central), written by tools/gen/gen_erfc_central_bound.py
 * (mpmath, 600 bits, over the rows of rounded/erf_table.h); regenerate with
 *   python3 tools/gen/gen_erfc_central_bound.py > rounded/erfc_central_bound.h
 * Relative error bounds of hi + lo, the rounding test's margin included,
 * per row i/16 <= z0 < (i+1)/16:
 *   i =  2 (z0 from 0.1250): erfc 2^-62.22, 2 - erfc 2^-62.57
 *   i =  6 (z0 from 0.3750): erfc 2^-60.57, 2 - erfc 2^-61.77
 *   i = 10 (z0 from 0.6250): erfc 2^-59.60, 2 - erfc 2^-61.71
 *   i = 14 (z0 from 0.8750): erfc 2^-58.80, 2 - erfc 2^-61.89
 *   i = 18 (z0 from 1.1250): erfc 2^-58.27, 2 - erfc 2^-62.42
 *   i = 22 (z0 from 1.3750): erfc 2^-57.68, 2 - erfc 2^-63.03
 *   i = 26 (z0 from 1.6250): erfc 2^-57.22, 2 - erfc 2^-63.90
 *   i = 30 (z0 from 1.8750): erfc 2^-56.88, 2 - erfc 2^-65.03
 *   i = 34 (z0 from 2.1250): erfc 2^-56.47, 2 - erfc 2^-66.27
 *   i = 38 (z0 from 2.3750): erfc 2^-56.09, 2 - erfc 2^-67.70
 *   i = 42 (z0 from 2.6250): erfc 2^-55.86, 2 - erfc 2^-69.44
 *   i = 46 (z0 from 2.8750): erfc 2^-55.54, 2 - erfc 2^-71.26
 *   i = 50 (z0 from 3.1250): erfc 2^-55.36, 2 - erfc 2^-73.39
 *   i = 54 (z0 from 3.3750): erfc 2^-55.02, 2 - erfc 2^-75.56
 *   i = 58 (z0 from 3.6250): erfc 2^-54.80, 2 - erfc 2^-78.00
 *   i = 62 (z0 from 3.8750): erfc 2^-54.57, 2 - erfc 2^-80.61
 *   i = 66 (z0 from 4.1250): erfc 2^-54.38, 2 - erfc 2^-83.43
 *   i = 70 (z0 from 4.3750): erfc 2^-54.21, 2 - erfc 2^-86.42
 *   i = 74 (z0 from 4.6250): erfc 2^-53.88, 2 - erfc 2^-89.27
 *   i = 78 (z0 from 4.8750): erfc 2^-53.79, 2 - erfc 2^-91.40
 *   i = 82 (z0 from 5.1250): erfc 2^-53.57, 2 - erfc 2^-91.93
 *   i = 86 (z0 from 5.3750): erfc 2^-53.29, 2 - erfc 2^-91.99
 *   i = 90 (z0 from 5.6250): erfc 2^-52.84, 2 - erfc 2^-92.00
 *   i = 94 (z0 from 5.8750): erfc 2^-50.36, 2 - erfc 2^-92.00
 *   i = 95 (z0 from 5.9375): erfc 2^0.00, 2 - erfc 2^-92.00
 *   z0 < 1/8 (x S(x^2) on kErfSmall): erfc 2^-59.81, 2 - erfc 2^-60.03
 */
#ifndef VRQWUERF_ROUNDED_ERFC_CENTRAL_BOUND_H
#define VRQWUERF_ROUNDED_ERFC_CENTRAL_BOUND_H

#include "platform/fp_guard.h"

namespace vrq::rounded::erfc_central_bound {

/* z0 < 1/8 (kErfSmall): erfc 2^-59.81, 2 - erfc 2^-60.03 */
inline constexpr double kSmallEps[2] = {0x1.2432e2eb2317dp-60, 0x1.f665a896b040cp-61};

/* row i - 2 (as kErfT): the bound for erfc (1 - erf), then for 2 - erfc (1 + erf) */
inline constexpr double kEps[94][2] = {
    {0x1.b68e9c6fb84a2p-63, 0x1.59433e15c8897p-63},
    {0x1.3afcc291e62b2p-62, 0x1.ad0965092f768p-63},
    {0x1.acbf2ee404b30p-62, 0x1.f71af150cf5edp-63},
    {0x1.20525c46f24bap-61, 0x1.21cedb632d7ecp-62},
    {0x1.595797be31596p-61, 0x1.2bc3544427133p-62},
    {0x1.a43ecdcdad235p-61, 0x1.38e7f6b041551p-62},
    {0x1.facee41b6e9f7p-61, 0x1.429903aea75cep-62},
    {0x1.2631982ab83bep-60, 0x1.4040ba74b512ep-62},
    {0x1.5165644595ac5p-60, 0x1.392ef618c840fp-62},
    {0x1.8ca08d33c2da5p-60, 0x1.37afd39d755b6p-62},
    {0x1.bfc61b5a6f343p-60, 0x1.2a2c6807bf9edp-62},
    {0x1.f329f896f9cbep-60, 0x1.18cdbcad3e590p-62},
    {0x1.26233059f8b36p-59, 0x1.14631c1fdee86p-62},
    {0x1.44d66a225b2e9p-59, 0x1.ff4f3c5add594p-63},
    {0x1.5d0cb3ae8b00bp-59, 0x1.cb5f65b028782p-63},
    {0x1.9b6006c652259p-59, 0x1.bd4f78626db28p-63},
    {0x1.aa0b47892e80cp-59, 0x1.7f2737eb85b52p-63},
    {0x1.cf5ef4fe9323ap-59, 0x1.56437d91e5797p-63},
    {0x1.1c19657bfd261p-58, 0x1.51dd3bb83895cp-63},
    {0x1.16e41e27b6c02p-58, 0x1.107824a17b7afp-63},
    {0x1.407a980b50cb7p-58, 0x1.f5ccfd21445b9p-64},
    {0x1.4b7a907dadfeep-58, 0x1.a29097ec045efp-64},
    {0x1.80ff2e984e7e8p-58, 0x1.802d120602846p-64},
    {0x1.86a10863416fbp-58, 0x1.36f60bfc9d893p-64},
    {0x1.b8ce087bc0a3cp-58, 0x1.1294242b60544p-64},
    {0x1.ce4f30910b491p-58, 0x1.c385045887874p-65},
    {0x1.ee19ec609a30ap-58, 0x1.76e06d4988fedp-65},
    {0x1.089737654c48ap-57, 0x1.35a3e23c5ddc6p-65},
    {0x1.16949d2ba88cep-57, 0x1.f4552ab7c6de1p-66},
    {0x1.3a7b2547d4247p-57, 0x1.aaca402b63befp-66},
    {0x1.4f38dfcececd2p-57, 0x1.579d6c4a59df8p-66},
    {0x1.4ccae4f5d1ddfp-57, 0x1.01f2cee329853p-66},
    {0x1.7110ac3819531p-57, 0x1.a7dd8aeda445fp-67},
    {0x1.8bc8918784229p-57, 0x1.4fa6319c0c088p-67},
    {0x1.a400b8c5a4dbfp-57, 0x1.056785dfde524p-67},
    {0x1.b6ab7885080edp-57, 0x1.8e84dca8d1dcep-68},
    {0x1.e21d86f1545d7p-57, 0x1.3b6e7796694d5p-68},
    {0x1.ec7f1f3e5f2f4p-57, 0x1.d08ef322c8e80p-69},
    {0x1.078e58824c859p-56, 0x1.61da8a137006dp-69},
    {0x1.0ca51a501b75dp-56, 0x1.0039185e1986ep-69},
    {0x1.1a222f53e77a5p-56, 0x1.7a22b843b7e15p-70},
    {0x1.2b76ef43ad587p-56, 0x1.178bf329600e6p-70},
    {0x1.2f2e63aa91cdfp-56, 0x1.897a1748667e6p-71},
    {0x1.48a749cb54bb9p-56, 0x1.23e5c1adccafbp-71},
    {0x1.60b9464352920p-56, 0x1.aa1684cf4c6c4p-72},
    {0x1.78c7be9a2b1b5p-56, 0x1.33601787787ccp-72},
    {0x1.77a2839deb04bp-56, 0x1.9e0ae022f636cp-73},
    {0x1.826b3f4c26725p-56, 0x1.1c8ef8e3d4c4fp-73},
    {0x1.8f9093b24f832p-56, 0x1.85f3d53f3d39cp-74},
    {0x1.acd162f98dbcep-56, 0x1.12012b803b0f7p-74},
    {0x1.b122dff40671bp-56, 0x1.6a451eab959ecp-75},
    {0x1.e242298af8080p-56, 0x1.02fecaac8847cp-75},
    {0x1.f7aadb0b83472p-56, 0x1.5b55f5d276ee1p-76},
    {0x1.fff50871aae75p-56, 0x1.c35047e13e9b6p-77},
    {0x1.0df83ddf42ce0p-55, 0x1.2ca3f0abbd4b7p-77},
    {0x1.0ce1b9e617f7ap-55, 0x1.79e4e8d991e37p-78},
    {0x1.26783034c33b7p-55, 0x1.005080371b21cp-78},
    {0x1.23f3106d49302p-55, 0x1.3c04a199b7deep-79},
    {0x1.38d221f6ace6ap-55, 0x1.9e201c2d76e4fp-80},
    {0x1.4585ca8ae0814p-55, 0x1.066c3e6e23b11p-80},
    {0x1.58dbe93798623p-55, 0x1.4f58160f22670p-81},
    {0x1.5f134e0b02efap-55, 0x1.9a8d82946534ep-82},
    {0x1.6c190ff62c17bp-55, 0x1.fb22f5150a55cp-83},
    {0x1.8205ac9a5e7c9p-55, 0x1.3d0904eda0022p-83},
    {0x1.8a4eaa4b915d7p-55, 0x1.7cc2aafef2ce9p-84},
    {0x1.abbe0ccc3ece9p-55, 0x1.def3f48cf9358p-85},
    {0x1.a4628a34b8255p-55, 0x1.12414ea12a72cp-85},
    {0x1.b200d7d2df4b7p-55, 0x1.463c753b1ebb5p-86},
    {0x1.b9544ebbb29b4p-55, 0x1.7d70f6f0e9a13p-87},
    {0x1.d16c3696d598dp-55, 0x1.cb8b3927fac32p-88},
    {0x1.decddb4d5b253p-55, 0x1.0fb6fc9d75ed8p-88},
    {0x1.03ef1762a4bc3p-54, 0x1.52f6554128e74p-89},
    {0x1.161cfe0a22749p-54, 0x1.a8ff89aaa4eefp-90},
    {0x1.1fe09ffa3b99fp-54, 0x1.0c8b7fe9bb4f5p-90},
    {0x1.14c6689d75a00p-54, 0x1.576fedbc33528p-91},
    {0x1.2cbfe6334fa68p-54, 0x1.fb2f2a2704759p-92},
    {0x1.27329e8cbee37p-54, 0x1.84de669f74afcp-92},
    {0x1.3a60da7510341p-54, 0x1.4b17fa375f5f5p-92},
    {0x1.4650a88c979a4p-54, 0x1.2947f80a8c5dfp-92},
    {0x1.5e6589ac4f96cp-54, 0x1.175159ddab38fp-92},
    {0x1.5949eb272c818p-54, 0x1.0c3f1f72998e6p-92},
    {0x1.62b225e9b3dc8p-54, 0x1.06bd88616ee27p-92},
    {0x1.79a3be4efa2d5p-54, 0x1.03e84c9258134p-92},
    {0x1.90c03395b40ddp-54, 0x1.025a41db3b0c3p-92},
    {0x1.a2efe9121c273p-54, 0x1.0180461464f74p-92},
    {0x1.9fb17fc9ca199p-54, 0x1.010658c78f6ebp-92},
    {0x1.d288ca6ff0d16p-54, 0x1.00d0d1b438074p-92},
    {0x1.d05b57beee3f4p-54, 0x1.00ae94f915906p-92},
    {0x1.1dd73702df35bp-53, 0x1.00a1c44f63502p-92},
    {0x1.a2dfa0bfbc7ffp-53, 0x1.009c3ea3754ebp-92},
    {0x1.09051e8c82677p-52, 0x1.0096b081d261ep-92},
    {0x1.491e8f65b4c6ep-52, 0x1.009336c1de0d5p-92},
    {0x1.9004d3e9dfe53p-51, 0x1.00940dd5c4f6ap-92},
    {0x1.0000000000011p+0, 0x1.0091ec26fb102p-92},
};

} // namespace vrq::rounded::erfc_central_bound

#endif
