/* EbmPapstFan: fan selection library of the EBM-Papst kind (stand-in reference model).
 *
 * Built as Calc/EbmPapst/libEbmPapstFan.so; its fan data (fans.json) lies in the same
 * folder. Bind with dlopen/dlsym. All texts are NUL-terminated single-byte (UTF-8) texts.
 * The entry points may be called from any thread; they serialise internally.
 *
 * Number texts in requests may use "." or "," as decimal separator, without thousands
 * separators. Replies write numbers with the decimal separator the request used in its
 * AirDensity field (or, when that has none, its FlowRate field); "." otherwise.
 *
 * Request of GET_CALCULATION_FAN_ALONE_PC: fields each followed by ";" (at least eight):
 *    1 FanReference      article reference, e.g. "R3S250-EC01"
 *    2 PressureType      "0" static pressure ("1" is read the same: a plug fan has no outlet
 *                        duct, so its useful pressure is the static one)
 *    3 InstallationType  "1" plug fan inside a unit (any text is accepted)
 *    4 AirDensity        kg/m3; empty: from AirTemperature and Altitude
 *    5 Altitude          m above sea level; empty: 0
 *    6 AirTemperature    deg C; empty: 20
 *    7 RequiredPressure  static pressure, Pa
 *    8 FlowRate          flow of this one fan, m3/s
 *    9 Voltage           mains voltage text, e.g. "230"; empty or missing: the fan's own.
 *                        A number that differs from the fan's voltage by more than 10 %
 *                        is refused (-2).
 *
 * Reply (26 fields, each followed by ";"):
 *    FanSpeed (1/min); ShaftPower (W, mechanical, at the impeller); ElectricCurrent (A);
 *    TotalEfficiency (%, air power over electrical input: fan, motor and electronics);
 *    ControlVoltage (V, 0-10 V in proportion to speed); MotorTorque (Nm);
 *    MotorEfficiency (%, shaft power over electrical input); SoundPower (dB, total);
 *    SoundPowerIn; SoundPowerOut (dB, each side); SoundPowerIn62_5 ... SoundPowerIn8000;
 *    SoundPowerOut62_5 ... SoundPowerOut8000 (dB per octave band 63 ... 8000 Hz).
 *
 * Request of GET_FAN_CURVE: 21 fields each followed by ";" (at least 18 are read):
 *    fields 1-8 as above (field 8: flow of one fan, m3/s), 9 empty (voltage), 10 "psf"
 *    (static pressure chart), 11-17 empty, 18 the folder the chart is written to,
 *    19-21 empty. The folder is taken as the last non-empty field after field 10.
 * Reply (30 fields, each followed by ";"): fields 1-26 as above at the duty point (all 0
 *    when the fan cannot meet it; the chart still shows the point), 27 maximum speed
 *    (1/min), 28 free delivery at maximum speed (m3/s), 29 shut-off pressure at maximum
 *    speed (Pa), 30 the chart file: "<folder>/Chart_ebmpapstFan.svg" (an SVG drawing
 *    where the maker's library writes a metafile).
 *
 * Buffers: the caller allocates the reply buffer: EBMPAPST_REPLY_SIZE bytes for
 * GET_CALCULATION_FAN_ALONE_PC, EBMPAPST_CURVE_REPLY_SIZE for GET_FAN_CURVE. The library
 * writes at most that many bytes, terminating NUL included. On an error the buffer holds
 * "ERROR;<code>;<text>;" when that fits, else an empty text.
 */
#ifndef EBMPAPSTFAN_H
#define EBMPAPSTFAN_H

#ifdef __cplusplus
extern "C" {
#endif

#define EBMPAPST_REPLY_SIZE 4000
#define EBMPAPST_CURVE_REPLY_SIZE 10000

/* Result codes: 0 success, negative errors. */
#define EBMPAPST_OK 0
#define EBMPAPST_BAD_REQUEST (-1)       /* null text, too few fields, unreadable number, flow <= 0, pressure < 0 */
#define EBMPAPST_UNKNOWN_FAN (-2)       /* no such fan reference, or a voltage the fan does not have */
#define EBMPAPST_NO_DATA (-3)           /* the data folder holds no readable fans.json */
#define EBMPAPST_ABOVE_MAX_SPEED (-4)   /* the duty point needs more than the maximum speed */
#define EBMPAPST_BEYOND_FREE_FLOW (-5)  /* more flow than the fan gives at maximum speed and no pressure */
#define EBMPAPST_ABOVE_RATED_POWER (-6) /* the duty point needs more than the motor's rated input */
#define EBMPAPST_REPLY_TOO_LONG (-7)    /* the reply would not fit the caller's buffer */
#define EBMPAPST_CHART_NOT_WRITTEN (-8) /* the chart file cannot be written */
#define EBMPAPST_INTERNAL_ERROR (-9)

/* Sets the data folder (the folder holding fans.json; a trailing "/" is allowed). Until
 * it is called the library's own folder is used. Returns 0 when the folder holds fan
 * data, EBMPAPST_NO_DATA otherwise (the folder is set either way). */
int SET_XML_PATH_PC(const char *dataFolder);

/* One fan at one duty point. reply: EBMPAPST_REPLY_SIZE bytes. Returns 0 or a negative code. */
int GET_CALCULATION_FAN_ALONE_PC(const char *request, char *reply);

/* Fan curve chart at a duty point. reply: EBMPAPST_CURVE_REPLY_SIZE bytes. Returns 0 or a
 * negative code. */
int GET_FAN_CURVE(const char *request, char *reply);

/* Version texts by name: "FileVersion", "ProductVersion", "ProductName", "CompanyName",
 * "FileDescription"; "" for other names. The texts are static. */
const char *GetLibraryVersionString(const char *name);

#ifdef __cplusplus
}
#endif

#endif
