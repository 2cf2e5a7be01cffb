/* FANselect: fan selection library of the Ziehl-Abegg kind (stand-in reference model).
 *
 * Built as Calc/ZiehlAbegg/libFANselect.so; its fan data (fans.json) lie in the same
 * folder, which the library finds through its own location. Bind with dlopen/dlsym.
 *
 * ZAJsonRequestW takes one JSON object as NUL-terminated UTF-16 text (char16_t, host byte
 * order, surrogate pairs allowed) and returns one JSON object as NUL-terminated UTF-16
 * text. The reply belongs to the library and stays valid until the next call from the
 * same thread; callers copy it. Every request gets a reply object, never a null pointer:
 * errors come back as {"ERROR_CODE": <n>, "ERROR_TEXT": "<text>"} (no ARTICLE_NO member).
 * Request values may be JSON strings or numbers; number texts may use "." or ",".
 *
 * "select": one fan or a set of equal fans in parallel at one duty point.
 *   cmd "select"; qv air flow of the whole set, m3/h; psf static pressure, Pa;
 *   article_no; zawall_mode "ZAWALL" with zawall_size = number of fans in parallel (1 when
 *   absent; 1..16); air_density kg/m3 (1.2 when absent); language, mains_operation and
 *   spec_products are accepted and do not change the result.
 *   Reply members, in this order (numbers; powers and currents of the whole set):
 *   ARTICLE_NO, TYPE, ZAWALL_SIZE, ZA_QV (m3/h), ZA_PSF (Pa), ZA_N (1/min), ZA_NMAX (1/min),
 *   ZA_PF (W shaft), ZA_PSYS (W electrical input), ZA_ETAF (% fan static efficiency),
 *   ZA_ETAM (% motor with electronics), ZA_ETAF_SYS (% static efficiency of the set:
 *   air power over input), ZA_I (A), ZA_U (V mains), ZA_UCTRL (V control signal, 0-10 V in
 *   proportion to speed), ZA_LW5 (dB total sound power), CALC_LW5_OKT (text: inlet-side
 *   sound power in the octave bands 63 ... 8000 Hz, eight numbers with "." separated by
 *   ","), CALC_LW6_OKT (text: outlet side, likewise).
 *
 * "get_chart": the fan curve chart at a duty point, written as an SVG file.
 *   cmd "get_chart"; cmd_param "air_performance"; chart_unit_pressure "Pa";
 *   chart_unit_volflow "m3h", "m3s" or "ls" (m3h when absent); chart_width, chart_height
 *   pixels (706 x 400 when absent; 200..4000); chart_format "emf", "wmf", "png" or "svg"
 *   (always drawn as SVG); fontsize_label, fontsize_text (px, 12 when absent); qv, psf,
 *   air_density, article_no, zawall_mode, zawall_size as for "select".
 *   Reply: ARTICLE_NO, TYPE, CHART_FORMAT "svg", CHART_FILE (absolute path with "/", in the
 *   temporary folder: FANselect_<process id>_<article>.svg, overwritten by the next chart
 *   of the same article), ZA_N (speed at the duty point, 0 when the fan cannot meet it;
 *   the chart still shows the point).
 *
 * Error codes: 1 request is not a JSON object, 2 unknown cmd, 3 member missing or not a
 * valid value, 4 unknown article, 5 no fan data beside the library, 6 duty point needs
 * more than the maximum speed, 7 flow beyond free delivery, 8 duty point needs more than
 * the rated motor input, 9 chart file cannot be written, 10 internal error.
 */
#ifndef FANSELECT_H
#define FANSELECT_H

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

const char16_t *ZAJsonRequestW(const char16_t *request);

/* Version texts by name: "FileVersion", "ProductVersion", "ProductName", "CompanyName",
 * "FileDescription"; "" for other names. The texts are static. */
const char *GetLibraryVersionString(const char *name);

#ifdef __cplusplus
}
#endif

#endif
