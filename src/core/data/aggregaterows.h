#pragma once
// The rows one aggregate owns in a project file, table by table.

// Deletes every row of one aggregate: first its sections' tables, then its own.
void DeleteAggregatePartRows(int aggId);
void DeleteAggregateRows(int aggId);
// The tables the two functions clear, in their order.
extern const char *const AggregatePartTables[9];
extern const char *const AggregateTables[10];
