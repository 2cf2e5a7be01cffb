-- Display text, unit and decimals of every value of the generic project tables
-- (data_var_def.csv, maintained by hand). An empty DATA_DECIMALER (NULL) marks a text
-- value, shown as it stands. The decimals also set the rounding of the LCC results.
.import --csv --skip 1 data_var_def.csv DATA_VAR_DEF
UPDATE DATA_VAR_DEF SET DATA_DECIMALER = NULL WHERE DATA_DECIMALER = '';
