#!/usr/bin/python3
"""Walks the built system database and project template and reports every fault that
would break the program: missing part dimensions or connections, filter classes without
pressure-drop column, pressure drops that do not grow with flow, degree-hour tables that
are not monotone or lack a corner row, project columns without a label, and product codes
that the aggregates can produce but the price list does not price.

    check_sysdata.py <SysData.fdb> <ProjTemp.fdb>

Exit status 0 when the data is sound, 1 with one line per fault otherwise, 2 on bad usage.
"""
import datetime
import sqlite3
import sys

COMPACT_SERIES = 2          # the series whose sections and product codes are generated
COMPACT_TYPE = 3            # its aggregate type: unit body with included components
SMALL_SIZES = ('110', '200')  # no water heater
ROTOR_CODES = {1: 'R1', 2: 'R2', 5: 'R3'}
FILTER_NONE = 'inget'
DAMPER_IDS = (41, 42, 43, 44)
PART_IDS = (1, 2, 16, 17, 30, 36, 136)
GENERIC_TABLES = {  # project table -> surrogate key
    'DIM_DATA': 'DIM_DATA_ID', 'CALC_AGG': 'CALC_AGG_ID', 'ACC_DATA': 'ACC_ID', 'ENERGI_DATA': 'ENERGI_DATA_ID',
    'LCC_DATA': 'LCC_DATA_ID', 'ECODESIGN_DATA': 'ECODESIGN_DATA_ID', 'FAN_TYPE_DATA': 'FAN_TYPE_DATA_ID',
    'VARM_DATA': 'VARM_DATA_ID', 'KYL_DATA': 'KYL_DATA_ID', 'CALC_FAN': 'CALC_FAN_ID', 'CALC_FILTER': 'CALC_FILTER_ID',
    'CALC_VVX': 'CALC_VVX_ID', 'CALC_VARM': 'CALC_VARM_ID', 'CALC_KSPJALL': 'CALC_KSPJALL_ID', 'calc_kyl': 'CALC_KYL_ID'}
MEAN_COLS = ['MINUS3', 'MINUS2', 'MINUS1', 'NOLL'] + ['PLUS%d' % i for i in range(1, 12)]


class Checker:
    def __init__(self, sys_db, proj_db):
        self.db = sqlite3.connect('file:%s?mode=ro' % sys_db, uri=True)
        self.proj = sqlite3.connect('file:%s?mode=ro' % proj_db, uri=True)
        self.faults = []

    def fault(self, text):
        self.faults.append(text)

    def rows(self, sql, *args):
        return self.db.execute(sql, args).fetchall()

    def columns(self, db, table):
        return [r[1] for r in db.execute('PRAGMA table_info([%s])' % table)]

    def sizes(self, series=None):
        sql = 'SELECT AGG_SERIE_ID, AGG_SIZE, QMIN, QMAX, frontarea FROM agg_size'
        if series is not None:
            return self.rows(sql + ' WHERE AGG_SERIE_ID = ? ORDER BY AGG_SIZE_ID', series)
        return self.rows(sql + ' ORDER BY AGG_SERIE_ID, AGG_SIZE_ID')

    def deliveries(self, series):
        return self.rows('SELECT DEV_ID, DEV_CODE FROM delivery WHERE agg_serie_id = ? ORDER BY dev_order', series)

    def types(self, series):
        return [r[0] for r in self.rows('SELECT AGG_TYPE_ID FROM AGG_TYPE WHERE agg_serie_id = ?', series)]

    # --- catalogue ----------------------------------------------------------------------
    def check_lists(self):
        need = [('AGG_PART', 'AGG_PART_ID', PART_IDS), ('HEATER_TYPE', 'HEATER_TYPE_ID', (1, 2, 3)),
                ('styr_type', 'styr_type_id', (1, 2, 3)), ('frostskydd', 'frostskydd_id', (1,)),
                ('sound_red', 'SOUND_RED_ID', (3, 4, 9, 21)), ('ACC_GROUP', 'ACC_GROUP_ID', (1, 2))]
        for table, key, ids in need:
            have = {r[0] for r in self.rows('SELECT %s FROM %s' % (key, table))}
            for i in ids:
                if i not in have:
                    self.fault('%s: no row with %s %d' % (table, key, i))
        for dev, code in ((6, 'T'), (7, 'S')):
            if self.rows('SELECT 1 FROM delivery WHERE DEV_ID = ? AND DEV_CODE = ? AND agg_serie_id = ?', dev, code, COMPACT_SERIES) == []:
                self.fault('delivery: series %d has no delivery form %d with code "%s"' % (COMPACT_SERIES, dev, code))
        if COMPACT_TYPE not in self.types(COMPACT_SERIES):
            self.fault('AGG_TYPE: series %d has no aggregate type %d' % (COMPACT_SERIES, COMPACT_TYPE))
        vvx = [r[0] for r in self.rows('SELECT VVX_TYPE_ID FROM VVX_TYPE WHERE agg_serie_id = ?', COMPACT_SERIES)]
        for i in vvx:
            if i not in ROTOR_CODES:
                self.fault('VVX_TYPE: exchanger type %d of series %d has no rotor code' % (i, COMPACT_SERIES))
        if not self.rows('SELECT 1 FROM sound_red WHERE agg_part_id = -1'):
            self.fault('sound_red: no casing row (agg_part_id -1)')
        if len(self.rows('SELECT * FROM dba_korr')) != 1:
            self.fault('dba_korr: needs exactly one row')
        names = [r[0] for r in self.rows('SELECT FKLASS_NAMN FROM FKLASS')]
        if FILTER_NONE not in [n.lower() for n in names]:
            self.fault('FKLASS: no class "Inget"')
        dp_cols = {c.lower() for c in self.columns(self.db, 'press_drop')}
        for n in names:
            if n.lower() != FILTER_NONE and n.lower() not in dp_cols:
                self.fault('FKLASS: class name "%s" is no column of press_drop' % n)

    # --- sizes and geometry -------------------------------------------------------------
    def check_sizes(self):
        for series, in self.rows('SELECT AGG_SERIE_ID FROM AGG_SERIE'):
            sizes = self.sizes(series)
            if not sizes:
                self.fault('agg_size: series %d has no size' % series)
            for (_, size, qmin, qmax, area), nxt in zip(sizes, sizes[1:] + [None]):
                if not 0 < qmin < qmax:
                    self.fault('agg_size %s: QMIN %s and QMAX %s do not form a range' % (size, qmin, qmax))
                if nxt and not (nxt[2] < qmax and qmin < nxt[2]):
                    self.fault('agg_size %s: range does not overlap the next size %s' % (size, nxt[1]))
                # A generous filter face runs at class V1 (1.2-1.6 m/s) at the top of the range.
                if not area or not 1.2 <= qmax / area <= 3.0:
                    self.fault('agg_size %s: face velocity at QMAX %.2f m/s outside 1.2..3' % (size, qmax / area if area else 0))
                # The face area is that of the filter section less the holding frame.
                face = self.filter_face(size)
                if face is not None and abs(area - face) > 0.005 * face:
                    self.fault('agg_size %s: frontarea %.4f m2 is not the filter section\'s face %.4f m2'
                               % (size, area, face))
        lo, hi = self.rows('SELECT min(QMIN), max(QMAX) FROM agg_size WHERE AGG_SERIE_ID = ?', COMPACT_SERIES)[0]
        if lo is None or lo > 0.035 or hi < 2.2:
            self.fault('agg_size: series %d spans %s..%s m3/s, not about 0.03..2.2' % (COMPACT_SERIES, lo, hi))

    def filter_face(self, size):
        """The filter face inside the filter section (part 16), m2: its height and depth less
        a 25 mm holding frame on every side; None when the size has no filter section."""
        r = self.rows('SELECT Y, Z FROM AGG_PART_SIZE WHERE AGG_PART_ID = 16 AND AGG_SIZE = ?', size)
        if not r:
            return None
        return (r[0][0] - 50) * (r[0][1] - 50) / 1e6

    def part_size(self, part, size, dev, agg_type):
        r = self.rows('SELECT X, Y, Z, WEIGTH FROM AGG_PART_SIZE WHERE AGG_PART_ID = ? AND AGG_SIZE = ? '
                      'AND (DEV_ID = ? OR DEV_ID = 0) AND (AGG_TYPE_ID = ? OR AGG_TYPE_ID = 0)', part, size, dev, agg_type)
        return r[0] if r else None

    def check_geometry(self):
        for series, size, *_ in self.sizes():
            for dev, code in self.deliveries(series):
                for agg_type in self.types(series):
                    parts = PART_IDS if series == COMPACT_SERIES else (36, 136)
                    for part in parts:
                        dims = self.part_size(part, size, dev, agg_type)
                        if not dims or min(dims) <= 0:
                            self.fault('AGG_PART_SIZE: part %d of size %s, delivery %d, type %d has no dimensions' % (part, size, dev, agg_type))
                if series != COMPACT_SERIES:
                    continue
                body = self.part_size(17, size, dev, COMPACT_TYPE)
                conn = self.rows('SELECT * FROM QVA_CONN_PART WHERE AGG_SIZE = ? AND DEV_CODE = ?', size, code)
                if not conn:
                    self.fault('QVA_CONN_PART: no connections for size %s, delivery code %s' % (size, code))
                elif body:
                    self.check_connections(size, code, dict(zip(self.columns(self.db, 'QVA_CONN_PART'), conn[0])), body)
                if body and code == 'S':
                    box = self.rows('SELECT L, H, D, X, Z FROM roofbox WHERE agg_size = ? AND dev_code = ?', size, code)
                    if box and box[0][0] > 0 and (box[0][3] + box[0][0] > body[0] or box[0][4] + box[0][2] > body[2]):
                        self.fault('roofbox %s %s: does not fit on the unit' % (size, code))

    def check_connections(self, size, code, row, body):
        length, height, depth = body[:3]
        for n in range(1, 5):
            x, y, w, h, d = (row['%s%d' % (k, n)] for k in ('X', 'Y', 'WIDTH', 'HEIGHT', 'DEPTH'))
            h = h or w
            along, across = (length, depth) if code != 'S' else (depth, height)
            if w <= 0 or d <= 0 or x < 0 or y < 0 or x + w > along or y + h > across:
                self.fault('QVA_CONN_PART %s %s: connection %d (%d,%d %dx%d) lies outside the unit body' % (size, code, n, x, y, w, h))

    # --- pressure drops -----------------------------------------------------------------
    def check_press_drop(self):
        cols = [c for c in self.columns(self.db, 'press_drop') if c.lower() not in ('serie', 'agg_size', 'qflow')]
        filters = [n for n, in self.rows('SELECT FKLASS_NAMN FROM FKLASS') if n.lower() != FILTER_NONE]
        keys = [(s, z, qmin, qmax, cols) for s, z, qmin, qmax, _ in self.sizes()]
        keys += [(s, z + 'T', qmin, qmax, filters) for s, z, qmin, qmax, _ in self.sizes()
                 if z == '110' and 'T' in [c for _, c in self.deliveries(s)]]
        for series, key, qmin, qmax, needed in keys:
            rows = self.rows('SELECT qFlow, %s FROM press_drop WHERE serie = ? AND agg_size = ? ORDER BY qFlow' % ', '.join(cols), series, key)
            if len(rows) < 3:
                self.fault('press_drop: series %d size %s has fewer than three flows' % (series, key))
                continue
            if rows[0][0] > qmin + 1e-9 or rows[-1][0] < qmax - 1e-9:
                self.fault('press_drop: series %d size %s does not cover %s..%s m3/s' % (series, key, qmin, qmax))
            for i, col in enumerate(cols, 1):
                vals = [(r[0], r[i]) for r in rows if r[i] is not None]
                if col in needed and len(vals) != len(rows):
                    self.fault('press_drop: series %d size %s has no %s value at some flow' % (series, key, col))
                for (q0, v0), (q1, v1) in zip(vals, vals[1:]):
                    if not (q1 > q0 and v1 > v0 >= 0):
                        self.fault('press_drop: series %d size %s column %s not increasing with flow at %s m3/s' % (series, key, col, q1))
                        break

    # --- degree-hours -------------------------------------------------------------------
    def check_energi_gradtim(self):
        for typ in ('D', 'H'):
            rows = self.rows('SELECT GRADER, %s FROM ENERGI_GRADTIM WHERE TYP = ? ORDER BY GRADER' % ', '.join(MEAN_COLS), typ)
            grader = [r[0] for r in rows]
            if not grader or grader[0] > 0 or grader[-1] < 25 or grader != list(range(grader[0], grader[-1] + 1)):
                self.fault('ENERGI_GRADTIM %s: base temperatures %s are not every degree from 0 to 25' % (typ, grader[:1] + grader[-1:]))
            for g, *vals in rows:
                if any(v is None or v < 0 for v in vals) or any(b > a for a, b in zip(vals, vals[1:])):
                    self.fault('ENERGI_GRADTIM %s %d: degree-hours do not fall with the mean temperature' % (typ, g))
            for r0, r1 in zip(rows, rows[1:]):
                if any(b < a for a, b in zip(r0[1:], r1[1:])):
                    self.fault('ENERGI_GRADTIM %s %d: degree-hours do not grow with the base temperature' % (typ, r1[0]))
        d = dict((r[0], r[1:]) for r in self.rows('SELECT GRADER, %s FROM ENERGI_GRADTIM WHERE TYP = \'D\'' % ', '.join(MEAN_COLS)))
        for g, *h in self.rows('SELECT GRADER, %s FROM ENERGI_GRADTIM WHERE TYP = \'H\'' % ', '.join(MEAN_COLS)):
            if g in d and any(a > b for a, b in zip(d[g], h)):
                self.fault('ENERGI_GRADTIM %d: daytime degree-hours exceed the 24-hour ones' % g)

    def check_lcc_gradtim(self):
        for key in ('VVX', 'P', 'B'):
            rows = self.rows('SELECT NT, TM, A, B, C, D, dA, dB, dC, dD FROM LCC_GRADTIM WHERE [KEY] = ? ORDER BY NT, TM', key)
            grid = {(r[0], r[1]): r[2:] for r in rows}
            nts = sorted({r[0] for r in rows})
            tms = sorted({r[1] for r in rows})
            if not nts or nts[0] > 0 or nts[-1] <= 90:
                self.fault('LCC_GRADTIM %s: efficiencies %s do not reach from 0 to above 90 (corner rows)' % (key, nts[:1] + nts[-1:]))
            if not tms or tms[-1] <= 11 or tms[0] > 0:
                self.fault('LCC_GRADTIM %s: mean temperatures %s do not reach from 0 or below to above 11 (corner rows)' % (key, tms[:1] + tms[-1:]))
            missing = [(n, t) for n in nts for t in tms if (n, t) not in grid]
            if missing:
                self.fault('LCC_GRADTIM %s: grid rows missing, e.g. NT %d TM %d' % ((key,) + missing[0]))
                continue
            if [r[:2] for r in rows] != sorted(grid):
                self.fault('LCC_GRADTIM %s: rows are not in ascending NT and TM' % key)
            cols = range(4) if key == 'VVX' else range(1)
            for c in cols:
                name = 'ABCD'[c]
                for n in nts:
                    line = [grid[n, t][c] for t in tms]
                    if any(b > a for a, b in zip(line, line[1:])):
                        self.fault('LCC_GRADTIM %s NT %d: %s does not fall with the mean temperature' % (key, n, name))
                if key == 'VVX':
                    for t in tms:
                        line = [grid[n, t][c] for n in nts]
                        if any(b > a for a, b in zip(line, line[1:])):
                            self.fault('LCC_GRADTIM VVX TM %d: %s does not fall with the efficiency' % (t, name))
            if key == 'VVX':
                for (n, t), (a, b, c, d, *slopes) in grid.items():
                    if b > a or d > c or c < a or min(slopes) < 0 or min(a, b, c, d) < 0:
                        self.fault('LCC_GRADTIM VVX NT %d TM %d: values against the physics (B<=A, D<=C, C>=A, slopes >= 0)' % (n, t))

    # --- labels -------------------------------------------------------------------------
    def check_data_var_def(self):
        defs = {(t.lower(), n.lower()) for t, n in self.rows('SELECT DATA_TABELL, DATA_NAMN FROM DATA_VAR_DEF')}
        seen = set()
        for table, key in GENERIC_TABLES.items():
            for col in self.columns(self.proj, table):
                if col.lower() in (key.lower(), 'agg_id', 'airstream'):
                    continue
                seen.add((table.lower(), col.lower()))
                if (table.lower(), col.lower()) not in defs:
                    self.fault('DATA_VAR_DEF: no label for %s.%s' % (table, col))
        for t, n in sorted(defs - seen):
            self.fault('DATA_VAR_DEF: label for %s.%s, which the project template does not have' % (t, n))
        acc_cols = {c.upper() for c in self.columns(self.proj, 'ACC_DATA') if c.upper().startswith('ACC_ID_')}
        acc_ids = {'ACC_ID_%d' % i for i, in self.rows('SELECT DISTINCT ACC_ID FROM ACCESSORY')}
        for c in sorted(acc_ids - acc_cols):
            self.fault('ACC_DATA: no column %s for the accessory' % c)
        for c in sorted(acc_cols - acc_ids):
            self.fault('ACC_DATA: column %s has no accessory' % c)

    # --- accessories --------------------------------------------------------------------
    def locate_accessory(self, series, acc_id):
        r = self.rows('SELECT ACC_CODE, ACC_GROUP_ID, CODE1, CODE2, CODE3, CODE4 FROM ACCESSORY '
                      'WHERE ACC_ID = ? AND AGG_SERIE_ID IN (0, ?) ORDER BY rowid LIMIT 1', acc_id, series)
        return r[0] if r else None

    def check_accessories(self):
        for acc_id in DAMPER_IDS:
            if not self.locate_accessory(COMPACT_SERIES, acc_id):
                self.fault('ACCESSORY: damper %d missing for series %d' % (acc_id, COMPACT_SERIES))
        for acc_id, code2 in self.rows('SELECT ACC_ID, CODE2 FROM ACCESSORY WHERE ACC_GROUP_ID = 2'):
            if code2 not in ('COR', 'IDS'):
                self.fault('ACCESSORY %d: control accessory without package mark "COR"/"IDS" in CODE2' % acc_id)

    # --- product codes ------------------------------------------------------------------
    def product_codes(self):
        """(code, origin) of every product row the aggregates of the data can produce."""
        codes = []
        fklass = [n for n, in self.rows('SELECT FKLASS_NAMN FROM FKLASS')]
        heaters = [h for h, in self.rows('SELECT HEATER_TYPE_ID FROM HEATER_TYPE WHERE HEATER_TYPE_ID > 1')]
        vvx = [v for v, in self.rows('SELECT VVX_TYPE_ID FROM VVX_TYPE WHERE agg_serie_id = ?', COMPACT_SERIES)]
        acc_ids = [i for i, in self.rows('SELECT DISTINCT ACC_ID FROM ACCESSORY ORDER BY ACC_ID')]
        for series, size, *_ in self.sizes():
            codes.append(('QVA-' + size, 'base package'))
            for acc_id in acc_ids:
                row = self.locate_accessory(series, acc_id)
                if not row or row[1] not in (1, 2):
                    continue
                pieces = [(p or '').strip() for p in row[2:]]
                pieces = [row[0] if p == '<CODE>' else size if p == '<SIZE>' else p for p in pieces if p]
                if pieces:
                    codes.append(('-'.join(pieces), 'accessory %d' % acc_id))
            if series != COMPACT_SERIES:
                continue
            for var, in self.rows('SELECT DISTINCT fan_var FROM fan_data WHERE agg_serie = ? AND agg_size = ?', series, size):
                if str(var).isdigit() and int(var) > 1:
                    codes.append(('QVA-%s-%d' % (size, int(var)), 'fan variant'))
            for h in heaters:
                if h == 2 and size in SMALL_SIZES:
                    continue
                codes.append(('QVA-VB-%s-%s' % (size, 'VV' if h == 2 else 'EL'), 'heater type %d' % h))
            for name in fklass:
                if size == '110':
                    codes += [('QVA-F-110-%s-%s' % (name, dev), 'filter') for _, dev in self.deliveries(series)]
                else:
                    codes.append(('QVA-F-%s-%s' % (size, name), 'filter'))
            codes += [('QVA-%s-%s' % (ROTOR_CODES.get(v, 'R?'), size), 'exchanger type %d' % v) for v in vvx]
            classes = {'3'} | ({'2'} if any(t != COMPACT_TYPE for t in self.types(series)) else set())
            codes += [('QVA-SP-%s-%s' % (size, c), 'damper') for c in sorted(classes)]
        return codes

    def check_prices(self):
        prices = dict(self.rows('SELECT prod_kod, prod_pris FROM price_list'))
        for code, origin in dict(self.product_codes()).items():
            if code not in prices:
                self.fault('price_list: no row for %s (%s)' % (code, origin))
            elif prices[code] is None or prices[code] < 0:
                self.fault('price_list: %s (%s) has no price' % (code, origin))
        valid = self.rows("SELECT prod_text FROM price_list WHERE prod_kod = 'GILTIG-TOM'")
        try:
            datetime.datetime.strptime(valid[0][0], '%Y-%m-%d')
        except (IndexError, TypeError, ValueError):
            self.fault('price_list: no valid GILTIG-TOM row (YYYY-MM-DD)')

    # --- component catalogues, once they are filled -------------------------------------
    def check_catalogues(self):
        sizes = [s for _, s, *_ in self.sizes(COMPACT_SERIES)]
        if self.rows('SELECT 1 FROM fan_data LIMIT 1'):
            for s in sizes:
                if not self.rows('SELECT 1 FROM fan_data WHERE agg_serie = ? AND agg_size = ?', COMPACT_SERIES, s):
                    self.fault('fan_data: no fan for size %s' % s)
            for fid, in self.rows('SELECT fan_data_id FROM fan_data'):
                if not self.rows('SELECT 1 FROM motor_data WHERE fan_data_id = ?', fid):
                    self.fault('motor_data: no motor for fan_data_id %d' % fid)
        if self.rows('SELECT 1 FROM VVX_DATA LIMIT 1'):
            for s in sizes:
                for v, in self.rows('SELECT VVX_TYPE_ID FROM VVX_TYPE WHERE agg_serie_id = ?', COMPACT_SERIES):
                    if not self.rows('SELECT 1 FROM VVX_DATA WHERE SERIE = ? AND AGG_SIZE = ? AND VVX_TYPE_ID = ?', COMPACT_SERIES, s, v):
                        self.fault('VVX_DATA: no wheel for size %s, exchanger type %d' % (s, v))
        if self.rows('SELECT 1 FROM RE_COIL LIMIT 1'):
            for s in sizes:
                if s not in SMALL_SIZES and not self.rows('SELECT 1 FROM RE_COIL WHERE TYPE = 1 AND AGG_SERIE = ? AND AGG_SIZE = ?', COMPACT_SERIES, s):
                    self.fault('RE_COIL: no heating coil for size %s' % s)

    def run(self):
        for check in (self.check_lists, self.check_sizes, self.check_geometry, self.check_press_drop,
                      self.check_energi_gradtim, self.check_lcc_gradtim, self.check_data_var_def,
                      self.check_accessories, self.check_prices, self.check_catalogues):
            try:
                check()
            except sqlite3.Error as e:
                self.fault('%s: %s' % (check.__name__, e))
        return self.faults


def main(argv):
    if len(argv) != 3:
        print('usage: check_sysdata.py <SysData.fdb> <ProjTemp.fdb>', file=sys.stderr)
        return 2
    faults = Checker(argv[1], argv[2]).run()
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
