/*
 * CASER: rotary heat-exchanger calculation library (stand-in for the wheel maker's library
 * and its wrapper). The program binds these entries with dlsym.
 *
 * Every text that the library returns is allocated by the library, NUL-terminated UTF-8,
 * and belongs to the caller, who releases it with caser_free. The library never writes into
 * caller memory, so no reply can overflow a caller's buffer. A NULL return means only that
 * memory ran out.
 *
 * All entries are thread-safe; the library state (the loaded wheel data) is shared by all
 * callers of the process.
 */
#ifndef CASER_H
#define CASER_H

#if defined(__GNUC__)
#define CASER_EXPORT __attribute__((visibility("default")))
#else
#define CASER_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Start-up of the library with its folder (the folder that holds rhe_wheels.json).
 * Returns "OK" when the folder and its wheel data are usable, otherwise an error text.
 * library_folder may be NULL (answered with an error text).
 */
CASER_EXPORT char *caser_startup(const char *library_folder);

/*
 * One JSON command: a JSON object with a member "CMD" ("STARTUP" or "CALCRHE").
 * Returns the reply, a JSON object with at least "RState" ("OK" on success), "RInfo" (error
 * text) and "RType" ("1" for an error that stops the calculation, "2" for a warning whose
 * results are usable, "0" otherwise). Malformed JSON, an unknown command or a missing member
 * give an error reply; the call never fails otherwise. json_command may be NULL.
 */
CASER_EXPORT char *caser_command(const char *json_command);

/* Releases a text returned by caser_startup or caser_command; NULL is ignored. */
CASER_EXPORT void caser_free(char *text);

/* Version text of the library (static, never freed). */
CASER_EXPORT const char *caser_version(void);

/* The library's version data by name: "FileVersion", "ProductVersion", "ProductName",
 * "CompanyName", "FileDescription" (static, never freed; "" for another name or NULL). */
CASER_EXPORT const char *GetLibraryVersionString(const char *name);

#ifdef __cplusplus
}
#endif

#endif
