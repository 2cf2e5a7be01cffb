-- Series, aggregate types, delivery forms and the choice lists.
--
-- Series 2 "QVA" is the compact series: one aggregate type (3, the unit body with
-- included filters, EC fans, rotary wheel and heater), top- or side-connected.
-- Series 3 "QVM" is a modular series kept so that the rules for other series can be
-- seen: supply-only (1) and supply/extract (2) units, no generated sections.

INSERT INTO AGG_SERIE (AGG_SERIE_ID, AGG_SERIE_NAME) VALUES
  (2, 'QVA'),
  (3, 'QVM');

INSERT INTO AGG_TYPE (AGG_TYPE_ID, AGG_TYPE_NAME, agg_serie_id) VALUES
  (1, 'Tilluftsaggregat', 3),
  (2, 'Till- och frånluftsaggregat', 3),
  (3, 'Kompaktaggregat', 2);

-- Delivery forms, listed per series in dev_order.
INSERT INTO delivery (DEV_ID, DEV_NAME, DEV_CODE, agg_serie_id, dev_order) VALUES
  (2, 'Standardutförande', 'N', 3, 1),
  (3, 'Utomhusutförande', 'U', 3, 2),
  (6, 'Toppanslutet', 'T', 2, 1),
  (7, 'Sidoanslutet', 'S', 2, 2);

-- Rotary wheels of series 2; the product code's rotor code is R1, R2, R3 for types 1, 2, 5.
INSERT INTO VVX_TYPE (VVX_TYPE_ID, VVX_NAME, agg_serie_id) VALUES
  (1, 'Roterande VVX standard', 2),
  (2, 'Roterande VVX hög verkn.grad', 2),
  (5, 'Roterande VVX lågt tryckfall', 2);

-- HEATER_CODE is the last letter of the type designation (QVA 550 TE).
INSERT INTO HEATER_TYPE (HEATER_TYPE_ID, HEATER_TYPE, HEATER_CODE) VALUES
  (1, 'Ingen värmare', 'X'),
  (2, 'Vattenvärmare', 'V'),
  (3, 'Elvärmare', 'E');

INSERT INTO COOLER_TYPE (COOLER_TYPE_ID, COOLER_TYPE_NAME) VALUES
  (1, 'Ingen'),
  (2, 'Vatten'),
  (3, 'DX');

-- Filter classes (EN 779 names; ISO 16890: G4 coarse 60 %, M5 ePM10 50 %, F7 ePM1 55 %,
-- F9 ePM1 80 %). New QVA units get supply F7 (3) and extract M5 (1); the extract side of
-- a supply-only unit gets 5, "Inget" (no filter).
INSERT INTO FKLASS (FKLASS_ID, FKLASS_NAMN, END_PRESS_DROP) VALUES
  (1, 'M5', 150),
  (2, 'G4', 100),
  (3, 'F7', 150),
  (4, 'F9', 200),
  (5, 'Inget', 0);

INSERT INTO spjall_type (SPJALL_TYPE_ID, SPJALL_TYPE_NAME) VALUES
  (1, 'Inget spjäll'),
  (2, 'Täthetsklass 2'),
  (3, 'Täthetsklass 3');

-- 1 and 2 are the two control packages (their accessories carry CODE2 "COR" or "IDS").
INSERT INTO styr_type (styr_type_id, styr_type_name, styr_type_order) VALUES
  (1, 'Styrpaket COR', 1),
  (2, 'Styrpaket IDS', 2),
  (3, 'Utan styrpaket', 3);

INSERT INTO frostskydd (frostskydd_id, frostskydd) VALUES
  (1, 'Vatten'),
  (2, 'Etylenglykol'),
  (3, 'Propylenglykol');
