-- Accessory groups and accessories.
--
-- Group 1: general accessories of the QVA series; group 2: control accessories, only
-- available with the control package named in CODE2 (styr_type 1 "COR", 2 "IDS");
-- group 3: the four duct dampers, made into sections by the aggregate (value 0 none,
-- 1 tightness class 2, 2 tightness class 3). Every ACC_ID has a column ACC_ID_<id> in the
-- project table ACC_DATA.
-- Product code: the trimmed, non-empty pieces CODE1..CODE4 joined with "-", where
-- "<CODE>" stands for ACC_CODE and "<SIZE>" for the unit size (QVA-LD-550).
-- MAX_COUNT 1: chosen or not; above 1: a count. DEFAULT: the preset of a new unit.

INSERT INTO ACC_GROUP (ACC_GROUP_ID, ACC_GROUP_TEXT) VALUES
  (1, 'Generella tillbehör'),
  (2, 'Styrtillbehör'),
  (3, 'Spjäll');

INSERT INTO ACCESSORY (ACC_ID, ACC_CODE, AGG_SERIE_ID, ACC_NAME, ACC_GROUP_ID, MAX_COUNT, [DEFAULT], CODE1, CODE2, CODE3, CODE4) VALUES
  (1,  'QVA-FS',  2, 'Extra filtersats',                      1, 5, 0, '<CODE>', '<SIZE>', '', ''),
  (2,  'QVA-TH',  2, 'Takhuv',                                1, 1, 0, '<CODE>', '<SIZE>', '', ''),
  (3,  'QVA-YG',  2, 'Ytterväggsgaller',                       1, 2, 0, '<CODE>', '<SIZE>', '', ''),
  (4,  'QVA-LD',  2, 'Kanalljuddämpare',                      1, 4, 0, '<CODE>', '<SIZE>', '', ''),
  (5,  'QVA-ST',  2, 'Stativ',                                1, 1, 0, '<CODE>', '<SIZE>', '', ''),
  (6,  'QVA-VD',  2, 'Vibrationsdämpare',                     1, 1, 0, '<CODE>', '', '', ''),
  (7,  'QVA-FA',  2, 'Flexibel anslutning',                   1, 4, 0, '<CODE>', '<SIZE>', '', ''),
  (8,  'QVA-SB',  2, 'Säkerhetsbrytare',                      1, 1, 1, '<CODE>', '', '', ''),
  (9,  'QVA-VS',  2, 'Väderskydd för utomhusplacering',       1, 1, 0, '<CODE>', '<SIZE>', '', ''),
  (10, 'QVA-FV',  2, 'Filtervakt',                            1, 2, 0, '<CODE>', '', '', ''),
  (41, 'SP-UL',   0, 'Uteluftsspjäll',                        3, 2, 0, '', '', '', ''),
  (42, 'SP-TL',   0, 'Tilluftsspjäll',                        3, 2, 0, '', '', '', ''),
  (43, 'SP-FL',   0, 'Frånluftsspjäll',                       3, 2, 0, '', '', '', ''),
  (44, 'SP-AL',   0, 'Avluftsspjäll',                         3, 2, 0, '', '', '', ''),
  (50, 'QVA-RG',  2, 'Rumsgivare',                            2, 1, 1, '<CODE>', 'COR', '', ''),
  (51, 'QVA-RG',  2, 'Rumsgivare',                            2, 1, 1, '<CODE>', 'IDS', '', ''),
  (52, 'QVA-CO2', 2, 'Koldioxidgivare',                       2, 4, 0, '<CODE>', 'COR', '', ''),
  (53, 'QVA-CO2', 2, 'Koldioxidgivare',                       2, 4, 0, '<CODE>', 'IDS', '', ''),
  (54, 'QVA-KM',  2, 'Kommunikationsmodul Modbus/BACnet',     2, 1, 0, '<CODE>', 'COR', '', ''),
  (55, 'QVA-KM',  2, 'Kommunikationsmodul Modbus/BACnet',     2, 1, 0, '<CODE>', 'IDS', '', ''),
  (60, 'QVM-MR',  3, 'Montageram',                            1, 1, 0, '<CODE>', '<SIZE>', '', '');
