-- Sizes, part catalogue, part dimensions, duct connections and roof boxes.
--
-- Series 2 sizes are named after their nominal flow in l/s. QMIN/QMAX (m3/s) overlap as
-- in real series (neighbouring ranges share 62-83 % of the smaller range); frontarea (m2)
-- is the filter face area: the filter section's height x depth (part 16 below) less a
-- 25 mm holding frame on every side, giving 1.4-1.7 m/s at QMAX (EN 13053 class V1 at
-- the top of the range). data/tools/generate.py computes the same areas.

INSERT INTO agg_size (AGG_SIZE_ID, AGG_SERIE_ID, AGG_SIZE, QMIN, QMAX, frontarea) VALUES
  (1, 2, '110', 0.03, 0.16, 0.1175),
  (2, 2, '200', 0.08, 0.28, 0.2013),
  (3, 2, '350', 0.14, 0.50, 0.3488),
  (4, 2, '550', 0.22, 0.80, 0.5022),
  (5, 2, '700', 0.32, 1.05, 0.6581),
  (6, 2, '1000', 0.45, 1.50, 0.9398),
  (7, 2, '1400', 0.65, 2.30, 1.3795),
  (11, 3, 'M06', 0.15, 0.60, 0.260),
  (12, 3, 'M10', 0.30, 1.00, 0.420),
  (13, 3, 'M16', 0.50, 1.60, 0.680),
  (14, 3, 'M25', 0.80, 2.50, 1.050);

-- Part catalogue. The unit body (17) is the one section of a compact unit; the other
-- parts lie inside it (fan 1, heater 2, filter 16, wheel 30) or at its connections
-- (dampers 36; 136 is the second damper id). The body is of double height, so that the
-- drawing places it at the origin; its symbol gets "_t_vb"/"_s_vb" (and "_110_200") added.
INSERT INTO AGG_PART (AGG_PART_ID, AGG_PART_NAME, SYMBOL, FLIP_IMG_HORI, FLIP_IMG_VERT, HAS_CASING, AGG_TYPE_ID, IS_2_HOJD, palette_order) VALUES
  (1, 'Fläkt', 'flakt.wmf', 1, 0, 0, 3, 0, 3),
  (2, 'Luftvärmare', 'varmare.wmf', 1, 0, 0, 3, 0, 5),
  (16, 'Filter', 'filter.wmf', 0, 0, 0, 3, 0, 2),
  (17, 'Aggregatdel', 'body.wmf', 1, 0, 1, 3, 1, 1),
  (30, 'Roterande värmeväxlare', 'rotor.wmf', 0, 0, 0, 3, 0, 4),
  (36, 'Spjäll', 'spjall.wmf', 1, 0, 0, 0, 0, 6),
  (136, 'Spjäll', 'spjall.wmf', 1, 0, 0, 0, 0, 7);

-- Dimensions in mm (X length along the air path, Y height, Z depth) and weight in kg.
-- The unit body has a row per delivery form (6 top-connected, 7 side-connected with roof
-- box); its weight includes every included component. Included parts carry their own
-- inner dimensions; dampers: X is the damper length, Y and Z its duct size.
INSERT INTO AGG_PART_SIZE (AGG_PART_ID, AGG_SIZE, DEV_ID, AGG_TYPE_ID, X, Y, Z, WEIGTH) VALUES
  (17, '110', 6, 3, 1200, 720, 620, 145),
  (17, '110', 7, 3, 1200, 720, 620, 155),
  (16, '110', 0, 0, 250, 300, 520, 4),
  (1, '110', 0, 0, 290, 320, 520, 16),
  (30, '110', 0, 0, 300, 600, 540, 35),
  (2, '110', 0, 0, 250, 300, 520, 10),
  (36, '110', 0, 0, 200, 200, 200, 5),
  (136, '110', 0, 0, 200, 200, 200, 5),
  (17, '200', 6, 3, 1450, 880, 760, 205),
  (17, '200', 7, 3, 1450, 880, 760, 215),
  (16, '200', 0, 0, 250, 380, 660, 5),
  (1, '200', 0, 0, 350, 400, 660, 19),
  (30, '200', 0, 0, 300, 760, 680, 43),
  (2, '200', 0, 0, 250, 380, 660, 12),
  (36, '200', 0, 0, 200, 250, 250, 6),
  (136, '200', 0, 0, 200, 250, 250, 6),
  (17, '350', 6, 3, 1800, 1150, 900, 360),
  (17, '350', 7, 3, 1800, 1150, 900, 380),
  (16, '350', 0, 0, 250, 515, 800, 6),
  (1, '350', 0, 0, 430, 535, 800, 24),
  (30, '350', 0, 0, 300, 1030, 820, 56),
  (2, '350', 0, 0, 250, 515, 800, 14),
  (36, '350', 0, 0, 200, 315, 315, 7),
  (136, '350', 0, 0, 200, 315, 315, 7),
  (17, '550', 6, 3, 2100, 1300, 1080, 500),
  (17, '550', 7, 3, 2100, 1300, 1080, 525),
  (16, '550', 0, 0, 350, 590, 980, 8),
  (1, '550', 0, 0, 500, 610, 980, 30),
  (30, '550', 0, 0, 300, 1180, 1000, 74),
  (2, '550', 0, 0, 250, 590, 980, 18),
  (36, '550', 0, 0, 250, 300, 600, 8),
  (136, '550', 0, 0, 250, 300, 600, 8),
  (17, '700', 6, 3, 2350, 1450, 1220, 640),
  (17, '700', 7, 3, 2350, 1450, 1220, 670),
  (16, '700', 0, 0, 350, 665, 1120, 9),
  (1, '700', 0, 0, 560, 685, 1120, 36),
  (30, '700', 0, 0, 300, 1330, 1140, 91),
  (2, '700', 0, 0, 250, 665, 1120, 21),
  (36, '700', 0, 0, 250, 350, 700, 10),
  (136, '700', 0, 0, 250, 350, 700, 10),
  (17, '1000', 6, 3, 2650, 1700, 1420, 840),
  (17, '1000', 7, 3, 2650, 1700, 1420, 880),
  (16, '1000', 0, 0, 350, 790, 1320, 12),
  (1, '1000', 0, 0, 640, 810, 1320, 46),
  (30, '1000', 0, 0, 300, 1580, 1340, 118),
  (2, '1000', 0, 0, 250, 790, 1320, 27),
  (36, '1000', 0, 0, 250, 400, 800, 12),
  (136, '1000', 0, 0, 250, 400, 800, 12),
  (17, '1400', 6, 3, 2950, 2000, 1700, 1120),
  (17, '1400', 7, 3, 2950, 2000, 1700, 1170),
  (16, '1400', 0, 0, 350, 940, 1600, 16),
  (1, '1400', 0, 0, 710, 960, 1600, 64),
  (30, '1400', 0, 0, 300, 1880, 1620, 168),
  (2, '1400', 0, 0, 250, 940, 1600, 36),
  (36, '1400', 0, 0, 250, 500, 1000, 16),
  (136, '1400', 0, 0, 250, 500, 1000, 16),
  (36, 'M06', 0, 0, 200, 400, 400, 9),
  (136, 'M06', 0, 0, 200, 400, 400, 9),
  (36, 'M10', 0, 0, 250, 300, 600, 8),
  (136, 'M10', 0, 0, 250, 300, 600, 8),
  (36, 'M16', 0, 0, 250, 400, 800, 12),
  (136, 'M16', 0, 0, 250, 400, 800, 12),
  (36, 'M25', 0, 0, 250, 500, 1000, 16),
  (136, 'M25', 0, 0, 250, 500, 1000, 16);

-- Duct connections, mm. Connection 1 supply, 2 extract, 3 exhaust, 4 outdoor air.
-- Round spigots (HEIGHT 0, WIDTH = diameter) up to size 350, rectangular from 550.
-- "T" (top-connected): the four stand in a row on the roof, X along the length from the
-- unit end, WIDTH along the length, Y/HEIGHT across the depth (centred), DEPTH = stub height.
-- "S" (side-connected): two per end, one per deck; X/WIDTH across the depth (centred),
-- Y/HEIGHT vertical: supply and outdoor in the lower deck, extract and exhaust in the upper.
-- Duct velocity at QMAX 4.3-6.4 m/s. Size 1400's positions are fixed like the others'.
INSERT INTO QVA_CONN_PART (AGG_SIZE, DEV_CODE, X1, Y1, WIDTH1, HEIGHT1, DEPTH1, X2, Y2, WIDTH2, HEIGHT2, DEPTH2, X3, Y3, WIDTH3, HEIGHT3, DEPTH3, X4, Y4, WIDTH4, HEIGHT4, DEPTH4, ESTIMATED) VALUES
  ('110', 'T', 80, 210, 200, 0, 60, 360, 210, 200, 0, 60, 640, 210, 200, 0, 60, 920, 210, 200, 0, 60, 0),
  ('110', 'S', 210, 440, 200, 0, 60, 210, 80, 200, 0, 60, 210, 80, 200, 0, 60, 210, 440, 200, 0, 60, 0),
  ('200', 'T', 90, 255, 250, 0, 60, 430, 255, 250, 0, 60, 770, 255, 250, 0, 60, 1110, 255, 250, 0, 60, 0),
  ('200', 'S', 255, 535, 250, 0, 60, 255, 95, 250, 0, 60, 255, 95, 250, 0, 60, 255, 535, 250, 0, 60, 0),
  ('350', 'T', 108, 292, 315, 0, 60, 531, 292, 315, 0, 60, 954, 292, 315, 0, 60, 1377, 292, 315, 0, 60, 0),
  ('350', 'S', 292, 705, 315, 0, 60, 292, 130, 315, 0, 60, 292, 130, 315, 0, 60, 292, 705, 315, 0, 60, 0),
  ('550', 'T', 180, 240, 300, 600, 40, 660, 240, 300, 600, 40, 1140, 240, 300, 600, 40, 1620, 240, 300, 600, 40, 0),
  ('550', 'S', 240, 825, 600, 300, 40, 240, 175, 600, 300, 40, 240, 175, 600, 300, 40, 240, 825, 600, 300, 40, 0),
  ('700', 'T', 190, 260, 350, 700, 40, 730, 260, 350, 700, 40, 1270, 260, 350, 700, 40, 1810, 260, 350, 700, 40, 0),
  ('700', 'S', 260, 912, 700, 350, 40, 260, 187, 700, 350, 40, 260, 187, 700, 350, 40, 260, 912, 700, 350, 40, 0),
  ('1000', 'T', 210, 310, 400, 800, 40, 820, 310, 400, 800, 40, 1430, 310, 400, 800, 40, 2040, 310, 400, 800, 40, 0),
  ('1000', 'S', 310, 1075, 800, 400, 40, 310, 225, 800, 400, 40, 310, 225, 800, 400, 40, 310, 1075, 800, 400, 40, 0),
  ('1400', 'T', 190, 350, 500, 1000, 40, 880, 350, 500, 1000, 40, 1570, 350, 500, 1000, 40, 2260, 350, 500, 1000, 40, 0),
  ('1400', 'S', 350, 1250, 1000, 500, 40, 350, 250, 1000, 500, 40, 350, 250, 1000, 500, 40, 350, 1250, 1000, 500, 40, 0);

-- Roof box of the side-connected units (mm): length, height, depth, distance from the unit
-- end (X) and from the front (Z). Top-connected units carry the control in the body.
INSERT INTO roofbox (agg_size, dev_code, L, H, D, X, Z) VALUES
  ('110', 'S', 400, 150, 300, 100, 100),
  ('200', 'S', 450, 150, 350, 100, 120),
  ('350', 'S', 600, 250, 400, 150, 150),
  ('550', 'S', 700, 300, 450, 150, 180),
  ('700', 'S', 800, 300, 500, 150, 200),
  ('1000', 'S', 800, 300, 500, 150, 250),
  ('1400', 'S', 900, 350, 600, 150, 300);
