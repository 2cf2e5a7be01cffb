-- Sound reductions and A-weighting, octave bands 63 .. 8000 Hz, dB.
--
-- Row with agg_part_id -1: insertion loss of the casing (50 mm double-skin panel with
-- mineral wool), applied to the fan's inlet-side sound to give the sound to the
-- surroundings. Rows summed by SOUND_RED_ID for the duct sides of a compact unit:
--   outdoor-air duct: 4 + 9, extract-air duct: 3 + 9, supply-air duct: 21 (not with an
--   electric heater, whose open coil does not damp), exhaust-air duct: none.
INSERT INTO sound_red (SOUND_RED_ID, agg_part_id, SOUND_RED_NAME, F63, F125, F250, F500, F1000, F2000, F4000, F8000) VALUES
  (1,  -1, 'Hölje 50 mm',                     -8, -12, -17, -23, -28, -32, -35, -37),
  (3,  16, 'Frånluftsfilter och inlopp',       -1,  -2,  -3,  -4,  -5,  -5,  -5,  -5),
  (4,  16, 'Uteluftsfilter och inlopp',        -1,  -2,  -3,  -4,  -5,  -5,  -5,  -5),
  (9,  30, 'Roterande värmeväxlare',           -1,  -1,  -2,  -3,  -4,  -5,  -6,  -6),
  (21,  2, 'Vattenbatteri och utloppskammare', -1,  -2,  -3,  -4,  -4,  -4,  -4,  -4);

-- A-weighting (IEC 61672) at the octave-band centre frequencies.
INSERT INTO dba_korr (F63, F125, F250, F500, F1000, F2000, F4000, F8000) VALUES
  (-26.2, -16.1, -8.6, -3.2, 0, 1.2, 1.0, -1.1);
