-- Rotary wheels of series 2 per size and exchanger type (1 standard, 2 high efficiency,
-- 5 low pressure drop). All are aluminium condensation rotors "ST1", 12 rpm, sized for a face
-- velocity of about 1.9 m/s at the size's nominal flow and under 3.1 m/s at QMAX; every
-- wheel fits the wheel cassette of its size (AGG_PART 30, Y x Z).
-- Codes as the wheel library reads them: WAVE_HEIGHT X 1.4, S 1.6, L 1.8, M 2.0, N 2.2,
-- H 2.5 mm; WHEEL_DEPTH L 200, N 250 mm; WHEEL_CONSTR W one-piece, S segmented.
-- Standard L/L, high efficiency L wave in the deeper N matrix, low pressure drop N/L.
INSERT INTO VVX_DATA (SERIE, AGG_SIZE, VVX_TYPE_ID, ROTOR_TYPE, ROTOR_DIAM, WAVE_HEIGHT, WHEEL_DEPTH, WHEEL_CONSTR) VALUES
  (2, '110', 1, 'ST1', 400, 'L', 'L', 'W'),
  (2, '110', 2, 'ST1', 400, 'L', 'N', 'W'),
  (2, '110', 5, 'ST1', 400, 'N', 'L', 'W'),
  (2, '200', 1, 'ST1', 550, 'L', 'L', 'W'),
  (2, '200', 2, 'ST1', 550, 'L', 'N', 'W'),
  (2, '200', 5, 'ST1', 550, 'N', 'L', 'W'),
  (2, '350', 1, 'ST1', 700, 'L', 'L', 'W'),
  (2, '350', 2, 'ST1', 700, 'L', 'N', 'W'),
  (2, '350', 5, 'ST1', 700, 'N', 'L', 'W'),
  (2, '550', 1, 'ST1', 900, 'L', 'L', 'W'),
  (2, '550', 2, 'ST1', 900, 'L', 'N', 'W'),
  (2, '550', 5, 'ST1', 900, 'N', 'L', 'W'),
  (2, '700', 1, 'ST1', 1000, 'L', 'L', 'W'),
  (2, '700', 2, 'ST1', 1000, 'L', 'N', 'W'),
  (2, '700', 5, 'ST1', 1000, 'N', 'L', 'W'),
  (2, '1000', 1, 'ST1', 1200, 'L', 'L', 'W'),
  (2, '1000', 2, 'ST1', 1200, 'L', 'N', 'W'),
  (2, '1000', 5, 'ST1', 1200, 'N', 'L', 'W'),
  (2, '1400', 1, 'ST1', 1450, 'L', 'L', 'S'),
  (2, '1400', 2, 'ST1', 1450, 'L', 'N', 'S'),
  (2, '1400', 5, 'ST1', 1450, 'N', 'L', 'S');
