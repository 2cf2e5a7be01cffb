/*
 * Turns one unit into the text of an IFC file by adding entities to a step file and handing their
 * integer ids on to the entities that refer to them. The constructor lays the unit out, builds its
 * 3D model and finds the extremes that move model coordinates to the file's axes. Build then adds
 * units and contexts first, because geometry and properties read their ids from member fields that
 * start as 0. The shape follows, then the unit that uses it, its ports and property sets, and last
 * the type and the relations.
 */
#include "export/aggregateifc.h"

#include "calc/ecodesign.h"
#include "calc/electrical.h"
#include "calc/unitclasses.h"
#include "data/datamodule.h"
#include "data/lookups.h"
#include "drawing/aggregatelayout.h"
#include "export/stepfile.h"
#include "model/aggregate.h"
#include "model/aggregatepart.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/outputfile.h"
#include "sys/sysfunc.h"
#include "sys/systemerror.h"
#include "sys/translate.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Step;

namespace {

// In Hz, for the property names. The index also gives the data column, whose number is one higher:
// index 2 is 250 Hz and column suffix 3.
constexpr int OctaveBands[8] = {63, 125, 250, 500, 1000, 2000, 4000, 8000};
// The inspection space with a built-in control package (the drawing's note says so).
constexpr double MinClearanceWithControls = 1200;

// Holds points and directions alike. The axes depend on the place of use: Cylinder first gathers
// its circle centres here in model coordinates and converts them afterwards.
struct TPoint3 {
  double x = 0, y = 0, z = 0;
};

// One property of a set: its name and its value already encoded (a typed value), with the
// unit entity when the value's measure has no unit of the project's.
struct TProperty {
  QString Name;
  QString Value;
  // The id of a unit entity. 0 stands for none and is written as null, which leaves the value in
  // the project's unit for its measure.
  int Unit = 0;
  // When this is filled, PropertySet writes an enumerated value and ignores Value and Unit.
  QStringList Enumeration; // an enumerated value when not empty
};

// Build appends to F and nothing clears it, so an object is good for one Build. Both the aggregate
// and the export info are kept as references and must outlive the builder.
class TIfcBuilder {
public:
  TIfcBuilder(TAggregate &aggregate, const TIfcExportInfo &info);
  QByteArray Build();

private:
  // -- geometry helpers
  int Point(const TPoint3 &p) { return F.Add("IFCCARTESIANPOINT", {List({Real(p.x), Real(p.y), Real(p.z)})}); }
  int Direction(const TPoint3 &d) { return F.Add("IFCDIRECTION", {List({Real(d.x), Real(d.y), Real(d.z)})}); }
  // An id of 0 leaves a direction out, and the IFC defaults (z up, x along) then apply. IFC 4
  // wants both directions or neither, so pass them together.
  int Placement(const TPoint3 &at, int axis = 0, int refDirection = 0) {
    return F.Add("IFCAXIS2PLACEMENT3D",
                 {Ref(Point(at)), axis ? Ref(axis) : Null, refDirection ? Ref(refDirection) : Null});
  }
  // Model millimetres (x along, y down, z in depth) to the file's axes.
  TPoint3 ToIfc(double x, double y, double z) const { return {x - FMinX, z - FMinZ, FMaxY - y}; }
  // The input is the project, the unit and the element text, not a counter, so it does not depend
  // on the order in which entities are added. Renaming the project or the unit changes the input
  // for all ids.
  QString Guid(const QString &element) const {
    return String(IfcGuid(FInfo.ProjectName + '\n' + FInfo.UnitName + '\n' + element));
  }

  void Units();
  void Contexts();
  int Box(double x, double y, double z, double l, double h, double d); // model box, an extrusion upwards
  int Cylinder(const TModelPart &part);
  int Brep(const TModelPart &part);
  // Returns the item it was given, not the style entity, so that a call can be wrapped around the
  // making of a solid.
  int Styled(int item, int style) {
    F.Add("IFCSTYLEDITEM", {Ref(item), List({Ref(style)}), Null});
    return item;
  }
  int SurfaceStyle(const QString &name, double r, double g, double b, double transparency);
  int Representation();
  void Ports(int unit, int unitPlacement);
  // The schema's type sets (for the type) and our own on the unit; returns the type's sets.
  std::vector<int> PropertySets(int unit);
  int PropertySet(const QString &name, const std::vector<TProperty> &props);

  // -- property helpers
  void AddField(std::vector<TProperty> &props, const QString &name, const TDataList *list, const char *key,
                const QString &measure, double scale = 1, int unit = 0);
  static TProperty Label(const QString &name, const QString &text) {
    return {name, Typed("IFCLABEL", String(text)), 0, {}};
  }
  // The value is encoded as it stands. With no unit given, it must already be in the project's
  // unit for that measure, such as mm for a length or kW for a power.
  static TProperty Measure(const QString &name, const QString &measure, double value, int unit = 0) {
    return {name, Typed(measure, Real(value)), unit, {}};
  }

  TAggregate &FAgg;
  const TIfcExportInfo &FInfo;
  TStepFile F;
  TAggregateLayout FLayout;
  TAggregateModel FModel;
  double FMinX = 0, FMinZ = 0, FMaxY = 0;
  // Ids of entities shared by many others, set by Contexts. They are 0 until then, so no geometry
  // can be added before it has run.
  int FOrigin = 0, FWorld = 0, FUp = 0, FAlongX = 0, FProfileOrigin = 0;
  int FModelContext = 0, FBodyContext = 0, FClearanceContext = 0;
  int FUnits = 0, FSfpUnit = 0, FSfpIntUnit = 0;
};

TIfcBuilder::TIfcBuilder(TAggregate &aggregate, const TIfcExportInfo &info)
    : FAgg(aggregate), FInfo(info),
      F(TStepHeader{QStringLiteral("ViewDefinition [DesignTransferView]"), info.UnitName + ".ifc",
                    info.Written.isValid() ? info.Written : QDateTime::currentDateTime(), QString(), QString(),
                    TConfig::GetApplicationName() + ' ' + TConfig::GetApplicationVersion(), QStringLiteral("IFC4")}) {
  // The layout is checked before the model is built from it, so a unit without a size ends here
  // with an error and no entity is written.
  FLayout = LayoutAggregate(aggregate);
  if (!FLayout.Valid) throw EError(Tr("Aggregatet har ingen storlek och kan inte ritas."));
  BuildAggregateModel(FLayout, FModel);
  // The start values are the opposite extremes, so the first part replaces them. FMaxY needs
  // lowest(), as min() is the smallest positive double. Since model y grows downwards, FMaxY is
  // the floor: a part at y 100 with height 800 gives 900.
  FMinX = FMinZ = std::numeric_limits<double>::max();
  FMaxY = std::numeric_limits<double>::lowest();
  for (int i = 0; i < FModel.PartCount(); ++i) {
    const TModelPart &p = *FModel.GetParts(i);
    FMinX = std::min(FMinX, p.GetPosition(0));
    FMinZ = std::min(FMinZ, p.GetPosition(2));
    FMaxY = std::max(FMaxY, p.GetPosition(1) + p.GetSize(1));
  }
}

// Adds the project's units and the two for specific fan power. Values elsewhere are written
// without a unit of their own unless they carry one, so a change of prefix here changes the
// meaning of each number of that measure.
void TIfcBuilder::Units() {
  auto si = [&](const char *type, const QString &prefix, const char *name) {
    // The dimensions of an SI unit are a derived attribute in the schema and must be marked as
    // such, not left null. An empty prefix, on the other hand, is written as null.
    return F.Add("IFCSIUNIT", {Derived, Enum(type), prefix.isEmpty() ? Null : Enum(prefix), Enum(name)});
  };
  const int mm = si("LENGTHUNIT", "MILLI", "METRE");
  const int m2 = si("AREAUNIT", "", "SQUARE_METRE");
  const int m3 = si("VOLUMEUNIT", "", "CUBIC_METRE");
  const int kg = si("MASSUNIT", "KILO", "GRAM");
  const int rad = si("PLANEANGLEUNIT", "", "RADIAN");
  const int s = si("TIMEUNIT", "", "SECOND");
  const int pa = si("PRESSUREUNIT", "", "PASCAL");
  const int kw = si("POWERUNIT", "KILO", "WATT");
  const int celsius = si("THERMODYNAMICTEMPERATUREUNIT", "", "DEGREE_CELSIUS");
  const int ampere = si("ELECTRICCURRENTUNIT", "", "AMPERE");
  const int volt = si("ELECTRICVOLTAGEUNIT", "", "VOLT");
  const int hz = si("FREQUENCYUNIT", "", "HERTZ");
  // Derived units are built of metres, not of the millimetres lengths are given in.
  const int metre = si("LENGTHUNIT", "", "METRE");
  const int watt = si("POWERUNIT", "", "WATT");
  // One factor of a derived unit, a base unit raised to a power. Volume flow is metre to the power
  // 3 times second to the power -1, that is m³/s.
  auto element = [&](int unit, int exponent) { return F.Add("IFCDERIVEDUNITELEMENT", {Ref(unit), Integer(exponent)}); };
  const int flow =
      F.Add("IFCDERIVEDUNIT", {Refs({element(metre, 3), element(s, -1)}), Enum("VOLUMETRICFLOWRATEUNIT"), Null});
  const int velocity =
      F.Add("IFCDERIVEDUNIT", {Refs({element(metre, 1), element(s, -1)}), Enum("LINEARVELOCITYUNIT"), Null});
  // Specific fan power, power per volume flow: kW/(m³/s) for SFPv, W/(m³/s) for SFPint.
  FSfpUnit = F.Add("IFCDERIVEDUNIT", {Refs({element(kw, 1), element(metre, -3), element(s, 1)}), Enum("USERDEFINED"),
                                      String("kW/(m3/s)")});
  FSfpIntUnit = F.Add("IFCDERIVEDUNIT", {Refs({element(watt, 1), element(metre, -3), element(s, 1)}),
                                         Enum("USERDEFINED"), String("W/(m3/s)")});
  // An assignment takes one unit per unit type, so the plain metre and watt stay out and serve
  // only as factors of derived units. The two fan power units stay out as well and are attached to
  // the single properties that need them.
  FUnits =
      F.Add("IFCUNITASSIGNMENT", {Refs({mm, m2, m3, kg, rad, s, pa, kw, celsius, ampere, volt, hz, flow, velocity})});
}

// Must run before Representation and Ports. Box and Cylinder use the profile origin, Box also the
// up direction, and the shapes refer to the subcontexts.
void TIfcBuilder::Contexts() {
  FOrigin = Point({0, 0, 0});
  FUp = Direction({0, 0, 1});
  FAlongX = Direction({1, 0, 0});
  FWorld = F.Add("IFCAXIS2PLACEMENT3D", {Ref(FOrigin), Ref(FUp), Ref(FAlongX)});
  // Optional in the schema, but readers expect the profiles' own placement.
  FProfileOrigin = F.Add("IFCAXIS2PLACEMENT2D", {Ref(F.Add("IFCCARTESIANPOINT", {List({Real(0), Real(0)})})), Null});
  FModelContext =
      F.Add("IFCGEOMETRICREPRESENTATIONCONTEXT", {Null, String("Model"), Integer(3), Real(1e-5), Ref(FWorld), Null});
  // A subcontext inherits dimension, precision, world system and north from its parent, so those
  // four attributes are marked as derived.
  auto sub = [&](const char *id) {
    return F.Add("IFCGEOMETRICREPRESENTATIONSUBCONTEXT", {String(id), String("Model"), Derived, Derived, Derived,
                                                          Derived, Ref(FModelContext), Null, Enum("MODEL_VIEW"), Null});
  };
  FBodyContext = sub("Body");
  FClearanceContext = sub("Clearance");
}

// A rectangle profile is centred on its own origin, so the placement needs the middle of the base
// and not a corner. With FMinX and FMinZ 0 and FMaxY 900, a box at (0, 100, 0) sized 1000 x 800 x
// 600 gets its base centre at (500, 300, 0), a 1000 x 600 profile and an extrusion of 800.
int TIfcBuilder::Box(double x, double y, double z, double l, double h, double d) {
  // The box's bottom centre; the rectangle lies in the floor plane and rises h.
  const TPoint3 bottom = ToIfc(x + l / 2, y + h, z + d / 2);
  const int profile = F.Add("IFCRECTANGLEPROFILEDEF", {Enum("AREA"), Null, Ref(FProfileOrigin), Real(l), Real(d)});
  return F.Add("IFCEXTRUDEDAREASOLID", {Ref(profile), Ref(Placement(bottom)), Ref(FUp), Real(h)});
}

// Finds the axis and radius from the mesh alone, so the stub may point in any direction. The part
// must have the vertex layout of TCylinderPart, with at least two vertices per segment.
int TIfcBuilder::Cylinder(const TModelPart &part) {
  // Vertices 2k lie on the top circle, 2k + 1 on the bottom one.
  TPoint3 top, bottom;
  const int n = TCylinderPart::Segments;
  for (int k = 0; k < n; ++k) {
    const TVertex &a = part.GetVertex(2 * k), &b = part.GetVertex(2 * k + 1);
    // Each vertex adds its n-th part, so the sums end as the mean of each circle's vertices, which
    // is its centre.
    top = {top.x + a[0] / n, top.y + a[1] / n, top.z + a[2] / n};
    bottom = {bottom.x + b[0] / n, bottom.y + b[1] / n, bottom.z + b[2] / n};
  }
  const TVertex &v0 = part.GetVertex(0);
  // Measured in model coordinates, which is fine because ToIfc does not scale.
  const double radius = std::hypot(v0[0] - top.x, v0[1] - top.y, v0[2] - top.z);
  const TPoint3 from = ToIfc(bottom.x, bottom.y, bottom.z), to = ToIfc(top.x, top.y, top.z);
  const TPoint3 axis{to.x - from.x, to.y - from.y, to.z - from.z};
  const double length = std::hypot(axis.x, axis.y, axis.z);
  // Made a unit vector because the test below compares its z with a fixed limit. The circles must
  // lie apart, since their distance is the divisor.
  const TPoint3 unit{axis.x / length, axis.y / length, axis.z / length};
  // Any direction across the axis serves as the profile's x.
  const TPoint3 across = std::abs(unit.z) > 0.9 ? TPoint3{1, 0, 0} : TPoint3{0, 0, 1};
  // The reference direction must not be parallel to the axis. An upright stub has unit z 1 and
  // takes x, a horizontal one has 0 and takes z. It need not be at right angles, as IFC projects
  // it onto the profile's plane.
  const int place = Placement(from, Direction(unit), Direction(across));
  const int profile = F.Add("IFCCIRCLEPROFILEDEF", {Enum("AREA"), Null, Ref(FProfileOrigin), Real(radius)});
  // The extrusion direction is given in the placement's own axes. Its z is the cylinder's axis
  // there, not the file's upward direction.
  return F.Add("IFCEXTRUDEDAREASOLID", {Ref(profile), Ref(place), Ref(Direction({0, 0, 1})), Real(length)});
}

// The fallback for parts that are neither plain boxes nor round stubs. Points are added once in
// vertex order, so the face indices can be used directly and neighbouring faces share points. The
// faces must enclose the volume, because they are written as a closed shell.
int TIfcBuilder::Brep(const TModelPart &part) {
  std::vector<int> points;
  for (int i = 0; i < part.VertexCount(); ++i) {
    const TVertex &v = part.GetVertex(i);
    points.push_back(Point(ToIfc(v[0], v[1], v[2])));
  }
  std::vector<int> faces;
  for (int f = 0; f < part.FaceCount(); ++f) {
    std::vector<int> loop;
    for (const int index : part.GetFace(f).FVertexIndices) loop.push_back(points.at(index));
    // True means the loop is taken in the order given. ToIfc keeps the winding, so the faces turn
    // the same way as in the model.
    const int bound = F.Add("IFCFACEOUTERBOUND", {Ref(F.Add("IFCPOLYLOOP", {Refs(loop)})), Bool(true)});
    faces.push_back(F.Add("IFCFACE", {Refs({bound})}));
  }
  return F.Add("IFCFACETEDBREP", {Ref(F.Add("IFCCLOSEDSHELL", {Refs(faces)}))});
}

// Colour parts run from 0 to 1. Transparency 0 is opaque, and the 0.8 of the clearance lets the
// unit show through. Each call adds new entities, so a style for many solids is best made once and
// reused.
int TIfcBuilder::SurfaceStyle(const QString &name, double r, double g, double b, double transparency) {
  const int colour = F.Add("IFCCOLOURRGB", {Null, Real(r), Real(g), Real(b)});
  const int shading = F.Add("IFCSURFACESTYLESHADING", {Ref(colour), Real(transparency)});
  return F.Add("IFCSURFACESTYLE", {String(name), Enum("BOTH"), List({Ref(shading)})});
}

// Whether the part is the plain box its position and size describe (legs and a cabinet with a
// sloping edge are not).
bool IsPlainBox(const TModelPart &part) {
  if (part.VertexCount() != 8) return false;
  const double x = part.GetPosition(0), y = part.GetPosition(1), z = part.GetPosition(2);
  const double l = part.GetSize(0), h = part.GetSize(1), d = part.GetSize(2);
  // The corners are in the order the vertices are expected in: around the face at z, then around
  // the one at z + d starting from y + h. A true box with its vertices in another order fails the
  // test and is written as a brep, which gives the same shape.
  const double corners[8][3] = {{x, y, z},         {x + l, y, z},         {x + l, y + h, z}, {x, y + h, z},
                                {x, y + h, z + d}, {x + l, y + h, z + d}, {x + l, y, z + d}, {x, y, z + d}};
  for (int i = 0; i < 8; ++i)
    for (int a = 0; a < 3; ++a)
      if (std::abs(part.GetVertex(i)[a] - corners[i][a]) > 1e-6) return false;
  return true;
}

// Builds the unit's shape from two representations, the body with one styled solid per outer part
// and the clearance. Returns the id that the unit entity refers to.
int TIfcBuilder::Representation() {
  const int casingStyle = SurfaceStyle("Casing", 0.85, 0.86, 0.88, 0);
  const int frameStyle = SurfaceStyle("Frame", 0.35, 0.36, 0.38, 0);
  const int roofBoxStyle = SurfaceStyle("Roof box", 0.7, 0.72, 0.75, 0);
  const int clearanceStyle = SurfaceStyle("Clearance", 0.2, 0.7, 0.3, 0.8);
  // The duct connections in the colours air-handling drawings use for the four airs.
  auto airStyle = [&](TAirStreamExt air) {
    switch (air) {
    case aseOutdoor: return SurfaceStyle("Outdoor air", 0.15, 0.6, 0.2, 0);
    case aseSupply: return SurfaceStyle("Supply air", 0.15, 0.35, 0.85, 0);
    case aseExtract: return SurfaceStyle("Extract air", 0.9, 0.75, 0.1, 0);
    default: return SurfaceStyle("Exhaust air", 0.55, 0.3, 0.15, 0);
    }
  };
  std::vector<int> body;
  for (int i = 0; i < FModel.PartCount(); ++i) {
    const TModelPart &part = *FModel.GetParts(i);
    // The components inside the casing are not seen from outside.
    if (dynamic_cast<const TFunctionPart *>(&part)) continue;
    const auto *connection = dynamic_cast<const TConnectionPart *>(&part);
    // The most compact form that fits is chosen: an extruded circle for a round connection, an
    // extruded rectangle for a plain box, and faces for the rest. A rectangular connection goes
    // through the box test like other parts.
    int solid = 0;
    if (connection && connection->FGeometry == cgCircle)
      solid = Cylinder(part);
    else if (IsPlainBox(part))
      solid = Box(part.GetPosition(0), part.GetPosition(1), part.GetPosition(2), part.GetSize(0), part.GetSize(1),
                  part.GetSize(2));
    else
      solid = Brep(part);
    // The air decides the colour of a connection. What is neither connection, casing nor roof box,
    // such as the legs, falls through to the frame style.
    const int style = connection                                       ? airStyle(connection->FAir)
                      : dynamic_cast<const TCasingPart *>(&part)       ? casingStyle
                      : dynamic_cast<const TElectricalCasing *>(&part) ? roofBoxStyle
                                                                       : frameStyle;
    body.push_back(Styled(solid, style));
  }
  // The service clearance: the unit's depth in front of the inspection side (at least
  // 1200 mm with a built-in control package), along the unit body, floor to top.
  const QRectF bodyRect = FLayout.BodyRect();
  // With a control package, a depth of 900 gives 1200 and a depth of 1500 stays 1500. Without one,
  // the depth is used as it is.
  const double clearanceDepth = std::max(double(FLayout.Depth), FAgg.HasStyr() ? MinClearanceWithControls : 0.0);
  // The box ends at FMinZ, so in the file it spans y from minus the clearance depth to 0, right up
  // to the unit's front. Its height reaches from the body's top to FMaxY, which puts its base on z
  // = 0.
  const int clearance = Styled(Box(bodyRect.left(), bodyRect.top(), FMinZ - clearanceDepth, bodyRect.width(),
                                   FMaxY - bodyRect.top(), clearanceDepth),
                               clearanceStyle);
  // Extrusions and breps may be mixed here, hence the general type SolidModel. The clearance is a
  // single extrusion and can be called SweptSolid.
  const int bodyRep =
      F.Add("IFCSHAPEREPRESENTATION", {Ref(FBodyContext), String("Body"), String("SolidModel"), Refs(body)});
  const int clearanceRep = F.Add(
      "IFCSHAPEREPRESENTATION", {Ref(FClearanceContext), String("Clearance"), String("SweptSolid"), Refs({clearance})});
  return F.Add("IFCPRODUCTDEFINITIONSHAPE", {Null, Null, Refs({bodyRep, clearanceRep})});
}

// Adds one port per connection part, with its placement, flow direction and duct data, and nests
// them all in the unit. It needs the unit's id, so it runs after the unit has been added.
void TIfcBuilder::Ports(int unit, int unitPlacement) {
  std::vector<int> ports;
  for (int i = 0; i < FModel.PartCount(); ++i) {
    const auto *c = dynamic_cast<const TConnectionPart *>(FModel.GetParts(i));
    if (!c) continue;
    const double x = c->GetPosition(0), y = c->GetPosition(1), z = c->GetPosition(2);
    const double l = c->GetSize(0), h = c->GetSize(1), d = c->GetSize(2);
    // The centre of the stub's outer face, the z axis out of the unit.
    TPoint3 at, out;
    // For a left stub at (-100, 200, 100) sized 100 x 400 x 400, with FMinX -100, FMinZ 0 and
    // FMaxY 900, the point is (0, 300, 500) and the axis -x. For a bottom stub, the outer face is
    // at y + h because model y grows downwards. Other placements are handled as the top.
    switch (c->FPlacement) {
    case sLeft: at = ToIfc(x, y + h / 2, z + d / 2), out = {-1, 0, 0}; break;
    case sRight: at = ToIfc(x + l, y + h / 2, z + d / 2), out = {1, 0, 0}; break;
    case sBottom: at = ToIfc(x + l / 2, y + h, z + d / 2), out = {0, 0, -1}; break;
    default: at = ToIfc(x + l / 2, y, z + d / 2), out = {0, 0, 1}; break;
    }
    // The x axis must not be parallel to the outward axis: vertical ports take the file's x,
    // horizontal ones its y.
    const TPoint3 across = out.z != 0 ? TPoint3{1, 0, 0} : TPoint3{0, 1, 0};
    // Placed relative to the unit, so the ports follow when the unit is moved in another model.
    const int place =
        F.Add("IFCLOCALPLACEMENT", {Ref(unitPlacement), Ref(Placement(at, Direction(out), Direction(across)))});
    // A sink is where air enters the unit. Extract air is thus SINK and EXHAUST, supply air SOURCE
    // and VENTILATION.
    const bool intoUnit = c->FAir == aseOutdoor || c->FAir == aseExtract;
    const bool supplySide = c->FAir == aseOutdoor || c->FAir == aseSupply;
    const QString code = AirStreamExtCode(c->FAir);
    const int port =
        F.Add("IFCDISTRIBUTIONPORT",
              {Guid("port " + code), Null, String(code), String(AirStreamExtName(c->FAir)), Null, Ref(place), Null,
               Enum(intoUnit ? "SINK" : "SOURCE"), Enum("DUCT"), Enum(supplySide ? "VENTILATION" : "EXHAUST")});
    ports.push_back(port);
    // The duct's size from the connection table (a round one has its diameter as both).
    std::vector<TProperty> props;
    // The table is read from index 1 to 4 and matched by air, not by the order of the model's
    // parts. With no match, the port gets only its flow.
    for (int n = 1; n <= 4; ++n) {
      const TConnectionLayout &t = FLayout.Conn[n];
      if (t.Air != c->FAir) continue;
      props.push_back({"ConnectionType", QString(), 0, {t.Round ? "SLIPON" : "FLANGED"}});
      props.push_back(Measure("NominalWidth", "IFCPOSITIVELENGTHMEASURE", t.Width));
      props.push_back(Measure("NominalHeight", "IFCPOSITIVELENGTHMEASURE", t.Round ? t.Width : t.Height));
    }
    // Outdoor and supply air share the supply flow, extract and exhaust air the extract flow.
    props.push_back(
        Measure("VolumetricFlowRate", "IFCVOLUMETRICFLOWRATEMEASURE", supplySide ? FAgg.FlowSa() : FAgg.FlowEa()));
    const int set = PropertySet("Pset_DistributionPortTypeDuct", props);
    F.Add("IFCRELDEFINESBYPROPERTIES", {Guid("port properties " + code), Null, Null, Null, Refs({port}), Ref(set)});
  }
  F.Add("IFCRELNESTS", {Guid("ports"), Null, String("Ports"), Null, Ref(unit), Refs(ports)});
}

// Adds one entity per property and then the set that lists them. The set is not attached to
// anything here: the caller must relate it to an object or give it to the type.
int TIfcBuilder::PropertySet(const QString &name, const std::vector<TProperty> &props) {
  std::vector<int> ids;
  for (const TProperty &p : props) {
    if (!p.Enumeration.isEmpty()) {
      QStringList values;
      for (const QString &v : p.Enumeration) values << Typed("IFCLABEL", String(v));
      ids.push_back(F.Add("IFCPROPERTYENUMERATEDVALUE", {String(p.Name), Null, List(values), Null}));
    } else {
      ids.push_back(F.Add("IFCPROPERTYSINGLEVALUE", {String(p.Name), Null, p.Value, p.Unit ? Ref(p.Unit) : Null}));
    }
  }
  return F.Add("IFCPROPERTYSET", {Guid("pset " + name), Null, String(name), Null, Refs(ids)});
}

// Adds a property only when there is data for it. A missing list, row or field, or an empty value,
// adds nothing, so an absent property means not known and not zero. The measure also picks the
// encoding; scale acts on real numbers only, and unit is not used for labels.
void TIfcBuilder::AddField(std::vector<TProperty> &props, const QString &name, const TDataList *list, const char *key,
                           const QString &measure, double scale, int unit) {
  if (!list || !list->CurrentRow()) return;
  const TDataField *field = list->DataFields().FindFieldByName(key);
  if (!field || field->IsEmpty() || field->Value().isNull()) return;
  if (measure == "IFCLABEL")
    props.push_back(Label(name, field->AsString()));
  else if (measure == "IFCINTEGER")
    props.push_back({name, Typed(measure, Integer(field->AsInteger())), unit, {}});
  else
    props.push_back(Measure(name, measure, field->AsFloat() * scale, unit));
}

// Attaches the weight and the selection to the unit itself, but only returns the type's sets,
// since the type entity does not exist yet. Build passes them on to it.
std::vector<int> TIfcBuilder::PropertySets(int unit) {
  TAggregate &a = FAgg;
  const QString designation = a.GetAggregateCode();
  // The schema's sets for air handlers, on the type.
  std::vector<int> typeSets;
  typeSets.push_back(
      PropertySet("Pset_UnitaryEquipmentTypeCommon", {{"Reference", Typed("IFCIDENTIFIER", String(designation)), 0, {}},
                                                      {"Status", QString(), 0, {"NEW"}}}));
  // Fan before the heating coil on the supply side: blow-through.
  QString arrangement = "NOTKNOWN";
  {
    const IPartList path = a.GetParts(AsIn);
    // Positions along the supply air's path, with -1 for not found. If there are several of a
    // kind, the last one counts.
    int fan = -1, coil = -1, index = 0;
    for (TAggregatePart *p : *path) {
      if (p->IsPartType(ptFan)) fan = index;
      if (p->IsPartType(ptHeater) || p->IsPartType(ptElectHeater) || p->IsPartType(ptWaterHeater)) coil = index;
      ++index;
    }
    // A fan at 2 and a coil at 4 give BLOWTHROUGH, a coil at 1 and a fan at 3 DRAWTHROUGH. Without
    // both, the value stays NOTKNOWN.
    if (fan >= 0 && coil >= 0) arrangement = fan < coil ? "BLOWTHROUGH" : "DRAWTHROUGH";
  }
  typeSets.push_back(PropertySet("Pset_UnitaryEquipmentTypeAirHandler",
                                 {{"AirHandlerConstruction", QString(), 0, {"MANUFACTUREDITEM"}},
                                  {"AirHandlerFanCoilArrangement", QString(), 0, {arrangement}},
                                  {"DualDeck", Typed("IFCBOOLEAN", Bool(false)), 0, {}}}));
  const QString series = dmData().SysLookup("AGG_SERIE", "AGG_SERIE_ID", a.SeriesId(), "AGG_SERIE_NAME").toString();
  typeSets.push_back(PropertySet("Pset_ManufacturerTypeInformation",
                                 {Label("ModelReference", designation), Label("ModelLabel", series + ' ' + a.Size())}));
  // The weight as a base quantity.
  const int weight = F.Add("IFCQUANTITYWEIGHT", {String("GrossWeight"), Null, Null, Real(a.GetWeight()), Null});
  const int quantities =
      F.Add("IFCELEMENTQUANTITY",
            {Guid("quantities"), Null, String("Qto_UnitaryEquipmentBaseQuantities"), Null, Null, Refs({weight})});
  F.Add("IFCRELDEFINESBYPROPERTIES", {Guid("quantities rel"), Null, Null, Null, Refs({unit}), Ref(quantities)});

  // Our own set: the selection as the technical data sheet gives it.
  std::vector<TProperty> p;
  const TDataList *calc = &a.CalcData();
  const TDataList *eco = &a.EcodesignData();
  p.push_back(Label("Designation", designation));
  p.push_back(Label("Series", series));
  p.push_back(Label("Size", a.Size()));
  p.push_back(Label("Delivery", Tr(dmData().SysLookup("delivery", "DEV_ID", a.DevId(), "DEV_NAME").toString())));
  p.push_back(Measure("SupplyAirFlow", "IFCVOLUMETRICFLOWRATEMEASURE", a.FlowSa()));
  p.push_back(Measure("ExtractAirFlow", "IFCVOLUMETRICFLOWRATEMEASURE", a.FlowEa()));
  p.push_back(Measure("SupplyExternalPressure", "IFCPRESSUREMEASURE", a.ExPressSa()));
  p.push_back(Measure("ExtractExternalPressure", "IFCPRESSUREMEASURE", a.ExPressEa()));
  AddField(p, "SFPv", calc, "SFPV", "IFCREAL", 1, FSfpUnit);
  AddField(p, "SFPint", calc, "SFPINT", "IFCREAL", 1, FSfpIntUnit);
  AddField(p, "SFPintLimit2018", eco, "SFP_INT_MAX_2018", "IFCREAL", 1, FSfpIntUnit);
  TEcodesignUtils ecodesign(a);
  p.push_back({"Ecodesign2018", Typed("IFCBOOLEAN", Bool(ecodesign.Complies())), 0, {}});
  p.push_back({"EcodesignVerdict", Typed("IFCTEXT", String(ecodesign.VerdictText())), 0, {}});
  // The factor 0.01 turns per cent into the ratio the measure asks for: 78 is written as 0.78.
  if (TAggregatePart *vvx = a.FindPart(ptExchanger)) {
    p.push_back(Label("HeatExchanger", GetVVXName(a.SeriesId(), a.VVXType())));
    AddField(p, "TemperatureEfficiency", vvx->CalcData(), "NT", "IFCNORMALISEDRATIOMEASURE", 0.01);
    AddField(p, "TemperatureEfficiencyEN308", vvx->CalcData(), "NTEN308", "IFCNORMALISEDRATIOMEASURE", 0.01);
  }
  p.push_back(Label("HeaterType", GetHeaterTypeName(a.HeaterType())));
  if (TAggregatePart *heater = a.FindPart(ptHeater, AsIn)) {
    // The power at the design point; an electric heater has its installed rating besides.
    const bool electric = heater->IsPartType(ptElectHeater);
    // The column depends on the kind of heater. The figure is written unscaled and so counts as
    // kW, the project's unit of power.
    AddField(p, "HeaterPower", heater->CalcData(), electric ? "EFFEKT" : "EFFE", "IFCPOWERMEASURE");
    if (electric) AddField(p, "HeaterInstalledPower", heater->CalcData(), "STD_EFFEKT", "IFCPOWERMEASURE");
  }
  // Both fans get the same properties, told apart by the prefix, as in SupplyFanSpeed and
  // ExtractFanSpeed. A stream without a fan is passed over.
  for (const TAirStream stream : {AsIn, AsOut}) {
    TAggregatePart *fan = a.FindPart(ptFan, stream);
    if (!fan) continue;
    const QString s = stream == AsIn ? "SupplyFan" : "ExtractFan";
    AddField(p, s + "Name", fan->CalcData(), "FAN_NAME", "IFCLABEL");
    AddField(p, s + "Count", fan->CalcData(), "FAN_COUNT", "IFCINTEGER");
    AddField(p, s + "InputPower", fan->CalcData(), "ELEFF", "IFCPOWERMEASURE");
    AddField(p, s + "MotorPower", fan->CalcData(), "MEFF", "IFCPOWERMEASURE");
    AddField(p, s + "RatedCurrent", fan->CalcData(), "MAMP", "IFCELECTRICCURRENTMEASURE");
    AddField(p, s + "Voltage", fan->CalcData(), "MVOLT", "IFCELECTRICVOLTAGEMEASURE");
    // From per minute to per second: 1500 becomes 25.
    AddField(p, s + "Speed", fan->CalcData(), "FVARV", "IFCROTATIONALFREQUENCYMEASURE", 1.0 / 60);
    AddField(p, s + "TotalPressure", fan->CalcData(), "PTOT", "IFCPRESSUREMEASURE");
  }
  const QString supply = RecommendedSupply(a).Text();
  if (!supply.isEmpty()) p.push_back(Label("RecommendedSupply", supply));
  // Sound power per octave band into each duct: the supply fan's to outdoor and supply air,
  // the extract fan's to extract and exhaust air.
  const std::pair<TAirStreamExt, const char *> ducts[] = {
      {aseOutdoor, "TILW"}, {aseSupply, "TULW"}, {aseExtract, "FILW"}, {aseExhaust, "FULW"}};
  // Supply air at band 3 reads column TULW4 and is named for 500 Hz. Bands without a value are
  // left out by AddField. The key's temporary byte array lives until the call returns, so its
  // pointer must not be kept.
  for (const auto &[air, prefix] : ducts)
    for (int band = 0; band < 8; ++band)
      AddField(p, QString("SoundPower_%1_%2Hz").arg(AirStreamExtCode(air)).arg(OctaveBands[band]), calc,
               (QString(prefix) + QString::number(band + 1)).toLatin1().constData(), "IFCSOUNDPOWERLEVELMEASURE");
  const TUnitClasses classes = UnitClasses(a);
  // Category 0 is a real value here and only negative numbers mean none. For the velocity and heat
  // recovery classes below, 0 already means none.
  if (classes.SfpCategorySupply >= 0)
    p.push_back(Label("SfpCategorySupplyFan", SfpCategoryText(classes.SfpCategorySupply)));
  if (classes.SfpCategoryExtract >= 0)
    p.push_back(Label("SfpCategoryExtractFan", SfpCategoryText(classes.SfpCategoryExtract)));
  if (classes.Velocity > 0) p.push_back(Label("VelocityClass", VelocityClassText(classes.Velocity)));
  if (classes.HeatRecovery > 0) p.push_back(Label("HeatRecoveryClass", HeatRecoveryClassText(classes.HeatRecovery)));
  p.push_back(Measure("Weight", "IFCMASSMEASURE", a.GetWeight()));
  // The names follow the building model's view: Length is the unit's extent along x, which the
  // aggregate calls width, and Width is its depth.
  p.push_back(Measure("Length", "IFCPOSITIVELENGTHMEASURE", a.GetWidth(false, false)));
  p.push_back(Measure("Width", "IFCPOSITIVELENGTHMEASURE", a.GetDepth()));
  p.push_back(Measure("Height", "IFCPOSITIVELENGTHMEASURE", a.GetHeight()));
  p.push_back(Label("ProgramVersion", TConfig::GetApplicationName() + ' ' + TConfig::GetApplicationVersion()));
  if (FInfo.Calculated.isValid())
    p.push_back({"CalculationDate", Typed("IFCDATETIME", String(FInfo.Calculated.toString(Qt::ISODate))), 0, {}});
  const int selection = PropertySet("Solvo_Selection", p);
  F.Add("IFCRELDEFINESBYPROPERTIES", {Guid("selection rel"), Null, Null, Null, Refs({unit}), Ref(selection)});
  return typeSets;
}

// Each entity can refer only to ids that already exist, which fixes the order of the steps below.
QByteArray TIfcBuilder::Build() {
  Units();
  Contexts();
  const int project = F.Add("IFCPROJECT", {Guid("project"), Null, String(FInfo.ProjectName), Null, Null, Null, Null,
                                           Refs({FModelContext}), Ref(FUnits)});
  // With no parent placement, the unit stands directly in the world system, so the coordinates
  // from ToIfc are also its own.
  const int placement = F.Add("IFCLOCALPLACEMENT", {Null, Ref(FWorld)});
  const QString designation = FAgg.GetAggregateCode();
  const int shape = Representation();
  const int unit = F.Add("IFCUNITARYEQUIPMENT", {Guid("unit"), Null, String(FInfo.UnitName), String(designation), Null,
                                                 Ref(placement), Ref(shape), Null, Enum("AIRHANDLER")});
  Ports(unit, placement);
  const std::vector<int> typeSets = PropertySets(unit);
  // The type holds its property sets directly, while the unit gets its own through relation
  // entities.
  const int type = F.Add("IFCUNITARYEQUIPMENTTYPE", {Guid("type"), Null, String(designation), Null, Null,
                                                     Refs(typeSets), Null, Null, Null, Enum("AIRHANDLER")});
  F.Add("IFCRELDEFINESBYTYPE", {Guid("type rel"), Null, Null, Null, Refs({unit}), Ref(type)});
  // A product file: the project declares the unit and its type, with no site or building.
  F.Add("IFCRELDECLARES", {Guid("declares"), Null, Null, Null, Ref(project), Refs({type, unit})});
  return F.Text();
}

} // namespace

QByteArray AggregateIfc(TAggregate &aggregate, const TIfcExportInfo &info) {
  return TIfcBuilder(aggregate, info).Build();
}

void ExportAggregateIfc(TAggregate &aggregate, const TIfcExportInfo &info, const QString &path) {
  // The text is complete before the file is opened, so an error while building it leaves the path
  // untouched.
  const QByteArray text = AggregateIfc(aggregate, info);
  TOutputFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw EError(CannotWriteFile(path, file.errorString()));
  // A short write throws before commit is reached. A commit that fails is reported in the same
  // way.
  if (file.write(text) != text.size() || !file.commit()) throw EError(CannotWriteFile(path, file.errorString()));
}
