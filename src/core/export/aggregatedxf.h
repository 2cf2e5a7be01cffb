#pragma once
// The aggregate's 3D model written as DXF (export/dxfwriter.h), as the export dialog does.
#include "drawing/aggregatemodel.h"
#include "export/dxfwriter.h"

// The model as the DXF writer takes it: kinds, faces, boxes, symbols and marker lines.
TDxfModel DxfModelOf(const TAggregateModel &model);

// Centres the model on the origin and writes it with heights upwards (model y negated).
// Throws EError when the file or a symbol cannot be written or read.
void ExportAggregateDxf(TAggregateModel &model, const QString &path);
