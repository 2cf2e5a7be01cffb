#pragma once
// One calculated unit as an IFC 4 (ADD2 TC1) file for BIM tools: an IfcProject in millimetres
// without site or building (a product file), declaring one IfcUnitaryEquipment (AIRHANDLER)
// at the origin with its IfcUnitaryEquipmentType; the body from the 3D model (casing, roof
// box, legs and duct stubs as extruded solids or faceted breps), the service clearance in
// front of the inspection side as a body of its own ("Clearance"); four nested
// IfcDistributionPort at the duct connections; the selection's data as the schema's property
// sets (Pset_UnitaryEquipmentTypeCommon, Pset_UnitaryEquipmentTypeAirHandler,
// Pset_ManufacturerTypeInformation, Pset_DistributionPortTypeDuct), the weight as a base
// quantity, and the rest in our own set "Solvo_Selection".
//
// Axes: IFC x runs along the unit (model x), y in depth from the front, the inspection side
// (model z), z upwards (model y negated); the unit stands on z = 0 with its left end at x = 0
// and its front at y = 0. A port's z axis points out of the unit, along the duct.
//
// Checked by reading the files back with web-ifc (npm), geometry and properties.
#include "drawing/aggregatemodel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TAggregate;

struct TIfcExportInfo {
  QString ProjectName, UnitName;
  QDateTime Calculated; // when the results were calculated; invalid when not known
  QDateTime Written;    // the file's time stamp; now when invalid
};

// The file's text. The aggregate must have a size and current results (the caller checks).
QByteArray AggregateIfc(TAggregate &aggregate, const TIfcExportInfo &info);

// Writes it atomically to `path`. Throws EError when the unit cannot be drawn or the file
// cannot be written.
void ExportAggregateIfc(TAggregate &aggregate, const TIfcExportInfo &info, const QString &path);
