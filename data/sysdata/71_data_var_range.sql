-- The allowed range of each input value of the generic project tables (data_var_range.csv,
-- maintained by hand): what a setter accepts, inclusive. DATA_REF names "table.column" of a
-- system table whose rows the value must be an id of. Values without a row here only have to
-- be finite numbers of their column's type.
ALTER TABLE DATA_VAR_DEF ADD COLUMN DATA_MIN DOUBLE;
ALTER TABLE DATA_VAR_DEF ADD COLUMN DATA_MAX DOUBLE;
ALTER TABLE DATA_VAR_DEF ADD COLUMN DATA_REF VARCHAR(60);
CREATE TEMP TABLE var_range (DATA_TABELL TEXT, DATA_NAMN TEXT, DATA_MIN TEXT, DATA_MAX TEXT, DATA_REF TEXT);
.import --csv --skip 1 data_var_range.csv var_range
-- every range belongs to a defined value and is a real range
CREATE TEMP TABLE range_fault (what TEXT CHECK (what IS NULL));
INSERT INTO range_fault SELECT 'no DATA_VAR_DEF row for ' || r.DATA_TABELL || '.' || r.DATA_NAMN FROM var_range r
  WHERE NOT EXISTS (SELECT 1 FROM DATA_VAR_DEF d WHERE d.DATA_TABELL = r.DATA_TABELL AND d.DATA_NAMN = r.DATA_NAMN);
INSERT INTO range_fault SELECT 'empty range for ' || DATA_TABELL || '.' || DATA_NAMN FROM var_range
  WHERE DATA_MIN <> '' AND DATA_MAX <> '' AND CAST(DATA_MIN AS REAL) > CAST(DATA_MAX AS REAL);
UPDATE DATA_VAR_DEF SET
  DATA_MIN = (SELECT CASE WHEN r.DATA_MIN = '' THEN NULL ELSE CAST(r.DATA_MIN AS REAL) END FROM var_range r
              WHERE r.DATA_TABELL = DATA_VAR_DEF.DATA_TABELL AND r.DATA_NAMN = DATA_VAR_DEF.DATA_NAMN),
  DATA_MAX = (SELECT CASE WHEN r.DATA_MAX = '' THEN NULL ELSE CAST(r.DATA_MAX AS REAL) END FROM var_range r
              WHERE r.DATA_TABELL = DATA_VAR_DEF.DATA_TABELL AND r.DATA_NAMN = DATA_VAR_DEF.DATA_NAMN),
  DATA_REF = (SELECT NULLIF(r.DATA_REF, '') FROM var_range r
              WHERE r.DATA_TABELL = DATA_VAR_DEF.DATA_TABELL AND r.DATA_NAMN = DATA_VAR_DEF.DATA_NAMN);
DROP TABLE range_fault;
DROP TABLE var_range;
