-- Build-time guard: a row in this table fails the build (CHECK constraint). The full
-- data check with readable messages is tests/data/check_sysdata.py.
CREATE TEMP TABLE fault (what TEXT CHECK (what IS NULL));
-- every filter class except "Inget" must be a column of press_drop
INSERT INTO fault SELECT 'FKLASS ' || FKLASS_NAMN || ' has no press_drop column' FROM FKLASS
  WHERE lower(FKLASS_NAMN) <> 'inget'
    AND lower(FKLASS_NAMN) NOT IN (SELECT lower(name) FROM pragma_table_info('press_drop'));
-- every size needs pressure drops and, in the compact series, a unit body and connections
INSERT INTO fault SELECT 'size ' || AGG_SIZE || ' has no press_drop rows' FROM agg_size s
  WHERE NOT EXISTS (SELECT 1 FROM press_drop p WHERE p.serie = s.AGG_SERIE_ID AND p.agg_size = s.AGG_SIZE);
INSERT INTO fault SELECT 'size ' || AGG_SIZE || ' has no unit body' FROM agg_size s
  WHERE AGG_SERIE_ID = 2 AND NOT EXISTS (SELECT 1 FROM AGG_PART_SIZE b WHERE b.AGG_PART_ID = 17 AND b.AGG_SIZE = s.AGG_SIZE);
INSERT INTO fault SELECT 'size ' || AGG_SIZE || ' has no connections' FROM agg_size s
  WHERE AGG_SERIE_ID = 2 AND NOT EXISTS (SELECT 1 FROM QVA_CONN_PART c WHERE c.AGG_SIZE = s.AGG_SIZE);
DROP TABLE fault;
