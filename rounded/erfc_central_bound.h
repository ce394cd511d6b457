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
 *   i = 18 (z0 from 1.1250): erfc 2^-58.26, 2 - erfc 2^-62.42
 *   i = 22 (z0 from 1.3750): erfc 2^-57.67, 2 - erfc 2^-63.03
 *   i = 26 (z0 from 1.6250): erfc 2^-57.21, 2 - erfc 2^-63.90
 *   i = 30 (z0 from 1.8750): erfc 2^-56.86, 2 - erfc 2^-65.03
 *   i = 34 (z0 from 2.1250): erfc 2^-56.45, 2 - erfc 2^-66.27
 *   i = 38 (z0 from 2.3750): erfc 2^-56.06, 2 - erfc 2^-67.70
 *   i = 42 (z0 from 2.6250): erfc 2^-55.83, 2 - erfc 2^-69.44
 *   i = 46 (z0 from 2.8750): erfc 2^-55.51, 2 - erfc 2^-71.26
 *   i = 50 (z0 from 3.1250): erfc 2^-55.32, 2 - erfc 2^-73.39
 *   i = 54 (z0 from 3.3750): erfc 2^-54.98, 2 - erfc 2^-75.56
 *   i = 58 (z0 from 3.6250): erfc 2^-54.74, 2 - erfc 2^-78.00
 *   i = 62 (z0 from 3.8750): erfc 2^-54.51, 2 - erfc 2^-80.61
 *   i = 66 (z0 from 4.1250): erfc 2^-54.30, 2 - erfc 2^-83.43
 *   i = 70 (z0 from 4.3750): erfc 2^-54.13, 2 - erfc 2^-86.42
 *   i = 74 (z0 from 4.6250): erfc 2^-53.78, 2 - erfc 2^-89.27
 *   i = 78 (z0 from 4.8750): erfc 2^-53.69, 2 - erfc 2^-91.40
 *   i = 82 (z0 from 5.1250): erfc 2^-53.45, 2 - erfc 2^-91.93
 *   i = 86 (z0 from 5.3750): erfc 2^-53.15, 2 - erfc 2^-91.99
 *   i = 90 (z0 from 5.6250): erfc 2^-52.63, 2 - erfc 2^-92.00
 *   i = 94 (z0 from 5.8750): erfc 2^0.00, 2 - erfc 2^-92.00
 *   i = 95 (z0 from 5.9375): erfc 2^0.00, 2 - erfc 2^-92.00
 *   z0 < 1/8 (x S(x^2) on kErfSmall): erfc 2^-59.81, 2 - erfc 2^-60.03
 */
#ifndef VRQWUERF_ROUNDED_ERFC_CENTRAL_BOUND_H
#define VRQWUERF_ROUNDED_ERFC_CENTRAL_BOUND_H

#include "platform/fp_guard.h"

namespace vrq::rounded::erfc_central_bound {

/* z0 < 1/8 (kErfSmall): erfc 2^-59.81, 2 - erfc 2^-60.03 */
inline constexpr double kSmallEps[2] = {0x1.247329cf5d808p-60, 0x1.f6c4a7d63064ep-61};

/* row i - 2 (as kErfT): the bound for erfc (1 - erf), then for 2 - erfc (1 + erf) */
inline constexpr double kEps[94][2] = {
    {0x1.b6a7fe489cb82p-63, 0x1.595119d40cafep-63},
    {0x1.3b177cf3f735dp-62, 0x1.ad1f2e5e7d811p-63},
    {0x1.acf0712ddad17p-62, 0x1.f738c2797947ap-63},
    {0x1.207d0f2dadd90p-61, 0x1.21e1ea62928e0p-62},
    {0x1.5997552b52cb2p-61, 0x1.2bd871b50779ep-62},
    {0x1.a49d1d54d4aa7p-61, 0x1.38fef385bbcb1p-62},
    {0x1.fb56947ff62ffp-61, 0x1.42b13688e03e0p-62},
    {0x1.268e26353094fp-60, 0x1.4058d3d8395d8p-62},
    {0x1.51e0951b903d0p-60, 0x1.39463f159de0fp-62},
    {0x1.8d470b50ce442p-60, 0x1.37c6702500dcap-62},
    {0x1.c09d257f80103p-60, 0x1.2a4156abc78fdp-62},
    {0x1.f43a09142dbb6p-60, 0x1.18e0977a86dcdp-62},
    {0x1.26d7def03259ep-59, 0x1.1474aae5316c7p-62},
    {0x1.45b5ec47b7aa5p-59, 0x1.ff6da650b6342p-63},
    {0x1.5e183fbfdc4c1p-59, 0x1.cb78bad6b5e94p-63},
    {0x1.9cbd92b981460p-59, 0x1.bd6604f3eb3e6p-63},
    {0x1.ab9acfbba2b32p-59, 0x1.7f38de07e5750p-63},
    {0x1.d13c9b035fca9p-59, 0x1.5651b3445e61bp-63},
    {0x1.1d5a275b8927dp-58, 0x1.51e9c361397d4p-63},
    {0x1.183bd7c6e5aefp-58, 0x1.108116b7aeb83p-63},
    {0x1.42286d879a192p-58, 0x1.f5db71de30d84p-64},
    {0x1.4d5cffa8c4c9ap-58, 0x1.a29b14a5f5565p-64},
    {0x1.835d97ef37709p-58, 0x1.80355e5b57ebap-64},
    {0x1.893947b9f37cdp-58, 0x1.36fbc9648bec2p-64},
    {0x1.bbf5641e83112p-58, 0x1.12986f4a14214p-64},
    {0x1.d1dd410d4d1a5p-58, 0x1.c38af21ea3537p-65},
    {0x1.f22d3254ccf78p-58, 0x1.76e486518e3d5p-65},
    {0x1.0aed519c53b62p-57, 0x1.35a6ad50150f3p-65},
    {0x1.19359558cda21p-57, 0x1.f458dc0cc960dp-66},
    {0x1.3da5a4a6b2f27p-57, 0x1.aaccce3916605p-66},
    {0x1.52d1234f461cbp-57, 0x1.579f13bc632dep-66},
    {0x1.5096929c5351ep-57, 0x1.01f3cc4fb41d7p-66},
    {0x1.75892364e826cp-57, 0x1.a7ded4163ca77p-67},
    {0x1.90de4cc783ff0p-57, 0x1.4fa6fde1b4321p-67},
    {0x1.a9b7fc5c2d7d7p-57, 0x1.0568017dbede1p-67},
    {0x1.bcfc60b180932p-57, 0x1.8e856ddb6d840p-68},
    {0x1.e9736b2b9e48bp-57, 0x1.3b6ecf62623cap-68},
    {0x1.f468125566df6p-57, 0x1.d08f5515e725cp-69},
    {0x1.0c05014595677p-56, 0x1.61dac21e244dbp-69},
    {0x1.11700681d117cp-56, 0x1.00393697dfcffp-69},
    {0x1.1f6e37144db6fp-56, 0x1.7a22d936537aap-70},
    {0x1.316045be67965p-56, 0x1.178c05007c30fp-70},
    {0x1.3577de138f2c2p-56, 0x1.897a29853fa9cp-71},
    {0x1.4fce883a35f3ep-56, 0x1.23e5cb6c10760p-71},
    {0x1.68c67414c0235p-56, 0x1.aa168ef6b5572p-72},
    {0x1.81cb0be5fcabap-56, 0x1.33601cb63de75p-72},
    {0x1.810b459b39a2bp-56, 0x1.9e0ae506b9812p-73},
    {0x1.8c8c24c5a26b9p-56, 0x1.1c8efb374b35dp-73},
    {0x1.9a8429e9f2b25p-56, 0x1.85f3d76aedc14p-74},
    {0x1.b919995de51b9p-56, 0x1.12012c83aa2dep-74},
    {0x1.be17843768ecbp-56, 0x1.6a451f833f847p-75},
    {0x1.f1504179551a5p-56, 0x1.02fecb03f89bap-75},
    {0x1.0408b1f1e5e2bp-55, 0x1.5b55f5fda4e42p-76},
    {0x1.08aaf5e2cc7bcp-55, 0x1.c35047bdaeecbp-77},
    {0x1.1784900b7a7b6p-55, 0x1.2ca3f05449098p-77},
    {0x1.16c8da8dbf478p-55, 0x1.79e4e7fadd7e1p-78},
    {0x1.31c1e24f30305p-55, 0x1.00507f45be149p-78},
    {0x1.2f977df5d5b6ap-55, 0x1.3c049fa553f34p-79},
    {0x1.45cac02934bd0p-55, 0x1.9e2018372d8f4p-80},
    {0x1.538d22b67f8e3p-55, 0x1.066c3a720ae99p-80},
    {0x1.684c75b3e50fbp-55, 0x1.4f580e1246e11p-81},
    {0x1.6f65b3182614ap-55, 0x1.9a8d7296cedadp-82},
    {0x1.7dab12c7cd584p-55, 0x1.fb22d516e7113p-83},
    {0x1.9559b88d1894dp-55, 0x1.3d08e4ee59eb4p-83},
    {0x1.9ec8ca48649fbp-55, 0x1.7cc26aff7ed07p-84},
    {0x1.c2c5daba1c370p-55, 0x1.def3748d6819dp-85},
    {0x1.bbd7e439f11c5p-55, 0x1.1240cea153a7dp-85},
    {0x1.cb18371be4befp-55, 0x1.463b753b3f5adp-86},
    {0x1.d3c13f16d8ebcp-55, 0x1.7d6ef6f104432p-87},
    {0x1.ee46b28ccffb1p-55, 0x1.cb873928120bfp-88},
    {0x1.fd86e0dc44f53p-55, 0x1.0fb2fc9d808d4p-88},
    {0x1.153115c8eed42p-54, 0x1.52ee5541333d2p-89},
    {0x1.29369297b416ep-54, 0x1.a8ef89aaaf51fp-90},
    {0x1.345278592c168p-54, 0x1.0c7b7fe9c0a78p-90},
    {0x1.2918e0013c4ecp-54, 0x1.574fedbc38e84p-91},
    {0x1.43925827c02cep-54, 0x1.faef2a270a64fp-92},
    {0x1.3e5828cc3eff3p-54, 0x1.849e669f77d6fp-92},
    {0x1.53d989c7dc990p-54, 0x1.4ad7fa37610c9p-92},
    {0x1.619d541cf2383p-54, 0x1.2907f80a8d415p-92},
    {0x1.7cad3879cc716p-54, 0x1.171159ddabb11p-92},
    {0x1.78183479674dep-54, 0x1.0bff1f7299cdap-92},
    {0x1.836801f03f6f4p-54, 0x1.067d88616f03cp-92},
    {0x1.9d9cb54f99a17p-54, 0x1.03a84c925824fp-92},
    {0x1.b81c084ba7954p-54, 0x1.021a41db3b15cp-92},
    {0x1.ce8ceafd81d43p-54, 0x1.0140461464fcap-92},
    {0x1.cbdd64aeb04cap-54, 0x1.00c658c78f71ep-92},
    {0x1.05084ce595c53p-53, 0x1.0090d1b438096p-92},
    {0x1.02a5ed6b0bd07p-53, 0x1.006e94f91591fp-92},
    {0x1.4bd3223971e40p-53, 0x1.0061c44f63517p-92},
    {0x1.10c5894006647p-52, 0x1.005c3ea3754fep-92},
    {0x1.7bc14c68920c0p-52, 0x1.0056b081d2630p-92},
    {0x1.19607291b4966p-51, 0x1.005336c1de0e6p-92},
    {0x1.0000000000000p+0, 0x1.00540dd5c4f7bp-92},
    {0x1.0000000000000p+0, 0x1.0051ec26fb112p-92},
};

} // namespace vrq::rounded::erfc_central_bound

#endif
