-- Fans and motors of the compact series.
--
-- Every unit has EC plug fans (fan type 3). Each size offers three fan variants in
-- fan_var order: 1 the standard fan of the base package, 2 and 3 stronger fans for
-- higher external pressure (priced as QVA-<size>-2 and -3). Sizes 110 and 200 take fans
-- of the EBM-Papst library (article references R3S...), the larger sizes fans of the
-- Ziehl-Abegg library (article numbers 150...); the articles and their curves are those
-- of calclibs/ebmpapst/data and calclibs/ziehlabegg/data. Size 1400 runs two fans in
-- parallel in variants 2 and 3.
--
-- k_faktor: inlet-ring factor of one fan, l/s per square root of Pa (Q = k * sqrt(dp)),
-- about 329 * D^2 for an impeller of D metres (240 m3/h for a 450 mm impeller).
-- motor_power (kW) is the rated electrical input, motor_amp the rated current, both of
-- one fan; motor_data repeats them with the maximum speed, and VOLT is the number alone
-- because the project stores the voltage as a number.
INSERT INTO fan_type (FAN_TYPE_ID, FAN_TYPE_NAME, FAN_MOTOR_TYPE, fan_order) VALUES
  (3, 'Kammarfläkt EC', 'EC', 1);

INSERT INTO fan_data (fan_data_id, agg_serie, agg_size, fan_motor_type, fan_data_name, fan_nr, fan_var, fan_count, k_faktor, motor_power, motor_amp, motor_volt) VALUES
  (11, 2, '110', 'EC', 'R3S 190 EC', 'R3S190-EC01', '1', 1, 11.9, 0.22, 1, 230),
  (12, 2, '110', 'EC', 'R3S 225 EC', 'R3S225-EC01', '2', 1, 16.7, 0.42, 1.9, 230),
  (13, 2, '110', 'EC', 'R3S 250 EC', 'R3S250-EC01', '3', 1, 20.6, 0.85, 3.9, 230),
  (21, 2, '200', 'EC', 'R3S 225 EC', 'R3S225-EC01', '1', 1, 16.7, 0.42, 1.9, 230),
  (22, 2, '200', 'EC', 'R3S 250 EC', 'R3S250-EC01', '2', 1, 20.6, 0.85, 3.9, 230),
  (23, 2, '200', 'EC', 'R3S 280 EC', 'R3S280-EC01', '3', 1, 25.8, 1, 4.6, 230),
  (31, 2, '350', 'EC', 'RPE 280 EC', '150280', '1', 1, 25.8, 1, 4.6, 230),
  (32, 2, '350', 'EC', 'RPE 315 EC', '150315', '2', 1, 32.6, 1.35, 2.1, 400),
  (33, 2, '350', 'EC', 'RPE 355 EC', '150355', '3', 1, 41.5, 2.1, 3.25, 400),
  (41, 2, '550', 'EC', 'RPE 355 EC', '150355', '1', 1, 41.5, 2.1, 3.25, 400),
  (42, 2, '550', 'EC', 'RPE 400 EC', '150400', '2', 1, 52.6, 2.5, 3.9, 400),
  (43, 2, '550', 'EC', 'RPE 450 EC', '150450', '3', 1, 66.6, 3.7, 5.75, 400),
  (51, 2, '700', 'EC', 'RPE 400 EC', '150400', '1', 1, 52.6, 2.5, 3.9, 400),
  (52, 2, '700', 'EC', 'RPE 450 EC', '150450', '2', 1, 66.6, 3.7, 5.75, 400),
  (53, 2, '700', 'EC', 'RPE 500 EC', '150500', '3', 1, 82.2, 4.3, 6.65, 400),
  (61, 2, '1000', 'EC', 'RPE 450 EC', '150450', '1', 1, 66.6, 3.7, 5.75, 400),
  (62, 2, '1000', 'EC', 'RPE 500 EC', '150500', '2', 1, 82.2, 4.3, 6.65, 400),
  (63, 2, '1000', 'EC', 'RPE 560 EC', '150560', '3', 1, 103.2, 5.9, 9.15, 400),
  (71, 2, '1400', 'EC', 'RPE 560 EC', '150560', '1', 1, 103.2, 5.9, 9.15, 400),
  (72, 2, '1400', 'EC', 'RPE 450 EC', '150450', '2', 2, 66.6, 3.7, 5.75, 400),
  (73, 2, '1400', 'EC', 'RPE 500 EC', '150500', '3', 2, 82.2, 4.3, 6.65, 400);

INSERT INTO motor_data (motor_data_id, fan_data_id, EFFEKT, AMP, MAX_VARVTAL, VOLT) VALUES
  (11, 11, 0.22, 1, 4100, '230'),
  (12, 12, 0.42, 1.9, 3700, '230'),
  (13, 13, 0.85, 3.9, 3900, '230'),
  (21, 21, 0.42, 1.9, 3700, '230'),
  (22, 22, 0.85, 3.9, 3900, '230'),
  (23, 23, 1, 4.6, 3500, '230'),
  (31, 31, 1, 4.6, 3500, '230'),
  (32, 32, 1.35, 2.1, 3200, '400'),
  (33, 33, 2.1, 3.25, 2950, '400'),
  (41, 41, 2.1, 3.25, 2950, '400'),
  (42, 42, 2.5, 3.9, 2650, '400'),
  (43, 43, 3.7, 5.75, 2400, '400'),
  (51, 51, 2.5, 3.9, 2650, '400'),
  (52, 52, 3.7, 5.75, 2400, '400'),
  (53, 53, 4.3, 6.65, 2200, '400'),
  (61, 61, 3.7, 5.75, 2400, '400'),
  (62, 62, 4.3, 6.65, 2200, '400'),
  (63, 63, 5.9, 9.15, 1950, '400'),
  (71, 71, 5.9, 9.15, 1950, '400'),
  (72, 72, 3.7, 5.75, 2400, '400'),
  (73, 73, 4.3, 6.65, 2200, '400');
