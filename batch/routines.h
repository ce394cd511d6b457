/* The routines of the array interface, one line each (internal; C and C++).
 *
 * VRQ_BATCH_ROUTINES(X) calls X once per routine, in this order, with
 *   X(key, routine, shape, ufunc, doc, lanes...)
 *   key      the routine's field in the table of a target (batch_ops.h) and
 *            the name of its Python ufunc;
 *   routine  the scalar routine's C name; its array form is routine##_batch
 *            (<vrqwuerf/batch.h>);
 *   shape    its arguments and outputs:
 *              Unary    double f(double)
 *              Binary   double f(double, double)
 *              Ternary  double f(double, double, double)
 *              Counted  int f(double, double *out): a status and one output
 *              Tails    int f(double, double *, double *, double *): a status
 *                       and three outputs
 *   ufunc    `ufunc` when the Python module offers it, `none` otherwise;
 *   doc      its docstring's key in python/src/docstrings.h (VRQ_DOC_<doc>);
 *   lanes    what the vector targets run, an expression in the namespace
 *            alias hv (batch_simd.h): one of its array loops over the
 *            routine's lane form, with the scalar routine for the lanes that
 *            leave it.
 * The array entries (batch_entries.cpp), the table of every target
 * (batch_ops.h, batch_scalar.cpp, batch_simd.h), the Python ufuncs
 * (python/src/ufuncs.c), the tool's `kernel` routines
 * (tools/kernel_routines.cpp) and the array tests (tests/batch) are made
 * from this list.  A new routine is its scalar file, its lane file, one
 * line here and its tests; its declaration in <vrqwuerf/batch.h> is written
 * out for readers, and tests/batch/batch_table_test checks that the header
 * declares exactly the routines listed here. */
#ifndef VRQWUERF_BATCH_ROUTINES_H
#define VRQWUERF_BATCH_ROUTINES_H

/* clang-format off */
#define VRQ_BATCH_ROUTINES(X)                                                                          \
    X(erf,          nd_erf,          Unary,   ufunc, ERF,          hv::erf_family<hv::ErfRoutine>)    \
    X(erfc,         nd_erfc,         Unary,   ufunc, ERFC,         hv::erf_family<hv::ErfcRoutine>)   \
    X(cdf,          nd_cdf,          Unary,   ufunc, CDF,          hv::erf_family<hv::CdfRoutine>)    \
    X(quantile,     nd_quantile,     Unary,   ufunc, QUANTILE,     hv::unary<hv::quantile_lanes, nd_quantile>) \
    X(quantile_log, nd_quantile_log, Unary,   ufunc, QUANTILE_LOG, hv::quantile_log_array<hv::kQlogPack>) \
    X(pdf,          nd_pdf,          Unary,   ufunc, PDF,          hv::unary<hv::pdf_lanes, nd_pdf>)  \
    X(log_pdf,      nd_log_pdf,      Unary,   ufunc, LOG_PDF,      hv::unary<hv::log_pdf_lanes, nd_log_pdf>) \
    X(log1p,        nd_log1p,        Unary,   ufunc, LOG1P,        hv::unary<hv::log1p_row, nd_log1p>) \
    X(log_tails,    nd_log_tails,    Tails,   ufunc, LOG_TAILS,    hv::log_tails_loop<hv::log_tails_lanes, nd_log_tails>) \
    X(mills,        nd_mills,        Counted, ufunc, MILLS,        hv::counted<hv::mills_lanes, nd_mills>) \
    X(cdf_diff,     nd_cdf_diff,     Ternary, ufunc, CDF_DIFF,     hv::ternary<hv::cdf_diff_lanes, nd_cdf_diff>) \
    X(logsumexp,    nd_logsumexp,    Binary,  ufunc, LOGSUMEXP,    hv::binary<hv::logsumexp_lanes, nd_logsumexp>) \
    X(ig_cdf,       ig_cdf,          Binary,  ufunc, IG_CDF,       hv::binary<hv::ig_cdf_lanes, ::ig_cdf>) \
    X(exp,          vrq_exp,          Unary,   none,  NONE,         hv::unary<hv::exp_lanes, vrq_exp>)  \
    X(log,          vrq_log,          Unary,   none,  NONE,         hv::unary<hv::log_lanes, vrq_log>) \
    VRQ_BATCH_ROUNDED_ROUTINES(X)

/* The correctly rounded family (<vrqwuerf/rounded.h>, library
 * vrqwuerf_rounded), in the same form.  Its array forms are in the one
 * list above on every build: vrqwuerf_rounded is built wherever the array
 * interface is (the Windows preset included, as a static library linked
 * into the array library and the tool, never into the DLL or the host
 * module), so no routine exists on one build and not on another.  Their
 * lanes run the scalar routine's fast path and rounding test
 * (batch/lanes_rounded_*.h), the lanes whose test fails going to the
 * scalar routine, or hand every element to the scalar routine
 * (hv::each_scalar): a correctly rounded result is one number, so the bits
 * are the scalar routine's either way.  A routine of the family is one
 * line here. */
#define VRQ_BATCH_ROUNDED_ROUTINES(X)                                                                  \
    X(vrq_norm_pdf,     vrq_norm_pdf,     Unary, none, NONE, hv::unary_pack<hv::kPack, hv::each_member<hv::rounded_pdf_lanes, hv::kPack>, vrq_norm_pdf>) \
    X(vrq_norm_log_pdf, vrq_norm_log_pdf, Unary, none, NONE, hv::unary<hv::rounded_log_pdf_lanes, vrq_norm_log_pdf>) \
    X(vrq_erf,          vrq_erf,          Unary, none, NONE, hv::rounded_erf_array<hv::kErfPack>) \
    X(vrq_erfc,         vrq_erfc,         Unary, none, NONE, hv::rounded_erfc_array<hv::ErfcLanes>) \
    X(vrq_norm_cdf,     vrq_norm_cdf,     Unary, none, NONE, hv::rounded_erfc_array<hv::CdfLanes<false>>) \
    X(vrq_norm_sf,      vrq_norm_sf,      Unary, none, NONE, hv::rounded_erfc_array<hv::CdfLanes<true>>) \
    X(vrq_norm_log_cdf, vrq_norm_log_cdf, Unary, none, NONE, hv::each_scalar<vrq_norm_log_cdf>)      \
    X(vrq_norm_log_sf,  vrq_norm_log_sf,  Unary, none, NONE, hv::each_scalar<vrq_norm_log_sf>)       \
    X(vrq_norm_quantile, vrq_norm_quantile, Unary, none, NONE, hv::each_scalar<vrq_norm_quantile>)   \
    X(vrq_norm_isf,     vrq_norm_isf,     Unary, none, NONE, hv::each_scalar<vrq_norm_isf>)          \
    X(vrq_erfinv,       vrq_erfinv,       Unary, none, NONE, hv::each_scalar<vrq_erfinv>)            \
    X(vrq_erfcinv,      vrq_erfcinv,      Unary, none, NONE, hv::each_scalar<vrq_erfcinv>)            \
    X(vrq_norm_quantile_log, vrq_norm_quantile_log, Unary, none, NONE, hv::each_scalar<vrq_norm_quantile_log>) \
    X(vrq_norm_isf_log, vrq_norm_isf_log, Unary, none, NONE, hv::each_scalar<vrq_norm_isf_log>)
/* clang-format on */

/* The rounded family's location/scale forms (x or p an array, mu, sigma and the
 * flags scalars): hand-written entries (batch/batch_loc_scale.cpp), not
 * lines of the table above, whose shapes take arrays only; their array
 * forms are declared in <vrqwuerf/batch.h> too and tests/batch checks them
 * against this list. */
#define VRQ_BATCH_LOC_SCALE_ROUTINES(X) X(vrq_dnorm) X(vrq_pnorm) X(vrq_qnorm)

#endif
