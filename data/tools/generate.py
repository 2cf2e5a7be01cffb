#!/usr/bin/python3
"""Generates the computed tables of the system database as CSV files in data/sysdata:

  press_drop.csv       pressure drops of filters, casing, dampers and electric heaters
  energi_gradtim.csv   degree-hours of the energy calculation
  lcc_gradtim.csv      degree-hours of the life-cycle cost
  price_list.csv       the price list of the series

Run it after changing a figure below and commit its output:
    /usr/bin/python3 data/tools/generate.py
Standard library only. The models and their sources are described in data/README.md.
"""
import csv
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'sysdata')

RHO = 1.2  # kg/m3

# --- sizes -----------------------------------------------------------------------------
# The filter section of each size of series 2 (AGG_PART_SIZE, part 16): height and depth in
# mm. The filter cells sit in a holding frame of FILTER_FRAME mm on every side, so the
# filter face area is (Y - 2 frame) x (Z - 2 frame). Must agree with 20_sizes.sql, whose
# agg_size.frontarea holds these areas (tests/data/check_sysdata.py compares them).
FILTER_FRAME = 25
FILTER_SECTION = {'110': (300, 520), '200': (380, 660), '350': (515, 800), '550': (590, 980),
                  '700': (665, 1120), '1000': (790, 1320), '1400': (940, 1600)}


def filter_face(size):
    y, z = FILTER_SECTION[size]
    return round((y - 2 * FILTER_FRAME) * (z - 2 * FILTER_FRAME) / 1e6, 4)


# series, size, QMIN, QMAX (m3/s), filter face area (m2), casing reference area (m2),
# connection area (m2), casing loss at 2.5 m/s through the reference area (Pa). Series 3
# has no filter section rows; its face areas are chosen. The casing loss keeps its own
# reference area (the free passage of a deck), so it does not follow the filter face.
SIZES = [
    (2, '110', 0.03, 0.16, filter_face('110'), 0.068, math.pi * 0.200 ** 2 / 4, 95),
    (2, '200', 0.08, 0.28, filter_face('200'), 0.120, math.pi * 0.250 ** 2 / 4, 90),
    (2, '350', 0.14, 0.50, filter_face('350'), 0.210, math.pi * 0.315 ** 2 / 4, 85),
    (2, '550', 0.22, 0.80, filter_face('550'), 0.330, 0.30 * 0.60, 80),
    (2, '700', 0.32, 1.05, filter_face('700'), 0.440, 0.35 * 0.70, 78),
    (2, '1000', 0.45, 1.50, filter_face('1000'), 0.620, 0.40 * 0.80, 75),
    (2, '1400', 0.65, 2.30, filter_face('1400'), 0.950, 0.50 * 1.00, 72),
    (3, 'M06', 0.15, 0.60, 0.260, 0.260, 0.40 * 0.40, 70),
    (3, 'M10', 0.30, 1.00, 0.420, 0.420, 0.30 * 0.60, 68),
    (3, 'M16', 0.50, 1.60, 0.680, 0.680, 0.40 * 0.80, 66),
    (3, 'M25', 0.80, 2.50, 1.050, 1.050, 0.50 * 1.00, 64),
]

# --- pressure drops --------------------------------------------------------------------
# Clean-filter drop at the reference face velocity 2.5 m/s and its velocity exponent
# (bag filters nearly laminar; MODELS.md gives 1.0-1.3 for all classes).
FILTERS = {'G4': (50.0, 1.3), 'M5': (62.0, 1.3), 'F7': (92.0, 1.3), 'F9': (135.0, 1.25)}
V_REF = 2.5
TOP_110_FACTOR = 1.12   # size 110 top-connected: smaller filter frame, about 12 % more
DAMPER_ZETA = 1.2       # multi-blade damper, tightness class 3, fully open: 11-18 Pa at 4-5 m/s
HEATER_AREA = 0.8       # electric heater face area relative to the filter face area
HEATER_DP_2MS = 12.0    # open-coil element drop at 2 m/s, Pa
POINTS = 6              # tabulated flows per size, QMIN .. QMAX


def press_drop_rows():
    rows = []
    for serie, size, qmin, qmax, area, casing, conn, system in SIZES:
        for key, factor, full in ((size, 1.0, True), ('110T', TOP_110_FACTOR, False)):
            if key == '110T' and size != '110':
                continue
            for i in range(POINTS):
                q = round(qmin + (qmax - qmin) * i / (POINTS - 1), 3)
                v = q / area
                row = [serie, key, q]
                for name in ('G4', 'M5', 'F7', 'F9'):
                    dp0, n = FILTERS[name]
                    row.append(round(factor * dp0 * (v / V_REF) ** n, 1))
                if full:
                    vc = q / conn
                    vh = q / (HEATER_AREA * area)
                    row += [round(system * (q / casing / V_REF) ** 2, 1),
                            round(DAMPER_ZETA * RHO * vc ** 2 / 2, 1),
                            round(HEATER_DP_2MS * (vh / 2.0) ** 1.8, 1)]
                else:
                    row += ['', '', '']
                rows.append(row)
    return rows


# --- climate model -----------------------------------------------------------------------
# Hourly outdoor temperature: T = Tm - A cos(2 pi day/365) + a_d sin(2 pi hour/24) + e,
# e normal with sd SIGMA_R. Daytime operation ("D") counts the warmer half of every day
# (4380 h), 24-hour operation ("H") all 8760 h.
A_YEAR = 10.5
A_DAY = 3.5
SIGMA_R = math.sqrt(4.0 ** 2 - A_DAY ** 2 / 2)   # total hourly scatter about the yearly curve: 4 K


def _phi(z):
    return math.exp(-z * z / 2) / math.sqrt(2 * math.pi)


def _cdf(z):
    return 0.5 * (1 + math.erf(z / math.sqrt(2)))


def _hours(tm, daytime):
    """(mean temperature, hours) of every modelled hour of the year."""
    hrs = range(12) if daytime else range(24)
    out = []
    for d in range(365):
        ty = tm - A_YEAR * math.cos(2 * math.pi * (d + 0.5) / 365)
        for h in hrs:
            out.append(ty + A_DAY * math.sin(2 * math.pi * (h + 0.5) / 24))
    return out


_CACHE = {}


def hours(tm, daytime=False):
    key = (tm, daytime)
    if key not in _CACHE:
        _CACHE[key] = _hours(tm, daytime)
    return _CACHE[key]


def degree_hours(tb, tm, daytime=False):
    """Sum over the hours of max(0, tb - T), degC h."""
    s = SIGMA_R
    total = 0.0
    for mu in hours(tm, daytime):
        x = tb - mu
        total += x * _cdf(x / s) + s * _phi(x / s)
    return total


def cold_sum(tf, te, tm):
    """Sum over the 8760 h of (te - T) for the hours with T below tf, degC h."""
    s = SIGMA_R
    total = 0.0
    for mu in hours(tm):
        z = (tf - mu) / s
        total += (te - mu) * _cdf(z) + s * _phi(z)
    return total


MEANS = list(range(-3, 12))                       # MINUS3 .. PLUS11
MEAN_COLS = ['MINUS3', 'MINUS2', 'MINUS1', 'NOLL'] + ['PLUS%d' % i for i in range(1, 12)]
BASES = list(range(0, 26))                        # GRADER 0 .. 25


def energi_rows():
    rows = []
    for typ, daytime in (('D', True), ('H', False)):
        for tb in BASES:
            rows.append([typ, tb] + [round(degree_hours(tb, tm, daytime)) for tm in MEANS])
    return rows


# Heat left for the heater after a heat recovery of efficiency eta (0..1), supply ts,
# extract te: the heater works below t_lim = (ts - eta te)/(1 - eta) and supplies
# (1 - eta)(t_lim - T) there.
def heat_left(eta, ts, te, tm):
    if eta >= 1:
        return 0.0
    t_lim = (ts - eta * te) / (1 - eta)
    return (1 - eta) * degree_hours(t_lim, tm)


LCC_NT = [0, 10, 20, 30, 40, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100]
LCC_TM = list(range(-3, 13))
PLATE_DEFROST = (-5.0, 0.30)   # plate exchanger: below -5 degC 30 % of the recovery is lost to defrosting
COIL_FROST = (-8.0, 0.40)      # run-around coil: below -8 degC 40 % is lost to the coil's frost protection


def lcc_rows():
    rows = []
    for nt in LCC_NT:
        eta = nt / 100
        for tm in LCC_TM:
            a = heat_left(eta, 15, 20, tm)
            b = heat_left(eta, 15, 22, tm)
            c = heat_left(eta, 17, 20, tm)
            d = heat_left(eta, 17, 22, tm)
            da = (heat_left(eta, 18, 20, tm) - a) / 3
            db = (heat_left(eta, 18, 22, tm) - b) / 3
            dc = (heat_left(eta, 20, 20, tm) - c) / 3
            dd = (heat_left(eta, 20, 22, tm) - d) / 3
            rows.append(['VVX', nt, tm] + [round(x) for x in (a, b, c, d, da, db, dc, dd)])
    for key, (tf, share) in (('P', PLATE_DEFROST), ('B', COIL_FROST)):
        for nt in LCC_NT:
            for tm in LCC_TM:
                rows.append([key, nt, tm, round(share * nt / 100 * cold_sum(tf, 20, tm)), 0, 0, 0, 0, 0, 0, 0])
    return rows


# --- prices ------------------------------------------------------------------------------
# List prices in whole kronor, excluding VAT. Size-dependent articles follow
# price(550) * (nominal flow / 550 l/s) ** exponent, rounded to 100 kr.
S2 = ['110', '200', '350', '550', '700', '1000', '1400']
S3 = ['M06', 'M10', 'M16', 'M25']
S3_BASE = {'M06': 48500, 'M10': 61800, 'M16': 82400, 'M25': 104900}
VALID_THROUGH = '2027-12-31'


def scaled(p550, size, exp):
    return int(round(p550 * (int(size) / 550) ** exp, -2))


FILTER_TEXT = {'G4': 'G4 (grov 60 %)', 'M5': 'M5 (ePM10 50 %)', 'F7': 'F7 (ePM1 55 %)', 'F9': 'F9 (ePM1 80 %)'}
FILTER_PRICE = {'G4': 950, 'M5': 1350, 'F7': 1750, 'F9': 2450}
ROTORS = {'R1': ('Rotor standard', 19500), 'R2': ('Rotor hög verkningsgrad', 24000), 'R3': ('Rotor lågt tryckfall', 18500)}
# accessory code -> (text, price at 550, exponent); codes with <SIZE> get one row per size
ACC_SIZED = {'QVA-FS': ('Extra filtersats F7/M5', 3100, 0.7),
             'QVA-TH': ('Takhuv', 6800, 0.6),
             'QVA-YG': ('Ytterväggsgaller', 2900, 0.5),
             'QVA-LD': ('Kanalljuddämpare 900 mm', 4100, 0.6),
             'QVA-ST': ('Stativ', 5400, 0.4),
             'QVA-FA': ('Flexibel anslutning', 980, 0.5),
             'QVA-VS': ('Väderskydd för utomhusplacering', 15200, 0.6)}
ACC_FIXED = {'QVA-VD': ('Vibrationsdämpare, sats om 4', 1250),
             'QVA-SB': ('Säkerhetsbrytare 3-polig', 1480),
             'QVA-FV': ('Filtervakt, tryckvakt 50-500 Pa', 1190),
             'QVA-RG-COR': ('Rumsgivare temperatur, COR', 1380),
             'QVA-RG-IDS': ('Rumsgivare temperatur, IDS', 1560),
             'QVA-CO2-COR': ('Koldioxidgivare, COR', 3950),
             'QVA-CO2-IDS': ('Koldioxidgivare, IDS', 4250),
             'QVA-KM-COR': ('Kommunikationsmodul Modbus/BACnet, COR', 5450),
             'QVA-KM-IDS': ('Kommunikationsmodul Modbus/BACnet, IDS', 4850)}


def price_rows():
    rows = [['GILTIG-TOM', VALID_THROUGH, '', 'Prislistan gäller till och med detta datum']]
    for s in S2:
        n = 'QVA %s' % s
        rows.append(['QVA-%s' % s, '%s grundpaket: hölje, EC-fläktar och styrsystem' % n, scaled(138000, s, 0.55), ''])
        rows.append(['QVA-%s-2' % s, 'Fläkt stl 2, %s' % n, scaled(7200, s, 0.6), 'Förstärkt fläkt, tillägg till grundpaket'])
        rows.append(['QVA-%s-3' % s, 'Fläkt stl 3, %s' % n, scaled(15800, s, 0.6), 'Förstärkt fläkt, tillägg till grundpaket'])
        rows.append(['QVA-VB-%s-EL' % s, 'Elvärmare, %s' % n, scaled(9600, s, 0.6), ''])
        if s not in ('110', '200'):
            rows.append(['QVA-VB-%s-VV' % s, 'Vattenvärmare, %s' % n, scaled(11800, s, 0.6), ''])
        for code, (text, p) in ROTORS.items():
            rows.append(['QVA-%s-%s' % (code, s), '%s, %s' % (text, n), scaled(p, s, 0.6), ''])
        rows.append(['QVA-SP-%s-3' % s, 'Spjäll täthetsklass 3 med ställdon, %s' % n, scaled(4300, s, 0.5), ''])
        for cls in ('G4', 'M5', 'F7', 'F9'):
            text = 'Filter %s, %s' % (FILTER_TEXT[cls], n)
            price = scaled(FILTER_PRICE[cls], s, 0.7)
            if s == '110':
                rows.append(['QVA-F-110-%s-T' % cls, text + ' toppanslutet', price, ''])
                rows.append(['QVA-F-110-%s-S' % cls, text + ' sidoanslutet', price, ''])
            else:
                rows.append(['QVA-F-%s-%s' % (s, cls), text, price, ''])
        if s == '110':
            rows.append(['QVA-F-110-Inget-T', 'Utan filter', 0, ''])
            rows.append(['QVA-F-110-Inget-S', 'Utan filter', 0, ''])
        else:
            rows.append(['QVA-F-%s-Inget' % s, 'Utan filter', 0, ''])
        for code, (text, p, e) in ACC_SIZED.items():
            rows.append(['%s-%s' % (code, s), '%s, %s' % (text, n), scaled(p, s, e), ''])
    for code, (text, p) in ACC_FIXED.items():
        rows.append([code, text, p, ''])
    for s in S3:
        rows.append(['QVA-%s' % s, 'QVM %s grundpaket' % s, S3_BASE[s], ''])
        rows.append(['QVM-MR-%s' % s, 'Montageram, QVM %s' % s, int(round(S3_BASE[s] * 0.06, -2)), ''])
    return rows


def write(name, header, rows):
    with open(os.path.join(OUT, name), 'w', newline='', encoding='utf-8') as f:
        w = csv.writer(f, lineterminator='\n')
        w.writerow(header)
        w.writerows(rows)


def main():
    write('press_drop.csv', ['serie', 'agg_size', 'qFlow', 'G4', 'M5', 'F7', 'F9', 'SYSTEM', 'SPJALL', 'LUFTVARMARE_EL'], press_drop_rows())
    write('energi_gradtim.csv', ['TYP', 'GRADER'] + MEAN_COLS, energi_rows())
    write('lcc_gradtim.csv', ['KEY', 'NT', 'TM', 'A', 'B', 'C', 'D', 'dA', 'dB', 'dC', 'dD'], lcc_rows())
    write('price_list.csv', ['prod_kod', 'prod_text', 'prod_pris', 'prod_notering'], price_rows())


if __name__ == '__main__':
    main()
