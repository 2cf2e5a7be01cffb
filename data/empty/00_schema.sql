-- Template of the temporary database (Data/Empty.fdb). The report producers drop and
-- create their own tables in the copy at run time; this table only makes the file a
-- valid, non-empty database.
CREATE TABLE db_info (
  app_version VARCHAR(20)
);
