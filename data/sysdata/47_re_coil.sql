-- Water heating coils of series 2 (TYPE 1), the sizes with a water heater. The heater tries
-- a size's rows in this order and takes the first that reaches the required outlet
-- temperature, so the rows run from the smallest coil to the largest: one row with 2.5 mm
-- fins, two rows with 2.5 and 2.0 mm, three and four rows with 2.0 mm.
-- Codes as the coil library reads them: geometry 1 = 25.4 x 22 mm pattern with 9.52 mm
-- copper tubes (tubestype 1, 0.36 mm wall), fintype 1 = aluminium 0.12 mm, turbofins 0 =
-- plain fins; finspacing is the fin pitch in 0.1 mm; headervalue1/2 are the inner diameters
-- of the connections and headers (mm); length x height is the finned face (mm), height a
-- whole number of 25.4 mm tube pitches; notusedtubes leaves tubes dry so that every circuit
-- has the same number of passes; safety 5 = 5 % of the conductance held back as margin.
-- Each face fits the heater space (AGG_PART 2: length across Z, height within Y), leaving
-- room for the headers: 0.65-0.75 of the size's filter face area, 2.2 m/s at QMAX. The circuits give
-- about 1 m/s water velocity with 60/40 C water at the nominal flow.
INSERT INTO RE_COIL (TYPE, AGG_SERIE, AGG_SIZE, code, geometry, tubestype, finspacing, fintype, turbofins, headervalue1, headervalue2, notusedtubes, length, height, nrows, ncircuits, safety) VALUES
  (1, 2, '350', 'VV350-1R-25', 1, 1, 25, 1, 0, 22, 28, 1, 600, 381, 1, 2, 5),
  (1, 2, '350', 'VV350-2R-25', 1, 1, 25, 1, 0, 22, 28, 0, 600, 381, 2, 2, 5),
  (1, 2, '350', 'VV350-2R-20', 1, 1, 20, 1, 0, 22, 28, 0, 600, 381, 2, 2, 5),
  (1, 2, '350', 'VV350-3R-20', 1, 1, 20, 1, 0, 22, 28, 0, 600, 381, 3, 3, 5),
  (1, 2, '350', 'VV350-4R-20', 1, 1, 20, 1, 0, 22, 28, 0, 600, 381, 4, 4, 5),
  (1, 2, '550', 'VV550-1R-25', 1, 1, 25, 1, 0, 28, 35, 0, 800, 457, 1, 3, 5),
  (1, 2, '550', 'VV550-2R-25', 1, 1, 25, 1, 0, 28, 35, 0, 800, 457, 2, 3, 5),
  (1, 2, '550', 'VV550-2R-20', 1, 1, 20, 1, 0, 28, 35, 0, 800, 457, 2, 3, 5),
  (1, 2, '550', 'VV550-3R-20', 1, 1, 20, 1, 0, 28, 35, 0, 800, 457, 3, 6, 5),
  (1, 2, '550', 'VV550-4R-20', 1, 1, 20, 1, 0, 28, 35, 0, 800, 457, 4, 6, 5),
  (1, 2, '700', 'VV700-1R-25', 1, 1, 25, 1, 0, 28, 35, 1, 900, 533, 1, 4, 5),
  (1, 2, '700', 'VV700-2R-25', 1, 1, 25, 1, 0, 28, 35, 2, 900, 533, 2, 4, 5),
  (1, 2, '700', 'VV700-2R-20', 1, 1, 20, 1, 0, 28, 35, 2, 900, 533, 2, 4, 5),
  (1, 2, '700', 'VV700-3R-20', 1, 1, 20, 1, 0, 28, 35, 0, 900, 533, 3, 7, 5),
  (1, 2, '700', 'VV700-4R-20', 1, 1, 20, 1, 0, 28, 35, 0, 900, 533, 4, 7, 5),
  (1, 2, '1000', 'VV1000-1R-25', 1, 1, 25, 1, 0, 35, 42, 0, 1100, 610, 1, 6, 5),
  (1, 2, '1000', 'VV1000-2R-25', 1, 1, 25, 1, 0, 35, 42, 0, 1100, 610, 2, 6, 5),
  (1, 2, '1000', 'VV1000-2R-20', 1, 1, 20, 1, 0, 35, 42, 0, 1100, 610, 2, 6, 5),
  (1, 2, '1000', 'VV1000-3R-20', 1, 1, 20, 1, 0, 35, 42, 0, 1100, 610, 3, 8, 5),
  (1, 2, '1000', 'VV1000-4R-20', 1, 1, 20, 1, 0, 35, 42, 0, 1100, 610, 4, 12, 5),
  (1, 2, '1400', 'VV1400-1R-25', 1, 1, 25, 1, 0, 35, 42, 1, 1400, 737, 1, 7, 5),
  (1, 2, '1400', 'VV1400-2R-25', 1, 1, 25, 1, 0, 35, 42, 2, 1400, 737, 2, 8, 5),
  (1, 2, '1400', 'VV1400-2R-20', 1, 1, 20, 1, 0, 35, 42, 2, 1400, 737, 2, 8, 5),
  (1, 2, '1400', 'VV1400-3R-20', 1, 1, 20, 1, 0, 35, 42, 3, 1400, 737, 3, 12, 5),
  (1, 2, '1400', 'VV1400-4R-20', 1, 1, 20, 1, 0, 35, 42, 4, 1400, 737, 4, 16, 5);
